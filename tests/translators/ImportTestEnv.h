#pragma once

#include "core/document/LayerTables.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"

#include <QString>
#include <QStringList>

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

} // namespace kxtest
