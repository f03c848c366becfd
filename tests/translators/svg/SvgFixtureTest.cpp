/*
 * Imports each listed SVG and compares the resulting shapes with a JSON file of the same base
 * name. The imported leaves are sorted by type into paths, text origins and picture boxes. Paths
 * and pictures are then matched by position, so import order matters for them, while texts may
 * come in any order. Path outlines are compared by distance in both directions, which lets the two
 * sides place their points differently along the same curve.
 */
#include "core/shapes/BitmapShape.h"
#include "tests/translators/svg/SvgTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Files written by Inkscape, cairo and matplotlib, against the geometry that svgelements
// reads from them (data/make_fixtures.py): every point of every path within 0.01 mm.

namespace {

constexpr double kTolerance = 0.01;

using Polyline = std::vector<Point2>;

// Projects p onto the segment and clamps to its ends. For p (5, 3) and a segment from (0, 0) to
// (4, 0), t = 20 / 16 = 1.25 is clamped to 1, giving the distance to (4, 0), about 3.16. A segment
// of zero length keeps t at 0 and measures to a.
double SegmentDistance(const Point2 &p, const Point2 &a, const Point2 &b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

double PolylineDistance(const Point2 &p, const Polyline &line)
{
    // A single point has no segment for the loop below, so it is passed as a segment of zero
    // length. An empty line returns 1e30, which fails any tolerance check.
    if (line.size() == 1)
        return SegmentDistance(p, line[0], line[0]);
    double best = 1e30;
    for (size_t i = 1; i < line.size(); ++i)
        best = std::min(best, SegmentDistance(p, line[i - 1], line[i]));
    return best;
}

// Largest distance of any point of a from the polyline b.
double OneWay(const Polyline &a, const Polyline &b)
{
    // Stays 0 when a is empty or covers just a part of b, so one direction alone cannot show that
    // two outlines are equal.
    double worst = 0;
    for (const Point2 &p : a)
        worst = std::max(worst, PolylineDistance(p, b));
    return worst;
}

// Missing or non-numeric entries read as 0.
Point2 ToPoint(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    return Point2(float(a.at(0).toDouble()), float(a.at(1).toDouble()));
}

// Holds no state; it only carries the file name parameter.
class SvgFixture : public ::testing::TestWithParam<const char *>
{
};

TEST_P(SvgFixture, MatchesTheIndependentReader)
{
    kxtest::ImportEnv env;
    const QString dir = QStringLiteral(KX_TEST_DATA_DIR "/");
    const QString name = QString::fromLatin1(GetParam());
    QFile svg(dir + name + QStringLiteral(".svg"));
    QFile json(dir + name + QStringLiteral(".expected.json"));
    // The SVG and its JSON are both required, so a missing one fails instead of passing with
    // nothing compared.
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly) && json.open(QIODevice::ReadOnly));
    const QJsonObject expected = QJsonDocument::fromJson(json.readAll()).object();

    kxtest::SvgImport imp;
    kxtest::RunImport(imp, svg.readAll());
    ASSERT_TRUE(imp.result);
    EXPECT_TRUE(kxtest::ImportEnv::Messages().isEmpty());

    std::vector<Polyline> ours;
    std::vector<Point2> textOrigins;
    std::vector<Rect2> pictures;
    for (Shape *s : imp.Leaves()) {
        if (s->Type() == Shape::Type_Text) {
            // Only the translation of a text is compared, not its glyph outlines.
            textOrigins.push_back(Point2(s->xform.dx, s->xform.dy));
        } else if (s->Type() == Shape::Type_Bitmap) {
            pictures.push_back(s->Bounds());
        } else if (!s->owner) { // masks follow their picture
            ours.push_back(kxtest::DocumentPoints(s));
        }
    }

    const QJsonArray paths = expected.value(QStringLiteral("paths")).toArray();
    // Fatal, because the loop indexes both lists with the same i.
    ASSERT_EQ(int(ours.size()), paths.size()) << name.toStdString();
    for (int i = 0; i < paths.size(); ++i) {
        Polyline theirs;
        for (const QJsonValue &v : paths[i].toObject().value(QStringLiteral("points")).toArray())
            theirs.push_back(ToPoint(v));
        // Every reference point must lie near our outline, and every point of ours near the
        // reference. The first check catches missing parts, the second catches extra ones.
        EXPECT_LE(OneWay(theirs, ours[size_t(i)]), kTolerance) << name.toStdString() << " path " << i;
        EXPECT_LE(OneWay(ours[size_t(i)], theirs), kTolerance) << name.toStdString() << " path " << i;
    }

    const QJsonArray texts = expected.value(QStringLiteral("texts")).toArray();
    EXPECT_EQ(int(textOrigins.size()), texts.size());
    for (const QJsonValue &v : texts) {
        const Point2 p = ToPoint(v);
        const bool found = std::any_of(textOrigins.begin(), textOrigins.end(), [&](const Point2 &o) {
            return Point2::Length(o - p) <= kTolerance;
        });
        EXPECT_TRUE(found) << name.toStdString() << " text at " << p.x << ", " << p.y;
    }

    const QJsonArray images = expected.value(QStringLiteral("images")).toArray();
    ASSERT_EQ(int(pictures.size()), images.size());
    for (int i = 0; i < images.size(); ++i) {
        const QJsonArray r = images[i].toArray();
        const Rect2 &b = pictures[size_t(i)];
        // The JSON gives left, top, right and bottom edges, so the width and height are added to
        // the origin before comparing.
        EXPECT_NEAR(b.x, r[0].toDouble(), kTolerance);
        EXPECT_NEAR(b.y, r[1].toDouble(), kTolerance);
        EXPECT_NEAR(b.x + b.width, r[2].toDouble(), kTolerance);
        EXPECT_NEAR(b.y + b.height, r[3].toDouble(), kTolerance);
    }
}

// Each name stands for a pair of files, .svg and .expected.json; a new fixture needs both and an
// entry here.
INSTANTIATE_TEST_SUITE_P(Files, SvgFixture,
                         ::testing::Values("source_shapes", "inkscape_plain", "inkscape_paths",
                                           "inkscape_from_pdf", "cairo_shapes", "matplotlib_plot",
                                           "units", "nested_viewports", "root_physical_units",
                                           "root_ratio_meet", "root_ratio_slice",
                                           "root_ratio_none", "path_smooth_controls",
                                           "text_shifts"));

} // namespace
