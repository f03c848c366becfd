/*
 * Times the conversion of shapes to flat paths, on a two-level tree of mixed shapes and on one
 * large ring of cubics. The tree is converted in two ways, into a single result shape and into a
 * list of separate paths. Each benchmark builds its input once and converts it again in every
 * pass, freeing the result before the next, so the cost of freeing is part of the time.
 */
#include <benchmark/benchmark.h>

#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"

#include <QVector>

#include <cmath>
#include <memory>

namespace {

// A group of n members (ellipses, rectangles and short cubic paths) in groups of ten.
std::unique_ptr<GroupShape> Tree(int n)
{
    auto root = std::make_unique<GroupShape>();
    GroupShape *sub = nullptr;
    for (int i = 0; i < n; ++i) {
        // True at i = 0, so sub is set before the first member is added to it. 25 members make
        // subgroups of 10, 10 and 5.
        if (i % 10 == 0) {
            sub = new GroupShape;
            sub->SetXForm(XForm::FromTranslation({float(i), 0.0f}));
            root->AddChild(sub, false);
        }
        Shape *s;
        switch (i % 3) {
        case 0: {
            auto *e = new EllipseShape;
            // The x radius runs from 5 to 11, so the ellipses are not all alike: i = 12 gives 5 +
            // 5 = 10.
            e->radiusX = 5.0f + float(i % 7);
            e->radiusY = 3.0f;
            s = e;
            break;
        }
        case 1: {
            auto *r = new RectShape;
            r->halfWidth = 4.0f;
            r->halfHeight = 2.0f;
            r->cornerRadius = 1.0f;
            s = r;
            break;
        }
        default: {
            auto *p = new PathShape;
            // Handles are absolute positions, not offsets from their vertex. The first cubic
            // arches up and the second down, meeting at (10, 0) with a common vertical tangent.
            // The first vertex's in and the last one's out are left unset, since neither cubic
            // uses them.
            QVector<Vert> vs(3);
            vs[0].pos = Point2(0, 0);
            vs[0].out = Point2(0, 10);
            vs[1].pos = Point2(10, 0);
            vs[1].in = Point2(10, 10);
            vs[1].out = Point2(10, -10);
            vs[2].pos = Point2(20, 0);
            vs[2].in = Point2(20, -10);
            p->verts = vs;
            p->prims = QVector<Prim>{{PRIM_CUBIC, 0, 1}, {PRIM_CUBIC, 1, 2}};
            s = p;
            break;
        }
        }
        // The member's offset is relative to its subgroup, so both transforms count towards its
        // place. Member 23 is moved by 60 in y inside a subgroup moved by 20 in x.
        s->SetXForm(XForm::FromTranslation({0.0f, float(i % 10) * 20.0f}));
        sub->AddChild(s, false);
    }
    root->InvalidateAll();
    return root;
}

void BM_ToPathsTree(benchmark::State &state)
{
    auto tree = Tree(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<Shape> flat(Shape::ToPaths(tree.get(), 0.05f));
        benchmark::DoNotOptimize(flat.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ToPathsTree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CollectPathsTree(benchmark::State &state)
{
    auto tree = Tree(int(state.range(0)));
    for (auto _ : state) {
        QVector<Shape *> out;
        tree->CollectPaths(out, 0.05f);
        benchmark::DoNotOptimize(out.data());
        // The collected paths belong to the caller. They are deleted inside the timing, just as
        // the unique_ptr frees its result in BM_ToPathsTree.
        qDeleteAll(out);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollectPathsTree)->Arg(10000)->Unit(benchmark::kMillisecond);

// One large closed path of cubics.
void BM_FlatPathLargeCubicRing(benchmark::State &state)
{
    const int n = int(state.range(0));
    PathShape p;
    QVector<Vert> vs(n);
    QVector<Prim> ps(n);
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831855f * float(i) / float(n);
        // The unit tangent of the circle at angle a. At a = 0 the vertex is (100, 0) with handles
        // at (100, 2) and (100, -2); lying opposite each other on the tangent, they keep the ring
        // smooth through every vertex.
        const Point2 t(-std::sin(a), std::cos(a));
        vs[i].pos = Point2(100.0f * std::cos(a), 100.0f * std::sin(a));
        vs[i].out = vs[i].pos + t * 2.0f;
        vs[i].in = vs[i].pos - t * 2.0f;
        // The modulo makes the last cubic end at vertex 0, which closes the ring.
        ps[i] = Prim{PRIM_CUBIC, i, (i + 1) % n};
    }
    p.verts = vs;
    p.prims = ps;
    for (auto _ : state) {
        std::unique_ptr<PathShape> flat(p.ToFlatPath(0.01f, XForm::Identity));
        benchmark::DoNotOptimize(flat.get());
    }
}
BENCHMARK(BM_FlatPathLargeCubicRing)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
