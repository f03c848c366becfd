#include "core/shapes/EllipseShape.h"
#include "core/shapes/RectShape.h"
#include "tests/core/shapes/PathOperationsSupport.h"
#include "tests/translators/svg/SvgTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kxtest::ImportEnv;
using kxtest::ImportSvg;
using kxtest::SvgImport;

SvgImport ImportPath(const char *d)
{
    return ImportSvg(QStringLiteral("<path stroke=\"red\" d=\"%1\"/>").arg(QString::fromLatin1(d)));
}

std::vector<Point2> Positions(const PathShape *p)
{
    std::vector<Point2> out;
    for (const Vert &v : p->verts)
        out.push_back(v.pos);
    return out;
}

TEST(SvgShapes, PathCommandsAndSubpaths)
{
    ImportEnv env;
    struct Case
    {
        const char *d;
        int shapes, verts, prims;
        bool closed;
    } cases[] = {
        {"M 0 0 L 10 0 L 10 10 Z", 1, 3, 3, true},
        {"M 0 0 L 10 0 L 10 10 L 0 0 Z", 1, 3, 3, true},
        {"M 0 0 L 10 0 M 20 0 L 30 0", 2, 2, 1, false},
        {"m 10 10 20 0 0 20", 1, 3, 2, false},
        {"M 0 0 H 10 V 10 h -10 z", 1, 4, 4, true},
        {"M 0 0 L 5 0 H", 1, 2, 1, false},
        {"M 0 0 L 5 0 A 0 5 0 0 1 10 0", 1, 3, 2, false},
        {"M 0 0 L 5 0 A 5 5 0 0 1 5 0", 1, 2, 1, false},
        {"M 0 0 L 10 0 L 10 10 z l 5 5", 2, 3, 3, true},
        {"M 0 0 L 10 0 L 0 0.0005 M 20 20 L 30 30", 2, 2, 2, true},
        {"M 0 0 L 10 0 L 0 0.0005", 1, 3, 3, true},
        {"M 0,0 10,0 10,10 0,10 z m 2 2 l 1 0 0 1 z", 2, 4, 4, true},
    };
    for (const Case &c : cases) {
        const SvgImport imp = ImportPath(c.d);
        ASSERT_TRUE(imp.result) << c.d;
        EXPECT_EQ(int(imp.Leaves().size()), c.shapes) << c.d;
        PathShape *p = imp.Path(0);
        ASSERT_TRUE(p) << c.d;
        EXPECT_EQ(p->verts.size(), c.verts) << c.d;
        EXPECT_EQ(p->prims.size(), c.prims) << c.d;
        EXPECT_EQ(p->IsClosed(), c.closed) << c.d;
        EXPECT_TRUE(p->xform.IsIdentity(p->xform)) << c.d;
    }
    // Relative moves and lines; design y grows upwards.
    const SvgImport rel = ImportPath("m 10 10 20 0 0 20");
    EXPECT_EQ(Positions(rel.Path(0)),
              std::vector<Point2>({Point2(10, -10), Point2(30, -10), Point2(30, -30)}));
    // A degenerate cubic alone makes nothing.
    EXPECT_FALSE(ImportPath("M0,0 C 0,0 0,0 0,0").result);
}

TEST(SvgShapes, SmoothCurvesReflectTheirControls)
{
    ImportEnv env;
    const SvgImport a = ImportPath("M 0 0 S 10 10 20 0 30 -10 40 0");
    const SvgImport b = ImportPath("M 0 0 S 10 10 20 0 S 30 -10 40 0");
    ASSERT_TRUE(a.Path(0) && b.Path(0));
    ASSERT_EQ(a.Path(0)->verts.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.Path(0)->verts[i].pos, b.Path(0)->verts[i].pos);
        EXPECT_EQ(a.Path(0)->verts[i].in, b.Path(0)->verts[i].in);
        EXPECT_EQ(a.Path(0)->verts[i].out, b.Path(0)->verts[i].out);
    }
    // The reflected first control of the second segment: 2 * (20, 0) - (10, 10).
    EXPECT_EQ(a.Path(0)->verts[1].out, Point2(30, 10));

    const SvgImport q = ImportPath("M 0 0 Q 10 10 20 0 T 40 0");
    ASSERT_TRUE(q.Path(0));
    // T's control is (30, -10): the cubic's first control is 20 + 2/3 (10, -10).
    const Point2 c1 = q.Path(0)->verts[1].out;
    EXPECT_NEAR(c1.x, 20 + 20 / 3.0, 1e-4);
    EXPECT_NEAR(c1.y, 20 / 3.0, 1e-4);
}

TEST(SvgShapes, ArcsFollowTheirEllipse)
{
    ImportEnv env;
    // Flags written together with the next number are read as single digits.
    for (const char *d : {"M 0 0 a 5 5 0 0 1 10 0", "M 0 0 a5 5 0 0110 0", "M 0 0 A 5 5 0 1 1 10 0"}) {
        const SvgImport imp = ImportPath(d);
        ASSERT_TRUE(imp.Path(0)) << d;
        float top = -1e9f;
        for (const Point2 &p : kxtest::DocumentPoints(imp.Path(0))) {
            EXPECT_NEAR(Point2::Length(p - Point2(5, 0)), 5.0f, 0.002f) << d;
            top = std::max(top, p.y);
        }
        // Sweep 1 turns clockwise on screen: over the top, which is up in the design.
        EXPECT_NEAR(top, 5.0f, 0.002f) << d;
        EXPECT_EQ(imp.Path(0)->verts.last().pos, Point2(10, 0)) << d;
    }
    // Radii too small for the chord grow until they span it.
    const SvgImport grown = ImportPath("M 0 0 A 1 1 0 0 0 20 0");
    for (const Point2 &p : kxtest::DocumentPoints(grown.Path(0)))
        EXPECT_NEAR(Point2::Length(p - Point2(10, 0)), 10.0f, 0.005f);
}

TEST(SvgShapes, BasicShapes)
{
    ImportEnv env;
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<g stroke='red'>"
        "<circle cx='10' cy='20' r='5mm'/>"
        "<ellipse cx='1' cy='2' rx='5px' ry='3'/>"
        "<ellipse cx='1' cy='2' rx='5' ry='3'/>"
        "<rect x='10' y='10' width='20' height='10' rx='2'/>"
        "<rect width='20' height='10' rx='2' ry='4'/>"
        "<rect width='10' height='0'/>"
        "<rect width='0' height='0'/>"
        "<circle r='0'/>"
        "<line x1='0' y1='0' x2='10'/>"
        "<line x1='0' y1='0' x2='10' y2='0' transform='rotate(90)'/>"
        "<polyline points='0,0 10,0 10,10 0,0'/>"
        "<polyline points='0,0 10,0 10'/>"
        "<polygon points='0,0 10,0 10,10'/>"
        "<polygon points='5,5'/>"
        "</g>"));
    const std::vector<Shape *> s = imp.Leaves();
    ASSERT_EQ(s.size(), 10u);
    // Lengths in their unit: 5 mm are 18.9 user units (px), in a document of no size too.
    ASSERT_EQ(s[0]->Type(), Shape::Type_Ellipse);
    EXPECT_NEAR(static_cast<EllipseShape *>(s[0])->radiusX, 5.0f * 96 / 25.4f, 1e-3f);
    EXPECT_EQ(s[0]->xform.dx, 10.0f);
    EXPECT_EQ(s[0]->xform.dy, -20.0f);
    ASSERT_EQ(s[1]->Type(), Shape::Type_Ellipse);
    EXPECT_EQ(static_cast<EllipseShape *>(s[1])->radiusX, 5.0f);
    EXPECT_EQ(static_cast<EllipseShape *>(s[2])->radiusY, 3.0f);
    ASSERT_EQ(s[3]->Type(), Shape::Type_Rect);
    auto *r = static_cast<RectShape *>(s[3]);
    EXPECT_EQ(r->halfWidth, 10.0f);
    EXPECT_EQ(r->cornerRadius, 2.0f);
    EXPECT_EQ(r->xform.dx, 20.0f);
    EXPECT_EQ(r->xform.dy, -15.0f);
    // rx and ry apart: corners of both radii, not their mean.
    ASSERT_EQ(s[4]->Type(), Shape::Type_Path);
    EXPECT_NEAR(s[4]->Bounds().width, 20.0f, 1e-4f);
    EXPECT_NEAR(s[4]->Bounds().height, 10.0f, 1e-4f);
    // Rectangles of no width or height and circles of no radius are not drawn.
    // A missing coordinate is 0.
    auto *missing = static_cast<PathShape *>(s[5]);
    EXPECT_EQ(missing->verts[1].pos, Point2(10, 0));
    // The rotated line.
    auto *line = static_cast<PathShape *>(s[6]);
    EXPECT_NEAR(line->verts[1].pos.x, 0.0f, 1e-5);
    EXPECT_NEAR(line->verts[1].pos.y, -10.0f, 1e-5);
    // A polyline back at its start is closed; a lone last number is left out.
    auto *closedLine = static_cast<PathShape *>(s[7]);
    EXPECT_TRUE(closedLine->IsClosed());
    EXPECT_EQ(closedLine->verts.size(), 3);
    EXPECT_EQ(static_cast<PathShape *>(s[8])->prims.size(), 1);
    EXPECT_FALSE(static_cast<PathShape *>(s[8])->IsClosed());
    auto *polygon = static_cast<PathShape *>(s[9]);
    EXPECT_TRUE(polygon->IsClosed());
    EXPECT_EQ(polygon->prims.size(), 3);
}

TEST(SvgShapes, SkewedCirclesAndEllipsesAreTheSkewedCurves)
{
    ImportEnv env;
    // Each outline point mapped back through the element's own matrix (a, b, c, d, e, f as
    // SVG writes it, y down) lies on the untransformed ellipse. The skewed circle's box is
    // x 38.45 to 61.55, y 40 to 60 with its top at x 44.23, as rsvg-convert draws it too.
    const double t30 = std::tan(M_PI / 6);
    const struct
    {
        const char *element;
        double cx, cy, rx, ry;
        double m[6];
    } cases[] = {
        {"<circle r='10' transform='translate(50 50) skewX(30)'/>", 0, 0, 10, 10,
         {1, 0, t30, 1, 50, 50}},
        {"<ellipse cx='20' cy='20' rx='12' ry='6' transform='skewY(30)'/>", 20, 20, 12, 6,
         {1, t30, 0, 1, 0, 0}},
        {"<ellipse rx='8' ry='4' transform='matrix(0.94 0.34 -1.1 0.4 75 40)'/>", 0, 0, 8, 4,
         {0.94, 0.34, -1.1, 0.4, 75, 40}},
    };
    for (const auto &c : cases) {
        const SvgImport imp =
            ImportSvg(QStringLiteral("<g stroke='black' fill='none'>%1</g>").arg(c.element));
        ASSERT_EQ(imp.Leaves().size(), 1u) << c.element;
        const double *m = c.m;
        const double det = m[0] * m[3] - m[1] * m[2];
        for (const Point2 &p : kxtest::DocumentPoints(imp.Leaves()[0])) {
            const double x = p.x - m[4], y = -p.y - m[5]; // user space, y down
            const double lx = (m[3] * x - m[2] * y) / det - c.cx;
            const double ly = (-m[1] * x + m[0] * y) / det - c.cy;
            EXPECT_NEAR(std::hypot(lx / c.rx, ly / c.ry), 1.0, 1e-3) << c.element;
        }
    }
    const SvgImport circle = ImportSvg(QStringLiteral(
        "<circle r='10' transform='translate(50 50) skewX(30)' stroke='black'/>"));
    ASSERT_EQ(circle.Leaves().size(), 1u);
    const Rect2 &b = circle.Leaves()[0]->Bounds();
    EXPECT_NEAR(b.x, 50 - 10 / std::cos(M_PI / 6), 0.01);
    EXPECT_NEAR(b.x + b.width, 50 + 10 / std::cos(M_PI / 6), 0.01);
    EXPECT_NEAR(b.y, -60, 0.01);
    EXPECT_NEAR(b.y + b.height, -40, 0.01);
    Point2 top(0, -1e9f);
    for (const Point2 &p : kxtest::DocumentPoints(circle.Leaves()[0]))
        top = p.y > top.y ? p : top;
    EXPECT_NEAR(top.x, 50 - 10 * t30, 0.05);
}

TEST(SvgShapes, HostileNumbersMakeNoShapes)
{
    ImportEnv env;
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<g stroke='red'>"
        "<path d='M 0 0 L 3e38 0 l 3e38 0'/>"
        "<circle r='1e30' transform='scale(1e30)'/>"
        "<path d='M 0 0 L 1 1' transform='scale(1e30) scale(1e30)'/>"
        "<path d='M 0 0 L 1 1'/>"
        "<path d='M0 0 C0 0 1 0 3e38 0 S1 1 2 2'/>"
        "<path d='M0 0 L1 0 A2e38 2e38 0 1 0 1 1'/>"
        "<path d='M3e38 0 m3e38 0 l1 1'/>"
        "</g>"));
    for (Shape *s : imp.Leaves()) {
        const Rect2 &b = s->Bounds();
        EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width)
                    && std::isfinite(b.height));
        // What the importer keeps can be worked with.
        if (s->Type() == Shape::Type_Path) {
            ASSERT_TRUE(static_cast<PathShape *>(s)->HasValidIndices());
            WorkEveryPathOperation(*static_cast<PathShape *>(s));
        }
    }
    EXPECT_GE(imp.Leaves().size(), 1u);
}

} // namespace

namespace {

// Width and height of what one element gives in a 100 mm document of 100 user units (mm).
struct SizeCase
{
    const char *element;
    int shapes;
    float width, height;
};

void CheckSizes(const SizeCase *cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const SizeCase &c = cases[i];
        const SvgImport imp =
            ImportSvg(QStringLiteral("<g stroke='red'>%1</g>").arg(QString::fromLatin1(c.element)),
                      QStringLiteral("width='100mm' height='100mm' viewBox='0 0 100 100'"));
        const std::vector<Shape *> s = imp.Leaves();
        ASSERT_EQ(int(s.size()), c.shapes) << c.element;
        if (!c.shapes)
            continue;
        const Rect2 &b = s[0]->Bounds();
        EXPECT_NEAR(b.width, c.width, 2e-3f) << c.element;
        EXPECT_NEAR(b.height, c.height, 2e-3f) << c.element;
    }
}

} // namespace

TEST(SvgShapes, RadiiAndFontRelativeLengths)
{
    ImportEnv env;
    const SizeCase cases[] = {
        // An auto or missing radius of an ellipse is the other one.
        {"<ellipse rx='20' ry='auto'/>", 1, 40, 40},
        {"<ellipse ry='5'/>", 1, 10, 10},
        // A negative radius of an ellipse is auto: the other one; of a circle it is 0.
        {"<ellipse rx='-5' ry='5'/>", 1, 10, 10},
        {"<circle r='-3'/>", 0, 0, 0},
        {"<circle r='3'/>", 1, 6, 6},
        // Unknown units are errors, not numbers.
        {"<circle r='3furlongs'/>", 0, 0, 0},
        // Radii larger than half the side are clamped to it.
        {"<rect width='40' height='20' rx='30' ry='30'/>", 1, 40, 20},
        // em and ex by the font size (16 px unless set).
        {"<line x2='2em'/>", 1, 32, 0},
        {"<line x2='2em' style='font-size:5px'/>", 1, 10, 0},
        {"<line x2='4ex' font-size='5'/>", 1, 10, 0},
        // Percentages: x of the width, y of the height, radii of the normalised diagonal.
        {"<rect width='50%' height='10%'/>", 1, 50, 10},
        {"<circle r='10%'/>", 1, 20, 20},
    };
    CheckSizes(cases, sizeof(cases) / sizeof(cases[0]));
    // Corners of two radii are quarter ellipses: the outline passes (rx, 0) from the corner.
    const SvgImport imp = ImportSvg(
        QStringLiteral("<rect stroke='red' width='40' height='20' rx='10' ry='4'/>"),
        QStringLiteral("width='100mm' height='100mm' viewBox='0 0 100 100'"));
    ASSERT_EQ(imp.Leaves().size(), 1u);
    const std::vector<Point2> pts = kxtest::DocumentPoints(imp.Leaves()[0]);
    float nearCorner = 1e9f;
    for (const Point2 &p : pts) {
        // The corner ellipse centred at (10, -4): every point of that quarter on it.
        if (p.x < 10 && p.y > -4) {
            const float u = (p.x - 10) / 10, v = (p.y + 4) / 4;
            EXPECT_NEAR(u * u + v * v, 1.0f, 2e-3f);
        }
        nearCorner = std::min(nearCorner, Point2::Length(p));
    }
    EXPECT_GT(nearCorner, 2.0f);
}

TEST(SvgShapes, BadPathDataEndsThePathAtTheFirstError)
{
    ImportEnv env;
    // What is read before the first error stays; nothing after it is read as 0.
    const struct
    {
        const char *d;
        float width, height; // of what stays, 0 0 for nothing
    } cases[] = {
        {"M 0 0 L 10 10 L 20", 10, 10},
        {"M 0 0 L 10 10 X 30 30 L 40 0", 10, 10},
        {"M 0 0 L 10 10 L 20,,20", 10, 10},
        {"M 0 0 L 10 10 L 20 # 20", 10, 10},
        {"M 0 0 L 10 10 A 5 5 0 2 1 30 0", 10, 10},
        {"M 0 0 H 10 V . 20", 10, 0},
        {"L 10 10 L 20 0", 0, 0},
        {"M 0 0 L 10 10 L 20 0e", 20, 10},
    };
    for (const auto &c : cases) {
        const SvgImport imp = ImportPath(c.d);
        if (c.width == 0 && c.height == 0) {
            EXPECT_FALSE(imp.result) << c.d;
            continue;
        }
        ASSERT_EQ(imp.Leaves().size(), 1u) << c.d;
        EXPECT_NEAR(imp.Leaves()[0]->Bounds().width, c.width, 1e-4f) << c.d;
        EXPECT_NEAR(imp.Leaves()[0]->Bounds().height, c.height, 1e-4f) << c.d;
    }
}
