#pragma once

#include "core/document/LayerTables.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "tests/support/ScopedSingletons.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kxtest {

// What an import needs around it: preferences, the layer tables, and a message box that
// records what it would have shown instead of showing it.
class ImportEnv
{
public:
    ImportEnv() : scopedPrefs(&prefs)
    {
        tables.Build();
        LayerTables::SetCurrent(&tables);
        Messages().clear();
        SetAskYesNoHandler(&Record);
    }
    ~ImportEnv()
    {
        SetAskYesNoHandler(nullptr);
        LayerTables::SetCurrent(nullptr);
    }
    ImportEnv(const ImportEnv &) = delete;
    ImportEnv &operator=(const ImportEnv &) = delete;

    // "title|text" of every message box shown, in order.
    static QStringList &Messages()
    {
        static QStringList list;
        return list;
    }

    Prefs prefs;
    LayerTables tables;

private:
    static bool Record(const QString &title, const QString &text, bool, bool)
    {
        Messages() << title + QLatin1Char('|') + text;
        return true;
    }

    ScopedPrefs scopedPrefs;
};

// One import: the translator (kept for its buckets and warnings) and its result group.
template <class T>
struct ImportResult
{
    std::unique_ptr<T> translator{new T};
    std::unique_ptr<Shape> result;

    GroupShape *Group() const { return static_cast<GroupShape *>(result.get()); }
    std::vector<Shape *> Leaves() const
    {
        return result ? Group()->CollectLeaves() : std::vector<Shape *>();
    }
    // The leaves of one kind, in order.
    template <class Kind>
    std::vector<Kind *> LeavesOf(int type) const
    {
        std::vector<Kind *> out;
        for (Shape *s : Leaves())
            if (s->Type() == type)
                out.push_back(static_cast<Kind *>(s));
        return out;
    }
    void Run(const QByteArray &bytes)
    {
        result.reset(translator->Import(bytes.constData(), bytes.size()));
    }
};

} // namespace kxtest
