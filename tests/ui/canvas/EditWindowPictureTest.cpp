#include "CanvasFixture.h"
#include "PictureCompare.h"

#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/KindProperties.h"
#include "core/shapes/ModelShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/TextShape.h"
#include "ui/canvas/KeptOutlines.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/UITool.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

const QRgb Background = qRgb(248, 248, 248);
// Inside the work-area frame and clear of the rulers and the origin marks.
const QRect Region(72, 72, 656, 456);

template <typename T> T *Placed(T *shape, float x, float y)
{
    shape->SetXForm(XForm::FromTranslation(Point2(x, y)));
    return shape;
}

// A 40 x 20 mm grey bitmap at (x, y); null if the image was refused.
BitmapShape *GreyBitmap(float x, float y)
{
    auto bitmap = std::make_unique<BitmapShape>();
    QImage grey(40, 20, QImage::Format_Grayscale8);
    grey.fill(100);
    if (!bitmap->SetImage(grey, false, false, false))
        return nullptr;
    bitmap->halfWidth = 20;
    bitmap->halfHeight = 10;
    bitmap->SetFormMarks();
    return Placed(bitmap.release(), x, y);
}

void Click(QWidget *w, int key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, m);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, m);
    QApplication::sendEvent(w, &release);
}

QImage Blank()
{
    QImage ref(800, 600, QImage::Format_RGB32);
    ref.fill(Background);
    return ref;
}

void ExpectSamePicture(const QImage &got, const QImage &ref)
{
    EXPECT_GT(picture::Inked(ref, Region, Background), 1500);
    EXPECT_EQ(picture::Unmatched(got, ref, Region), 0);
    EXPECT_EQ(picture::Unmatched(ref, got, Region), 0);
}

// A line, then a curve from its end.
PathShape *LineThenCurve()
{
    auto *curve = new PathShape;
    QVector<Vert> vs(3);
    vs[0].pos = Point2(30, 150);
    vs[1].pos = Point2(60, 170);
    vs[1].out = Point2(80, 190);
    vs[2].pos = Point2(90, 140);
    vs[2].in = Point2(70, 120);
    curve->verts = vs;
    curve->prims = QVector<Prim>{Prim{PRIM_LINE, 0, 1}, Prim{PRIM_CUBIC, 1, 2}};
    curve->InvalidateAll();
    return curve;
}

} // namespace

// Every kind of shape drawn by the canvas's wire view matches the shapes' own flattened
// outlines drawn with a plain painter at the same view transform, to a pixel.
TEST(EditWindowPicture, WireViewOfEveryKindMatchesAPlainRendering)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;

    PathShape *curve = LineThenCurve();
    env.Add(curve, &env.cut);

    auto *ellipse = new EllipseShape;
    ellipse->radiusX = 20;
    ellipse->radiusY = 12;
    env.Add(Placed(ellipse, 130, 155), &env.cut);
    auto *rect = new RectShape;
    rect->halfWidth = 20;
    rect->halfHeight = 12;
    rect->cornerRadius = 5;
    env.Add(Placed(rect, 190, 155), &env.cut);
    auto *polygon = new PolygonShape;
    polygon->radiusX = polygon->radiusY = 14;
    polygon->sides = 6;
    env.Add(Placed(polygon, 245, 155), &env.cut);

    auto *text = new TextShape;
    text->font.Font = QFont(QStringLiteral("DejaVu Sans"));
    text->height = 14.0f;
    text->SetText(QStringLiteral("Kx"));
    env.Add(Placed(text, 35, 95), &env.cut);
    auto *qr = new QrCodeShape;
    qr->halfWidth = qr->halfHeight = 15;
    qr->SetPayload("KX");
    env.Add(Placed(qr, 130, 100), &env.cut);
    auto *model = new ModelShape;
    model->SetMesh({Point3(0, 0, 0), Point3(20, 0, 0), Point3(0, 15, 0), Point3(5, 5, 10)},
                   {ModelFace{{0, 1, 2}, Point3(0, 0, 1)}, ModelFace{{0, 1, 3}, Point3(0, -1, 0)}});
    env.Add(Placed(model, 190, 100), &env.cut);

    auto *group = new GroupShape;
    group->AddChild(CanvasEnvironment::Square(0, 0, 10), false);
    group->AddChild(CanvasEnvironment::Square(14, 4, 8), false);
    for (MinNode *n = group->children.head; n; n = n->next)
        static_cast<Shape *>(n)->cutSetting = &env.cut;
    group->InvalidateAll();
    env.Add(Placed(group, 230, 90), &env.cut);

    PathShape *source = env.Add(CanvasEnvironment::Square(40, 30, 12), &env.cut);
    auto *array = new ArrayShape;
    array->builder.columns = 3;
    array->builder.columnSpacing = 6;
    array->AddSources({source});
    env.Add(array, &env.cut);

    BitmapShape *bitmap = GreyBitmap(200, 40);
    ASSERT_TRUE(bitmap);
    env.Add(bitmap, &env.image);

    EditWindow &canvas = env.Canvas();
    const QImage got = Grab(canvas);
    const QTransform view = canvas.ViewTransform();
    QImage ref = Blank();
    {
        QPainter p(&ref);
        const QColor red(255, 0, 0);
        for (Shape *s : {static_cast<Shape *>(curve), static_cast<Shape *>(ellipse),
                         static_cast<Shape *>(rect), static_cast<Shape *>(polygon),
                         static_cast<Shape *>(text), static_cast<Shape *>(qr),
                         static_cast<Shape *>(model), static_cast<Shape *>(source)})
            picture::Stroke(p, s, XForm::Identity, view, QPen(red, 0));
        for (MinNode *n = group->children.head; n; n = n->next)
            picture::Stroke(p, static_cast<Shape *>(n), XForm::Identity, view, QPen(red, 0));
        // Array copies: the normal pass, then the dashed contrast pass.
        QPen contrast(Qt::black, 0);
        contrast.setDashPattern({20, 20});
        bool first = true;
        for (const auto &row : array->CellTransforms()) {
            for (const XForm &cell : row) {
                if (first) {
                    first = false;
                    continue;
                }
                picture::Stroke(p, source, cell, view, QPen(red, 0));
                picture::Stroke(p, source, cell, view, contrast);
            }
        }
        picture::Fill(p, {bitmap}, view, QColor(100, 100, 100));
    }
    ExpectSamePicture(got, ref);
    // The bitmap shows its own grey.
    const QPointF c = canvas.WorldToScreen(Point2(200, 40));
    EXPECT_TRUE(picture::Close(got.pixel(c.toPoint()), qRgb(100, 100, 100), 3));
}

// The filled view fills closed shapes of a fill layer (a hole stays open) and outlines them;
// a cut layer is outlined only.
TEST(EditWindowPicture, FilledViewMatchesAPlainRendering)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    env.prefs.FilledView = true;
    PathShape *ring = CanvasEnvironment::Square(40, 40, 60);
    ring->AppendFrom(*CanvasEnvironment::Square(55, 55, 30));
    env.Add(ring, &env.scan);
    auto *disc = new EllipseShape;
    disc->radiusX = disc->radiusY = 25;
    env.Add(Placed(disc, 170, 90), &env.scan);
    PathShape *line = env.Add(CanvasEnvironment::Square(210, 40, 50), &env.cut);

    EditWindow &canvas = env.Canvas();
    const QImage got = Grab(canvas);
    const QTransform view = canvas.ViewTransform();
    QImage ref = Blank();
    {
        QPainter p(&ref);
        const QColor blue(0, 0, 255);
        picture::Fill(p, {ring, disc}, view, blue);
        picture::Stroke(p, ring, XForm::Identity, view, QPen(blue, 0));
        picture::Stroke(p, disc, XForm::Identity, view, QPen(blue, 0));
        picture::Stroke(p, line, XForm::Identity, view, QPen(QColor(255, 0, 0), 0));
    }
    ExpectSamePicture(got, ref);
    const QPointF hole = canvas.WorldToScreen(Point2(70, 70));
    EXPECT_EQ(got.pixel(hole.toPoint()), Background);
}

// Outlines of several layers, selected and not, in and out of groups, over and under a
// bitmap: each shape keeps its own pen (selected shapes their layer's dashes) and a bitmap
// covers the outlines drawn before it, as a plain rendering in document order shows.
TEST(EditWindowPicture, OutlinesOfManyPensMatchAPlainRendering)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    std::vector<Shape *> shapes;
    QVector<Shape *> selected;
    for (int i = 0; i < 12; ++i) {
        Shape *s = env.Add(CanvasEnvironment::Square(20 + 22 * (i % 6), 20 + 40 * (i / 6), 16),
                           (i % 3) ? &env.cut : &env.scan);
        shapes.push_back(s);
        if (i % 4 == 1)
            selected.append(s);
    }
    auto *group = new GroupShape;
    group->AddChild(CanvasEnvironment::Square(0, 0, 14), false);
    group->AddChild(CanvasEnvironment::Square(20, 0, 14), false);
    for (MinNode *n = group->children.head; n; n = n->next)
        static_cast<Shape *>(n)->cutSetting = &env.scan;
    group->InvalidateAll();
    env.Add(Placed(group, 30, 120), &env.scan);
    selected.append(group);
    BitmapShape *bitmap = GreyBitmap(60, 40);
    ASSERT_TRUE(bitmap);
    env.Add(bitmap, &env.image); // over the first row's second and third
    PathShape *over = env.Add(CanvasEnvironment::Square(50, 35, 10), &env.cut);
    env.core.SetSelection(selected);

    EditWindow &canvas = env.Canvas();
    canvas.animationCounter = 0.0f;
    const QImage got = Grab(canvas);
    const QTransform view = canvas.ViewTransform();
    QImage ref = Blank();
    {
        QPainter p(&ref);
        auto pen = [&](Shape *s, bool marked, bool inGroup) {
            QPen pen(s->cutSetting == &env.scan ? QColor(0, 0, 255) : QColor(255, 0, 0), 0);
            if (marked)
                pen.setDashPattern(inGroup ? QVector<double>{7.5, 2.5, 2.5, 2.5, 2.5, 2.5}
                                           : QVector<double>{7.5, 2.5});
            return pen;
        };
        for (Shape *s : shapes)
            picture::Stroke(p, s, XForm::Identity, view, pen(s, selected.contains(s), false));
        for (MinNode *n = group->children.head; n; n = n->next) {
            auto *child = static_cast<Shape *>(n);
            picture::Stroke(p, child, XForm::Identity, view, pen(child, true, true));
        }
        picture::Fill(p, {bitmap}, view, QColor(100, 100, 100));
        picture::Stroke(p, over, XForm::Identity, view, pen(over, false, false));
    }
    ExpectSamePicture(got, ref);
    // The square drawn after the bitmap shows over it.
    const QPointF edge = canvas.WorldToScreen(Point2(55, 35));
    bool red = false;
    for (int dy = -1; dy <= 1; ++dy)
        red = red || picture::Close(got.pixel(int(edge.x()), int(edge.y()) + dy), qRgb(255, 0, 0), 40);
    EXPECT_TRUE(red);
}

// Minor grid lines fade in between 60 and 180 pixels per major step.
TEST(EditWindowPicture, MinorGridLinesReachTheMidpointGreyAtLargeSteps)
{
    struct Case
    {
        float pixelsPerStep;
        int minorGrey; // the line pixel over the 248 background
    };
    // 70 pixels: f = 1/12, grey 243 at alpha 30 over 248: 247. 200 pixels: (248 + 128) / 2.
    for (const Case &c : {Case{70, 247}, Case{200, 188}}) {
        CanvasEnvironment env;
        env.prefs.SetGridShade(128);
        env.prefs.SetGridSpacing(10.0f);
        EditWindow &canvas = env.Canvas();
        canvas.View().zoom = c.pixelsPerStep / 10.0f * 300.0f / 800.0f;
        canvas.View().centreX = 40;
        canvas.View().centreY = 40;
        const QImage got = Grab(canvas);
        auto darkest = [&](float docX) {
            const int x = int(canvas.WorldToScreen(Point2(docX, 40)).x());
            int v = 255;
            for (int dx = -1; dx <= 1; ++dx)
                v = std::min(v, qRed(got.pixel(x + dx, 250)));
            return v;
        };
        EXPECT_NEAR(darkest(40.0f), 128, 1) << c.pixelsPerStep;
        EXPECT_NEAR(darkest(41.0f), c.minorGrey, 1) << c.pixelsPerStep;
    }
}

// The grid is drawn once per view and kept: after each change of the view, the widget's
// size, the work area or a grid setting, a repaint of a canvas that has already painted
// matches the first paint of a new canvas in that state, to a pixel; so do the kept rulers,
// edge and origin mark over it.
TEST(EditWindowPicture, KeptGridFollowsEveryChangeOfViewAndSettings)
{
    CanvasEnvironment env;
    env.Add(CanvasEnvironment::Square(100, 80, 60), &env.cut);
    env.prefs.SetGridShade(160);
    env.prefs.SetGridSpacing(10.0f);
    EditWindow &canvas = env.Canvas();
    canvas.View().zoom = 3.0f;
    canvas.View().centreX = 120;
    canvas.View().centreY = 90;
    struct Step
    {
        const char *what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"unchanged", [] {}},
        {"spacing", [&] { env.prefs.SetGridSpacing(5.0f); }},
        {"shade", [&] { env.prefs.SetGridShade(96); }},
        {"dark", [&] { env.prefs.DarkBackground = true; }},
        {"cross", [&] { env.prefs.ShowCenterCross = true; }},
        {"zoom", [&] { canvas.View().zoom = 7.0f; }},
        {"pan", [&] { canvas.View().centreX = 150; }},
        {"mirror", [&] { env.prefs.MirrorX = !env.prefs.MirrorX; }},
        {"mirror y", [&] { env.prefs.MirrorY = !env.prefs.MirrorY; }},
        {"inches", [&] { env.prefs.SetUnits(2); }},
        {"aliased", [&] { env.prefs.Antialiasing = false; }},
        {"font", [&] { canvas.setFont(QFont(canvas.font().family(), 15)); }},
        {"area", [&] { ProgramWorkArea().SetSizeA(Point2(250, 180)); }},
        {"size", [&] { canvas.resize(700, 500); }},
        {"no grid", [&] { env.prefs.SetGridShade(255); env.prefs.ShowCenterCross = false; }},
    };
    for (const Step &step : steps) {
        step.change();
        const QImage kept = Grab(canvas);
        EXPECT_EQ(Grab(canvas), kept) << step.what;
        EditWindow fresh;
        fresh.SetHost(&env.host);
        fresh.resize(canvas.size());
        fresh.setFont(canvas.font());
        fresh.View() = canvas.View();
        EXPECT_EQ(Grab(fresh), kept) << step.what;
    }
}

// Shapes off screen are not drawn; a shape under a pixel is one point, and one under two
// pixels wide has its curves drawn as chords.
TEST(EditWindowPicture, CullsOffScreenShapesAndSimplifiesTinyOnes)
{
    CanvasEnvironment env;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 20; ++j)
            env.Add(CanvasEnvironment::Square(i * 10.0f, j * 10.0f, 5), &env.cut);
    EditWindow &canvas = env.Canvas();
    canvas.ZoomToRect(Point2(101, 101), Point2(119, 109)); // about 2 x 1 squares
    Grab(canvas);
    EXPECT_GE(canvas.shapesDrawn, 2);
    EXPECT_LE(canvas.shapesDrawn, 12);

    CanvasEnvironment tiny;
    tiny.Add(CanvasEnvironment::Square(50, 50, 0.1f), &tiny.cut); // 0.26 pixels
    Grab(tiny.Canvas());
    EXPECT_EQ(tiny.canvas->shapesDrawn, 1);
    EXPECT_EQ(tiny.canvas->pointsDrawn, 1);

    CanvasEnvironment chords;
    auto *e = new EllipseShape;
    e->radiusX = 0.3f; // 1.6 x 5.2 pixels
    e->radiusY = 1.0f;
    chords.Add(Placed(e, 50, 50), &chords.cut);
    Grab(chords.Canvas());
    EXPECT_EQ(chords.canvas->pointsDrawn, e->OutlinePath()->prims.size() + 1);
}

// The ruler and grid loops end for any zoom and any view centre.
TEST(EditWindowPicture, RulersAndGridEndAtEveryZoom)
{
    struct Case
    {
        float zoom, cx, cy, spacing;
    };
    const Case cases[] = {
        {CanvasView::MaxZoom, 3e7f, -3e7f, 10.0f}, {CanvasView::MinZoom, 150, 100, 0.05f},
        {CanvasView::MaxZoom, 1e30f, 1e30f, 10.0f}, {1.0f, 150, 100, NAN},
        {CanvasView::MaxZoom, 150, 100, 1e30f},
    };
    for (const Case &c : cases) {
        CanvasEnvironment env;
        env.prefs.SetGridShade(128);
        env.prefs.ShowCenterCross = true;
        env.prefs.SetGridSpacing(c.spacing);
        EditWindow &canvas = env.Canvas();
        canvas.View().zoom = c.zoom;
        canvas.View().centreX = c.cx;
        canvas.View().centreY = c.cy;
        const QImage got = Grab(canvas);
        EXPECT_FALSE(got.isNull());
    }
}

// The dashes of a selected shape move with the 100 ms tick; while the window is inactive
// the canvas repaints only on every other tick.
TEST(EditWindowPicture, SelectionDashesRunWithTheTimer)
{
    CanvasEnvironment env;
    Shape *s = env.Add(CanvasEnvironment::Square(100, 80, 60), &env.cut);
    env.core.SetSelection({s});
    EditWindow &canvas = env.Canvas();
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    const QImage before = Grab(canvas);
    env.host.active = false;
    int paints = 0;
    struct Counter : QObject
    {
        int *n;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*n;
            return false;
        }
    } counter;
    counter.n = &paints;
    canvas.installEventFilter(&counter);
    const float start = canvas.animationCounter;
    // A few ticks, however slowly a loaded machine runs the timer.
    QTest::qWait(650);
    (void)QTest::qWaitFor([&] { return canvas.animationCounter - start >= 3; }, 10000);
    canvas.removeEventFilter(&counter);
    const int ticks = int(canvas.animationCounter - start);
    EXPECT_GE(ticks, 3);
    EXPECT_LE(paints, ticks / 2 + 1);
    EXPECT_NE(Grab(canvas), before);
}

namespace {

// A tool whose drawing takes 60 ms, as the outlines of a very large selection would.
class SlowPaintTool : public UITool
{
public:
    explicit SlowPaintTool(EditWindow *c) : UITool(c) {}
    static UITool *Make(EditWindow *c) { return new SlowPaintTool(c); }
    void MousePress(const Point2 &) override {}
    void Update() override {}
    void MouseMove(const Point2 &) override {}
    void MouseRelease(const Point2 &) override {}
    void Paint(QPainter &) override { QThread::msleep(60); }
    const char *Name() const override { return "SlowPaint"; }
};

} // namespace

// While a repaint takes long, the dashes of the selection wait for the canvas to have been
// idle three times that long: of the 100 ms ticks, at most every other one moves them.
TEST(EditWindowPicture, SelectionDashesWaitWhileRepaintsAreSlow)
{
    CanvasEnvironment env;
    env.SelectedSquare(100, 80, 60);
    const int slowMode = 90; // a mode of no tool of the program
    EditWindow::RegisterTool(slowMode, &SlowPaintTool::Make);
    EditWindow &canvas = env.Canvas();
    canvas.SetTool(slowMode);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    struct Counter : QObject
    {
        int ticks = 0, paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            ticks += e->type() == QEvent::Timer;
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    canvas.installEventFilter(&counter);
    const float start = canvas.animationCounter;
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.ticks >= 10; }, 20000));
    canvas.removeEventFilter(&counter);
    const int steps = int(canvas.animationCounter - start);
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, counter.ticks / 2 + 1);
    EXPECT_LE(counter.paints, counter.ticks / 2 + 2);
    canvas.SetTool(0);
    EditWindow::RegisterTool(slowMode, nullptr);
}

// A layer whose output is off is drawn faded toward the background; a flashed layer turns
// black on odd ticks, white on even ones, then back to its colour; layers of one priority
// are all drawn.
TEST(EditWindowPicture, LayerColoursFadeFlashAndShareAPriority)
{
    CanvasEnvironment env;
    env.prefs.FilledView = true;
    env.scan.priority = env.cut.priority;
    Shape *line = env.Add(CanvasEnvironment::Square(100, 100, 40), &env.cut);
    env.Add(CanvasEnvironment::Square(30, 30, 40), &env.scan);
    EditWindow &canvas = env.Canvas();
    const QPoint edge = canvas.WorldToScreen(Point2(120, 100)).toPoint();
    auto at = [&](const QPoint &p) {
        const QImage img = Grab(canvas);
        QRgb best = Background;
        for (int dy = -1; dy <= 1; ++dy) // the pixel of the line next to p
            if (!picture::Close(img.pixel(p.x(), p.y() + dy), Background, 2))
                best = img.pixel(p.x(), p.y() + dy);
        return best;
    };
    EXPECT_EQ(at(edge), qRgb(255, 0, 0));
    EXPECT_EQ(Grab(canvas).pixel(canvas.WorldToScreen(Point2(50, 50)).toPoint()), qRgb(0, 0, 255));
    env.cut.doOutput = false;
    EXPECT_EQ(at(edge), qRgb((255 + 496) / 3, 496 / 3, 496 / 3));
    env.cut.doOutput = true;
    canvas.FlashLayer(&env.cut, 3);
    EXPECT_EQ(at(edge), qRgb(0, 0, 0));
    canvas.FlashLayer(&env.cut, 2);
    EXPECT_EQ(at(edge), qRgb(255, 255, 255));
    // The flash ends on its timer and the layer's colour comes back.
    (void)QTest::qWaitFor([&] { return at(edge) == qRgb(255, 0, 0); }, 10000);
    EXPECT_EQ(at(edge), qRgb(255, 0, 0));
    Q_UNUSED(line);
}

// The origin mark sits in the work area's corner; the job origin is the anchor of the
// output's bounds unless jobs start from absolute coordinates.
TEST(EditWindowPicture, OriginAndJobOriginMarks)
{
    struct JobHost : RecordingHost
    {
        int CurrentStartFromMode() override { return 1; }
        bool OutputBounds(Rect2 &r) override
        {
            r = Rect2(100, 60, 40, 20);
            return true;
        }
    };
    CanvasEnvironment env;
    EditWindow &canvas = env.Canvas();
    JobHost host;
    canvas.SetHost(&host);
    env.prefs.SetAlignH(2); // right
    env.prefs.SetAlignV(0); // top
    const QImage img = Grab(canvas);
    const QPointF o = canvas.WorldToScreen(Point2(0, 0));
    // The 6-pixel red square reaches up and right into the work area.
    EXPECT_EQ(img.pixel(int(o.x()) + 3, int(o.y()) - 3), qRgb(192, 0, 0));
    const QPointF j = canvas.WorldToScreen(Point2(140, 80));
    const QRgb green = img.pixel(j.toPoint());
    EXPECT_GT(qGreen(green), 180);
    EXPECT_LT(qRed(green), 160);
    canvas.SetHost(&env.host);
}

// Tabs of a layer that uses them show as circles on the outline: green when automatic, red
// when placed by hand; none while the layer's tabs are off.
TEST(EditWindowPicture, TabsShowOnTheOutline)
{
    CanvasEnvironment env;
    PathShape *square = env.Add(CanvasEnvironment::Square(100, 80, 40), &env.cut);
    square->SetTabs({Point2(120, 80)}, true);
    EditWindow &canvas = env.Canvas();
    const QPoint tab = canvas.WorldToScreen(Point2(120, 80)).toPoint() + QPoint(0, -3);
    EXPECT_EQ(Grab(canvas).pixel(tab), Background);
    env.cut.SetTabsEnabled(true);
    env.cut.manualTabs = true;
    env.cut.changed = true;
    const QRgb inside = Grab(canvas).pixel(tab);
    EXPECT_GT(qRed(inside), qGreen(inside) + 40); // red over the background
}

namespace {

// The design of the kept-outline tests: curves, parametric shapes, a group, a tiny square.
struct KeptDesign
{
    explicit KeptDesign(CanvasEnvironment &env)
    {
        shapes.push_back(env.Add(LineThenCurve(), &env.cut));
        auto *ellipse = new EllipseShape;
        ellipse->radiusX = 20;
        ellipse->radiusY = 12;
        shapes.push_back(env.Add(Placed(ellipse, 130, 155), &env.scan));
        auto *rect = new RectShape;
        rect->halfWidth = 20;
        rect->halfHeight = 12;
        rect->cornerRadius = 5;
        shapes.push_back(env.Add(Placed(rect, 190, 155), &env.cut));
        auto *polygon = new PolygonShape;
        polygon->radiusX = polygon->radiusY = 14;
        polygon->sides = 6;
        shapes.push_back(env.Add(Placed(polygon, 245, 90), &env.cut));
        group = new GroupShape;
        group->AddChild(CanvasEnvironment::Square(0, 0, 10), false);
        group->AddChild(CanvasEnvironment::Square(14, 4, 8), false);
        for (MinNode *n = group->children.head; n; n = n->next)
            static_cast<Shape *>(n)->cutSetting = &env.scan;
        group->InvalidateAll();
        env.Add(Placed(group, 150, 80), &env.scan);
        shapes.push_back(env.Add(CanvasEnvironment::Square(60, 60, 0.2f), &env.cut));
        shapes.push_back(env.Add(CanvasEnvironment::Square(40, 40, 30), &env.cut));
        shapes.push_back(env.Add(CanvasEnvironment::Square(200, 30, 40), &env.scan));
    }
    // A plain rendering of the design where it is now.
    QImage Reference(const CanvasEnvironment &env, const QTransform &view) const
    {
        QImage ref = Blank();
        QPainter p(&ref);
        auto pen = [&](Shape *s) {
            return QPen(s->cutSetting == &env.scan ? QColor(0, 0, 255) : QColor(255, 0, 0), 0);
        };
        for (Shape *s : shapes) {
            const Rect2 b = s->Bounds();
            if (b.width * PixelsPerMm <= 1.0f && b.height * PixelsPerMm <= 1.0f) {
                p.setPen(pen(s));
                p.drawPoint(view.map(QPointF(b.Centre().x, b.Centre().y)));
            } else {
                picture::Stroke(p, s, XForm::Identity, view, pen(s));
            }
        }
        for (MinNode *n = group->children.head; n; n = n->next)
            picture::Stroke(p, static_cast<Shape *>(n), XForm::Identity, view,
                            pen(static_cast<Shape *>(n)));
        return ref;
    }
    std::vector<Shape *> shapes;
    GroupShape *group = nullptr;
};

} // namespace

// A nudged design and its undo are drawn by shifting the outlines of the frame before
// instead of mapping them again, and its redo by taking back those the moved frame drew,
// writing no point (the undo goes back over two moves, more than an outline keeps); each
// picture matches a plain rendering of the shapes where they now are, and
// the picture of a canvas that kept nothing, with and without antialiasing and with the
// shapes selected.
TEST(EditWindowPicture, MovedAndUndoneDesignsDrawnFromKeptOutlinesMatchAFreshRendering)
{
    for (bool antialiased : {false, true}) {
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        env.prefs.Antialiasing = antialiased;
        KeptDesign design(env);
        EditWindow &canvas = env.Canvas();
        canvas.animationCounter = 0.0f;
        auto check = [&](const char *what, bool takenBack) {
            SCOPED_TRACE(testing::Message() << what << (antialiased ? " antialiased" : ""));
            const QImage got = Grab(canvas);
            if (takenBack) {
                EXPECT_GT(canvas.outlinesTakenBack, 5);
                EXPECT_EQ(canvas.outlinesMade, canvas.outlinesTakenBack);
                EXPECT_EQ(canvas.outlinesShifted, 0);
            } else {
                EXPECT_EQ(canvas.outlinesMade, 0);
                EXPECT_GT(canvas.outlinesShifted, 5);
            }
            if (!antialiased)
                ExpectSamePicture(got, design.Reference(env, canvas.ViewTransform()));
            EXPECT_EQ(picture::Unmatched(got, FreshPicture(env, canvas), Region), 0);
            EXPECT_EQ(picture::Unmatched(FreshPicture(env, canvas), got, Region), 0);
        };
        QVector<Shape *> all(design.shapes.begin(), design.shapes.end());
        all.append(design.group);
        env.core.SetSelection(all);
        Grab(canvas);
        EXPECT_GT(canvas.outlinesMade, 5);
        // Selected: dashes over kept outlines; a whole nudge, then a fraction of a pixel.
        Click(&canvas, Qt::Key_Right);
        {
            const QImage got = Grab(canvas);
            EXPECT_EQ(canvas.outlinesMade, 0);
            EXPECT_EQ(got, FreshPicture(env, canvas));
        }
        SetToolModifiersOverride(true, Qt::ShiftModifier | Qt::ControlModifier);
        Click(&canvas, Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
        SetToolModifiersOverride(false);
        env.core.SetSelection({});
        check("moved", false);
        // The two nudges may have merged into one step.
        while (ProgramUndoStack().CanUndo())
            ProgramUndoStack().Undo();
        check("undone", false);
        while (ProgramUndoStack().CanRedo())
            ProgramUndoStack().Redo();
        check("redone", true);
    }
}

// Kept outlines follow every change of what they were made from: a vertex edited in place,
// a primitive taken away, a turn, a shape's property, the zoom, a pan, the tolerance and the
// widget's size each give the picture of a canvas that kept nothing.
TEST(EditWindowPicture, KeptOutlinesFollowEveryChangeOfGeometryAndView)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    KeptDesign design(env);
    auto *curve = static_cast<PathShape *>(design.shapes[0]);
    auto *ellipse = static_cast<EllipseShape *>(design.shapes[1]);
    auto *square = static_cast<PathShape *>(design.shapes.back());
    EditWindow &canvas = env.Canvas();
    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool mapsAgain;
    };
    const Step steps[] = {
        {"unchanged", [] {}, false},
        {"vertex", [&] { curve->verts.At(2).pos = Point2(100, 150); }, true},
        {"prim", [&] { square->prims.removeLast(); }, true},
        {"turn",
         [&] {
             XForm xf = ellipse->xform;
             XForm::Rotate(xf, 0.3f);
             ellipse->SetXForm(xf);
         },
         true},
        {"property", [&] { ellipse->SetFloatProperty(KindProp_Width, 60.0f); }, true},
        {"zoom", [&] { canvas.View().zoom = 1.3f; }, true},
        {"pan", [&] { canvas.View().centreX += 7.3f; }, false},
        {"tolerance", [&] { env.prefs.DisplayTolerance = 0.5f; }, true},
        {"size", [&] { canvas.resize(700, 500); }, true},
    };
    Grab(canvas);
    for (const Step &step : steps) {
        step.change();
        const QImage kept = Grab(canvas);
        EXPECT_EQ(kept, FreshPicture(env, canvas)) << step.what;
        EXPECT_EQ(canvas.outlinesMade > 0, step.mapsAgain) << step.what;
    }
}

// A repaint that would draw the same outlines over the same picture takes the picture its
// outlines made the frame before; every change of the outlines, their pens or what lies under
// them draws them again. Each picture, plain or with the selection in layers, is that of a
// canvas that kept nothing.
TEST(EditWindowPicture, KeptPictureOfTheOutlinesFollowsEveryChange)
{
    for (bool layered : {false, true}) {
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        env.prefs.Antialiasing = true;
        KeptDesign design(env);
        auto *curve = static_cast<PathShape *>(design.shapes[0]);
        Shape *ellipse = design.shapes[1];
        Shape *square = design.shapes.back();
        EditWindow &canvas = env.Canvas();
        canvas.keptPictureFromPoints = 1;
        canvas.shiftedFramesFromPoints = layered ? 1 : 400000;
        canvas.animationCounter = 2.0f;
        env.core.SetSelection({ellipse, square});
        const auto fresh = [&] { return FreshPicture(env, canvas); };
        struct Step
        {
            const char *what;
            std::function<void()> change;
            bool reused; // the first repaint after the change
        };
        const Step steps[] = {
            {"unchanged", [] {}, true},
            {"vertex", [&] { curve->verts.At(2).pos = Point2(100, 150); }, false},
            {"moved", [&] { square->SetXForm(XForm::FromTranslation(Point2(3.3f, 1.1f)) * square->xform); }, false},
            {"selection", [&] { env.core.SetSelection({ellipse}); }, false},
            {"dashes", [&] { canvas.animationCounter += 1.0f; }, false},
            {"colour", [&] { env.redLayer.color = QColor(0, 140, 0); }, false},
            {"grid", [&] { env.prefs.SetGridShade(200); }, false},
            {"antialiasing", [&] { env.prefs.Antialiasing = false; }, false},
            {"pan", [&] { canvas.View().centreX += 7.3f; }, false},
            {"cursor",
             [&] {
                 env.prefs.ShowFullSpanCursor = true;
                 canvas.UpdateCursorPosition(Point2(120, 90));
             },
             true},
        };
        Grab(canvas);
        for (const Step &step : steps) {
            SCOPED_TRACE(testing::Message() << step.what << (layered ? " layered" : ""));
            step.change();
            const QImage first = Grab(canvas);
            EXPECT_EQ(canvas.pictureReused, step.reused);
            EXPECT_EQ(first, fresh());
            const QImage again = Grab(canvas);
            EXPECT_TRUE(canvas.pictureReused);
            EXPECT_EQ(again, first);
        }
        // A picture drawn among the outlines keeps the frame from being kept.
        BitmapShape *bitmap = GreyBitmap(20, 150);
        ASSERT_NE(bitmap, nullptr);
        env.Add(bitmap, &env.image);
        for (int i = 0; i < 2; ++i) {
            const QImage got = Grab(canvas);
            EXPECT_FALSE(canvas.pictureReused);
            EXPECT_EQ(got, fresh());
        }
    }
}

// With the selection in a layer of its own, a frame whose other outlines, their pens and
// what lies under them are those of the frame before takes their picture and draws only the
// selection's; any change among the others draws them again. Each picture is that of a
// canvas that kept nothing.
TEST(EditWindowPicture, KeptPictureUnderTheSelectionFollowsEveryChange)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    env.prefs.Antialiasing = true;
    KeptDesign design(env);
    auto *curve = static_cast<PathShape *>(design.shapes[0]);
    Shape *ellipse = design.shapes[1];
    Shape *polygon = design.shapes[3];
    Shape *square = design.shapes.back();
    EditWindow &canvas = env.Canvas();
    canvas.keptPictureFromPoints = 1;
    canvas.shiftedFramesFromPoints = 1;
    canvas.animationCounter = 2.0f;
    env.core.SetSelection({curve, square});
    const auto fresh = [&] { return FreshPicture(env, canvas); };
    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool othersKept; // the first repaint after the change takes the others' picture
    };
    const Step steps[] = {
        {"dashes", [&] { canvas.animationCounter += 1.0f; }, true},
        {"selected vertex", [&] { curve->verts.At(2).pos = Point2(100, 150); }, true},
        {"selected moved",
         [&] { square->SetXForm(XForm::FromTranslation(Point2(3.3f, 1.1f)) * square->xform); },
         true},
        {"unselected moved",
         [&] { polygon->SetXForm(XForm::FromTranslation(Point2(-2.7f, 0.6f)) * polygon->xform); },
         false},
        // Its outline keeps its place among the runs and its rows: only its points moved.
        {"unselected moved sideways",
         [&] { polygon->SetXForm(XForm::FromTranslation(Point2(4.1f, 0)) * polygon->xform); },
         false},
        {"selection grows", [&] { env.core.SetSelection({curve, square, ellipse}); }, false},
        {"selected removed",
         [&] {
             env.core.SetSelection({curve, ellipse});
             env.project->RemoveShape(square, true);
         },
         true},
        {"unselected colour", [&] { env.blueLayer.color = QColor(0, 140, 0); }, false},
        {"grid", [&] { env.prefs.SetGridShade(200); }, false},
        {"nothing selected", [&] { env.core.SetSelection({}); }, false},
        {"selected again", [&] { env.core.SetSelection({ellipse}); }, false},
        {"dashes again", [&] { canvas.animationCounter += 1.0f; }, true},
    };
    Grab(canvas);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const QImage first = Grab(canvas);
        EXPECT_EQ(canvas.pensReused > 0, step.othersKept);
        EXPECT_EQ(first, fresh());
    }
    delete square;
}

// The first frame of a design of many paths makes their outlines on several threads before
// its walk, and so does the first frame at a new zoom; a pan shifts them. The walk then makes
// none of its own but the curves culled off screen, and each picture is the one of outlines
// made one by one as the frame draws them, to a pixel.
TEST(EditWindowPicture, OutlinesMadeAheadMatchThoseMadeOneByOne)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    // Rings of lines and of curves, rings small enough to be drawn as points, and large
    // curves that reach past the canvas's edges.
    for (int i = 0; i < 90; ++i)
        for (int j = 0; j < 60; ++j)
            env.Add(RingShape(10.0f + 3.0f * float(i), 10.0f + 3.0f * float(j),
                              (i + j) % 9 ? 1.2f : 0.1f, (i * 7 + j) % 5 == 0),
                    (i + j) % 3 ? &env.cut : &env.scan);
    for (int k = 0; k < 3; ++k)
        env.Add(RingShape(150.0f, 100.0f, 200.0f + 40.0f * float(k), true), &env.cut);
    EditWindow &canvas = env.Canvas();
    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool ahead;
    };
    const Step steps[] = {
        {"first frame", [] {}, true},
        {"zoom", [&] { canvas.View().zoom *= 1.25f; }, true},
        {"pan", [&] { canvas.View().centreX += 7.3f; }, false},
        {"zoom back", [&] { canvas.View().zoom /= 1.25f; }, true},
    };
    for (const Step &step : steps) {
        step.change();
        const QImage got = Grab(canvas);
        if (step.ahead) {
            EXPECT_GT(canvas.outlinesMadeAhead, 3000) << step.what;
            EXPECT_EQ(canvas.outlinesMade, canvas.outlinesMadeAhead) << step.what;
        } else {
            // Only the rings the pan brought into view, and the culled curves, are made (the
            // curves on the walk's threads, ahead of it).
            EXPECT_LT(canvas.outlinesMadeAhead, canvas.outlinesShifted / 10) << step.what;
            EXPECT_GT(canvas.outlinesShifted, 3000) << step.what;
            EXPECT_LT(canvas.outlinesMade, canvas.outlinesShifted / 10) << step.what;
        }
        OutlinesAheadOff = true;
        const QImage oneByOne = FreshPicture(env, canvas);
        OutlinesAheadOff = false;
        EXPECT_GT(picture::Inked(got, Region, Background), 5000) << step.what;
        EXPECT_EQ(got, oneByOne) << step.what;
    }
    // An edit that turns every shape: the outlines are all made anew on threads ahead of
    // the walk.
    for (Shape *s = env.project->FirstShape(); s; s = static_cast<Shape *>(s->next)) {
        XForm xf = s->xform;
        XForm::Rotate(xf, 0.01f);
        s->SetXForm(xf);
    }
    const QImage turned = Grab(canvas);
    EXPECT_GT(canvas.outlinesMadeAhead, 3000);
    EXPECT_EQ(canvas.outlinesMade, canvas.outlinesMadeAhead);
    OutlinesAheadOff = true;
    const QImage oneByOne = FreshPicture(env, canvas);
    OutlinesAheadOff = false;
    EXPECT_EQ(turned, oneByOne);
    // Drawn again unchanged: nothing is made.
    Grab(canvas);
    EXPECT_EQ(canvas.outlinesMade, 0);
}

// A frame of many shapes finds on several threads what its walk does with each top-level
// path (reuse its kept outline, make it again, draw a point, skip it); after every change
// in place the picture shows the change and is the one the walk alone gives over a fresh
// walk of the document's list, to a pixel.
TEST(EditWindowPicture, AWalkFoundAheadOnThreadsShowsEveryChangeInPlace)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    std::vector<Shape *> rings;
    for (int i = 0; i < 90; ++i) {
        for (int j = 0; j < 60; ++j) {
            rings.push_back(env.Add(RingShape(10.0f + 3.0f * float(i), 10.0f + 3.0f * float(j),
                                              (i + j) % 9 ? 1.2f : 0.1f, (i * 7 + j) % 5 == 0),
                                    (i + j) % 3 ? &env.cut : &env.scan));
            // A picture and a group among the paths, drawn by the walk itself.
            if (i == 45 && j == 30) {
                if (BitmapShape *b = GreyBitmap(150, 100))
                    env.Add(b, &env.image);
                auto *group = new GroupShape;
                group->AddChild(RingShape(200, 50, 5, false), false);
                group->AddChild(RingShape(210, 50, 5, true), false);
                group->InvalidateAll();
                env.Add(group, &env.cut);
            }
        }
    }
    EditWindow &canvas = env.Canvas();
    canvas.animationCounter = 3.0f;
    auto *edited = static_cast<PathShape *>(rings[1000]);
    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool changesPicture;
    };
    const Step steps[] = {
        {"first frame", [] {}, true},
        {"unchanged", [] {}, false},
        {"selected",
         [&] {
             QVector<Shape *> some;
             for (size_t k = 0; k < rings.size(); k += 3)
                 some.append(rings[k]);
             env.core.SetSelection(some);
         },
         true},
        {"deselected", [&] { env.core.SetSelection({}); }, true},
        {"layer colour", [&] { env.redLayer.color = QColor(0, 160, 0); }, true},
        {"layer hidden", [&] { env.scan.hide = true; }, true},
        {"layer shown", [&] { env.scan.hide = false; }, true},
        {"vertex", [&] { edited->verts.At(3).pos = Point2(120, 160); }, true},
        {"one moved",
         [&] { rings[2000]->Translate(Point2(40, 30)); },
         true},
        {"all turned",
         [&] {
             for (Shape *r : rings) {
                 XForm xf = r->xform;
                 XForm::Rotate(xf, 0.02f);
                 r->SetXForm(xf);
             }
         },
         true},
        {"added", [&] { rings.push_back(env.Add(RingShape(280, 190, 6, false), &env.cut)); }, true},
        {"removed",
         [&] {
             Shape *gone = rings[3000];
             rings.erase(rings.begin() + 3000);
             env.project->RemoveShape(gone, false);
             delete gone;
         },
         true},
        {"zoom", [&] { canvas.View().zoom *= 1.25f; }, true},
    };
    QImage before;
    for (const Step &step : steps) {
        step.change();
        const QImage got = Grab(canvas);
        const int points = canvas.pointsDrawn;
        WalkAheadOff = true;
        LiteralShapeWalk = true;
        const QImage alone = FreshPicture(env, canvas);
        WalkAheadOff = false;
        LiteralShapeWalk = false;
        EXPECT_GT(picture::Inked(got, Region, Background), 5000) << step.what;
        EXPECT_EQ(got, alone) << step.what;
        EXPECT_GT(points, 40000) << step.what;
        EXPECT_EQ(got != before, step.changesPicture) << step.what;
        if (std::string(step.what) == "unchanged") {
            EXPECT_EQ(canvas.outlinesMade, 0);
        }
        if (std::string(step.what) == "all turned") {
            EXPECT_GT(canvas.outlinesMadeAhead, 3000);
        }
        before = got;
    }
}

// A walk whose every shape has its outline kept, or is a point, is gathered into the pens'
// sets on threads: on several pens, with outlines of one run and of several, points among
// them, a selection on a layer of its own, it draws and counts what a walk shape by shape does.
TEST(EditWindowPicture, AWalkGatheredOnThreadsMatchesOneShapeByShape)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    std::vector<Shape *> shapes;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 80; ++j) {
            Shape *s;
            if ((i * 3 + j) % 11 == 0) {
                // Two lines apart: an outline of two runs.
                auto *two = new PathShape;
                QVector<Vert> vs(4);
                vs[0].pos = Point2(0, 0);
                vs[1].pos = Point2(1.5f, 0.8f);
                vs[2].pos = Point2(0, 1.6f);
                vs[3].pos = Point2(1.4f, 2.2f);
                two->verts = vs;
                two->prims = QVector<Prim>{Prim{PRIM_LINE, 0, 1}, Prim{PRIM_LINE, 2, 3}};
                two->InvalidateAll();
                s = Placed(two, 10.0f + 2.7f * float(i), 10.0f + 2.3f * float(j));
            } else {
                s = RingShape(10.0f + 2.7f * float(i), 10.0f + 2.3f * float(j),
                              (i + j) % 7 ? 1.0f : 0.1f, (i * 5 + j) % 4 == 0);
            }
            shapes.push_back(env.Add(s, (i + 2 * j) % 3 ? &env.cut : &env.scan));
        }
    EditWindow &canvas = env.Canvas();
    canvas.animationCounter = 3.0f;
    canvas.shiftedFramesFromPoints = 0;
    const auto selectEvery = [&](size_t step) {
        QVector<Shape *> some;
        for (size_t k = 0; k < shapes.size(); k += step)
            some.append(shapes[k]);
        env.core.SetSelection(some);
    };
    struct Step
    {
        const char *what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first frame", [] {}},
        {"unchanged", [] {}},
        {"selected", [&] { selectEvery(3); }},
        {"one moved", [&] { shapes[700]->Translate(Point2(3, 2)); }},
        {"dashes moved", [&] { canvas.animationCounter = 5.0f; }},
        {"all selected", [&] { selectEvery(1); }},
        {"deselected", [&] { env.core.SetSelection({}); }},
        {"layer colour", [&] { env.redLayer.color = QColor(0, 160, 0); }},
    };
    for (const Step &step : steps) {
        step.change();
        const QImage got = Grab(canvas);
        EditWindow alone;
        alone.SetHost(&env.host);
        alone.resize(canvas.size());
        alone.View() = canvas.View();
        alone.animationCounter = canvas.animationCounter;
        alone.shiftedFramesFromPoints = canvas.shiftedFramesFromPoints;
        WalkAheadOff = true;
        const QImage ref = Grab(alone);
        WalkAheadOff = false;
        EXPECT_GT(picture::Inked(got, Region, Background), 5000) << step.what;
        EXPECT_EQ(got, ref) << step.what;
        EXPECT_EQ(canvas.shapesDrawn, alone.shapesDrawn) << step.what;
        EXPECT_EQ(canvas.pointsDrawn, alone.pointsDrawn) << step.what;
    }
}

// Kept outlines dropped when their shapes leave the frame, made again for the same shapes
// put back, made anew for some while others made beside them stay, and for new shapes that
// may lie where deleted ones did: each picture is that of a canvas that kept nothing.
TEST(EditWindowPicture, OutlinesDroppedAndMadeAgainMatchAFreshCanvas)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    std::vector<Shape *> rings;
    const auto addRings = [&](float dx) {
        for (int i = 0; i < 90; ++i)
            for (int j = 0; j < 60; ++j)
                rings.push_back(env.Add(RingShape(10.0f + dx + 3.0f * float(i), 10.0f + 3.0f * float(j),
                                                  (i + j) % 9 ? 1.2f : 0.1f, (i * 7 + j) % 5 == 0),
                                        (i + j) % 3 ? &env.cut : &env.scan));
    };
    addRings(0.0f);
    EditWindow &canvas = env.Canvas();
    struct Step
    {
        const char *what;
        std::function<void()> change;
        int madeAtLeast, madeAtMost;
    };
    const Step steps[] = {
        {"first frame", [] {}, 3000, 1 << 30},
        {"all taken away",
         [&] {
             for (Shape *r : rings)
                 env.project->RemoveShape(r, false);
         },
         0, 0},
        {"all put back",
         [&] {
             for (Shape *r : rings)
                 env.project->AddShape(r, false);
         },
         3000, 1 << 30},
        {"every other turned",
         [&] {
             for (size_t k = 0; k < rings.size(); k += 2) {
                 XForm xf = rings[k]->xform;
                 XForm::Rotate(xf, 0.02f);
                 rings[k]->SetXForm(xf);
             }
         },
         1500, 3500},
        {"most deleted",
         [&] {
             std::vector<Shape *> left;
             for (size_t k = 0; k < rings.size(); ++k) {
                 if (k % 4 == 3) {
                     left.push_back(rings[k]);
                     continue;
                 }
                 env.project->RemoveShape(rings[k], false);
                 delete rings[k];
             }
             rings.swap(left);
         },
         0, 0},
        {"new ones added", [&] { addRings(1.0f); }, 3000, 1 << 30},
        {"all moved",
         [&] {
             for (Shape *r : rings)
                 r->Translate(Point2(2.5f, 1.5f));
         },
         0, 0},
        {"unchanged", [] {}, 0, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const QImage got = Grab(canvas);
        EXPECT_GE(canvas.outlinesMade, step.madeAtLeast);
        EXPECT_LE(canvas.outlinesMade, step.madeAtMost);
        EXPECT_EQ(got, FreshPicture(env, canvas));
        // Drawn again with nothing changed in between: from the outlines as they are kept.
        EXPECT_EQ(Grab(canvas), got);
        EXPECT_EQ(canvas.outlinesMade, 0);
    }
}

// An outline made again keeps the one before it, which a shape that comes back to what it was
// (a turn undone and redone, a zoom back, with a pan) takes back; a shape whose lists were
// edited in place since, or whose culled curves would move, has its outline made anew. Each
// picture is that of a canvas that kept nothing.
TEST(EditWindowPicture, FormerOutlinesComeBackOnlyForWhatTheyWereMadeOf)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    std::vector<Shape *> shapes;
    for (int i = 0; i < 90; ++i)
        for (int j = 0; j < 60; ++j)
            shapes.push_back(env.Add(RingShape(10.0f + 3.0f * float(i), 10.0f + 3.0f * float(j),
                                               (i + j) % 9 ? 1.2f : 0.1f, (i * 7 + j) % 5 == 0),
                                     (i + j) % 3 ? &env.cut : &env.scan));
    // Curves that reach past the canvas's edges: their outlines leave out what lies off it.
    for (int k = 0; k < 3; ++k)
        shapes.push_back(env.Add(RingShape(150.0f, 100.0f, 200.0f + 40.0f * float(k), true), &env.cut));
    auto *edited = static_cast<PathShape *>(shapes[1001]);
    std::vector<XForm> placed;
    for (Shape *s : shapes)
        placed.push_back(s->xform);
    const auto turn = [&](float by) {
        for (size_t k = 0; k < shapes.size(); ++k) {
            XForm xf = placed[k];
            if (by != 0.0f)
                XForm::Rotate(xf, by);
            shapes[k]->SetXForm(xf);
        }
    };
    EditWindow &canvas = env.Canvas();
    const QImage start = Grab(canvas);
    struct Step
    {
        const char *what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"turned", [&] { turn(0.02f); }},
        {"turned back", [&] { turn(0.0f); }},
        {"turned again", [&] { turn(0.02f); }},
        {"edited in place and turned back",
         [&] {
             edited->verts.At(2).pos = Point2(1.5f, 0.4f);
             turn(0.0f);
         }},
        {"zoom", [&] { canvas.View().zoom *= 1.25f; }},
        {"zoom back", [&] { canvas.View().zoom /= 1.25f; }},
        // Close up, where curves off the canvas are left out of the outlines.
        {"zoom in", [&] { canvas.View().zoom *= 4.0f; }},
        {"turned", [&] { turn(0.02f); }},
        {"turned back and panned",
         [&] {
             turn(0.0f);
             canvas.View().centreY += 40.0f;
         }},
        {"turned and panned back",
         [&] {
             turn(0.02f);
             canvas.View().centreY -= 40.0f;
         }},
        {"zoom out", [&] { canvas.View().zoom /= 4.0f; }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const QImage got = Grab(canvas);
        EXPECT_GT(picture::Inked(got, Region, Background), 5000);
        EXPECT_EQ(got, FreshPicture(env, canvas));
        EXPECT_EQ(Grab(canvas), got);
        EXPECT_EQ(canvas.outlinesMade, 0);
    }
    // Back where it started, but for the vertex moved in place.
    EXPECT_NE(Grab(canvas), start);
}

// A design of a few groups of many members is walked member by member, as the groups'
// drawing would go: a group's turn, its selection (the members' dashes), a member's edit
// and a group off screen each give the picture of the walk through the groups alone.
TEST(EditWindowPicture, GroupsOfManyMembersAreWalkedMemberByMember)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    auto *big = new GroupShape;
    auto *inner = new GroupShape;
    PathShape *member = nullptr;
    for (int i = 0; i < 90; ++i) {
        for (int j = 0; j < 60; ++j) {
            PathShape *ring = RingShape(10.0f + 3.0f * float(i), 10.0f + 3.0f * float(j),
                                        (i + j) % 9 ? 1.2f : 0.1f, (i * 7 + j) % 5 == 0);
            ring->cutSetting = (i + j) % 3 ? &env.cut : &env.scan;
            (j < 10 ? inner : big)->AddChild(ring, false);
            if (i == 30 && j == 30)
                member = ring;
        }
    }
    inner->InvalidateAll();
    big->AddChild(inner, false);
    big->InvalidateAll();
    env.Add(big, &env.cut);
    auto *away = new GroupShape; // off screen: left out whole
    away->AddChild(RingShape(900, 900, 5, false), false);
    away->InvalidateAll();
    env.Add(away, &env.cut);
    env.Add(RingShape(150, 100, 30, true), &env.scan);
    EditWindow &canvas = env.Canvas();
    canvas.animationCounter = 3.0f;
    struct Step
    {
        const char *what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first frame", [] {}},
        {"group selected", [&] { env.core.SetSelection({big}); }},
        {"group turned",
         [&] {
             XForm xf = big->xform;
             XForm::Rotate(xf, 0.02f);
             big->SetXForm(xf);
         }},
        {"member edited", [&] { member->verts.At(2).pos = Point2(120, 160); }},
        {"deselected", [&] { env.core.SetSelection({}); }},
    };
    QImage before;
    for (const Step &step : steps) {
        step.change();
        const QImage got = Grab(canvas);
        EXPECT_EQ(canvas.shapesDrawn, 90 * 60 + 1) << step.what;
        WalkAheadOff = true;
        LiteralShapeWalk = true;
        const QImage alone = FreshPicture(env, canvas);
        WalkAheadOff = false;
        LiteralShapeWalk = false;
        EXPECT_GT(picture::Inked(got, Region, Background), 5000) << step.what;
        EXPECT_EQ(got, alone) << step.what;
        EXPECT_NE(got, before) << step.what;
        before = got;
    }
}

// Many outlines are drawn on several threads, each clipped to its band of rows; the picture
// is the one a single pass gives, to a pixel. So is the selection's own layer, copied, cleared
// and drawn over the rest in bands of rows.
TEST(EditWindowPicture, OutlinesDrawnInBandsMatchOnePass)
{
    // Antialiased or not, a selection dashed or not, on a layer of its own or not; over the
    // whole canvas, or crowded into a strip of it, which the bands' rows follow.
    for (int mode : {0, 1, 2, 3, 4, 7, 2 | 8, 7 | 8}) {
        const bool antialiased = mode & 1;
        const bool layered = mode & 8;
        const int rows = mode >= 4 ? 13 : 40;
        CanvasEnvironment env;
        env.prefs.Antialiasing = antialiased;
        env.Add(CanvasEnvironment::Square(4, 3, 290), &env.scan); // through every band
        for (int i = 0; i < (mode >= 4 ? 200 : 60); ++i)
            for (int j = 0; j < rows; ++j) {
                auto *e = new EllipseShape;
                e->radiusX = 1.0f + 0.05f * float(i % 7);
                e->radiusY = 1.5f;
                env.Add(Placed(e, (mode >= 4 ? 1.5f : 5.0f) * float(i) + 2.3f, 5.0f * float(j) + 2.1f),
                        (i + j) % 3 ? &env.cut : &env.scan);
            }
        QVector<Shape *> some;
        for (Shape *s = env.project->FirstShape(); s; s = static_cast<Shape *>(s->next))
            if (some.size() < 800 && mode >= 2)
                some.append(s);
        env.core.SetSelection(some);
        EditWindow &canvas = env.Canvas();
        canvas.animationCounter = 3.0f;
        if (layered)
            canvas.shiftedFramesFromPoints = 0;
        const QImage bands = Grab(canvas);
        EXPECT_GT(canvas.pointsDrawn, 40000);
        OutlineBandsOff = true;
        const QImage one = Grab(canvas);
        OutlineBandsOff = false;
        EXPECT_EQ(bands, one) << "antialiased " << antialiased << ", selected " << (mode >= 2)
                              << ", layered " << layered;
    }
}

namespace {

QImage LastFrame(const EditWindow &canvas)
{
    return canvas.Frame().convertToFormat(QImage::Format_RGB32);
}

// Handles the events a change posted: the canvas paints as the window would.
void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// A move of the selection on a canvas whose frames draw many points shows the last exact
// frame's picture of the selection shifted over that of the rest, within a pixel of the
// exact picture; the exact frame follows by itself once the moves pause. Nudges, their undo
// and their redo each go that way, antialiased or not.
TEST(EditWindowPicture, MovesOfTheSelectionShowItsPictureShiftedUntilTheExactFrame)
{
    for (bool antialiased : {false, true}) {
        SCOPED_TRACE(antialiased ? "antialiased" : "aliased");
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        env.prefs.Antialiasing = antialiased;
        KeptDesign design(env);
        env.core.SetSelection({design.shapes[1], design.shapes[2], design.shapes[6], design.group});
        EditWindow &canvas = env.Canvas();
        canvas.shiftedFramesFromPoints = 0;
        canvas.animationCounter = 0.0f;
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        Settle();
        const std::pair<const char *, std::function<void()>> steps[] = {
            {"nudge", [&] { Click(&canvas, Qt::Key_Right); }},
            {"two nudges", [&] {
                 Click(&canvas, Qt::Key_Up);
                 Click(&canvas, Qt::Key_Left);
             }},
            {"undo", [&] {
                 ProgramUndoStack().Undo();
                 canvas.update();
             }},
            {"redo", [&] {
                 ProgramUndoStack().Redo();
                 canvas.update();
             }},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.first);
            step.second();
            Settle();
            ASSERT_TRUE(canvas.frameShifted);
            EXPECT_EQ(canvas.outlinesMade + canvas.outlinesShifted, 0);
            const QImage shifted = LastFrame(canvas);
            // The dashes as the kept picture has them: a tick of their timer since it was
            // drawn may have moved them on.
            const float now = canvas.animationCounter;
            canvas.animationCounter = canvas.shiftedDashPhase;
            const QImage exact = FreshPicture(env, canvas);
            canvas.animationCounter = now;
            EXPECT_NE(shifted, Blank());
            // Shifted by whole pixels, a curve's aliased line may round one pixel the other
            // way than the exact frame draws it.
            if (!antialiased) {
                EXPECT_LE(picture::Unmatched(shifted, exact, Region), 2);
                EXPECT_LE(picture::Unmatched(exact, shifted, Region), 2);
            }
            // The next frame, drawn by the timer alone, is an exact one (an undo or a redo
            // takes back the outlines drawn where the shapes are again).
            EXPECT_TRUE(QTest::qWaitFor([&] { return !canvas.frameShifted; }, 10000));
            EXPECT_GT(canvas.outlinesShifted + canvas.outlinesTakenBack, 0);
            EXPECT_EQ(Grab(canvas), FreshPicture(env, canvas));
        }
    }
}

// Whatever else changes with a move, and a move the kept layers cannot show, gets the exact
// frame at once: a frame of few points, another selection, a zoom, a locked shape left in
// place, a bitmap among the outlines, the filled view, an unselected shape linked to another.
TEST(EditWindowPicture, MovesTheKeptLayersCannotShowAreDrawnExactly)
{
    struct Case
    {
        const char *what;
        std::function<void(CanvasEnvironment &, EditWindow &, KeptDesign &)> before, with;
    };
    const auto none = [](CanvasEnvironment &, EditWindow &, KeptDesign &) {};
    const Case cases[] = {
        {"few points", [](CanvasEnvironment &, EditWindow &c, KeptDesign &) { c.shiftedFramesFromPoints = 400000; }, none},
        {"another selection", none,
         [](CanvasEnvironment &env, EditWindow &, KeptDesign &d) {
             env.core.SetSelection({d.shapes[1]});
         }},
        {"zoom", none, [](CanvasEnvironment &, EditWindow &c, KeptDesign &) { c.View().zoom *= 1.1f; }},
        {"locked", [](CanvasEnvironment &, EditWindow &, KeptDesign &d) { d.shapes[2]->SetLocked(true); }, none},
        {"bitmap",
         [](CanvasEnvironment &env, EditWindow &, KeptDesign &) {
             BitmapShape *bitmap = GreyBitmap(100, 120);
             ASSERT_TRUE(bitmap);
             env.Add(bitmap, &env.image);
         },
         none},
        {"filled", [](CanvasEnvironment &env, EditWindow &, KeptDesign &) { env.prefs.FilledView = true; }, none},
        {"linked", [](CanvasEnvironment &, EditWindow &, KeptDesign &d) { d.shapes[0]->editFlags |= Shape::Edit_HasLinked; }, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        KeptDesign design(env);
        env.core.SetSelection({design.shapes[1], design.shapes[2], design.group});
        EditWindow &canvas = env.Canvas();
        canvas.shiftedFramesFromPoints = 0;
        canvas.animationCounter = 0.0f;
        c.before(env, canvas, design);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        Settle();
        Click(&canvas, Qt::Key_Right);
        c.with(env, canvas, design);
        Settle();
        EXPECT_FALSE(canvas.frameShifted);
        EXPECT_EQ(Grab(canvas), FreshPicture(env, canvas));
    }
}

namespace {

// A closed ring of n lines about (cx, cy), its radius wavy by a seventh.
PathShape *WavyRing(float cx, float cy, float r, int n)
{
    auto *ring = new PathShape;
    QVector<Vert> vs(n);
    QVector<Prim> ps;
    for (int k = 0; k < n; ++k) {
        const float a = float(2 * M_PI) * float(k) / float(n);
        const float rr = r * (1.0f + 0.15f * std::sin(7 * a));
        vs[k].pos = Point2(cx + rr * std::cos(a), cy + rr * std::sin(a));
        ps.append(Prim{PRIM_LINE, k, (k + 1) % n});
    }
    ring->verts = vs;
    ring->prims = ps;
    ring->InvalidateAll();
    return ring;
}

} // namespace

// Outlines of many short lines drawn at a coarser display tolerance leave out more of their
// points, and still match a plain rendering of the shapes to a pixel: small rings of a hundred
// lines, a large one, and a long line wobbling by less than the tolerance. Moved, turned or
// selected, the kept outlines are those a canvas that kept nothing draws.
TEST(EditWindowPicture, OutlinesThinnedToTheDisplayToleranceMatchAPlainRendering)
{
    CanvasEnvironment env;
    std::vector<Shape *> shapes;
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 6; ++j)
            shapes.push_back(env.Add(WavyRing(20.0f + 10.0f * float(i), 20.0f + 9.0f * float(j),
                                              0.6f + 0.2f * float((i + j) % 10), 100),
                                     &env.cut));
    shapes.push_back(env.Add(WavyRing(210, 120, 55, 400), &env.cut));
    auto *wobble = new PathShape;
    {
        QVector<Vert> vs(600);
        QVector<Prim> ps;
        for (int k = 0; k < 600; ++k) {
            vs[k].pos = Point2(20.0f + 0.4f * float(k), 185.0f + 0.03f * std::sin(0.9f * float(k)));
            if (k > 0)
                ps.append(Prim{PRIM_LINE, k - 1, k});
        }
        wobble->verts = vs;
        wobble->prims = ps;
        wobble->InvalidateAll();
    }
    shapes.push_back(env.Add(wobble, &env.cut));
    EditWindow &canvas = env.Canvas();
    const auto reference = [&] {
        QImage ref = Blank();
        QPainter p(&ref);
        for (Shape *s : shapes)
            picture::Stroke(p, s, XForm::Identity, canvas.ViewTransform(), QPen(QColor(255, 0, 0), 0));
        return ref;
    };
    env.prefs.DisplayTolerance = 0.25f;
    Grab(canvas);
    const int finePoints = canvas.pointsDrawn;
    for (float tolerance : {0.5f, 1.0f, 3.0f}) {
        SCOPED_TRACE(testing::Message() << "tolerance " << tolerance);
        env.prefs.DisplayTolerance = tolerance;
        env.core.SetSelection({});
        const QImage got = Grab(canvas);
        ExpectSamePicture(got, reference());
        EXPECT_EQ(got, FreshPicture(env, canvas));
        if (tolerance >= 1.0f) {
            EXPECT_LT(canvas.pointsDrawn, finePoints * 3 / 4);
        }
        for (Shape *s : shapes)
            s->Translate(Point2(1.3f, 0.7f));
        XForm xf = shapes[84]->xform;
        XForm::Rotate(xf, 0.2f);
        shapes[84]->SetXForm(xf);
        EXPECT_EQ(Grab(canvas), FreshPicture(env, canvas)) << "moved and turned";
        ExpectSamePicture(Grab(canvas), reference());
        env.core.SetSelection(QVector<Shape *>(shapes.begin(), shapes.end()));
        EXPECT_EQ(Grab(canvas), FreshPicture(env, canvas)) << "selected";
        for (Shape *s : shapes)
            s->Translate(Point2(-1.3f, -0.7f));
    }
}

// The members of a group that keeps the list of its children are walked from that list: the
// picture is the one of the walk through the links alone, whether the members are all paths,
// the list holds a group among them, or the links changed after the list was made; selected
// through the group and turned with it too.
TEST(EditWindowPicture, MembersAGroupListsAreWalkedInTheOrderOfItsLinks)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode == 0 ? "paths" : mode == 1 ? "a group among them" : "links changed");
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        auto *big = new GroupShape;
        std::vector<Shape *> members;
        for (int i = 0; i < 90; ++i) {
            for (int j = 0; j < 60; ++j) {
                PathShape *ring = RingShape(10.0f + 3.0f * float(i), 10.0f + 3.0f * float(j),
                                            (i + j) % 9 ? 1.2f : 0.1f, (i * 7 + j) % 5 == 0);
                ring->cutSetting = (i + j) % 3 ? &env.cut : &env.scan;
                // Overlapping neighbours: the order of the members shows.
                if (i % 2 == 0)
                    ring->SetXForm(XForm::FromTranslation(Point2(1.0f, 0.5f)));
                big->AddChild(ring, false);
                members.push_back(ring);
            }
        }
        if (mode == 1) {
            auto *inner = new GroupShape;
            inner->AddChild(RingShape(150, 100, 30, true), false);
            inner->InvalidateAll();
            big->AddChild(inner, false);
            members.push_back(inner);
        }
        Shape **listed = big->ListChildren(members.size());
        std::copy(members.begin(), members.end(), listed);
        big->ChildrenListed();
        if (mode == 2) {
            Shape *last = members.back();
            big->RemoveChild(last, false);
            big->InsertChildAfter(last, nullptr, false);
        }
        big->InvalidateAll();
        ASSERT_EQ(big->ListedChildren() != nullptr, mode != 2);
        env.Add(big, &env.cut);
        EditWindow &canvas = env.Canvas();
        canvas.animationCounter = 3.0f;
        struct Step
        {
            const char *what;
            std::function<void()> change;
        };
        const Step steps[] = {
            {"first frame", [] {}},
            {"group selected", [&] { env.core.SetSelection({big}); }},
            {"group turned",
             [&] {
                 XForm xf = big->xform;
                 XForm::Rotate(xf, 0.02f);
                 big->SetXForm(xf);
             }},
        };
        for (const Step &step : steps) {
            step.change();
            const QImage got = Grab(canvas);
            EXPECT_EQ(canvas.shapesDrawn, 90 * 60 + (mode == 1)) << step.what;
            // Each member drawn as the group's drawing goes, none found ahead.
            LiteralShapeWalk = true;
            const QImage alone = FreshPicture(env, canvas, false);
            LiteralShapeWalk = false;
            EXPECT_GT(picture::Inked(got, Region, Background), 5000) << step.what;
            EXPECT_EQ(got, alone) << step.what;
        }
    }
}
