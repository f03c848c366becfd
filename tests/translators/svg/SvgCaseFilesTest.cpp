#include "core/document/Project.h"
#include "core/shapes/BitmapShape.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/translators/svg/SvgTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

// Small files, one per rule of the format, against the geometry the SVG 2 rules give. Each
// file maps one user unit to one millimetre; design y runs up, so a shape at user y 10 to 20
// lies at -20 to -10.

namespace {

using kxtest::ImportEnv;
using kxtest::SvgImport;

struct Expected
{
    float x0, y0, x1, y1; // design bounds in millimetres
    QRgb colour;          // the colour the shape is filed under
};

struct CaseFile
{
    const char *file;
    std::vector<Expected> shapes; // the drawn shapes in document order (masks left out)
    float tolerance;
};

void PrintTo(const CaseFile &c, std::ostream *os)
{
    *os << c.file;
}

SvgImport ImportFile(const char *file)
{
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/cases/") + QLatin1String(file));
    SvgImport imp;
    if (f.open(QIODevice::ReadOnly))
        kxtest::RunImport(imp, f.readAll());
    return imp;
}

std::vector<Shape *> DrawnShapes(const SvgImport &imp)
{
    std::vector<Shape *> out;
    for (Shape *s : imp.Leaves())
        if (!s->owner)
            out.push_back(s);
    return out;
}

class SvgCaseFile : public ::testing::TestWithParam<CaseFile>
{
};

TEST_P(SvgCaseFile, GivesTheGeometryOfTheRules)
{
    ImportEnv env;
    const CaseFile &c = GetParam();
    const SvgImport imp = ImportFile(c.file);
    ASSERT_TRUE(imp.result) << c.file;
    const std::vector<Shape *> shapes = DrawnShapes(imp);
    ASSERT_EQ(shapes.size(), c.shapes.size()) << c.file;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Expected &e = c.shapes[i];
        const Rect2 &b = shapes[i]->Bounds();
        EXPECT_NEAR(b.x, e.x0, c.tolerance) << c.file << " shape " << i;
        EXPECT_NEAR(b.y, e.y0, c.tolerance) << c.file << " shape " << i;
        EXPECT_NEAR(b.x + b.width, e.x1, c.tolerance) << c.file << " shape " << i;
        EXPECT_NEAR(b.y + b.height, e.y1, c.tolerance) << c.file << " shape " << i;
        const int bucket = imp.translator->BucketOf(shapes[i]);
        ASSERT_GE(bucket, 0) << c.file << " shape " << i;
        const ColorBucket &k = imp.translator->Buckets()[size_t(bucket)];
        EXPECT_EQ(qRgb(k.red, k.green, k.blue), e.colour) << c.file << " shape " << i;
    }
}

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 255, 0),
           kWebGreen = qRgb(0, 128, 0), kMagenta = qRgb(255, 0, 255), kCyan = qRgb(0, 255, 255),
           kBlack = qRgb(0, 0, 0), kOlive = qRgb(128, 128, 0);

INSTANTIATE_TEST_SUITE_P(
    Files, SvgCaseFile,
    ::testing::Values(
        // use: width and height size only a used svg or symbol with a viewBox; a symbol
        // is cut to its viewport unless its overflow is visible.
        CaseFile{"use_sizes.svg",
                 {{20, -40, 30, -30, kRed},
                  {5, -15, 15, -5, kBlue},
                  {10, -50, 50, -20, kWebGreen},
                  {60, -64, 65, -60, kBlue},
                  {80, -70, 90, -60, kMagenta}},
                 1e-3f},
        // Paint on a use reaches what has none of its own (none as well); context paint is
        // the use's.
        CaseFile{"use_paint.svg",
                 {{0, -10, 10, 0, kRed},
                  {20, -10, 30, 0, kBlue},
                  {40, -10, 50, 0, kGreen},
                  {60, -10, 70, 0, kMagenta},
                  {80, -10, 90, 0, kCyan}},
                 1e-3f},
        // A width, height or radius of 0 (or none) draws nothing, nor a fill without area.
        CaseFile{"zero_size.svg", {{20, -25, 25, -20, kBlue}, {30, -90, 40, -80, kGreen}}, 1e-3f},
        // em and ex are the inherited font size (ex half of it), through a use as well.
        CaseFile{"em_units.svg",
                 {{10, -25, 20, -20, kRed},
                  {32, -48, 48, -32, kBlue},
                  {50, -55, 55, -50, kWebGreen},
                  {30, -96, 36, -90, kMagenta},
                  {60, -84, 68, -80, kOlive}},
                 1e-3f},
        // One negative or auto radius: the ellipse takes the other.
        CaseFile{"ellipse_one_radius.svg",
                 {{10, -30, 30, -10, kRed},
                  {42, -28, 58, -12, kBlue},
                  {74, -26, 86, -14, kWebGreen},
                  {13, -67, 27, -53, kMagenta}},
                 1e-3f},
        // A nested svg's transform places its viewport.
        CaseFile{"nested_svg_transform.svg", {{40, -70, 60, -50, kRed}, {2, -12, 12, -2, kBlue}},
                 1e-3f},
        // An invalid fill is ignored (the inherited or initial black applies); an invalid
        // length reads as 0.
        CaseFile{"invalid_values.svg",
                 {{10, -20, 20, -10, kBlack},
                  {30, -20, 40, -10, kBlue},
                  {50, -20, 60, -10, kBlack},
                  {0, -60, 10, -50, kRed},
                  {-5, -5, 5, 5, kGreen}},
                 1e-3f},
        // href wins over xlink:href.
        CaseFile{"href_precedence.svg", {{0, -20, 20, 0, kBlue}, {50, -10, 60, 0, kRed}}, 1e-3f},
        // Clip paths cut closed shapes to the clip's area and open ones to what lies inside;
        // a shape wholly outside goes, one wholly inside stays as it is.
        CaseFile{"clip_paths.svg",
                 {{40, -30, 50, -10, kRed},
                  {30, -50, 50, -50, kBlue},
                  {70, -90, 90, -70, kWebGreen},
                  {10, -80, 20, -70, kMagenta},
                  {40, -90, 60, -80, kOlive},
                  {60, -40, 70, -30, qRgb(128, 0, 0)}},
                 0.03f},
        // A subpath inside another is a hole of the clip.
        CaseFile{"clip_holes.svg",
                 {{0, -20, 10, -20, qRgb(0, 0, 128)},
                  {30, -20, 40, -20, qRgb(0, 0, 128)},
                  {35, -25, 40, -15, qRgb(0, 128, 128)}},
                 0.03f},
        // A stroke alone keeps the stretches of it inside the clip (the one through the
        // path's start is one piece), a fill the area: the L inside the disc of radius 30
        // leaves its outline from (28.28, 10) to (10, 28.28) and from (0, 30) to (30, 0).
        CaseFile{"clip_strokes.svg",
                 {{10, -28.2843f, 28.2843f, -10, kRed},
                  {0, -30, 30, 0, kRed},
                  {0, -30, 30, 0, kBlue},
                  {60, -80, 70, -60, kWebGreen}},
                 0.03f},
        // objectBoundingBox units map the clip to the box first, then its transform moves
        // it (x 20 + 0.5 * 40 + 10); clip-rule nonzero keeps a star's centre, evenodd cuts
        // it out; an empty clip, or one of nothing visible, clips everything away; a
        // reference to no clip path clips nothing.
        CaseFile{"clip_rules.svg",
                 {{30, -30, 50, -20, kRed}, {48, -52, 52, -48, kBlue}, {0, -95, 5, -90, kMagenta}},
                 0.03f},
        // A nested svg cuts what overflows its viewport, unless its overflow is visible; a
        // stroke alone is cut along itself (the left half of a circle of radius 10).
        CaseFile{"nested_svg_clip.svg",
                 {{10, -25, 30, -15, kRed}, {5, -65, 45, -55, kBlue}, {60, -30, 70, -10, kWebGreen}},
                 0.03f}));

// Largest distance of p from the closed polygon through pts.
float PolygonDistance(const Point2 &p, const std::vector<Point2> &pts)
{
    float best = 1e30f;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point2 a = pts[i], b = pts[(i + 1) % pts.size()];
        const Point2 d = b - a;
        const float t = std::max(0.0f, std::min(1.0f, ((p.x - a.x) * d.x + (p.y - a.y) * d.y)
                                                          / (d.x * d.x + d.y * d.y)));
        best = std::min(best, Point2::Length(a + d * t - p));
    }
    return best;
}

TEST(SvgCaseFiles, AClippedStrokeIsCutAlongItselfWithNoEdgeOfTheClip)
{
    ImportEnv env;
    const SvgImport imp = ImportFile("clip_strokes.svg");
    ASSERT_TRUE(imp.result);
    const std::vector<Shape *> shapes = DrawnShapes(imp);
    ASSERT_EQ(shapes.size(), 4u);
    // The L's outline in design space, and the disc's radius about the origin.
    const std::vector<Point2> ell = {{0, 0}, {40, 0}, {40, -10}, {10, -10}, {10, -40}, {0, -40}};
    double strokeLength = 0;
    for (int i = 0; i < 2; ++i) {
        auto *piece = static_cast<PathShape *>(shapes[size_t(i)]);
        ASSERT_EQ(piece->Type(), Shape::Type_Path);
        EXPECT_FALSE(piece->IsClosed()) << "piece " << i;
        strokeLength += piece->Length();
        for (const Point2 &p : kxtest::DocumentPoints(piece)) {
            EXPECT_LE(PolygonDistance(p, ell), 0.01f) << p.x << ", " << p.y;
            EXPECT_LE(Point2::Length(p), 30.01f) << p.x << ", " << p.y;
        }
    }
    // 30 + 18.28 + 18.28 + 30 of the L lie inside; the filled copy adds two arcs of 19.47
    // degrees on radius 30.
    EXPECT_NEAR(strokeLength, 60 + 2 * (std::sqrt(800.0) - 10), 0.02);
    auto *area = static_cast<PathShape *>(shapes[2]);
    EXPECT_TRUE(area->IsClosed());
    EXPECT_NEAR(area->Length(), strokeLength + 2 * 30 * std::asin(1.0 / 3.0), 0.05);
    auto *arc = static_cast<PathShape *>(shapes[3]);
    EXPECT_FALSE(arc->IsClosed());
    EXPECT_NEAR(arc->Length(), 10 * M_PI, 0.02);
}

TEST(SvgCaseFiles, DisplayNoneOnTheRootDrawsNothing)
{
    ImportEnv env;
    for (const char *file : {"root_display_none.svg", "root_style_display_none.svg"}) {
        const SvgImport imp = ImportFile(file);
        EXPECT_FALSE(imp.result) << file;
    }
}

TEST(SvgCaseFiles, ClipsOfPicturesBecomeMasksAndTextIsReported)
{
    ImportEnv env;
    Project project;
    kxtest::ScopedProject scoped(&project);
    const SvgImport imp = ImportFile("clip_unclipped.svg");
    ASSERT_TRUE(imp.result);
    const std::vector<BitmapShape *> pictures = imp.LeavesOf<BitmapShape>(Shape::Type_Bitmap);
    ASSERT_EQ(pictures.size(), 1u);
    // The picture is masked by the part of the clip that covers it.
    Shape *mask = pictures[0]->mask;
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->owner, pictures[0]);
    const Rect2 &m = mask->Bounds();
    EXPECT_NEAR(m.x, 40.0f, 0.03f);
    EXPECT_NEAR(m.y, -60.0f, 0.03f);
    EXPECT_NEAR(m.x + m.width, 50.0f, 0.03f);
    EXPECT_NEAR(m.y + m.height, -40.0f, 0.03f);
    EXPECT_EQ(project.LinkCount(), 2);
    // Text cannot be cut: it comes whole and the report says so.
    EXPECT_EQ(imp.LeavesOf<Shape>(Shape::Type_Text).size(), 1u);
    EXPECT_TRUE(imp.translator->Warning().contains(QStringLiteral("text")))
        << imp.translator->Warning().toStdString();
    EXPECT_FALSE(imp.translator->Warning().contains(QStringLiteral("picture")));
}

} // namespace

namespace {

TEST(SvgCaseFiles, ClipPathsThatClipThemselvesAreReadOnce)
{
    ImportEnv env;
    // Each clip's shapes are clipped by the clip itself or by the other one: such an inner
    // reference is ignored. A clip is the union of its shapes (here one inside another).
    const kxtest::SvgImport imp = kxtest::ImportSvg(QStringLiteral(
        "<defs><clipPath id='a'><rect width='10' height='10' clip-path='url(#b)'/>"
        "<rect width='8' height='8' clip-path='url(#a)'/></clipPath>"
        "<clipPath id='b'><rect width='10' height='10' clip-path='url(#a)'/>"
        "<rect width='6' height='6' clip-path='url(#b)'/></clipPath></defs>"
        "<rect x='5' width='20' height='20' stroke='red' clip-path='url(#a)'/>"
        "<rect x='5' width='20' height='20' stroke='blue' clip-path='url(#c)'/>"
        "<clipPath id='c'><rect width='10' height='10' clip-path='url(#c)'/>"
        "<rect width='10' height='10' clip-path='url(#c)'/></clipPath>"));
    ASSERT_TRUE(imp.result);
    const std::vector<Shape *> shapes = DrawnShapes(imp);
    ASSERT_EQ(shapes.size(), 2u);
    for (Shape *s : shapes)
        EXPECT_NEAR(s->Bounds().width, 5.0f, 0.03f); // cut at x 10
}

} // namespace
