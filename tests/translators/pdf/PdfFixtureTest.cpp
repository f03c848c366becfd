// Files written by cairo, Ghostscript, Inkscape and by hand, compared with what `mutool trace` reads
// from the same files (see data/make_fixtures.sh).
#include "tests/translators/pdf/PdfTestSupport.h"

#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>

using namespace kxtest;

namespace {

// One painted path of an expected page. controls and cubic hold one entry per segment, so an open
// path has one fewer of them than points. For a line the controls entry is a placeholder that
// ComparePage does not compare.
struct ExpectedPath
{
    QString kind;
    int rgb[3] = {0, 0, 0};
    std::vector<Point2> points;       // vertex positions
    std::vector<std::pair<Point2, Point2>> controls; // per segment; (nan) for lines
    std::vector<bool> cubic;
};

struct ExpectedPage
{
    std::vector<ExpectedPath> paths;
    std::vector<std::vector<Point2>> images; // four corners each
};

ExpectedPage ReadExpected(const QString &name)
{
    ExpectedPage page;
    const QByteArray text = ReadFixture(name);
    // Points into page.paths, whose elements may move when it grows, so it is set again after each
    // emplace_back.
    ExpectedPath *path = nullptr;
    for (const QByteArray &raw : text.split('\n')) {
        const QList<QByteArray> f = raw.simplified().split(' ');
        if (f.isEmpty() || f[0].isEmpty())
            continue;
        // A missing field reads as 0 instead of going out of range.
        auto num = [&](int i) { return f.value(i).toFloat(); };
        if (f[0] == "path") {
            page.paths.emplace_back();
            path = &page.paths.back();
            path->kind = QString::fromLatin1(f[1]);
            for (int i = 0; i < 3; ++i)
                path->rgb[i] = f.value(2 + i).toInt();
        } else if (f[0] == "M" && path) {
            path->points.push_back(Point2(num(1), num(2)));
        } else if (f[0] == "L" && path) {
            path->points.push_back(Point2(num(1), num(2)));
            path->cubic.push_back(false);
            path->controls.emplace_back();
        } else if (f[0] == "C" && path) {
            path->points.push_back(Point2(num(5), num(6)));
            path->cubic.push_back(true);
            path->controls.emplace_back(Point2(num(1), num(2)), Point2(num(3), num(4)));
        } else if (f[0] == "Q") {
            std::vector<Point2> corners;
            for (int i = 0; i < 4; ++i)
                corners.push_back(Point2(num(1 + 2 * i), num(2 + 2 * i)));
            page.images.push_back(corners);
        }
    }
    // What the importer leaves out or merges: subpaths of a single point, a last vertex on
    // the first (the path is snapped shut).
    std::vector<ExpectedPath> kept;
    for (ExpectedPath &p : page.paths) {
        if (p.points.size() < 2)
            continue;
        const Point2 a = p.points.front(), b = p.points.back();
        // The vertex goes but its segment stays: a square drawn back to its start has 5 points and
        // 4 segments before this, then 4 points and 4 segments, the last one ending at vertex 0.
        if (std::hypot(a.x - b.x, a.y - b.y) <= 0.01f)
            p.points.pop_back();
        kept.push_back(p);
    }
    page.paths = kept;
    return page;
}

bool Near(const Point2 &a, const Point2 &b)
{
    // The distance is straight-line, so 0.008 off on both axes is about 0.0113 and fails.
    return std::hypot(a.x - b.x, a.y - b.y) <= 0.01f;
}

// Running total over the pages compared. A page that stops at an early ASSERT adds nothing, so the
// final count also shows that no page was skipped.
size_t compared = 0;
bool g_nextPage = false;
bool NextPage()
{
    return g_nextPage;
}

void ComparePage(const QString &file, int page)
{
    SCOPED_TRACE(file.toStdString() + " page " + std::to_string(page));
    ImportEnv env;
    // The page is chosen by the answer of NextPage together with the remembered number, so page 1
    // starts from 0. Both must be set before import is built, and the query is removed afterwards
    // so that later imports do not call it.
    g_nextPage = true;
    SetPdfNextPageQuery(&NextPage);
    PdfRememberedPage() = page - 1;
    PdfImport import(ReadFixture(file + QStringLiteral(".pdf")));
    SetPdfNextPageQuery(nullptr);
    const ExpectedPage expected =
        ReadExpected(file + QStringLiteral(".p%1.expected").arg(page));
    ASSERT_TRUE(import.result);
    // An expected file without paths stops here, so two empty lists cannot count as a match.
    ASSERT_FALSE(expected.paths.empty());
    const std::vector<PathShape *> paths = import.Paths();
    ASSERT_EQ(paths.size(), expected.paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE("path " + std::to_string(i));
        const PathShape *p = paths[i];
        const ExpectedPath &e = expected.paths[i];
        ASSERT_EQ(p->verts.size(), int(e.points.size()));
        for (int v = 0; v < p->verts.size(); ++v)
            EXPECT_TRUE(Near(p->verts[v].pos, e.points[size_t(v)]))
                << v << ": " << p->verts[v].pos.x << "," << p->verts[v].pos.y << " vs "
                << e.points[size_t(v)].x << "," << e.points[size_t(v)].y;
        // The importer may hold one primitive fewer than the expected segments, or more of them,
        // so the loop below ends with the shorter list.
        ASSERT_GE(p->prims.size(), int(e.cubic.size()) - 1);
        for (int k = 0; k < int(e.cubic.size()) && k < p->prims.size(); ++k) {
            const Prim &prim = p->prims[k];
            EXPECT_EQ(prim.kind == PRIM_CUBIC, e.cubic[size_t(k)]) << "prim " << k;
            if (prim.kind == PRIM_CUBIC && e.cubic[size_t(k)]) {
                // Handles belong to vertices: the first control point of a segment is the out
                // handle of its start vertex, the second the in handle of its end vertex.
                EXPECT_TRUE(Near(p->verts[prim.start].out, e.controls[size_t(k)].first));
                EXPECT_TRUE(Near(p->verts[prim.end].in, e.controls[size_t(k)].second));
            }
        }
        const QColor colour = BucketColour(*import.translator, p);
        EXPECT_NEAR(colour.red(), e.rgb[0], 1);
        EXPECT_NEAR(colour.green(), e.rgb[1], 1);
        EXPECT_NEAR(colour.blue(), e.rgb[2], 1);
    }
    const std::vector<BitmapShape *> bitmaps = import.Bitmaps();
    compared += paths.size() + bitmaps.size();
    ASSERT_EQ(bitmaps.size(), expected.images.size());
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const BitmapShape *b = bitmaps[i];
        const Point2 local[4] = {Point2(-b->halfWidth, -b->halfHeight),
                                 Point2(b->halfWidth, -b->halfHeight),
                                 Point2(b->halfWidth, b->halfHeight),
                                 Point2(-b->halfWidth, b->halfHeight)};
        // Each expected corner may match any of the four mapped ones, so positions count but the
        // order of the corners does not.
        for (const Point2 &corner : expected.images[i]) {
            bool found = false;
            for (const Point2 &l : local)
                found = found || Near(b->xform.Map(l), corner);
            EXPECT_TRUE(found) << corner.x << "," << corner.y;
        }
    }
}

} // namespace

TEST(PdfFixtures, GeometryMatchesAnIndependentReader)
{
    const struct {
        const char *file;
        int pages;
    } cases[] = {{"cairo_art", 3}, {"ghostscript_art", 1}, {"inkscape_art", 1}, {"inkscape_eps_gs", 1},
                 // Written by hand: forms through their matrices, a media box off the origin,
                 // pages turned by 90, 180 (inherited) and 270 degrees under a crop box.
                 {"placement", 5}};
    // An ASSERT inside ComparePage leaves that function and not the test, so the rest of the 11
    // pages are still compared.
    for (const auto &c : cases)
        for (int p = 1; p <= c.pages; ++p)
            ComparePage(QString::fromLatin1(c.file), p);
    EXPECT_EQ(compared, 34u);
}

TEST(PdfFixtures, InkscapeEpsIsRefusedWithItsMessage)
{
    ImportEnv env;
    PdfImport import(ReadFixture(QStringLiteral("inkscape_art.eps")));
    EXPECT_FALSE(import.result);
    // The size is asserted, not just expected, because the next check indexes the list.
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_EQ(ImportEnv::Messages()[0],
              QStringLiteral("Unsupported file type|This file is an Embedded PostScript file, "
                             "and is not supported by KerfXpert"));
}
