#pragma once

#include "core/base/WorkArea.h"
#include "tests/core/undo/UndoDocFixture.h"
#include "tests/ui/canvas/CanvasFixture.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/UITool.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A document with layer tables and the program's undo stack, and an 800 x 600 canvas over a
// 300 x 200 mm work area with a recording host, driven by mouse and key events at design
// positions.
class ToolTest : public UndoDocTest
{
protected:
    void SetUp() override
    {
        UndoDocTest::SetUp();
        savedArea = ProgramWorkArea().SizeA();
        ProgramWorkArea().SetSizeA(Point2(300, 200));
        canvas = std::make_unique<EditWindow>();
        canvas->SetHost(&host);
        canvas->resize(800, 600);
        canvas->UpdateViewTransform();
        // Snapping off unless a test turns it on: positions land where the pointer is.
        prefs.SetObjSnapEnabled(false);
        prefs.SetGridSnapEnabled(false);
    }
    void TearDown() override
    {
        SetToolModifiersOverride(false);
        canvas.reset();
        ProgramWorkArea().SetSizeA(savedArea);
        UndoDocTest::TearDown();
    }

    void UseTool(int mode) { canvas->SetTool(mode); }

    // A closed square path of any size on a layer slot.
    PathShape *Box(float x, float y, float size, int layer = 0)
    {
        PathShape *p = pathtest::Polyline(
                           {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true)
                           .release();
        p->cutSetting = CutSettingForLayer(layer, false);
        project->AddShape(p, true);
        return p;
    }

    QPoint Px(const Point2 &p) const
    {
        const QPointF s = canvas->WorldToScreen(p);
        return QPoint(qRound(s.x()), qRound(s.y()));
    }
    // The design point under a pixel (what the tool receives for Px(p)).
    Point2 At(const Point2 &p) const { return canvas->ScreenToWorld(Px(p)); }

    void Modifiers(Qt::KeyboardModifiers m) { SetToolModifiersOverride(true, m); }

    void Press(const Point2 &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Modifiers(m);
        QTest::mousePress(canvas.get(), Qt::LeftButton, m, Px(p));
    }
    // held: with the left button down; else a hover.
    void Move(const Point2 &p, bool held = true)
    {
        const QPoint pos = Px(p);
        QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(canvas->mapToGlobal(pos)),
                      Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton,
                      ToolModifiers());
        QApplication::sendEvent(canvas.get(), &e);
    }
    void Release(const Point2 &p)
    {
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, ToolModifiers(), Px(p));
        Modifiers(Qt::NoModifier);
    }
    // Press, a few moves on the way, release.
    void Drag(const Point2 &from, const Point2 &to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Press(from, m);
        for (int i = 1; i <= 4; ++i)
            Move(from + (to - from) * (float(i) / 4.0f));
        Release(to);
    }
    // A hover onto the point, then press and release there.
    void Click(const Point2 &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Modifiers(m);
        Move(p, false);
        Drag(p, p, m);
    }
    void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier, const QString &text = QString())
    {
        Modifiers(m);
        QTest::keyClick(canvas.get(), Qt::Key(key), m);
        (void)text;
        Modifiers(Qt::NoModifier);
    }
    void Type(const QString &text) { QTest::keyClicks(canvas.get(), text); }

    // A path of straight segments through the points (document millimetres), on layer 0.
    PathShape *Line(std::initializer_list<Point2> points, bool closed = false)
    {
        auto *p = new PathShape;
        const std::vector<Point2> v(points);
        for (size_t i = 0; i + 1 < v.size(); ++i)
            p->AddLine(v[i], v[i + 1]);
        if (closed) {
            p->AddLine(v.back(), v.front());
            // AddLine appends a new vertex at the start; join the run by index.
            p->prims.At(p->prims.size() - 1).end = p->prims[0].start;
            p->Rebuild();
        }
        p->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(p, true);
        return p;
    }

    // One cubic from a to b with the handles aOut and bIn, on layer 0.
    PathShape *Curve(const Point2 &a, const Point2 &aOut, const Point2 &bIn, const Point2 &b)
    {
        PathShape *p = pathtest::MakePath({pathtest::C(a.x, a.y, aOut, {1, 0}),
                                           pathtest::C(b.x, b.y, {1, 0}, bIn)},
                                          {pathtest::B(0, 1)})
                           .release();
        p->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(p, true);
        return p;
    }

    std::vector<Shape *> TopShapes() const
    {
        std::vector<Shape *> out;
        for (MinNode *n = project->shapes.head; n; n = n->next)
            out.push_back(static_cast<Shape *>(n));
        return out;
    }

    // Undo gives back before, redo after, byte for byte; a null name is not checked.
    void ExpectUndoRedo(const QByteArray &before, const QString &name)
    {
        const QByteArray after = SavedBytes();
        if (!name.isNull()) {
            EXPECT_EQ(Stack().UndoName(), name);
        }
        Stack().Undo();
        EXPECT_EQ(SavedBytes(), before) << FirstDifference(SavedBytes(), before);
        Stack().Redo();
        EXPECT_EQ(SavedBytes(), after) << FirstDifference(SavedBytes(), after);
    }

    RecordingHost host;
    std::unique_ptr<EditWindow> canvas;
    Point2 savedArea;
};
