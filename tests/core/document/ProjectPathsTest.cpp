#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeCloner.h"
#include "core/shapes/ShapeList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

PathShape *Square(CutSetting *cs, float size = 10.0f)
{
    auto *p = new PathShape;
    p->cutSetting = cs;
    p->AddLine({0, 0}, {size, 0});
    p->AddLine({size, 0}, {size, size});
    p->AddLine({size, size}, {0, size});
    p->AddLine({0, size}, {0, 0});
    return p;
}

} // namespace

TEST(ProjectPaths, ShapesOnLayerReplacesGroupsByTheirLeaves)
{
    LayerInfo layer, other;
    layer.owned = other.owned = false;
    CutSetting onLayer, image, elsewhere;
    onLayer.SetLayer(&layer);
    image.SetLayer(&layer); // a second setting of the same slot
    elsewhere.SetLayer(&other);

    Project p;
    PathShape *a = Square(&onLayer);
    PathShape *b = Square(&elsewhere);
    auto *g = new GroupShape;
    g->cutSetting = &onLayer;
    auto *inner = new GroupShape;
    PathShape *c = Square(&image);
    PathShape *d = Square(&elsewhere);
    PathShape *e = Square(&onLayer);
    inner->AddChild(c, false);
    inner->AddChild(d, false);
    g->AddChild(inner, false);
    g->AddChild(e, false);
    p.AddShape(a, true);
    p.AddShape(b, true);
    p.AddShape(g, true);

    EXPECT_EQ(p.ShapesOfLayer(&layer), (std::vector<Shape *>{a, c, e}));
    EXPECT_EQ(p.ShapesOfLayer(&other), (std::vector<Shape *>{b, d}));
    EXPECT_TRUE(p.ShapesOfLayer(nullptr).empty());
    EXPECT_EQ(layer.useCount, 3);
    EXPECT_EQ(p.LeafShapes(true), (std::vector<Shape *>{a, b, g, c, d, e}));
}

TEST(ProjectPaths, PoolingSharesEqualListsAndSwitchingOffEmptiesPools)
{
    CutSetting cs;
    Project p;
    PathShape *a = Square(&cs);
    PathShape *b = Square(&cs);
    auto *g = new GroupShape;
    PathShape *nested = Square(&cs);
    g->AddChild(nested, false);
    p.AddShape(a, true);
    p.AddShape(b, true);
    p.AddShape(g, true);

    // Off: nothing is pooled.
    p.PoolPathLists(a);
    EXPECT_EQ(p.vertPool.Count(), 0);
    EXPECT_FALSE(a->verts.SharesWith(b->verts));

    p.SetPoolSharing(true);
    EXPECT_TRUE(a->verts.SharesWith(b->verts));
    EXPECT_TRUE(a->prims.SharesWith(nested->prims));
    EXPECT_EQ(p.vertPool.Count(), 1);
    EXPECT_EQ(p.primPool.Count(), 1);

    p.SetPoolSharing(false);
    EXPECT_EQ(p.vertPool.Count(), 0);
    EXPECT_EQ(p.primPool.Count(), 0);

    // A new path pooled while sharing is on joins the shared block.
    p.SetPoolSharing(true);
    PathShape *late = Square(&cs);
    p.AddShape(late, true);
    p.PoolPathLists(late);
    EXPECT_TRUE(late->verts.SharesWith(a->verts));
    PathShape *bigger = Square(&cs, 20.0f);
    p.AddShape(bigger, true);
    p.PoolPathLists(bigger);
    EXPECT_FALSE(bigger->verts.SharesWith(a->verts));
    EXPECT_EQ(p.vertPool.Count(), 2);
    // Shared paths are destroyed with the project before its pools.
}

// A pooled path taken out of the project (as an undo command holds it) outlives the project
// and its pools: it can still be shared, edited and deleted.
TEST(ProjectPaths, RemovedPooledPathOutlivesProject)
{
    CutSetting cs;
    std::unique_ptr<PathShape> kept;
    PathShape *copy = nullptr;
    {
        Project p;
        p.SetPoolSharing(true);
        PathShape *a = Square(&cs);
        PathShape *b = Square(&cs);
        p.AddShape(a, true);
        p.AddShape(b, true);
        p.PoolPathLists(a);
        p.PoolPathLists(b);
        ASSERT_TRUE(a->verts.SharesWith(b->verts));
        p.RemoveShape(b, true);
        kept.reset(b);
        copy = static_cast<PathShape *>(b->Clone());
        EXPECT_EQ(cs.useCount, 1);
    }
    EXPECT_EQ(cs.useCount, 1); // the project deleted a without counting it down
    EXPECT_TRUE(kept->verts.SharesWith(copy->verts));
    kept->AddLine({0, 0}, {5, 5});
    EXPECT_EQ(kept->prims.size(), 5);
    EXPECT_EQ(copy->prims.size(), 4);
    delete copy;
    kept.reset();
}

// Two different lists under one digest (an MD5 collision): the second keeps its own storage.
TEST(ProjectPaths, PoolHitIsConfirmedByContents)
{
    CutSetting cs;
    std::unique_ptr<PathShape> a(Square(&cs)), b(Square(&cs, 20.0f));
    PathDataCache pool;
    ASSERT_TRUE(a->verts.Intern(&pool, -1));
    // Forge the collision: b's digest now names a's storage.
    pool.Register(b->verts.Digest(), const_cast<PathListStorage *>(a->verts.Storage()));
    const QVector<Vert> before = b->verts.Data();
    EXPECT_FALSE(b->verts.Intern(&pool, -1));
    EXPECT_FALSE(b->verts.SharesWith(a->verts));
    EXPECT_EQ(b->verts.Data().size(), before.size());
    EXPECT_EQ(b->verts.at(1).pos, before.at(1).pos);
    pool.Clear();
}

namespace {

// count squares added to p, of three sizes in turn, each numbered by its place.
std::vector<Shape *> AddSquaresOfThreeSizes(Project &p, CutSetting &cs, int count)
{
    std::vector<Shape *> squares;
    for (int i = 0; i < count; ++i) {
        PathShape *s = Square(&cs, 1.0f + float(i % 3));
        s->orderNumber = i;
        p.AddShape(s, true);
        squares.push_back(s);
    }
    return squares;
}

} // namespace

// A duplicate of many paths digests their lists ahead on threads (and, of more, copies them
// on threads too); each copy still shares its source's block and equal sources one block
// between them, and the copies come in the order of their sources.
TEST(ProjectPaths, ClonesOfManyPathsShareTheBlocksOfTheirSources)
{
    for (const int count : {900, 5000}) {
        SCOPED_TRACE(count);
        CutSetting cs;
        Project p;
        p.SetPoolSharing(true);
        std::vector<Shape *> sources = AddSquaresOfThreeSizes(p, cs, count);
        ShapeCloner cloner;
        cloner.project = &p;
        cloner.Clone(sources, 0);
        ASSERT_EQ(cloner.clones.size(), sources.size());
        for (size_t i = 0; i < sources.size(); ++i) {
            const auto *source = static_cast<PathShape *>(sources[i]);
            const auto *copy = static_cast<PathShape *>(cloner.clones[i]);
            EXPECT_EQ(copy->orderNumber, source->orderNumber) << i;
            EXPECT_TRUE(copy->verts.SharesWith(source->verts)) << i;
            EXPECT_TRUE(copy->prims.SharesWith(source->prims)) << i;
            EXPECT_TRUE(source->verts.SharesWith(static_cast<PathShape *>(sources[i % 3])->verts)) << i;
        }
        EXPECT_EQ(p.vertPool.Count(), 3);
        EXPECT_EQ(p.primPool.Count(), 1);
        // Copies of paths of one pooled block count every holder they add, and only those.
        const PathList<Prim> &pooled = static_cast<PathShape *>(sources[0])->prims;
        const int holders = pooled.HolderCount();
        ShapeCloner again;
        again.project = &p;
        again.Clone(sources, 0);
        EXPECT_EQ(pooled.HolderCount(), holders + count);
        DeleteShapes(again.clones.data(), again.clones.size());
        EXPECT_EQ(pooled.HolderCount(), holders);
        for (Shape *c : cloner.clones)
            delete c;
    }
}

// A second duplicate, with some sources edited since the first (out of the pool), some never
// pooled and one that shares a pooled block without naming the pool: every source and copy
// ends as pooling it would leave it, each copy on its source's block.
TEST(ProjectPaths, ClonesOfPartlyPooledPathsEndPooled)
{
    for (const int count : {900, 5000}) {
        SCOPED_TRACE(count);
        CutSetting cs;
        Project p;
        p.SetPoolSharing(true);
        std::vector<Shape *> sources = AddSquaresOfThreeSizes(p, cs, count);
        {
            ShapeCloner first;
            first.project = &p;
            first.Clone(sources, 0);
            DeleteShapes(first.clones.data(), first.clones.size());
        }
        // Copied before its source was pooled: the block is named, the copy's list names no pool.
        PathShape *named = Square(&cs, 5.0f);
        p.AddShape(named, true);
        auto *unnamed = static_cast<PathShape *>(named->Clone());
        p.PoolPathLists(named);
        p.AddShape(unnamed, true);
        sources.insert(sources.begin() + count / 2, unnamed);
        for (int i = 0; i < count; i += 7) {
            auto *s = static_cast<PathShape *>(sources[size_t(i)]);
            if (s != unnamed)
                s->verts.At(1).pos.x += 20.0f + float(i % 2);
        }
        for (int i = 3; i < count; i += 11) {
            PathShape *fresh = Square(&cs, 7.0f);
            p.AddShape(fresh, true);
            sources.insert(sources.begin() + i, fresh);
        }
        ASSERT_NE(unnamed->verts.Pool(), &p.vertPool);

        ShapeCloner cloner;
        cloner.project = &p;
        cloner.Clone(sources, 0);
        ASSERT_EQ(cloner.clones.size(), sources.size());
        for (size_t i = 0; i < sources.size(); ++i) {
            const auto *source = static_cast<PathShape *>(sources[i]);
            const auto *copy = static_cast<PathShape *>(cloner.clones[i]);
            EXPECT_TRUE(copy->verts.SharesWith(source->verts)) << i;
            EXPECT_TRUE(copy->prims.SharesWith(source->prims)) << i;
            EXPECT_TRUE(p.PathListsPooled(*source)) << i;
            EXPECT_TRUE(p.PathListsPooled(*copy)) << i;
            EXPECT_TRUE(p.vertPool.Contains(source->verts.Digest())) << i;
        }
        EXPECT_EQ(unnamed->verts.Pool(), &p.vertPool);
        // Three sizes, two edits of each, the fresh squares, the named one.
        EXPECT_EQ(p.vertPool.Count(), 11);
        EXPECT_EQ(p.primPool.Count(), 1);
        DeleteShapes(cloner.clones.data(), cloner.clones.size());
    }
}

// A copy that holds a pooled block is pooled as it is; once either holder is edited, pooling
// it again weighs its new contents: its own block under a new digest, or the pooled block of
// equal contents, never the block it held before.
TEST(ProjectPaths, PoolingAgainAfterAnEditTakesTheNewContents)
{
    CutSetting cs;
    Project p;
    p.SetPoolSharing(true);
    PathShape *a = Square(&cs);
    p.AddShape(a, true);
    p.PoolPathLists(a);
    std::unique_ptr<PathShape> copy(static_cast<PathShape *>(a->Clone()));
    p.PoolPathLists(copy.get());
    EXPECT_TRUE(copy->verts.SharesWith(a->verts));
    EXPECT_EQ(p.vertPool.Count(), 1);

    // The copy edited: a block of its own, pooled beside the source's.
    const float x1 = copy->verts.at(1).pos.x, y2 = a->verts.at(2).pos.y;
    copy->verts.At(1).pos.x = x1 + 20.0f;
    p.PoolPathLists(copy.get());
    EXPECT_FALSE(copy->verts.SharesWith(a->verts));
    EXPECT_EQ(p.vertPool.Count(), 2);
    EXPECT_TRUE(p.vertPool.Contains(copy->verts.Digest()));
    EXPECT_TRUE(p.vertPool.Contains(a->verts.Digest()));

    // Edited back: it takes the source's pooled block again.
    copy->verts.At(1).pos.x = x1;
    p.PoolPathLists(copy.get());
    EXPECT_TRUE(copy->verts.SharesWith(a->verts));

    // The source edited while it shares: the pooled block stays the copy's; the source gets
    // a new one, and pooling the source does not lead it back to the old contents.
    a->verts.At(2).pos.y = y2 + 30.0f;
    p.PoolPathLists(a);
    p.PoolPathLists(copy.get());
    EXPECT_FALSE(copy->verts.SharesWith(a->verts));
    EXPECT_EQ(a->verts.at(2).pos.y, y2 + 30.0f);
    EXPECT_EQ(copy->verts.at(2).pos.y, y2);
    EXPECT_TRUE(p.vertPool.Contains(a->verts.Digest()));
    EXPECT_TRUE(p.vertPool.Contains(copy->verts.Digest()));

    // Sharing off and on again: the pools forget every block, and pooling finds them anew.
    p.SetPoolSharing(false);
    EXPECT_EQ(p.vertPool.Count(), 0);
    p.SetPoolSharing(true);
    EXPECT_TRUE(p.vertPool.Contains(a->verts.Digest()));
    p.PoolPathLists(copy.get());
    EXPECT_TRUE(p.vertPool.Contains(copy->verts.Digest()));
}

// Lists worked out ahead, many of the same bytes among others of their own: every digest is
// the one of its own contents, and an edit after it gives a new one.
TEST(ProjectPaths, DigestsWorkedOutAheadAreThoseOfEachList)
{
    CutSetting cs;
    Project p;
    std::vector<PathShape *> paths;
    for (int i = 0; i < 1200; ++i) {
        // Squares of four sizes (equal primitive lists, four vertex lists), every fifth a
        // triangle (other primitives).
        auto *s = new PathShape;
        const float size = 1.0f + float(i % 4);
        s->cutSetting = &cs;
        s->AddLine({0, 0}, {size, 0});
        s->AddLine({size, 0}, {size, size});
        s->AddLine({size, size}, {0, i % 5 == 0 ? 0 : size});
        if (i % 5 != 0)
            s->AddLine({0, size}, {0, 0});
        p.AddShape(s, true);
        paths.push_back(s);
    }
    p.SetPoolSharing(true); // works the digests out ahead, then pools
    for (size_t i = 0; i < paths.size(); ++i) {
        const PathShape *s = paths[i];
        ASSERT_EQ(s->prims.Digest(), PathListDigest(s->prims.Data())) << i;
        ASSERT_EQ(s->verts.Digest(), PathListDigest(s->verts.Data())) << i;
    }
    EXPECT_EQ(p.primPool.Count(), 2);
    EXPECT_EQ(p.vertPool.Count(), 8);
    PathShape *edited = paths[7];
    const QByteArray before = edited->prims.Digest();
    edited->prims.At(0).kind = PRIM_CUBIC;
    EXPECT_NE(edited->prims.Digest(), before);
    EXPECT_EQ(edited->prims.Digest(), PathListDigest(edited->prims.Data()));
}
