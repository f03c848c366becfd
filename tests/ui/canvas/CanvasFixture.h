#pragma once

#include "core/base/WorkArea.h"
#include "core/document/CutSetting.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoStack.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/canvas/KeptOutlines.h"
#include "ui/canvas/tools/UITool.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <cmath>
#include <memory>
#include <vector>

// A closed ring about (cx, cy): of lines, or of four curves.
inline PathShape *RingShape(float cx, float cy, float r, bool curved)
{
    auto *ring = new PathShape;
    const int n = curved ? 4 : 24;
    const float handle = curved ? r * 0.5523f : 0.0f;
    QVector<Vert> vs(n);
    QVector<Prim> ps;
    for (int k = 0; k < n; ++k) {
        const float a = float(2 * M_PI) * float(k) / float(n);
        const float c = std::cos(a), s = std::sin(a);
        vs[k].pos = Point2(cx + r * c, cy + r * s);
        vs[k].out = Point2(vs[k].pos.x - handle * s, vs[k].pos.y + handle * c);
        vs[k].in = Point2(vs[k].pos.x + handle * s, vs[k].pos.y - handle * c);
        ps.append(Prim{curved ? PRIM_CUBIC : PRIM_LINE, k, (k + 1) % n});
    }
    ring->verts = vs;
    ring->prims = ps;
    ring->InvalidateAll();
    return ring;
}

// Mouse events sent straight to a widget (QTest's move goes through the platform cursor).
inline void SendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}
inline void MouseMove(QWidget *w, const QPoint &pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    SendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}
inline void MousePress(QWidget *w, Qt::MouseButton b, const QPoint &pos)
{
    SendMouse(w, QEvent::MouseButtonPress, pos, b, b);
}
inline void MouseRelease(QWidget *w, Qt::MouseButton b, const QPoint &pos)
{
    SendMouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}

// A host that records what the canvas asked of the main window.
class RecordingHost : public EditWindowHost
{
public:
    void SetToolMode(EditWindow &canvas, int mode) override
    {
        modes.push_back(mode);
        EditWindowHost::SetToolMode(canvas, mode);
    }
    void DeleteSelection(EditWindow &) override { ++deletes; }
    void FrameSelection(EditWindow &canvas) override
    {
        ++frames;
        EditWindowHost::FrameSelection(canvas);
    }
    void ShowCursorPosition(EditWindow &, const QString &text) override { label = text; }
    bool IsActiveWindow(EditWindow &) override { return active; }
    bool KeyJogIsContinuous() override { return continuous; }
    void JogBy(int x, int y, bool fromKey) override { jogs.push_back({x, y, fromKey}); }
    void JogPressed(int d) override { pressed.push_back(d); }
    void JogReleased(int d) override { released.push_back(d); }
    void MoveLaserTo(const Point2 &p) override { moves.push_back(p); }

    struct Jog
    {
        int x, y;
        bool fromKey;
    };
    std::vector<int> modes;
    int deletes = 0;
    int frames = 0;
    QString label;
    bool active = true;
    bool continuous = false;
    std::vector<Jog> jogs;
    std::vector<int> pressed, released;
    std::vector<Point2> moves;
};

// Preferences, a project, the selection and a 300 x 200 mm work area for one test; a canvas
// of 800 x 600 pixels on them. Everything is put back at the end.
class CanvasEnvironment
{
public:
    CanvasEnvironment()
    {
        savedArea = ProgramWorkArea().SizeA();
        ProgramWorkArea().SetSizeA(Point2(300, 200));
        MainWindowCore::SetCurrent(&core);
        core.project = project.get();
        prefs.SetGridShade(255);
        prefs.Antialiasing = false;
        redLayer.color = QColor(255, 0, 0);
        blueLayer.color = QColor(0, 0, 255);
        greyLayer.color = QColor(90, 90, 90);
        for (LayerInfo *l : {&redLayer, &blueLayer, &greyLayer})
            l->owned = false;
        cut.SetLayer(&redLayer);
        scan.SetLayer(&blueLayer);
        scan.Primary().type = CutType_Scan;
        scan.priority = 1;
        image.SetLayer(&greyLayer);
        image.Primary().type = CutType_Image;
        image.priority = 2;
        hidden.SetLayer(&greyLayer);
        hidden.hide = true;
    }
    ~CanvasEnvironment()
    {
        canvas.reset();
        core.SetSelection({});
        ProgramUndoStack().Clear();
        project.reset();
        MainWindowCore::SetCurrent(nullptr);
        ProgramWorkArea().SetSizeA(savedArea);
    }

    EditWindow &Canvas()
    {
        if (!canvas) {
            canvas = std::make_unique<EditWindow>();
            canvas->SetHost(&host);
            canvas->resize(800, 600);
            canvas->UpdateViewTransform();
        }
        return *canvas;
    }

    template <typename T> T *Add(T *shape, CutSetting *setting)
    {
        shape->cutSetting = setting;
        project->AddShape(shape, false);
        return shape;
    }

    // A square on the cut layer that is the whole selection.
    Shape *SelectedSquare(float x, float y, float size)
    {
        Shape *s = Add(Square(x, y, size), &cut);
        core.SetSelection({s});
        return s;
    }

    // A closed polygon path through the points (document millimetres).
    static PathShape *Polygon(const std::vector<Point2> &points)
    {
        auto *p = new PathShape;
        for (size_t i = 0; i < points.size(); ++i)
            p->AddLine(points[i], points[(i + 1) % points.size()]);
        return p;
    }
    static PathShape *Square(float x, float y, float size)
    {
        return Polygon({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
    }

    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    std::unique_ptr<Project> project = std::make_unique<Project>();
    kxtest::ScopedProject projectScope{project.get()};
    MainWindowCore core;
    LayerInfo redLayer, blueLayer, greyLayer;
    CutSetting cut, scan, image, hidden;
    RecordingHost host;
    std::unique_ptr<EditWindow> canvas;
    Point2 savedArea;
};

inline QImage Grab(EditWindow &canvas)
{
    return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Rings on a grid of columns by rows, spaced at step mm, of radius 0.4 step: every fifth
// curved, every third on the scan layer. Enough by default that a frame of new ones makes
// their outlines ahead on threads.
inline std::vector<Shape *> AddRings(CanvasEnvironment &env, int columns = 90, int rows = 60,
                                     float step = 3.0f)
{
    std::vector<Shape *> rings;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            rings.push_back(env.Add(RingShape(10.0f + step * float(i), 10.0f + step * float(j),
                                              0.4f * step, (i * 7 + j) % 5 == 0),
                                    (i + j) % 3 ? &env.cut : &env.scan));
    return rings;
}

// What a canvas that kept nothing draws in canvas's place: its view, dash phase and layering,
// with the full-span cursor where canvas has it; with made ahead false, every outline and the
// walk made as they are drawn, none ahead on threads.
inline QImage FreshPicture(CanvasEnvironment &env, EditWindow &canvas, bool madeAhead = true)
{
    EditWindow other;
    other.SetHost(&env.host);
    other.resize(canvas.size());
    other.View() = canvas.View();
    other.animationCounter = canvas.animationCounter;
    other.shiftedFramesFromPoints = canvas.shiftedFramesFromPoints;
    if (env.prefs.ShowFullSpanCursor)
        other.UpdateCursorPosition(canvas.LastCursorPosition());
    WalkAheadOff = !madeAhead;
    OutlinesAheadOff = !madeAhead;
    const QImage picture = Grab(other);
    WalkAheadOff = false;
    OutlinesAheadOff = false;
    return picture;
}
