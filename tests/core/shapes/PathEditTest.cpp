/*
 * Checks the edits that rewrite a path's vertex and prim lists, such as append, bake, reverse,
 * insert, delete and restore, plus the search for open ends. Prims hold vertex indices, so an edit
 * that adds or removes vertices must keep prims and startVertex in step with the new numbering.
 * Lists can be shared between clones and pooled paths until one is written, hence the comparisons
 * with an untouched clone or twin. Deletion fills a record from which RestoreVertex rebuilds the
 * earlier lists and start.
 */
#include "PathFixtures.h"

#include "core/shapes/PathDataCache.h"

#include <gtest/gtest.h>

using namespace pathtest;

TEST(PathAppend, ShiftsIndicesAndLeavesTheOtherAlone)
{
    auto a = Polyline({{0, 0}, {1, 0}}, false);
    auto b = Polyline({{5, 5}, {6, 5}, {6, 6}}, true);
    std::unique_ptr<PathShape> keep(b->Clone());
    // Cleared first, so that the dirty bit seen below can only come from the append.
    a->stateFlags = 0;
    a->AppendFrom(*b);
    ASSERT_EQ(a->verts.size(), 5);
    ASSERT_EQ(a->prims.size(), 4);
    // The two vertices already in a shift b's indices by 2: its closing prim 2 to 0 becomes 4 to
    // 2.
    EXPECT_EQ(a->prims[3].start, 4);
    EXPECT_EQ(a->prims[3].end, 2);
    EXPECT_EQ(a->verts[2].pos, Point2(5, 5));
    EXPECT_TRUE(a->stateFlags & Shape::State_BoundsDirty);
    EXPECT_TRUE(SameLists(*b, *keep));
    // Equal contents would not be enough here: b's list must still be the same storage as the
    // clone's, so reading it for the append may not detach it.
    EXPECT_TRUE(b->verts.SharesWith(keep->verts));

    // Appending a path to itself doubles it.
    auto self = Polyline({{0, 0}, {1, 0}, {1, 1}}, true);
    // Source and target are the same lists, so the source counts must be fixed before growing. The
    // closing prim 2 to 0 is copied as 5 to 3.
    self->AppendFrom(*self);
    ASSERT_EQ(self->prims.size(), 6);
    EXPECT_EQ(self->prims[5].start, 5);
    EXPECT_EQ(self->prims[5].end, 3);
    EXPECT_EQ(self->verts[4].pos, Point2(1, 0));

    PathShape empty;
    empty.AppendFrom(PathShape());
    EXPECT_TRUE(empty.prims.isEmpty());
}

TEST(PathAppend, RepeatedAppendsGrowTheListsGeometrically)
{
    // Each move of the storage copies the whole list: a path built by appends may move it
    // only a logarithmic number of times.
    auto piece = Polyline({{0, 0}, {1, 0}, {1, 1}}, true);
    PathShape built;
    int moves = 0;
    const Vert *verts = nullptr;
    const Prim *prims = nullptr;
    for (int k = 0; k < 2000; ++k) {
        built.AppendFrom(*piece);
        // A changed data pointer counts as one move. The old pointers are only compared, not
        // dereferenced, since their storage may be gone.
        moves += built.verts.constData() != verts;
        moves += built.prims.constData() != prims;
        verts = built.verts.constData();
        prims = built.prims.constData();
    }
    EXPECT_EQ(built.prims.size(), 6000);
    // Doubling from 3 to 6000 elements takes about 11 moves for each of the two lists, well under
    // 80; moving on each append would give thousands.
    EXPECT_LT(moves, 80);
}

TEST(PathBake, ModesAndHandles)
{
    auto p = MakePath({C(1, 0, Point2(1, 1), Point2(1, 0)), C(2, 0, Point2(1, 0), Point2(2, 1))},
                      {B(0, 1)});
    p->xform = XForm::FromTranslation(Point2(10, 0));
    p->BakeTransform(1); // a pure translation stays
    EXPECT_EQ(p->verts[0].pos, Point2(1, 0));
    EXPECT_EQ(p->xform, XForm::FromTranslation(Point2(10, 0)));

    p->BakeTransform(0);
    EXPECT_TRUE(XForm::IsIdentity(p->xform));
    EXPECT_EQ(p->verts[0].pos, Point2(11, 0));
    // Handles are absolute points, so they take the translation along with the position; otherwise
    // the curve would change shape.
    EXPECT_EQ(p->verts[0].out, Point2(11, 1));
    EXPECT_EQ(p->verts[1].in, Point2(12, 1));
    EXPECT_TRUE(p->IsChanged());

    p->xform = XForm::FromScale(2.0f);
    // Mode 1 skips only the pure translation above; a scale is still baked, taking x from 12 to
    // 24.
    p->BakeTransform(1);
    EXPECT_EQ(p->verts[1].pos, Point2(24, 0));

    const VertexArray before = p->verts;
    p->BakeTransform(0); // identity: nothing to do, lists stay shared
    EXPECT_TRUE(p->verts.SharesWith(before));
}

TEST(PathReverse, TwiceRestoresAndClosedStaysClosed)
{
    auto p = MakePath({V(0, 0), C(4, 0, Point2(5, 1), Point2(3, -1)), V(4, 4), V(0, 4)},
                      {L(0, 1), B(1, 2), L(2, 3), L(3, 0)});
    p->startVertex = 2;
    std::unique_ptr<PathShape> orig(p->Clone());
    const float area = p->SignedArea();

    p->Reverse();
    // Reversal flips the prim order and swaps each prim's ends, while vertices keep their indices.
    // The last prim, 3 to 0, therefore comes first as 0 to 3.
    EXPECT_EQ(p->prims[0].start, 0);
    EXPECT_EQ(p->prims[0].end, 3);
    EXPECT_EQ(p->prims[2].kind, PRIM_CUBIC);
    EXPECT_EQ(p->prims[2].start, 2);
    // Travelling the other way turns the old incoming handle into the outgoing one, so in and out
    // swap on the vertex.
    EXPECT_EQ(p->verts[1].out, Point2(3, -1));
    EXPECT_EQ(p->startVertex, 2);
    p->SetFormMarks();
    EXPECT_TRUE(p->IsClosed());
    EXPECT_NEAR(p->SignedArea(), -area, 1e-4f);

    p->Reverse();
    EXPECT_TRUE(SameLists(*p, *orig));

    PathShape empty;
    empty.Reverse();
    EXPECT_TRUE(empty.prims.isEmpty());
}

TEST(PathInsert, RaisesIndicesAtOrAbove)
{
    auto p = Polyline({{0, 0}, {1, 0}, {2, 0}}, false);
    p->InsertVertex(V(9, 9), 1);
    ASSERT_EQ(p->verts.size(), 4);
    EXPECT_EQ(p->verts[1].pos, Point2(9, 9));
    EXPECT_EQ(p->prims[0].start, 0);
    // The new vertex at 1 is not spliced into the run: prim 0 to 1 becomes 0 to 2 and still joins
    // the same two points.
    EXPECT_EQ(p->prims[0].end, 2);
    EXPECT_EQ(p->prims[1].start, 2);
    EXPECT_EQ(p->prims[1].end, 3);

    PathShape empty;
    empty.InsertVertex(V(1, 1), 0);
    EXPECT_EQ(empty.verts.size(), 1);

    // The start stays on its vertex, and deleting the inserted vertex brings it back.
    struct Case
    {
        int start, index, raised;
    };
    // A start equal to the insertion index moves up as well (1 at 1 gives 2), and -1 means no
    // start, so it is not raised even by an insert at 0.
    for (const Case &c : {Case{2, 1, 3}, Case{1, 1, 2}, Case{0, 1, 0}, Case{-1, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.start << " at " << c.index);
        auto q = Polyline({{0, 0}, {1, 0}, {2, 0}}, false);
        q->startVertex = c.start;
        q->InsertVertex(V(9, 9), c.index);
        EXPECT_EQ(q->startVertex, c.raised);
        VertexDeletion rec;
        ASSERT_TRUE(q->DeleteVertex(c.index, rec));
        EXPECT_EQ(q->startVertex, c.start);
    }
}

TEST(PathDeleteVertex, JoinsNeighboursAndRestoresExactly)
{
    struct Case
    {
        const char *name;
        std::unique_ptr<PathShape> path;
        int vertex;
        int start;
        // Prims ending and starting at the deleted vertex, as indices before the deletion; -1
        // means there is none.
        int inPrim, outPrim;
        int primsAfter;
        int expectStart;
    };
    const Point2 h(1, 0);
    // A start above the deleted index drops by one, one below it stays, and one on the deleted
    // vertex becomes -1. A self loop is reported once, as inPrim, so that restoring does not bring
    // it back twice.
    Case cases[] = {
        {"line then cubic",
         MakePath({V(0, 0), C(1, 0, Point2(2, 1), h), C(3, 0, h, Point2(2, -1))},
                  {L(0, 1), B(1, 2)}),
         1, 2, 0, 1, 1, 1},
        {"two cubics",
         MakePath({C(0, 0, Point2(0, 1), h), C(1, 0, Point2(2, 1), Point2(1, 1)),
                   C(3, 0, h, Point2(3, 1))},
                  {B(0, 1), B(1, 2)}),
         1, 1, 0, 1, 1, -1},
        {"last of open run", Polyline({{0, 0}, {1, 0}, {2, 0}}, false), 2, 0, 1, -1, 1, 0},
        {"first of open run", Polyline({{0, 0}, {1, 0}, {2, 0}}, false), 0, 2, -1, 0, 1, 1},
        {"corner of closed triangle", Polyline({{0, 0}, {1, 0}, {0, 1}}, true), 0, -1, 2, 0, 2,
         -1},
        {"single vertex", MakePath({V(3, 3)}, {}), 0, 0, -1, -1, 0, -1},
        {"unused vertex", MakePath({V(0, 0), V(7, 7), V(1, 0)}, {L(0, 2)}), 1, 2, -1, -1, 1, 1},
        {"self loop", MakePath({V(0, 0), V(5, 5)}, {B(0, 0)}), 0, 1, 0, -1, 0, 0},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathShape &p = *c.path;
        p.startVertex = c.start;
        std::unique_ptr<PathShape> orig(p.Clone());
        p.stateFlags = 0;
        // The clone is taken and the marks are cleared before the edit, so the flags checked below
        // are the deletion's own.
        p.ClearChanged();

        VertexDeletion rec;
        ASSERT_TRUE(p.DeleteVertex(c.vertex, rec));
        EXPECT_EQ(rec.inPrim, c.inPrim);
        EXPECT_EQ(rec.outPrim, c.outPrim);
        EXPECT_EQ(p.verts.size(), orig->verts.size() - 1);
        EXPECT_EQ(p.prims.size(), c.primsAfter);
        EXPECT_EQ(p.startVertex, c.expectStart);
        EXPECT_EQ((p.stateFlags & Shape::PlacementMarks), Shape::PlacementMarks);
        EXPECT_TRUE(p.IsChanged());
        EXPECT_TRUE(SameRecord(rec.saved, orig->verts[c.vertex]));
        for (const Prim &q : p.prims) {
            EXPECT_GE(q.start, 0);
            EXPECT_LT(q.start, p.verts.size());
            EXPECT_LT(q.end, p.verts.size());
        }
        EXPECT_TRUE(orig->verts.size() == 0 || orig->prims != p.prims || orig->verts != p.verts);

        // The record alone must suffice to undo. In the "two cubics" case the start has become -1,
        // yet it has to return to 1.
        p.RestoreVertex(rec);
        EXPECT_TRUE(SameLists(p, *orig));
        EXPECT_EQ(p.startVertex, c.start);
    }
}

TEST(PathDeleteVertex, MergedPrimKindsAndControls)
{
    const Point2 h(1, 0);
    auto lc = MakePath({V(0, 0), C(1, 0, Point2(2, 1), h), C(3, 0, h, Point2(2, -1))},
                       {L(0, 1), B(1, 2)});
    int in = 0, out = 0;
    Vert saved;
    QVector<Prim> savedPrims;
    lc->DeleteVertex(1, in, out, saved, savedPrims);
    ASSERT_EQ(lc->prims.size(), 1);
    // A line and a cubic merge into a line. Its end is 1 because old vertex 2 moved down into the
    // freed index.
    EXPECT_EQ(lc->prims[0].kind, PRIM_LINE);
    EXPECT_EQ(lc->prims[0].end, 1);
    ASSERT_EQ(savedPrims.size(), 2);
    EXPECT_EQ(savedPrims[1].kind, PRIM_CUBIC);

    auto cc = MakePath({C(0, 0, Point2(0, 1), h), C(1, 0, Point2(2, 1), Point2(1, 1)),
                        C(3, 0, h, Point2(3, 1))},
                       {B(0, 1), B(1, 2)});
    cc->DeleteVertex(1, in, out, saved, savedPrims);
    ASSERT_EQ(cc->prims.size(), 1);
    EXPECT_EQ(cc->prims[0].kind, PRIM_CUBIC);
    // The merged cubic keeps the outer handles, which belong to the surviving vertices; the inner
    // ones, (2, 1) and (1, 1), go with the deleted vertex.
    EXPECT_EQ(cc->verts[cc->prims[0].start].out, Point2(0, 1));
    EXPECT_EQ(cc->verts[cc->prims[0].end].in, Point2(3, 1));
}

TEST(PathDeleteVertex, RefusesBranchesAndBadIndices)
{
    // Vertex 0 starts two prims: deleting it would leave one pointing at a neighbour.
    auto branch = MakePath({V(0, 0), V(1, 0), V(0, 1)}, {L(0, 1), L(0, 2)});
    std::unique_ptr<PathShape> orig(branch->Clone());
    VertexDeletion rec;
    // A refusal must come before the first write, since the lists are expected to be unchanged
    // afterwards.
    EXPECT_FALSE(branch->DeleteVertex(0, rec));
    EXPECT_TRUE(SameLists(*branch, *orig));
    EXPECT_FALSE(branch->DeleteVertex(3, rec));
    EXPECT_FALSE(branch->DeleteVertex(-1, rec));
    PathShape empty;
    EXPECT_FALSE(empty.DeleteVertex(0, rec));
}

TEST(PathOpenEnd, EndsOfOpenRunsOnly)
{
    // Run 0: 0-1-2 open; run 1: closed triangle 3-4-5; run 2: 6-7 open.
    auto p = MakePath({V(0, 0), V(1, 0), V(2, 0), V(5, 5), V(6, 5), V(5, 6), V(9, 9), V(9, 8)},
                      {L(0, 1), L(1, 2), L(3, 4), L(4, 5), L(5, 3), L(6, 7)});
    struct Case
    {
        int vertex;
        bool open;
        int prim;
    };
    // Both ends of a one-prim run report that same prim, as 6 and 7 do with prim 5. The reported
    // prim is checked only where the answer is true.
    const Case cases[] = {{0, true, 0}, {2, true, 1}, {1, false, -1}, {3, false, -1},
                          {4, false, -1}, {6, true, 5}, {7, true, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vertex);
        int prim = -1;
        EXPECT_EQ(p->FindOpenEnd(c.vertex, prim), c.open);
        if (c.open) {
            EXPECT_EQ(prim, c.prim);
        }
    }
    int prim = -1;
    auto single = Polyline({{0, 0}, {1, 0}}, false);
    EXPECT_TRUE(single->FindOpenEnd(1, prim));
    EXPECT_EQ(prim, 0);
    PathShape empty;
    // A path without prims answers true although there is no prim to report, so callers must not
    // index with the result unchecked.
    EXPECT_TRUE(empty.FindOpenEnd(0, prim));
}

TEST(PathEditing, AnEditOfOnePooledPathLeavesItsTwinAlone)
{
    // Open run with a cubic whose ends lie 0.0001 apart.
    auto make = [] {
        return MakePath({V(0, 0), C(10, 0, Point2(12, 3), Point2(1, 0)),
                         C(10, 10, Point2(1, 0), Point2(12, 7)), V(0, 10), V(0, 0.0001f)},
                        {L(0, 1), B(1, 2), L(2, 3), L(3, 4)});
    };
    struct Case
    {
        const char *name;
        void (*edit)(PathShape &);
    };
    const Case cases[] = {
        {"reverse", [](PathShape &p) { p.Reverse(); }},
        {"insert vertex", [](PathShape &p) { p.InsertVertex(V(9, 9), 1); }},
        {"delete vertex",
         [](PathShape &p) {
             VertexDeletion rec;
             p.DeleteVertex(2, rec);
         }},
        {"bake",
         [](PathShape &p) {
             // Without a transform the bake would do nothing, the lists would stay shared and the
             // check after the edit would fail.
             p.xform = XForm::FromTranslation(Point2(3, 0));
             p.BakeTransform(0);
         }},
        {"join gaps", [](PathShape &p) { p.JoinGaps(0.01f, false); }},
        {"append itself", [](PathShape &p) { p.AppendFrom(p); }},
        {"rebuild", [](PathShape &p) { p.Rebuild(); }},
        {"add line", [](PathShape &p) { p.AddLine(Point2(0, 0.0001f), Point2(-5, 0)); }},
        {"clear", [](PathShape &p) { p.Clear(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the paths, so the pools are destroyed after the lists interned into
        // them.
        PathDataCache vertPool, primPool;
        auto p = make();
        auto twin = make();
        for (PathShape *s : {p.get(), twin.get()}) {
            // The two paths are built separately; interning equal contents into one pool is what
            // makes them share a block.
            ASSERT_TRUE(s->verts.Intern(&vertPool, -1));
            ASSERT_TRUE(s->prims.Intern(&primPool, -1));
        }
        ASSERT_TRUE(p->verts.SharesWith(twin->verts));
        ASSERT_TRUE(p->prims.SharesWith(twin->prims));
        const QVector<Vert> verts = twin->verts.Data();
        const QVector<Prim> prims = twin->prims.Data();

        c.edit(*p);
        // One list may stay shared, since a bake, for example, has no reason to touch the prims;
        // at least one must have separated.
        EXPECT_FALSE(p->verts.SharesWith(twin->verts) && p->prims.SharesWith(twin->prims));
        EXPECT_TRUE(twin->verts == VertexArray(verts));
        EXPECT_TRUE(twin->prims == PrimitiveArray(prims));
        // The twin's blocks are unchanged and stay pooled.
        EXPECT_TRUE(vertPool.Contains(twin->verts.Digest()));
        EXPECT_TRUE(primPool.Contains(twin->prims.Digest()));
        // The count stays at 1 because an edited list leaves the pooled block to the twin and is
        // not itself interned by the edit.
        EXPECT_EQ(vertPool.Count(), 1);
        EXPECT_EQ(primPool.Count(), 1);
    }
}
