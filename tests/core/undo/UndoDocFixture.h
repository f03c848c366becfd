#pragma once

#include "core/base/LaserEvent.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoClock.h"
#include "core/undo/UndoStack.h"
#include "tests/core/shapes/PathFixtures.h"
#include "tests/support/ScopedSingletons.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QXmlStreamWriter>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

// The first line where two documents differ, for the failure message.
inline std::string FirstDifference(const QByteArray &a, const QByteArray &b)
{
    QByteArray ca = a, cb = b;
    ca.replace("><", ">\n<");
    cb.replace("><", ">\n<");
    const QList<QByteArray> la = ca.split('\n'), lb = cb.split('\n');
    for (int i = 0; i < qMax(la.size(), lb.size()); ++i) {
        const QByteArray x = la.value(i), y = lb.value(i);
        if (x != y) {
            // The element the line belongs to, for orientation.
            QByteArray owner;
            for (int j = i; j >= 0 && owner.isEmpty(); --j)
                if (lb.value(j).startsWith("<Shape ") || lb.value(j).startsWith("<CutSetting"))
                    owner = lb.value(j);
            return ("line " + QByteArray::number(i) + " in " + owner + "\n  got:  " + x
                    + "\n  want: " + y)
                .toStdString();
        }
    }
    return {};
}

// A project, layer tables, a window part with its selection and the program's undo stack,
// all current for one test.
class UndoDocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tables.Build();
        tables.currentLayerIndex = 0;
        LayerTables::SetCurrent(&tables);
        window.project = project.get();
        window.undoStack = &Stack();
        SetLaserEventTarget(&window);
        MainWindowCore::SetCurrent(&window);
    }
    void TearDown() override
    {
        // The commands own shapes that point into the project and the tables.
        window.Selection().Clear();
        Stack().Clear();
        project.reset();
        SetLaserEventTarget(nullptr);
        MainWindowCore::SetCurrent(nullptr);
        LayerTables::SetCurrent(nullptr);
    }

    static UndoStack &Stack() { return ProgramUndoStack(); }

    // A closed square path with its lower left corner at (x, y) on a layer.
    // A text laid on path, as the text-on-path command leaves them.
    TextShape *TextOn(Shape *path)
    {
        auto *text = new TextShape;
        text->cutSetting = CutSettingForLayer(0, false);
        text->followedPath = path;
        text->editFlags |= Shape::Edit_HasLinked;
        path->owner = text;
        path->editFlags |= Shape::Edit_Linked;
        project->AddShape(text, true);
        project->AddShapeLink(text, path);
        return text;
    }

    PathShape *Square(float x, float y, int layer = 0, bool add = true)
    {
        PathShape *p = pathtest::Polyline({{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}}, true)
                           .release();
        p->cutSetting = CutSettingForLayer(layer, false);
        if (add)
            project->AddShape(p, true);
        return p;
    }

    int UndoCount() const
    {
        int n = 0;
        for (MinNode *c = ProgramUndoStack().undoList.head; c; c = c->next)
            ++n;
        return n;
    }

    // The document as bytes: the shape elements and the layer settings as the project file
    // writes them, then what those elements leave out (links, array sources, selection, use
    // counts, every layer's priority, the material height, the link map), with shapes named
    // by their place in the tree.
    QByteArray SavedBytes()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buffer);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("Doc"));
        SettleTexts();
        {
            const TabStateKeeper keep(*project, tables, drawnSnapshots);
            project->PrepareSharedLists();
            project->WriteShapesXml(project->shapes.head, 1, w);
        }
        tables.WriteXml(w, true);
        w.writeEndElement();
        w.writeEndDocument();

        std::map<const Shape *, int> index;
        std::vector<Shape *> order;
        std::function<void(Shape *)> walk = [&](Shape *s) {
            index[s] = int(order.size());
            order.push_back(s);
            if (s->IsGroup())
                for (MinNode *n = static_cast<GroupShape *>(s)->children.head; n; n = n->next)
                    walk(static_cast<Shape *>(n));
        };
        for (MinNode *n = project->shapes.head; n; n = n->next)
            walk(static_cast<Shape *>(n));
        auto id = [&](const Shape *s) -> QByteArray {
            if (!s)
                return "-";
            const auto it = index.find(s);
            return it == index.end() ? QByteArray("X") : QByteArray::number(it->second);
        };
        QByteArray state = "\n";
        for (Shape *s : order) {
            state += id(s) + " t" + QByteArray::number(s->Type()) + " sel" +
                     QByteArray::number(s->IsSelected()) + " lock" +
                     QByteArray::number(s->IsLocked()) + " par" + id(s->parent) + " own" +
                     ((s->editFlags & Shape::Edit_Linked) ? id(s->owner) : "-") + " has" +
                     ((s->editFlags & Shape::Edit_HasLinked) ? "1" : "0") + " usr" +
                     id(s->arrayUser) + " map" + id(project->LinkedShape(s));
            if (s->Type() == Shape::Type_Text)
                state += " path" + id(static_cast<TextShape *>(s)->followedPath);
            if (s->Type() == Shape::Type_Bitmap)
                state += " mask" + id(static_cast<BitmapShape *>(s)->mask);
            if (s->IsArray()) {
                state += " src";
                for (Shape *src : static_cast<ArrayShape *>(s)->sources)
                    state += " " + id(src);
                state += " cols" + QByteArray::number(static_cast<ArrayShape *>(s)->builder.columns);
            }
            state += "\n";
        }
        state += "selection";
        for (Shape *s : window.Selection().Shapes())
            state += " " + id(s);
        state += "\nuse";
        for (LayerInfo *layer : tables.layers)
            state += " " + QByteArray::number(layer ? layer->useCount : 0);
        state += "\npriority";
        for (bool image : {false, true})
            for (const CutSetting *cs : tables.Table(image))
                state += " " + QByteArray::number(cs ? cs->priority : -2);
        state += "\nheight " + QByteArray::number(double(project->materialHeight));
        state += "\nlinks " + QByteArray::number(project->LinkCount()) + "\n";
        return (drawnSnapshots ? RoundedTabs(buffer.data()) : buffer.data()) + state;
    }

    // Writing a shape re-snaps or regenerates its tabs when it changed; the snapshot puts
    // the tab lists and changed flags back, so that positions are read, not rewritten.
    class TabStateKeeper
    {
    public:
        TabStateKeeper(Project &project, LayerTables &tables, bool drawn)
            : tables(tables), drawn(drawn)
        {
            std::function<void(MinNode *)> walk = [&](MinNode *n) {
                for (; n; n = n->next) {
                    auto *s = static_cast<Shape *>(n);
                    shapes.push_back({s, s->tabs, s->altTabs, s->editFlags});
                    if (s->IsGroup())
                        walk(static_cast<GroupShape *>(s)->children.head);
                }
            };
            walk(project.shapes.head);
            for (bool image : {false, true})
                for (CutSetting *cs : tables.Table(image))
                    changed.push_back(cs->changed);
            // What drawing does: every shape's manual flag follows its layer.
            if (drawn)
                for (const Kept &k : shapes)
                    k.shape->EffectiveTabs(false, true);
        }
        ~TabStateKeeper()
        {
            // Drawn: the manual flags stay as the write left them, in line with the layer.
            const quint8 manual =
                drawn ? quint8(Shape::Edit_TabsAManual | Shape::Edit_TabsBManual) : 0;
            for (const Kept &k : shapes) {
                k.shape->tabs = k.tabs;
                k.shape->altTabs = k.altTabs;
                k.shape->editFlags =
                    quint8((k.editFlags & ~manual) | (k.shape->editFlags & manual));
            }
            size_t i = 0;
            for (bool image : {false, true})
                for (CutSetting *cs : tables.Table(image))
                    cs->changed = changed[i++];
        }

    private:
        struct Kept
        {
            Shape *shape;
            QVector<Point2> tabs, altTabs;
            quint8 editFlags;
        };
        LayerTables &tables;
        bool drawn;
        std::vector<Kept> shapes;
        std::vector<bool> changed;
    };

    // Lays out every text and takes its bounds, as drawing the document before a save does:
    // a text's font description reads differently before its first layout, and its outline
    // takes the text's transform with the bounds.
    void SettleTexts()
    {
        std::function<void(MinNode *)> walk = [&](MinNode *n) {
            for (; n; n = n->next) {
                auto *s = static_cast<Shape *>(n);
                if (s->Type() == Shape::Type_Text) {
                    // Laid out afresh: what a cached layout holds depends on the order of
                    // earlier layouts and bounds queries (the bend handle follows the
                    // bounds, a text on a path follows its path lazily).
                    s->MarkOutlineDirty();
                    s->OutlinePath();
                    s->UpdateBounds(); // gives the outline the text's transform
                }
                else if (s->IsGroup())
                    walk(static_cast<GroupShape *>(s)->children.head);
            }
        };
        walk(project->shapes.head);
    }

    // Tab positions to 1e-4 mm. Commands and the window re-snap manual tabs to the outline
    // through the shape's transform whenever they read them, which leaves float noise in the
    // last digits.
    static QByteArray RoundedTabs(const QByteArray &xml)
    {
        QByteArray out;
        int from = 0;
        for (;;) {
            const int open = xml.indexOf("<Tabs>", from);
            const int close = open < 0 ? -1 : xml.indexOf("</Tabs>", open);
            if (close < 0)
                break;
            out += xml.mid(from, open + 6 - from);
            for (const QByteArray &pair : xml.mid(open + 6, close - open - 6).split(' ')) {
                if (pair.isEmpty())
                    continue;
                const QList<QByteArray> xy = pair.split(',');
                for (int i = 0; i < xy.size(); ++i) {
                    const double v = std::round(xy[i].toDouble() * 1e4) / 1e4;
                    out += QByteArray::number(v == 0 ? 0.0 : v, 'f', 4) + (i ? " " : ",");
                }
            }
            from = close;
        }
        return out + xml.mid(from);
    }

    // Snapshots as after drawing the document: every shape's manual-tabs flag brought in line
    // with its layer (kept), as the window does before any command reads the tabs.
    bool drawnSnapshots = false;
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    LayerTables tables;
    std::unique_ptr<Project> project = std::make_unique<Project>();
    kxtest::ScopedProject projectScope{project.get()};
    MainWindowCore window;
};

// A document whose undo clock reads clockNow, set by the test; each Tag has its own clock.
template <class Tag>
class UndoClockedDocTest : public UndoDocTest
{
protected:
    void SetUp() override
    {
        UndoDocTest::SetUp();
        SetUndoClockSource(&Clock);
    }
    void TearDown() override
    {
        SetUndoClockSource(nullptr);
        UndoDocTest::TearDown();
    }

    static qint32 Clock() { return clockNow; }
    static inline qint32 clockNow = 0;
};
