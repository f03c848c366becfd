/*
 * Checks how CutBuilder::FlattenShape turns a design of groups, arrays, bitmaps, texts and paths
 * into the flat list plan.output. Results lead back to the design through sourceOf and groupLink,
 * and share plan copies of the layers they came from. Several tests call it more than once on the
 * same plan, since later calls append to the output and go on with its numbering. Design shapes
 * and layers belong to the test and must outlive the plan's pointers to them.
 */
#include "core/document/CutLibrary.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/TextShape.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"

#include "JobFixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace jobtest;

// Flattening tolerance for curves. The threaded test compares vertices exactly, so its reference
// conversion must use this same value.
constexpr float kTol = 0.05f;

void ExpectNear(const Rect2 &a, const Rect2 &b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.width, b.width, eps);
    EXPECT_NEAR(a.height, b.height, eps);
}

TEST(Flatten, GroupsOpenIntoNumberedPathsOnOnePlanCopyPerLayer)
{
    // The first argument becomes the layer index and the name, here "L3", the second the priority.
    // Layers are declared before the shapes that point at them and so are destroyed after them.
    auto cut = Layer(3, 7);
    auto off = Layer(4, 8);
    off->doOutput = false;
    auto tool = Layer(30, 9, {CutType_Tool});

    GroupShape outer;
    auto *inner = new GroupShape;
    inner->AddChild(Rect(cut.get(), 0, 0, 10, 10).release(), false);
    inner->AddChild(Rect(off.get(), 0, 0, 10, 10).release(), false);
    outer.AddChild(inner, false);
    Shape *a = Rect(cut.get(), 20, 0, 4, 4).release();
    outer.AddChild(a, false);
    outer.AddChild(Rect(tool.get(), 20, 0, 4, 4).release(), false);
    auto loose = Rect(cut.get(), 40, 0, 2, 2);

    CutPlan plan;
    const XForm shift = XForm::FromTranslation({100, 0});
    CutBuilder::FlattenShape(plan, {&outer}, shift, kTol);
    // A second call on the same plan: numbering must continue at 2 and the layer copy from the
    // first call must be used again.
    CutBuilder::FlattenShape(plan, {loose.get()}, shift, kTol);

    ASSERT_EQ(plan.output.size(), 3u); // the layer without output and the tool layer give nothing
    // The link is the nearest enclosing group, so a shape in inner links to inner and not to
    // outer; a loose shape has none.
    EXPECT_EQ(plan.output[0]->groupLink, inner);
    EXPECT_EQ(plan.output[1]->groupLink, &outer);
    EXPECT_EQ(plan.output[2]->groupLink, nullptr);
    EXPECT_EQ(plan.sourceOf.at(plan.output[1]), a);
    EXPECT_EQ(plan.sourceOf.at(plan.output[2]), loose.get());
    // Rect takes a centre: 4 by 4 around (20, 0) starts at (18, -2), and the shift of 100 makes
    // that (118, -2).
    ExpectNear(plan.output[1]->Bounds(), Rect2(118, -2, 4, 4));
    for (size_t i = 0; i < plan.output.size(); ++i) {
        EXPECT_EQ(plan.output[i]->Type(), Shape::Type_Path);
        EXPECT_EQ(plan.output[i]->orderNumber, int(i));
    }

    // One plan copy for the layer, carrying its identity but a record of its own.
    ASSERT_EQ(plan.cutSettings.size(), 1u);
    CutSetting *copy = plan.cutSettings[0];
    for (Shape *s : plan.output)
        EXPECT_EQ(s->cutSetting, copy);
    EXPECT_NE(copy, cut.get());
    EXPECT_EQ(copy->source, cut.get());
    EXPECT_EQ(copy->priority, 7);
    EXPECT_EQ(copy->name, QStringLiteral("L3"));
    // The layer record is a separate object with the same index, so counting uses in the plan
    // leaves the design's record alone.
    EXPECT_NE(copy->layer, cut->layer);
    EXPECT_EQ(copy->layer->index, 3);
    EXPECT_EQ(copy->layer->useCount, 1);
    // The key pairs the priority with the source setting.
    EXPECT_EQ(plan.settingsByLayer.at({7, cut.get()}).at(0), copy);
    EXPECT_EQ(plan.sourceSettings, std::vector<CutSetting *>{cut.get()});
    // The design is untouched: no group links written, layers unchanged.
    EXPECT_EQ(a->groupLink, nullptr);
    EXPECT_EQ(a->cutSetting, cut.get());
}

TEST(Flatten, RunsOfAPathBecomeSeparateShapesAndTouchingEndsJoin)
{
    auto cut = Layer(0, 0);
    GroupShape group;
    // Two squares in one path, plus a run whose end misses its start by 0.00005.
    auto two = Path(cut.get(), {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{20, 0}, {30, 0}, {30, 10}}},
                    true);
    group.AddChild(two.release(), false);
    // Passed as open, so it can come out closed only by joining the gap, which is below the 0.0001
    // that the threaded test below uses for its reference.
    auto almost = Path(cut.get(), {{{50, 0}, {60, 0}, {60, 10}, {50, 10}, {50, 0.00005f}}}, false);

    CutPlan plan;
    CutBuilder::FlattenShape(plan, {&group}, XForm::Identity, kTol);
    CutBuilder::FlattenShape(plan, {almost.get()}, XForm::Identity, kTol);
    ASSERT_EQ(plan.output.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        auto *run = static_cast<PathShape *>(plan.output[size_t(i)]);
        EXPECT_FALSE(run->HasBreaks());
        EXPECT_TRUE(run->IsClosed());
        EXPECT_EQ(run->groupLink, &group);
        // Both runs lead back to the one path they were split from.
        EXPECT_EQ(plan.sourceOf.at(run), group.FirstChild());
    }
    EXPECT_TRUE(static_cast<PathShape *>(plan.output[2])->IsClosed());
}

TEST(Flatten, BitmapInRotatedGroupKeepsItsPlaceAndArraysAddTheirCopies)
{
    auto img = Layer(1, 1, {CutType_Image});
    auto cut = Layer(0, 0);
    GroupShape group;
    auto *bitmap = new BitmapShape;
    bitmap->cutSetting = img.get();
    QImage image(20, 10, QImage::Format_Grayscale8);
    image.fill(128);
    ASSERT_TRUE(bitmap->SetImage(image, false, false, false));
    bitmap->xform = XForm::FromTranslation({15, 0});
    group.AddChild(bitmap, false);
    XForm turn = XForm::Identity;
    XForm::Rotate(turn, float(M_PI) / 3);
    group.SetXForm(turn);
    // Taken after the group is turned, so it includes the rotation. The flat bitmap has no parent
    // and must carry that rotation in its own transform to match.
    const Rect2 placed = bitmap->Bounds();

    ArrayShape array;
    auto source = Rect(cut.get(), 0, 0, 10, 10);
    array.builder.columns = 3;
    array.AddSources({source.get()});

    // Outline caches of the design shapes are made up front: everything made after them
    // belongs to the plan.
    bitmap->OutlinePath();
    source->OutlinePath();
    // Counted after the caches exist; otherwise they would be counted as shapes that the plan
    // failed to free.
    const int live = Shape::liveCount;
    CutPlan plan;
    CutBuilder::FlattenShape(plan, {&group}, XForm::Identity, kTol);
    CutBuilder::FlattenShape(plan, {&array}, XForm::Identity, kTol);
    ASSERT_EQ(plan.output.size(), 3u);
    Shape *flat = plan.output[0];
    EXPECT_EQ(flat->Type(), Shape::Type_Bitmap);
    EXPECT_EQ(flat->groupLink, &group);
    EXPECT_EQ(flat->parent, nullptr);
    ExpectNear(flat->Bounds(), placed);
    // The bitmap is on the image layer and the array on the cut layer, so the plan holds a copy of
    // each.
    EXPECT_NE(flat->cutSetting, plan.output[1]->cutSetting);
    // Two copies besides the sources' own place, owned by the plan.
    ASSERT_EQ(plan.generatedShapes.size(), 2u);
    EXPECT_EQ(plan.sourceOf.at(plan.output[1]), plan.generatedShapes[0]);
    // The second copy spans 25 to 35, centred 30 mm to the right of the source.
    ExpectNear(plan.output[2]->Bounds(), Rect2(25, -5, 10, 10));
    // Frees the flat shapes and the generated copies together, so flat must not be used from here
    // on.
    plan.Clear();
    EXPECT_EQ(Shape::liveCount, live);
    // The source belongs to its unique_ptr, which is destroyed before the array because it was
    // declared later. The array has to let go of it first.
    array.ReleaseSources();
}

TEST(Flatten, PathsConvertedOnThreadsComeInDesignOrder)
{
    auto cut = Layer(0, 0);
    auto other = Layer(1, 1);
    const XForm shift = XForm::FromTranslation({3, -2});
    // Enough paths for the threads: loose squares, squares in groups, paths of two runs and
    // rectangles (not paths) between them.
    std::vector<std::unique_ptr<Shape>> design;
    QVector<Shape *> job;
    std::vector<std::pair<Shape *, Shape *>> leaves; // design leaf, its link
    for (int i = 0; i < 700; ++i) {
        // A grid of 40 per row at 12 mm; the integer division picks the row, so i = 41 lands at
        // (12, 12).
        const float x = float(i % 40) * 12.0f, y = float(i / 40) * 12.0f;
        // Every third item goes to the other layer, so the layers alternate and output sorted by
        // layer would not match.
        CutSetting *layer = i % 3 ? cut.get() : other.get();
        if (i % 7 == 0) {
            auto group = std::make_unique<GroupShape>();
            for (int k = 0; k < 2; ++k) {
                auto sq = Square(layer, x + float(k) * 4.0f, y, 1.5f);
                // Recorded before release(), after which sq.get() would be null. The order of
                // leaves is the order expected in the output.
                leaves.push_back({sq.get(), group.get()});
                group->AddChild(sq.release(), false);
            }
            job.append(group.get());
            // Moving the unique_ptr does not move the group, so the raw pointers in job and leaves
            // stay valid while design lives.
            design.push_back(std::move(group));
            continue;
        }
        std::unique_ptr<Shape> s;
        // 54 items reach this branch: 64 multiples of 11 below 700, less the 10 that are also
        // multiples of 7 and became groups. With 200 squares in groups and 600 loose items that
        // makes 800 leaves and 854 runs.
        if (i % 11 == 0)
            s = Path(layer, {{{x, y}, {x + 5, y}, {x + 5, y + 5}}, {{x, y + 7}, {x + 5, y + 8}}}, false);
        else if (i % 13 == 0)
            s = Rect(layer, x, y, 4, 3);
        else
            s = Square(layer, x, y, 2.0f + float(i % 5) * 0.1f, i % 2 == 0);
        leaves.push_back({s.get(), nullptr});
        job.append(s.get());
        design.push_back(std::move(s));
    }

    CutPlan plan;
    CutBuilder::FlattenShape(plan, job, shift, kTol);

    // What one conversion after another gives: the leaves in order, runs split apart.
    std::vector<std::unique_ptr<PathShape>> expected;
    std::vector<std::pair<Shape *, Shape *>> expectedFrom;
    for (const auto &[leaf, link] : leaves) {
        // Same tolerance and shift as the call under test, or the exact comparison below would
        // fail.
        std::unique_ptr<PathShape> flat(leaf->ToFlatPath(kTol, shift));
        if (!flat->HasBreaks()) {
            flat->JoinGaps(0.0001f, false);
            expected.push_back(std::move(flat));
            expectedFrom.push_back({leaf, link});
            continue;
        }
        QVector<Shape *> runs;
        // The runs are new shapes handed over as raw pointers; expected takes ownership of them in
        // the loop, while flat is freed by its own pointer.
        flat->SplitSubpaths(runs);
        for (Shape *r : runs) {
            static_cast<PathShape *>(r)->JoinGaps(0.0001f, false);
            expected.emplace_back(static_cast<PathShape *>(r));
            expectedFrom.push_back({leaf, link});
        }
    }
    ASSERT_EQ(plan.output.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(plan.output[i]->Type(), Shape::Type_Path);
        const auto *got = static_cast<const PathShape *>(plan.output[i]);
        EXPECT_EQ(plan.sourceOf.at(got), expectedFrom[i].first);
        EXPECT_EQ(got->groupLink, expectedFrom[i].second);
        EXPECT_EQ(got->orderNumber, int(i));
        // The output points to the plan's copy, so the comparison goes through its source.
        EXPECT_EQ(got->cutSetting->source, expectedFrom[i].first->cutSetting);
        // Compared with == and no tolerance: converting on threads must give the same values as
        // converting one by one.
        EXPECT_TRUE(got->verts == expected[i]->verts);
        EXPECT_TRUE(got->prims == expected[i]->prims);
        EXPECT_EQ(got->startVertex, expected[i]->startVertex);
    }
}

// A library holding one entry, current while it lives.
class ScopedLibrary : public CutLibrary
{
public:
    ScopedLibrary() { CutLibrary::SetCurrent(this); }
    // Sets null and not the library that was current before, so these objects must not be nested.
    // This body runs before the base class is destroyed, so the current pointer does not outlast
    // the library.
    ~ScopedLibrary() { CutLibrary::SetCurrent(nullptr); }
    // The entry is filed twice, by id and by path; the path is what a layer's LinkPath has to
    // match.
    CutLibraryEntry *Add(const QString &path, int kind)
    {
        auto *e = new CutLibraryEntry;
        e->id = nextId++;
        e->setting.Primary().type = kind;
        entries[e->id] = e;
        linkIndex.insert(path, e);
        return e;
    }
};

TEST(Flatten, LinkedLayerCutsWithTheLibraryValuesUnderItsOwnName)
{
    // Declared first so that it outlives the plan, whose layer copy keeps a pointer into the
    // library entry.
    ScopedLibrary library;
    CutLibraryEntry *entry = library.Add(QStringLiteral("Oak/4mm"), CutType_Cut);
    entry->setting.Primary().speed = 42;
    // Differs from the layer's own name "L5", to show that the name is not taken over with the
    // values.
    entry->setting.name = QStringLiteral("library name");
    auto layer = Layer(5, 11);
    layer->LinkPath = QStringLiteral("Oak/4mm");
    auto other = Layer(6, 12);
    other->LinkPath = QStringLiteral("Oak/missing");

    CutPlan plan;
    auto a = Rect(layer.get(), 0, 0, 2, 2);
    auto b = Rect(other.get(), 0, 0, 2, 2);
    CutBuilder::FlattenShape(plan, {a.get()}, XForm::Identity, kTol);
    CutBuilder::FlattenShape(plan, {b.get()}, XForm::Identity, kTol);
    ASSERT_EQ(plan.cutSettings.size(), 2u);
    CutSetting *copy = plan.output[0]->cutSetting;
    EXPECT_FLOAT_EQ(copy->Primary().speed, 42);
    EXPECT_EQ(copy->name, QStringLiteral("L5"));
    EXPECT_EQ(copy->priority, 11);
    EXPECT_EQ(copy->layer->index, 5);
    // The source is the library setting and not the layer that links to it, although name,
    // priority and index come from the layer.
    EXPECT_EQ(copy->source, &entry->setting);
    // An unresolved link cuts with the layer itself.
    EXPECT_EQ(plan.output[1]->cutSetting->source, other.get());
    EXPECT_EQ(plan.sourceSettings, (std::vector<CutSetting *>{&entry->setting, other.get()}));
}

TEST(Flatten, LettersOfATextScannedByGroupStayTogether)
{
    auto scan = Layer(0, 0, {CutType_Scan});
    // Both layers get the same scanOpt, so the difference in links below comes from the layer type
    // alone.
    scan->Primary().scanOpt = 1;
    auto cut = Layer(1, 1);
    cut->Primary().scanOpt = 1;
    for (CutSetting *layer : {scan.get(), cut.get()}) {
        SCOPED_TRACE(layer->Primary().type);
        GroupShape group;
        auto *text = new TextShape;
        text->font.Font = QFont(QStringLiteral("DejaVu Sans"));
        text->height = 10.0f;
        text->SetText(QStringLiteral("HI"));
        text->cutSetting = layer;
        group.AddChild(text, false);
        CutPlan plan;
        CutBuilder::FlattenShape(plan, {&group}, XForm::Identity, kTol);
        // At least one outline per letter; the exact number depends on the font in use.
        ASSERT_GE(plan.output.size(), 2u);
        // On the scan layer the text itself is the link, which keeps its letters together; on the
        // cut layer it is the enclosing group as usual. The cast is needed because the two pointer
        // types have no common type of their own.
        Shape *expected = layer == scan.get() ? static_cast<Shape *>(text) : &group;
        for (Shape *s : plan.output) {
            EXPECT_EQ(s->groupLink, expected);
            EXPECT_EQ(plan.sourceOf.at(s), text);
        }
    }
}

} // namespace
