/*
 * Checks the operations that change how a path is put together: joining gaps, merging vertices,
 * splitting into runs and joining two paths by their ends. JoinGaps and Rebuild work on the path
 * itself, while splitting and end joining hand out new paths that the test has to delete and must
 * leave their sources alone. Tests therefore often keep a clone from before the call and compare
 * the lists with it afterwards. Results are read back through the prims, since vertex order alone
 * does not tell how a run goes.
 */
#include "PathFixtures.h"

#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathDataCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <limits>
#include <random>

using namespace pathtest;

namespace {

// Open square from (0, 0) round to (0, gap): its two ends gap apart.
std::unique_ptr<PathShape> NearlyClosedSquare(float gap)
{
    // Five points give four lines, the last coming down x = 0 and stopping at the gap. Vertices 4
    // and 0 stay separate even for a gap of 0.
    return Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, gap}}, false);
}

// Lists the places a run passes through: the start of prim 0, then the end of each prim, so four
// prims give five points. Starts of later prims are not compared with the ends before them, so a
// break does not show here.
QVector<Point2> RunPositions(const PathShape &p)
{
    QVector<Point2> pts;
    if (p.prims.isEmpty())
        return pts;
    pts.append(p.verts[p.prims[0].start].pos);
    for (const Prim &q : p.prims)
        pts.append(p.verts[q.end].pos);
    return pts;
}

// Owns the shapes a split appends and deletes them when the test returns, also after a failed
// ASSERT. It must not be copied, since both copies would delete the same shapes.
struct Pieces
{
    QVector<Shape *> shapes;
    ~Pieces() { qDeleteAll(shapes); }
    // The cast is unchecked, so the list may hold nothing but paths.
    PathShape *At(int i) const { return static_cast<PathShape *>(shapes.at(i)); }
};

} // namespace

TEST(PathJoinGaps, WeldBridgeAverageOrLeave)
{
    struct Case
    {
        const char *name;
        float gap;
        bool average;
        bool changed;
        int verts;
        int prims;
    };
    // The square starts with 5 vertices and 4 prims, and the tolerance is 0.01. Welding saves a
    // vertex and gives 4 and 4. Bridging keeps both ends and adds a line, giving 5 and 5.
    // Averaging welds the wider gap too, while a gap of 0.05 changes nothing.
    const Case cases[] = {
        {"tiny gap welds", 0.0001f, false, true, 4, 4},
        {"small gap bridged", 0.005f, false, true, 5, 5},
        {"average welds at midpoint", 0.005f, true, true, 4, 4},
        {"gap above tolerance", 0.05f, false, false, 5, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = NearlyClosedSquare(c.gap);
        std::unique_ptr<PathShape> orig(p->Clone());
        EXPECT_EQ(p->JoinGaps(0.01f, c.average), c.changed);
        EXPECT_EQ(p->verts.size(), c.verts);
        EXPECT_EQ(p->prims.size(), c.prims);
        p->SetFormMarks();
        EXPECT_EQ(p->IsClosed(), c.changed);
        if (!c.changed) {
            // Still sharing the clone's list shows that nothing took write access, not just that
            // the values are equal.
            EXPECT_TRUE(p->verts.SharesWith(orig->verts));
        }
    }

    auto bridged = NearlyClosedSquare(0.005f);
    bridged->JoinGaps(0.01f, false);
    // The bridge runs from the last end to the first start and is put in front, so the old prims
    // move up by one.
    EXPECT_EQ(bridged->verts[bridged->prims[0].start].pos, Point2(0, 0.005f));
    EXPECT_EQ(bridged->verts[bridged->prims[0].end].pos, Point2(0, 0));

    auto averaged = NearlyClosedSquare(0.005f);
    averaged->JoinGaps(0.01f, true);
    // Halfway between 0 and 0.005.
    EXPECT_FLOAT_EQ(averaged->verts[averaged->prims[0].start].pos.y, 0.0025f);

    auto one = Polyline({{0, 0}, {1, 0}}, false);
    // A single prim is never closed onto itself, however large the tolerance: the gap here is 1
    // against 10.
    EXPECT_FALSE(one->JoinGaps(10.0f, false));

    // Measured under the full transform.
    auto scaled = NearlyClosedSquare(0.004f);
    scaled->xform = XForm::FromScale(10.0f);
    // Scaled by 10, the gap is 0.04 and exceeds the tolerance; its own 0.004 would not.
    EXPECT_FALSE(scaled->JoinGaps(0.01f, false));
}

TEST(PathJoinGaps, ClosedRunsAreNeverTornOpen)
{
    // A closed last run whose start lies next to the first run's start: the wrap-around step
    // belongs to the closed run and must leave it alone.
    auto wrap = MakePath({V(0, 0), V(5, 0), V(0, 0.0001f), V(-3, 1), V(-3, -1)},
                         {L(0, 1), L(2, 3), L(3, 4), L(4, 2)});
    EXPECT_FALSE(wrap->JoinGaps(0.01f, false));

    // An unjoined gap, then a closed run, then a run starting next to the closed run's start.
    auto middle = MakePath({V(0, 0), V(1, 0), V(10, 0), V(11, 0), V(11, 1), V(10, 0.0001f),
                            V(10, -5)},
                           {L(0, 1), L(2, 3), L(3, 4), L(4, 2), L(5, 6)});
    EXPECT_FALSE(middle->JoinGaps(0.01f, false));
    // This is the prim that closes the middle run. Moving its end to vertex 5, only 0.0001 away,
    // would join the next run but tear this one open.
    EXPECT_EQ(middle->prims[3].end, 2);

    // An open run ending next to the start of a closed run whose closing cubic arrives
    // there: welding would hand that cubic the open run's in handle. Both orders, the closed
    // run first (met by the wrap-around step) and second.
    const Vert loopStart = C(10, 0, Point2(1, 0), Point2(14, -3));
    auto before = MakePath({V(0, 0), V(10, -0.0001f), loopStart, V(20, 0), V(15, 8)},
                           {L(0, 1), L(2, 3), L(3, 4), B(4, 2)});
    auto after = MakePath({loopStart, V(20, 0), V(15, 8), V(0, 0), V(10, -0.0001f)},
                          {L(0, 1), L(1, 2), B(2, 0), L(3, 4)});
    for (PathShape *p : {before.get(), after.get()}) {
        std::unique_ptr<PathShape> orig(p->Clone());
        // Both modes can run on the same path because the first leaves the lists unchanged, which
        // is checked before the second starts.
        for (bool average : {false, true}) {
            EXPECT_FALSE(p->JoinGaps(0.01f, average));
            EXPECT_TRUE(SameLists(*p, *orig));
        }
    }
}

TEST(PathRebuild, MergesEqualRecordsAndDropsUnused)
{
    // Two runs that touch at distinct but equal vertices, plus an unused vertex.
    auto p = MakePath({V(9, 9), V(0, 0), V(1, 0), V(1, 0), V(2, 0)}, {L(1, 2), L(3, 4)});
    PathDataCache pool;
    ASSERT_TRUE(p->verts.Intern(&pool, -1));
    // Vertex 0 is used by no prim and goes. Vertices 1 and 2 become 0 and 1, vertex 3 equals
    // vertex 2 and becomes 1 too, and vertex 4 becomes 2. The start must follow its vertex through
    // this renumbering.
    p->startVertex = 4;
    p->Rebuild();
    EXPECT_EQ(p->startVertex, 2); // still on (2, 0)
    ASSERT_EQ(p->verts.size(), 3);
    EXPECT_EQ(p->verts[0].pos, Point2(0, 0));
    EXPECT_EQ(p->prims[0].end, p->prims[1].start);
    // The changed list is the path's own, and the pool no longer counts the old one.
    EXPECT_EQ(p->verts.Pool(), nullptr);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_FALSE(p->HasBreaks());

    // Records that differ in the flag stay apart; -0.0 equals 0.0.
    auto q = MakePath({V(0, 0), V(1, 0, 1), V(1, 0), V(-0.0f, 0)}, {L(0, 1), L(2, 3)});
    // Vertices 0, 1 and 2 stay, the middle two because their flags differ. Vertex 3 merges into 0,
    // so the prims become 0-1 and 2-0.
    q->startVertex = 3;
    q->Rebuild();
    EXPECT_EQ(q->startVertex, 0); // merged into the equal (0, 0)
    EXPECT_EQ(q->verts.size(), 3);
    EXPECT_EQ(q->prims[1].end, 0);
}

// Against the pairwise rule (each vertex compared with every one kept before it), on lists
// drawn from a small pool of records with -0.0 and NaN among them.
TEST(PathRebuild, SameAsPairwiseMerging)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float coords[] = {0.0f, -0.0f, 1.0f, 2.5f, nan};
    // A fixed seed draws the same lists in every run with the same library, so a failure can be
    // repeated.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(0, 4), flag(0, 1);
    // Short lists and two long ones, which take another road.
    for (int round = 0; round < 22; ++round) {
        // Rounds 0 to 19 use 50 to 810 vertices; the last two use 5000 and 8000.
        const int nv = round < 20 ? 50 + 40 * round : 5000 + 3000 * (round - 20);
        QVector<Vert> vs(nv);
        for (Vert &v : vs) {
            // The remainder by 4 turns index 4, the NaN, into 0, so NaN appears only in x here.
            // Below, it appears in the in handle in odd rounds only.
            v.pos = Point2(coords[coord(rng)], coords[coord(rng) % 4]);
            v.out = Point2(coords[coord(rng) % 4], 0);
            v.in = Point2(1, coords[coord(rng) % (round % 2 ? 5 : 4)]);
            v.flag = quint8(flag(rng));
        }
        std::uniform_int_distribution<int> index(0, nv - 1);
        // As many prims as vertices name two random ends each, which leaves about one vertex in
        // seven unused, so dropping is tested together with merging.
        QVector<Prim> ps(nv);
        for (Prim &p : ps)
            p = Prim{PRIM_LINE, index(rng), index(rng)};

        QVector<int> byIndex(nv, -1);
        QVector<Vert> want;
        QVector<Prim> wantPrims;
        // Gives the new index of an old vertex, adding it to the wanted list when no kept record
        // equals it. The index table is asked first, so a vertex used by several prims is placed
        // once even if its record holds a NaN and does not equal itself.
        auto place = [&](int old) {
            if (byIndex[old] < 0) {
                for (int k = 0; k < want.size() && byIndex[old] < 0; ++k) {
                    if (SameRecord(want[k], vs[old]))
                        byIndex[old] = k;
                }
                if (byIndex[old] < 0) {
                    byIndex[old] = want.size();
                    want.append(vs[old]);
                }
            }
            return byIndex[old];
        };
        for (const Prim &p : ps) {
            // The start is placed before the end because new indices are handed out in order of
            // first use: prims 7-3 and 3-9 give 0-1 and 1-2 when all three records differ.
            const int a = place(p.start);
            wantPrims.append(Prim{PRIM_LINE, a, place(p.end)});
        }

        PathShape path;
        path.verts = vs;
        path.prims = ps;
        path.startVertex = index(rng);
        // Stays -1 when no prim names the drawn vertex, and the path must then clear its start as
        // well. Taken before Rebuild, which rewrites startVertex.
        const int wantStart = byIndex[path.startVertex];
        path.Rebuild();
        ASSERT_EQ(path.verts.size(), want.size()) << round;
        for (int k = 0; k < want.size(); ++k) {
            // Bytes are compared because NaN never equals itself and because -0.0 has to keep the
            // sign of the record kept first. This relies on the three points of a vertex lying
            // next to each other; the flag is compared on its own, so padding does not matter.
            ASSERT_EQ(std::memcmp(&path.verts[k].pos, &want[k].pos, 3 * sizeof(Point2)), 0) << k;
            ASSERT_EQ(path.verts[k].flag, want[k].flag) << k;
        }
        for (int k = 0; k < ps.size(); ++k) {
            ASSERT_EQ(path.prims[k].start, wantPrims[k].start);
            ASSERT_EQ(path.prims[k].end, wantPrims[k].end);
        }
        EXPECT_EQ(path.startVertex, wantStart);
    }
}

// A ring whose records all differ, used in order, keeps them all in place: private, shared
// with a copy (which keeps its lists) or pooled (which it leaves), short or long.
TEST(PathRebuild, DistinctRecordsUsedInOrderStayInPlace)
{
    for (int n : {5, 300}) {
        for (const char *held : {"private", "shared", "pooled"}) {
            SCOPED_TRACE(std::string(held) + " " + std::to_string(n));
            PathShape p;
            QVector<Vert> vs;
            QVector<Prim> ps;
            for (int i = 0; i < n; ++i) {
                // The growing x makes all records differ, whatever the repeating y.
                vs.append(V(float(i), float(i % 7)));
                ps.append(L(i, (i + 1) % n));
            }
            p.verts = vs;
            p.prims = ps;
            // No index moves in this test, so the start must come back unchanged, 2 of 5 or 150 of
            // 300.
            p.startVertex = n / 2;
            PathDataCache pool;
            PathShape copy;
            if (std::string(held) == "shared") {
                // From here the two paths hold the same lists, and Rebuild on one must not shorten
                // or change those of the other.
                copy.verts = p.verts;
                copy.prims = p.prims;
            } else if (std::string(held) == "pooled") {
                ASSERT_TRUE(p.verts.Intern(&pool, -1));
            }
            p.Rebuild();
            EXPECT_EQ(p.startVertex, n / 2);
            ASSERT_EQ(p.verts.size(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(SameRecord(p.verts[i], vs[i])) << i;
            ASSERT_EQ(p.prims.size(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(p.prims[i].end, (i + 1) % n);
            EXPECT_EQ(p.verts.Pool(), nullptr);
            if (std::string(held) == "shared") {
                EXPECT_EQ(copy.verts.size(), n);
                EXPECT_EQ(copy.prims.size(), n);
            }
        }
    }
}

TEST(PathRebuild, StartOnADroppedVertexIsCleared)
{
    // Vertex 0 exists but no prim uses it, and 7 is outside the list of three. Both end as -1, so
    // a start from outside data must not be used to index the table.
    for (int start : {0, 7}) {
        auto p = MakePath({V(9, 9), V(0, 0), V(1, 0)}, {L(1, 2)});
        p->startVertex = start;
        p->Rebuild();
        EXPECT_EQ(p->startVertex, -1);
    }
}

TEST(PathSplit, PiecesPerRun)
{
    CutSetting cs;
    auto two = MakePath({V(0, 0), V(1, 0), V(0, 1), V(5, 5), V(6, 5), V(5, 6)},
                        {L(0, 1), L(1, 2), L(2, 0), B(3, 4), L(4, 5), L(5, 3)});
    two->cutSetting = &cs;
    two->powerScale = 0.5f;
    two->cutOrderPriority = 3;
    two->startVertex = 1;
    two->xform = XForm::FromTranslation(Point2(1, 1));
    std::unique_ptr<PathShape> orig(two->Clone());

    Pieces out;
    PathShape keep;
    // A path already in the list shows that the split appends: the pieces follow at 1 and 2.
    out.shapes.append(new PathShape);
    two->SplitSubpaths(out.shapes);
    ASSERT_EQ(out.shapes.size(), 3);
    EXPECT_TRUE(out.At(0)->prims.isEmpty());
    for (int i = 1; i < 3; ++i) {
        PathShape *piece = out.At(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(piece->verts.size(), 3);
        ASSERT_EQ(piece->prims.size(), 3);
        // Each piece numbers its vertices from 0, so the second run's closing prim, 5-3 in the
        // source, ends at 0 as well.
        EXPECT_EQ(piece->prims[2].end, 0);
        EXPECT_TRUE(piece->IsClosed());
        EXPECT_EQ(piece->cutSetting, &cs);
        EXPECT_EQ(piece->powerScale, 0.5f);
        EXPECT_EQ(piece->cutOrderPriority, 3);
        EXPECT_EQ(piece->xform, two->xform);
        // The source's start is an index into its own vertex list and is not handed on to the
        // pieces.
        EXPECT_EQ(piece->startVertex, -1);
        EXPECT_TRUE(piece->tabs.isEmpty());
    }
    EXPECT_EQ(out.At(2)->prims[0].kind, PRIM_CUBIC);
    EXPECT_EQ(out.At(2)->verts[0].pos, Point2(5, 5));
    EXPECT_TRUE(SameLists(*two, *orig));

    Pieces single;
    auto open = Polyline({{0, 0}, {1, 0}, {2, 1}}, false);
    open->SplitSubpaths(single.shapes);
    ASSERT_EQ(single.shapes.size(), 1);
    // A path that is one run in list order comes out with the same numbering.
    EXPECT_TRUE(SameLists(*single.At(0), *open));

    Pieces none;
    PathShape().SplitSubpaths(none.shapes);
    EXPECT_TRUE(none.shapes.isEmpty());
}

TEST(PathSplit, OpenRunWrappingRoundTheListCutsEachPrimOnce)
{
    // One open run 3-0-1-2 stored from its middle: prims 2 and 3 are its start, and prim 1
    // ends where nothing continues.
    auto p = MakePath({V(0, 0), V(1, 0), V(2, 0), V(-2, 0), V(-1, 0)},
                      {L(0, 1), L(1, 2), L(3, 4), L(4, 0)});
    Pieces out;
    p->SplitSubpaths(out.shapes);
    // Starting at prim 0 would cut the run in two. The walk has to begin at prim 2, which no prim
    // leads into, and go on from prim 3 to prim 0.
    ASSERT_EQ(out.shapes.size(), 1);
    EXPECT_EQ(out.At(0)->prims.size(), 4);
    EXPECT_EQ(RunPositions(*out.At(0)),
              (QVector<Point2>{{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}}));

    // With a closed run between, the wrapped run still comes out whole.
    auto q = MakePath({V(0, 0), V(1, 0), V(5, 5), V(6, 5), V(5, 6), V(-1, 0)},
                      {L(0, 1), L(2, 3), L(3, 4), L(4, 2), L(5, 0)});
    Pieces out2;
    q->SplitSubpaths(out2.shapes);
    ASSERT_EQ(out2.shapes.size(), 2);
    int total = 0;
    for (int i = 0; i < 2; ++i)
        total += out2.At(i)->prims.size();
    // Two prims of the wrapped run and three of the closed one, so none is lost or cut twice. The
    // wrapped run comes first.
    EXPECT_EQ(total, 5);
    EXPECT_EQ(RunPositions(*out2.At(0)), (QVector<Point2>{{-1, 0}, {0, 0}, {1, 0}}));
}

TEST(PathJoinEnds, NearestEndsJoinIntoOneRun)
{
    struct Case
    {
        const char *name;
        std::unique_ptr<PathShape> a, b;
        QVector<Point2> run;
    };
    // The names tell which end of a meets which end of b. The run starts at the free end of a, so
    // a is turned round when its start is joined, and b when its end is. The joint keeps the place
    // from a: (10, 0) and not (10.001, 0).
    Case cases[] = {
        {"end to start", Polyline({{0, 0}, {10, 0}}, false),
         Polyline({{10.001f, 0}, {20, 0}}, false), {{0, 0}, {10, 0}, {20, 0}}},
        {"start to start", Polyline({{0, 0}, {10, 0}}, false),
         Polyline({{0.001f, 0}, {0, 10}}, false), {{10, 0}, {0, 0}, {0, 10}}},
        {"end to end", Polyline({{0, 0}, {10, 0}}, false),
         Polyline({{10, 10}, {10, 0.001f}}, false), {{0, 0}, {10, 0}, {10, 10}}},
        {"start to end", Polyline({{0, 0}, {10, 0}}, false),
         Polyline({{-5, 5}, {0, 0.001f}}, false), {{10, 0}, {0, 0}, {-5, 5}}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PathShape> keepA(c.a->Clone()), keepB(c.b->Clone());
        std::unique_ptr<PathShape> r(JoinNearestPathEnds(c.a.get(), c.b.get(), 0.01f, 0.0f));
        ASSERT_TRUE(r);
        // Two vertices from each path, less the one that the joint saves.
        EXPECT_EQ(r->verts.size(), 3);
        EXPECT_EQ(RunPositions(*r), c.run);
        EXPECT_FALSE(r->IsClosed());
        EXPECT_TRUE(SameLists(*c.a, *keepA));
        EXPECT_TRUE(SameLists(*c.b, *keepB));
    }
}

TEST(PathJoinEnds, ClosesAndMapsTheOtherPath)
{
    auto a = Polyline({{0, 0}, {10, 0}, {10, 10}}, false);
    auto b = Polyline({{10, 10.001f}, {0, 10}, {0, 0.001f}}, false);
    // The last argument is the tolerance for closing the result. The free ends (0, 0) and (0,
    // 0.001) lie within it, so both joints weld: 3 + 3 - 2 vertices and 2 + 2 prims.
    std::unique_ptr<PathShape> r(JoinNearestPathEnds(a.get(), b.get(), 0.01f, 0.01f));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->IsClosed());
    EXPECT_EQ(r->verts.size(), 4);
    EXPECT_EQ(r->prims.size(), 4);

    // The other path's transform is baked into its vertices; this path's own xform too.
    auto c = Polyline({{0, 0}, {1, 0}}, false);
    c->xform = XForm::FromTranslation(Point2(0, 5));
    auto d = Polyline({{0, 0}, {1, 1}}, false);
    d->xform = XForm::FromTranslation(Point2(1, 5));
    std::unique_ptr<PathShape> j(c->JoinEnds(*d, 0, 1, 0, 0, 0.0f));
    // The places are already in document space; a transform kept here would move them a second
    // time.
    EXPECT_TRUE(XForm::IsIdentity(j->xform));
    EXPECT_EQ(RunPositions(*j), (QVector<Point2>{{0, 5}, {1, 5}, {2, 6}}));

    // The other path inside a moved group lands by its full transform from either end.
    GroupShape group;
    group.xform = XForm::FromTranslation(Point2(0, 100));
    PathShape *inner = Polyline({{0, 0}, {1, 1}}, false).release();
    inner->xform = XForm::FromTranslation(Point2(1, 0));
    group.AddChild(inner, false);
    auto left = Polyline({{-1, 100}, {1, 100}}, false);
    for (int bEnd : {0, 1}) {
        SCOPED_TRACE(bEnd);
        // Under both transforms inner runs from (1, 100) to (2, 101). Joined by its start it ends
        // at (2, 101). Joined by its end it is turned round and ends at (1, 100), although the
        // joined ends lie about 1.41 apart, since JoinEnds itself does not test that distance.
        std::unique_ptr<PathShape> r(left->JoinEnds(*inner, 0, 1, 0, bEnd, 0.0f));
        EXPECT_EQ(RunPositions(*r).last(), bEnd == 0 ? Point2(2, 101) : Point2(1, 100));
    }
}

TEST(PathJoinEnds, NothingToJoin)
{
    auto tri = Polyline({{0, 0}, {1, 0}, {0, 1}}, true);
    auto tri2 = Polyline({{0, 0}, {1, 0}, {0, 1}}, true);
    auto line = Polyline({{0, 0}, {1, 0}}, false);
    auto far = Polyline({{50, 50}, {60, 50}}, false);
    PathShape empty;
    // Closed paths have no free ends to offer, even though these two lie on top of each other.
    EXPECT_EQ(JoinNearestPathEnds(tri.get(), tri2.get(), 1.0f, 0.0f), nullptr);
    EXPECT_EQ(JoinNearestPathEnds(line.get(), far.get(), 1.0f, 0.0f), nullptr);
    // The search refuses a path paired with itself, while the direct call below accepts it.
    EXPECT_EQ(JoinNearestPathEnds(line.get(), line.get(), 1.0f, 0.0f), nullptr);
    EXPECT_EQ(JoinNearestPathEnds(line.get(), &empty, 1.0f, 0.0f), nullptr);
    EXPECT_EQ(JoinNearestPathEnds(nullptr, line.get(), 1.0f, 0.0f), nullptr);
    // Joining a path to itself directly gives a new path and leaves the source alone.
    std::unique_ptr<PathShape> keep(line->Clone());
    // The free ends lie 1 apart, within the closing tolerance of 2, so the result closes without a
    // third prim.
    std::unique_ptr<PathShape> doubled(line->JoinEnds(*line, 0, 1, 0, 0, 2.0f));
    EXPECT_EQ(doubled->prims.size(), 2);
    EXPECT_TRUE(doubled->IsClosed());
    EXPECT_TRUE(SameLists(*line, *keep));
    // Overlapping bounds but ends farther apart than the tolerance.
    auto cross = Polyline({{0.5f, -1}, {0.5f, 1}}, false);
    // The nearest ends, such as (0, 0) and (0.5, 1), are about 1.12 apart, so crossing in the
    // middle does not help.
    EXPECT_EQ(JoinNearestPathEnds(line.get(), cross.get(), 0.1f, 0.0f), nullptr);
}
