#pragma once

#include "tests/core/undo/UndoDocFixture.h"
#include "tests/ui/canvas/CanvasFixture.h"

#include "core/base/WorkArea.h"
#include "ui/canvas/EditWindow.h"

#include <memory>

// A document with its undo stack (UndoDocTest) shown on an 800 x 600 canvas over a
// 300 x 200 mm work area; pointer helpers take document millimetres.
class ReshapeToolTest : public UndoDocTest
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
    }
    void TearDown() override
    {
        canvas.reset();
        ProgramWorkArea().SetSizeA(savedArea);
        UndoDocTest::TearDown();
    }

    QPoint At(const Point2 &p) const { return canvas->WorldToScreen(p).toPoint(); }
    void Move(const Point2 &p, Qt::MouseButtons b = Qt::NoButton,
              Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        SendMouse(canvas.get(), QEvent::MouseMove, At(p), Qt::NoButton, b, m);
    }
    void Press(const Point2 &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        SendMouse(canvas.get(), QEvent::MouseButtonPress, At(p), Qt::LeftButton, Qt::LeftButton, m);
    }
    void Release(const Point2 &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        SendMouse(canvas.get(), QEvent::MouseButtonRelease, At(p), Qt::LeftButton, Qt::NoButton, m);
    }
    void Click(const Point2 &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Move(p, Qt::NoButton, m);
        Press(p, m);
        Release(p, m);
    }
    void DoubleClick(const Point2 &p)
    {
        SendMouse(canvas.get(), QEvent::MouseButtonDblClick, At(p), Qt::LeftButton, Qt::LeftButton);
    }

    // A path of straight segments through the points (document millimetres), on layer 0.
    PathShape *Line(std::initializer_list<Point2> points, bool closed = false)
    {
        auto *p = new PathShape;
        const std::vector<Point2> v(points);
        for (size_t i = 0; i + 1 < v.size(); ++i)
            p->AddLine(v[i], v[i + 1]);
        if (closed)
            p->AddLine(v.back(), v.front());
        if (closed) {
            // AddLine appends a new vertex at the start; join the run by index.
            p->prims.At(p->prims.size() - 1).end = p->prims[0].start;
            p->Rebuild();
        }
        p->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(p, true);
        return p;
    }

    // Undo, then redo, each giving back the bytes of the state it returns to.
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

    std::vector<Shape *> TopShapes() const
    {
        std::vector<Shape *> out;
        for (MinNode *n = project->shapes.head; n; n = n->next)
            out.push_back(static_cast<Shape *>(n));
        return out;
    }

    RecordingHost host;
    std::unique_ptr<EditWindow> canvas;
    Point2 savedArea;
};
