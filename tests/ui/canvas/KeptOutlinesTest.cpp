#include "core/shapes/PathShape.h"
#include "ui/canvas/KeptOutlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr float Tolerance = 0.0625f;
const QRectF Visible(0, 0, 800, 600);

// A closed ring of n cubic arcs or n lines around (cx, cy).
std::unique_ptr<PathShape> Ring(float cx, float cy, float r, int n, bool curved)
{
    auto path = std::make_unique<PathShape>();
    QVector<Vert> verts(n);
    QVector<Prim> prims;
    const float step = float(2 * M_PI) / float(n);
    const float handle = r * 4.0f / 3.0f * std::tan(step / 4.0f);
    for (int k = 0; k < n; ++k) {
        const float a = step * float(k), c = std::cos(a), s = std::sin(a);
        verts[k].pos = Point2(cx + r * c, cy + r * s);
        verts[k].out = Point2(cx + r * c - handle * s, cy + r * s + handle * c);
        verts[k].in = Point2(cx + r * c + handle * s, cy + r * s - handle * c);
        prims.append(Prim{curved ? PRIM_CUBIC : PRIM_LINE, k, (k + 1) % n});
    }
    path->verts = verts;
    path->prims = prims;
    path->InvalidateAll();
    return path;
}

struct Made
{
    std::vector<QPointF> points;
    std::vector<int> ends;
    QRectF box;
    bool operator==(const Made &o) const
    {
        return points == o.points && ends == o.ends && box == o.box;
    }
};

Made Of(const KeptOutline &k)
{
    return Made{std::vector<QPointF>(k.runs.points.begin(), k.runs.points.end()),
                std::vector<int>(k.runs.ends.begin(), k.runs.ends.end()), k.box};
}

// The outline of path under t from outlines that kept nothing.
Made Fresh(PathShape &path, const QTransform &t)
{
    KeptOutlines fresh;
    fresh.BeginFrame();
    const KeptOutline *k = fresh.Get(&path, path, t, Tolerance, true, Visible);
    EXPECT_NE(k, nullptr);
    return k ? Of(*k) : Made();
}

} // namespace

// Frame after frame the kept outlines of a large ring of curves, partly off the picture, and
// of a small ring of lines go back and forth between turns, moves and edits in place: what
// they hold after each (kept, shifted, made again or taken back from the one made before) is
// to the last bit what outlines that kept nothing make.
TEST(KeptOutlines, EveryOutlineIsWhatAFreshOneWouldBe)
{
    std::unique_ptr<PathShape> big = Ring(0, 0, 420, 48, true), small = Ring(0, 0, 30, 40, false);
    PathShape *paths[] = {big.get(), small.get()};
    const QTransform placed = QTransform::fromTranslate(430, 310);
    QTransform turned = placed;
    turned.rotate(17.0);
    struct Step
    {
        const char *what;
        QTransform t;
        std::function<void()> edit;
    };
    const Step steps[] = {
        {"first", placed, {}},
        {"unchanged", placed, {}},
        {"turned", turned, {}},
        {"turned back", placed, {}},
        {"turned again", turned, {}},
        {"moved back", placed * QTransform::fromTranslate(150.5, -95.25), {}},
        {"turned in place", turned, {}},
        {"back where it was before the move", placed, {}},
        {"edited in place and turned",
         turned,
         [&] {
             for (PathShape *p : paths)
                 p->verts.At(3).pos = Point2(p->verts.At(3).pos.x * 0.8f, p->verts.At(3).pos.y);
         }},
        {"turned back after the edit", placed, {}},
        {"moved", placed * QTransform::fromTranslate(-120.0, 70.75), {}},
    };
    KeptOutlines kept;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.edit)
            step.edit();
        kept.BeginFrame();
        const KeptOutline *got[2];
        for (size_t i = 0; i < 2; ++i) {
            got[i] = kept.Get(paths[i], *paths[i], step.t, Tolerance, true, Visible);
            ASSERT_NE(got[i], nullptr);
        }
        kept.ApplyShifts(); // the points of shifted outlines are moved here
        EXPECT_EQ(Of(*got[0]), Fresh(*big, step.t)) << "curves";
        EXPECT_EQ(Of(*got[1]), Fresh(*small, step.t)) << "lines";
        kept.EndFrame();
    }
}

// Copies that share their sources' lists (as duplicates do), made ahead in place or moved,
// take their sources' kept points instead of being made; a culled outline is only taken where
// it lies. Moving, editing and zooming the sources and the copies afterwards leaves every
// outline, frame after frame, to the last bit what outlines that kept nothing make.
TEST(KeptOutlines, CopiesMadeAheadTakeTheirSourcesOutlinesAndStayTheirOwn)
{
    struct Placed
    {
        std::unique_ptr<PathShape> path;
        QTransform t;
    };
    std::vector<Placed> sources, copies;
    // Small rings that stay within the picture wherever they are moved (a ring moved partly off
    // it keeps the curves a fresh one would leave out).
    for (int i = 0; i < 600; ++i)
        sources.push_back({Ring(0, 0, 10, 24, i % 3 == 0),
                           QTransform::fromTranslate(40 + 28 * (i % 24), 40 + 20 * (i / 24))});
    // Two large rings of curves that reach past the picture: their outlines are culled.
    for (int i = 0; i < 2; ++i)
        sources.push_back({Ring(0, 0, 420, 48, true), QTransform::fromTranslate(430, 310)});
    for (size_t i = 0; i < sources.size(); ++i) {
        auto copy = std::make_unique<PathShape>();
        copy->verts = sources[i].path->verts;
        copy->prims = sources[i].path->prims;
        // Every other copy, and the second large one, moved.
        const bool moved = i % 2 == 1;
        copies.push_back({std::move(copy), sources[i].t * (moved ? QTransform::fromTranslate(40.5, -20.25)
                                                                 : QTransform())});
    }
    const auto moveAll = [](std::vector<Placed> &all, double dx, double dy) {
        for (Placed &p : all)
            p.t = p.t * QTransform::fromTranslate(dx, dy);
    };
    const auto zoomAll = [&](double by) {
        for (std::vector<Placed> *all : {&sources, &copies})
            for (Placed &p : *all)
                p.t = p.t * QTransform::fromScale(by, by);
    };
    const auto edit = [](PathShape &path) {
        path.verts.At(3).pos = Point2(path.verts.At(3).pos.x * 0.8f, path.verts.At(3).pos.y);
    };
    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool copiesDrawn, copiesAhead;
    };
    const Step steps[] = {
        {"sources alone", [] {}, false, false},
        {"copies made ahead", [] {}, true, true},
        {"sources moved", [&] { moveAll(sources, -10.5, 6.75); }, true, false},
        {"copies moved", [&] { moveAll(copies, 5.25, 3.5); }, true, false},
        {"a source edited in place", [&] { edit(*sources[5].path); }, true, false},
        {"a copy edited in place", [&] { edit(*copies[8].path); }, true, false},
        {"zoomed", [&] { zoomAll(1.5); }, true, false},
        {"zoomed back", [&] { zoomAll(1.0 / 1.5); }, true, false},
    };
    KeptOutlines kept;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const int made = kept.made, shared = kept.shared;
        kept.BeginFrame();
        if (step.copiesAhead) {
            std::vector<KeptOutlines::Ahead> wanted;
            for (Placed &c : copies)
                wanted.push_back({c.path.get(), c.path.get(), c.t, true});
            kept.MakeAhead(wanted, Tolerance, Visible);
            // All but the moved culled one.
            EXPECT_EQ(kept.shared - shared, int(copies.size()) - 1);
            EXPECT_EQ(kept.made - made, 1);
        }
        std::vector<std::pair<const KeptOutline *, Placed *>> got;
        for (std::vector<Placed> *all : {&sources, &copies}) {
            if (all == &copies && !step.copiesDrawn)
                continue;
            for (Placed &p : *all) {
                got.emplace_back(kept.Get(p.path.get(), *p.path, p.t, Tolerance, true, Visible), &p);
                ASSERT_NE(got.back().first, nullptr);
            }
        }
        kept.ApplyShifts();
        if (step.copiesAhead) {
            EXPECT_EQ(kept.made - made, 1) << "nothing more is made as the copies are drawn";
        }
        int wrong = 0;
        for (const auto &g : got)
            wrong += !(Of(*g.first) == Fresh(*g.second->path, g.second->t));
        EXPECT_EQ(wrong, 0);
        kept.EndFrame();
    }
}

// After a frame that drew few of the shapes (a delete), the frame after looks the outlines up
// through the order of the frame before, as the canvas's walk does (Find, then Judge): those
// of shapes put back are found, edited or moved ones made again or moved; once two frames
// without them have let the outlines go, none is found. Each is what a fresh outline would be.
TEST(KeptOutlines, ShapesBackAfterAFrameWithoutThemFindTheirOutlines)
{
    std::vector<std::unique_ptr<PathShape>> paths;
    std::vector<QTransform> placed;
    for (int i = 0; i < 1500; ++i) {
        paths.push_back(Ring(0, 0, 8, 20, i % 4 == 0));
        placed.push_back(QTransform::fromTranslate(20 + 15 * (i % 50), 20 + 18 * (i / 50)));
    }
    struct Step
    {
        const char *what;
        size_t drawn;             // the first this many shapes are drawn
        std::function<void()> change;
        int found;                // outlines Find gives
        int remade;               // of those, made again or moved
    };
    const Step steps[] = {
        {"all", 1500, {}, 0, 0},
        {"all again", 1500, {}, 1500, 0},
        {"a few", 20, {}, 20, 0},
        {"all back, two changed",
         1500,
         [&] {
             paths[700]->verts.At(2).pos = Point2(3, 4);
             placed[900] = placed[900] * QTransform::fromTranslate(2.5, -1.25);
         },
         1500, 2},
        {"none", 0, {}, 0, 0},
        {"all back at once", 1500, {}, 1500, 0},
        {"none", 0, {}, 0, 0},
        {"none for a second frame", 0, {}, 0, 0},
        {"all back after the outlines went", 1500, {}, 0, 0},
    };
    KeptOutlines kept;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change)
            step.change();
        kept.BeginFrame();
        int found = 0, remade = 0;
        size_t position = 0;
        std::vector<const KeptOutline *> got(step.drawn, nullptr);
        for (size_t i = 0; i < step.drawn; ++i) {
            KeptOutline *k = kept.Find(paths[i].get(), position);
            if (!k)
                continue;
            ++found;
            switch (KeptOutlines::Judge(*k, *paths[i], placed[i], Tolerance, true, Visible)) {
            case KeptOutlines::Shift:
                KeptOutlines::ShiftNow(*k, placed[i]);
                ++remade;
                break;
            case KeptOutlines::Remake:
                KeptOutlines::MakeAgain(*k, *paths[i], placed[i], Tolerance, true, Visible);
                ++remade;
                break;
            case KeptOutlines::Keep:
                break;
            }
            kept.Reuse(*k);
            got[i] = k;
        }
        for (size_t i = 0; i < step.drawn; ++i)
            if (!got[i])
                got[i] = kept.Get(paths[i].get(), *paths[i], placed[i], Tolerance, true, Visible);
        EXPECT_EQ(found, step.found);
        EXPECT_EQ(remade, step.remade);
        int wrong = 0;
        for (size_t i = 0; i < step.drawn; ++i)
            wrong += !got[i] || !(Of(*got[i]) == Fresh(*paths[i], placed[i]));
        EXPECT_EQ(wrong, 0);
        kept.EndFrame(true);
    }
}
