/*
 * Checks how a grid of repeated shapes is laid out and cloned, and how the array shape built on it
 * keeps its cells current. Generate turns the builder's settings and the bounds of its sources
 * into one transform per cell; Build also clones the sources into the cells after the first, which
 * the sources fill themselves. ArrayShape holds such a builder and generates again when cells or
 * bounds are read while copiesDirty is set. A change to a source sets that flag, so the tests
 * alternate between changing and reading.
 */
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GridArrayBuilder.h"
#include "core/shapes/GroupShape.h"

#include "ShapeTestDouble.h"
#include "tests/support/ScopedSingletons.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Where the cell puts the point p of the sources' own place.
Point2 Moved(const XFormGrid &cells, int row, int col, Point2 p = {5, 5})
{
    // at() throws for a missing cell, so a grid that came out too small fails the test instead of
    // being read past its end.
    return cells.at(size_t(row)).at(size_t(col)).Map(p);
}

void ExpectPoint(const Point2 &a, const Point2 &b)
{
    // The tolerance leaves room for float rounding, which matters for cells that are rotated.
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST(GridArrayBuilder, DefaultsAreOneCellAndRefuseToGenerate)
{
    GridArrayBuilder b;
    EXPECT_EQ(b.columns, 1);
    EXPECT_EQ(b.rows, 1);
    EXPECT_EQ(b.columnSpacing, 5.0f);
    EXPECT_EQ(b.rowSpacing, 5.0f);
    EXPECT_TRUE(b.incVariableText);
    EXPECT_FALSE(b.randomOrientation);
    EXPECT_EQ(b.variableInc, 1);

    ProbeShape src;
    b.sources = {&src};
    // One cell leaves nothing to repeat, so Generate returns false and Build with it, and neither
    // result list gets an entry.
    EXPECT_FALSE(b.Generate());
    EXPECT_FALSE(b.Build(false));
    EXPECT_TRUE(b.cellTransforms.empty());
    EXPECT_TRUE(b.copies.empty());

    // Now the grid is large enough but has nothing to repeat, which is refused in the same way.
    b.columns = 3;
    b.sources.clear();
    EXPECT_FALSE(b.Generate());
    EXPECT_TRUE(b.cellTransforms.empty());
}

TEST(GridArrayBuilder, CellPlacement)
{
    // One source 10 x 10 at (0, 0); the centre (5, 5) is followed through each cell.
    struct Case {
        const char *what;
        // A lambda without captures converts to this pointer, so a case names just the settings it
        // changes from the defaults.
        void (*setup)(GridArrayBuilder &);
        int row, col;
        // With the default gap of 5 the step is 10 + 5 = 15, so x = 5 becomes 20 in column 1, 35
        // in column 2 and -10 when reversed. Centre to centre leaves out the width: the step is 5
        // and x becomes 10. A half shift is half the other axis's step, 15 / 2 = 7.5, which gives
        // 12.5.
        Point2 expected;
    } cases[] = {
        {"gap between edges", [](GridArrayBuilder &) {}, 0, 1, {20, 5}},
        {"third column", [](GridArrayBuilder &) {}, 0, 2, {35, 5}},
        {"second row", [](GridArrayBuilder &) {}, 1, 0, {5, 20}},
        {"centre to centre", [](GridArrayBuilder &b) { b.columnSpaceCenters = true; }, 0, 1, {10, 5}},
        {"reversed columns", [](GridArrayBuilder &b) { b.columnReverse = true; }, 0, 1, {-10, 5}},
        {"reversed rows", [](GridArrayBuilder &b) { b.rowReverse = true; }, 1, 0, {5, -10}},
        {"row shift on odd rows", [](GridArrayBuilder &b) { b.rowShift = 2; }, 1, 0, {7, 20}},
        {"column shift on odd columns", [](GridArrayBuilder &b) { b.columnShift = 3; }, 0, 1, {20, 8}},
        {"half column shift", [](GridArrayBuilder &b) { b.columnShiftHalf = true; }, 0, 1, {20, 12.5f}},
        {"half shift uses the step before reversal",
         [](GridArrayBuilder &b) { b.columnShiftHalf = true; b.rowReverse = true; }, 0, 1, {20, 12.5f}},
        {"half row shift", [](GridArrayBuilder &b) { b.rowShiftHalf = true; }, 1, 0, {12.5f, 20}},
        {"mirrored copy keeps its centre", [](GridArrayBuilder &b) { b.columnMirrorAltsX = true; }, 0, 1, {20, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProbeShape src;
        GridArrayBuilder b;
        b.columns = 3;
        b.rows = 2;
        b.sources = {&src};
        c.setup(b);
        ASSERT_TRUE(b.Generate());
        ASSERT_EQ(b.cellTransforms.size(), 2u);
        ASSERT_EQ(b.cellTransforms[0].size(), 3u);
        // The first cell is where the sources themselves stand, so no setting may move it, and the
        // comparison is exact.
        EXPECT_EQ(b.cellTransforms[0][0], XForm::Identity);
        ExpectPoint(Moved(b.cellTransforms, c.row, c.col), c.expected);
    }
}

TEST(GridArrayBuilder, AlternateMirroring)
{
    ProbeShape src;
    GridArrayBuilder b;
    b.columns = 2;
    b.rows = 2;
    b.sources = {&src};
    b.columnMirrorAltsX = true;
    b.rowMirrorAltsY = true;
    ASSERT_TRUE(b.Generate());
    // Nothing is rotated here, so m11 and m22 are the plain x and y scales and a mirrored axis
    // reads -1. Column 1 covers x from 15 to 25, and mirroring within that span sends the source's
    // x = 0 to 25.
    const XFormGrid &g = b.cellTransforms;
    EXPECT_EQ(g[0][1].m11, -1.0f); // odd column: mirrored in x
    EXPECT_EQ(g[0][1].m22, 1.0f);
    EXPECT_EQ(g[1][0].m11, 1.0f);  // odd row: mirrored in y
    EXPECT_EQ(g[1][0].m22, -1.0f);
    EXPECT_EQ(g[1][1].m11, -1.0f); // both
    EXPECT_EQ(g[1][1].m22, -1.0f);
    // The source's corner (0, 0) lands on the far corner of the mirrored cell.
    ExpectPoint(Moved(g, 0, 1, {0, 0}), {25, 0});
}

TEST(GridArrayBuilder, RandomOrientationIsReproducibleAndDiffersByRow)
{
    // Each call makes a new source and builder, so equal results have to come from the seed and
    // not from state left by an earlier run.
    auto angles = [](qint32 seed) {
        ProbeShape src;
        GridArrayBuilder b;
        b.columns = 3;
        b.rows = 2;
        b.randomOrientation = true;
        b.randomSeed = seed;
        b.sources = {&src};
        EXPECT_TRUE(b.Generate());
        // The angles are stored row by row, three to a row: index 1 is row 0, column 1, and index
        // 3 is row 1, column 0.
        std::vector<float> out;
        for (const auto &row : b.cellTransforms)
            for (const XForm &t : row)
                out.push_back(std::atan2(t.m21, t.m11));
        // Rotation about the source's centre: the centre stays the cell's centre.
        ExpectPoint(Moved(b.cellTransforms, 1, 2), {35, 20});
        return out;
    };
    const std::vector<float> first = angles(7);
    EXPECT_EQ(angles(7), first);
    EXPECT_NE(angles(8), first);
    // Row 1 starts its own sequence: its first cell differs from row 0's second cell,
    // both being the first number drawn in their row.
    EXPECT_NE(first[1], first[3]);
    EXPECT_EQ(first[0], 0.0f); // the sources' own place is not turned
}

TEST(GridArrayBuilder, ViewMirroringFlipsTheReverseFlags)
{
    Prefs prefs;
    prefs.MirrorX = true;
    // Declared after prefs, so the scope ends before the object it was given is destroyed.
    kxtest::ScopedPrefs scope(&prefs);
    ProbeShape src;
    GridArrayBuilder b;
    b.columns = 2;
    b.sources = {&src};
    ASSERT_TRUE(b.Generate());
    // Seen mirroring changed: the reverse flag follows, so the copy stays at +x here.
    EXPECT_TRUE(b.columnReverse);
    // seenMirrorX holds the view mirroring of the last generation, and only a difference from it
    // flips the reverse flag. Without this memory, repeated calls in a mirrored view would turn
    // columnReverse on and off in turn.
    EXPECT_TRUE(b.seenMirrorX);
    ExpectPoint(Moved(b.cellTransforms, 0, 1), {20, 5});
    // Unchanged mirroring on the next generation: nothing flips again.
    ASSERT_TRUE(b.Generate());
    EXPECT_TRUE(b.columnReverse);
}

TEST(GridArrayBuilder, RefusesBadAndHugeGridsQuickly)
{
    struct Case {
        // The first two cases have a count below 1. 2147483647 x 2 would wrap to -2 in 32 bits, so
        // the size check cannot rest on a 32-bit product. 1000 x 101 = 101,000 cells lies just
        // past the limit, which the 1000 x 100 grid at the end still meets.
        qint32 columns, rows;
    } cases[] = {{-3, 5}, {5, 0}, {100000, 100000}, {2147483647, 2}, {1000, 101}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        ProbeShape src;
        GridArrayBuilder b;
        b.columns = c.columns;
        b.rows = c.rows;
        b.sources = {&src};
        EXPECT_FALSE(b.Generate());
        EXPECT_TRUE(b.cellTransforms.empty());
        // A refused size leaves a message behind, while a successful Generate leaves LastError
        // empty.
        EXPECT_FALSE(b.LastError().isEmpty());
        EXPECT_FALSE(b.Build(false));
        EXPECT_TRUE(b.copies.empty());
    }
    // The largest accepted grid still generates.
    ProbeShape src;
    GridArrayBuilder b;
    b.columns = 1000;
    b.rows = 100;
    b.sources = {&src};
    EXPECT_TRUE(b.Generate());
    EXPECT_TRUE(b.LastError().isEmpty());
}

TEST(GridArrayBuilder, RefusesBuildsWithTooManyCopies)
{
    // 100 000 cells are fine to lay out, but 11 sources in each make more than a million
    // copies: refused before anything is cloned; copies made earlier are kept.
    std::vector<ProbeShape> shapes(11);
    GridArrayBuilder b;
    b.columns = 2;
    b.sources = {&shapes[0]};
    ASSERT_TRUE(b.Build(false));
    // Two cells and one source make one copy, since the source itself stands in the first cell.
    ASSERT_EQ(b.copies.size(), 1u);
    Shape *kept = b.copies[0];

    b.columns = 1000;
    b.rows = 100;
    b.sources.clear();
    for (ProbeShape &s : shapes)
        b.sources.push_back(&s);
    // liveCount follows the number of existing shapes, so an unchanged value afterwards shows that
    // no clone outlived the refused build.
    const int live = Shape::liveCount;
    // The 99,999 cells after the first, with 11 sources in each, would need 1,099,989 copies.
    EXPECT_FALSE(b.Build(false));
    EXPECT_FALSE(b.LastError().isEmpty());
    EXPECT_EQ(Shape::liveCount, live);
    ASSERT_EQ(b.copies.size(), 1u);
    EXPECT_EQ(b.copies[0], kept);
}

TEST(GridArrayBuilder, CopiesHaveOneOwner)
{
    ProbeShape src;
    GridArrayBuilder b;
    b.columns = 3;
    b.randomSeed = 9;
    b.sources = {&src};
    ASSERT_TRUE(b.Build(false));
    // Counted after the build, so it includes src and b's two copies. The builders in the block
    // below must bring the number back to this when they are destroyed.
    const int live = Shape::liveCount;
    {
        GridArrayBuilder assigned;
        // Settings, sources and transforms are carried over, but the copies stay with b: a builder
        // deletes the copies it holds, so a shared list would be deleted twice.
        assigned = b;
        GridArrayBuilder constructed(b);
        EXPECT_TRUE(assigned.copies.empty());
        EXPECT_TRUE(constructed.copies.empty());
        EXPECT_EQ(assigned.randomSeed, 9);
        EXPECT_EQ(assigned.sources, b.sources);
        EXPECT_EQ(assigned.cellTransforms, b.cellTransforms);
        // An assignment replaces the target's own copies by deleting them.
        ASSERT_TRUE(assigned.Build(false));
        assigned = b;
        EXPECT_TRUE(assigned.copies.empty());
    }
    EXPECT_EQ(Shape::liveCount, live); // b's copies intact, nothing leaked
    EXPECT_EQ(b.copies.size(), 2u);

    // CopySettings takes less than an assignment does: sources and cell transforms are left out as
    // well as the copies.
    const GridArrayBuilder settings = GridArrayBuilder::CopySettings(b);
    EXPECT_EQ(settings.columns, 3);
    EXPECT_TRUE(settings.sources.empty());
    EXPECT_TRUE(settings.cellTransforms.empty());
    EXPECT_TRUE(settings.copies.empty());

    b.ClearCopies();
    EXPECT_TRUE(b.copies.empty());
    // The two copies are deleted, not just dropped from the list; src is not the builder's and
    // stays.
    EXPECT_EQ(Shape::liveCount, live - 2);
}

// --- the array shape ---

TEST(ArrayShape, BoundsCoverEveryCell)
{
    ProbeShape src;
    ArrayShape array;
    array.builder.columns = 3;
    array.builder.rows = 2;
    array.AddSources({&src});
    // The source 10 x 10 with gaps of 5: three columns span 40, two rows 25.
    EXPECT_EQ(array.Bounds(), Rect2(0, 0, 40, 25));
    EXPECT_EQ(array.ControlBounds(), Rect2(0, 0, 40, 25));

    Rect2 out;
    // out holds nothing yet, so found starts false and the call has to set it when it adds the
    // array's bounds.
    bool found = false;
    array.AddOutputBounds(XForm::Identity, out, found, false, false);
    EXPECT_TRUE(found);
    EXPECT_EQ(out, Rect2(0, 0, 40, 25));
    // Clears the source's link to its array. src is declared first and so outlives the array, and
    // must not keep a pointer to it.
    array.ReleaseSources();
}

TEST(ArrayShape, OneCellEmptyAndRefusedArrays)
{
    ProbeShape src;
    // Moves the source off the origin, so that bounds taken from its local rectangle, without the
    // transform, would fail the comparison below.
    src.SetXForm(XForm::FromTranslation({2, 3}));
    struct Case {
        const char *what;
        qint32 columns, rows;
        bool withSource;
    } cases[] = {
        {"one cell", 1, 1, true},
        {"no sources", 4, 4, false},
        {"too many cells", 100000, 100000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ArrayShape array;
        array.builder.columns = c.columns;
        array.builder.rows = c.rows;
        if (c.withSource)
            array.AddSources({&src});
        EXPECT_TRUE(array.CellTransforms().empty());
        // With no grid to show, the array falls back to the bounds of its sources where they
        // stand, here 10 x 10 at (2, 3), and to an empty rectangle when it has none. A refused
        // grid size must not lose the source's bounds.
        EXPECT_EQ(array.Bounds(), c.withSource ? src.Bounds() : Rect2());
        EXPECT_TRUE(array.TakeGeneratedShapes().empty());
        array.ReleaseSources();
    }
}

TEST(ArrayShape, CellsRegenerateOnceAfterASourceChange)
{
    ProbeShape src;
    ArrayShape array;
    array.builder.columns = 2;
    array.AddSources({&src});
    ExpectPoint(Moved(array.CellTransforms(), 0, 1), {20, 5});
    // Reading the cells brought them up to date, so the flag must be down before the next change
    // can be seen to raise it.
    EXPECT_FALSE(array.copiesDirty);
    EXPECT_EQ(array.Bounds(), Rect2(0, 0, 25, 10));

    // A wider source: its change reaches the array through NotifyOwner.
    src.local = Rect2(0, 0, 20, 10);
    // local was written directly, so the test has to announce the change itself: this call reaches
    // the array, and the flag on the next line makes src work out its bounds again.
    src.MarkOutlineDirty();
    src.stateFlags |= Shape::State_BoundsDirty;
    EXPECT_TRUE(array.copiesDirty);
    ExpectPoint(Moved(array.CellTransforms(), 0, 1), {30, 5}); // step 20 + 5
    EXPECT_FALSE(array.copiesDirty);
    array.CellTransforms();
    EXPECT_FALSE(array.copiesDirty);

    // A move marks the array's own bounds stale too.
    src.Translate({100, 0});
    EXPECT_TRUE(array.copiesDirty);
    // Two columns of 20 with a gap of 5 span 45, starting at the moved x = 100. Asking for the
    // bounds alone is enough to regenerate the cells, as the lowered flag shows next.
    EXPECT_EQ(array.Bounds(), Rect2(100, 0, 45, 10));
    EXPECT_FALSE(array.copiesDirty);
    array.ReleaseSources();
    EXPECT_EQ(src.arrayUser, nullptr);
}

TEST(ArrayShape, RefusesSourcesThatContainIt)
{
    ArrayShape array;
    // outer holds holder, which holds inner, and inner repeats array. Both outer and inner
    // therefore lead back to array, and repeating either one would make the bounds and cells
    // depend on themselves.
    auto *holder = new GroupShape;
    GroupShape outer;
    outer.AddChild(holder, false);
    auto *inner = new ArrayShape;
    holder->AddChild(inner, false);
    inner->AddSource(&array, false, false); // inner repeats array: array must not repeat inner

    // The array itself, a group around its user and that user are tried through both ways of
    // adding, and none may end up in the list.
    array.AddSource(&array, true, false);
    array.AddSources({&array, &outer});
    array.AddSource(inner, true, false);
    EXPECT_TRUE(array.sources.isEmpty());
    EXPECT_FALSE(array.CanRepeat(nullptr));

    ProbeShape fine;
    array.AddSource(&fine, true, false);
    // The check covers replacing as well as adding, and a refused replacement keeps the old source
    // in its place.
    EXPECT_FALSE(array.ReplaceSource(&fine, &outer, true));
    EXPECT_EQ(array.sources, QVector<Shape *>{&fine});
    EXPECT_EQ(array.Bounds(), fine.Bounds()); // bounds still end
    inner->sources.clear();
}

TEST(ArrayShape, CopyAndCloneArrayKeepSettings)
{
    ProbeShape src;
    ArrayShape array;
    array.builder.columns = 3;
    array.builder.columnSpacing = 2.0f;
    array.mirrorY = true;
    array.AddSources({&src});

    std::unique_ptr<Shape> copy(array.Clone());
    auto *a = static_cast<ArrayShape *>(copy.get());
    EXPECT_EQ(a->sources, array.sources);
    // A clone lists the same sources but does not take over their arrayUser link, so a change to
    // src is still reported to the original.
    EXPECT_EQ(src.arrayUser, &array); // until the copy claims them
    EXPECT_EQ(a->builder.columns, 3);
    EXPECT_EQ(a->builder.columnSpacing, 2.0f);
    EXPECT_TRUE(a->mirrorY);
    // The clone does not start out stale, and its cells agree with those of the original.
    EXPECT_FALSE(a->copiesDirty);
    EXPECT_EQ(a->CellTransforms(), array.CellTransforms());

    // CloneArray takes the settings without the sources, so there is nothing to lay out and the
    // cells stay empty.
    std::unique_ptr<ArrayShape> bare(array.CloneArray());
    EXPECT_TRUE(bare->sources.isEmpty());
    EXPECT_EQ(bare->builder.columns, 3);
    EXPECT_TRUE(bare->mirrorY);
    EXPECT_TRUE(bare->CellTransforms().empty());
    array.ReleaseSources();
}

TEST(ArrayShape, MirrorFlagsGoThroughTheBuilder)
{
    Prefs prefs;
    prefs.MirrorX = true;
    kxtest::ScopedPrefs scope(&prefs);
    ProbeShape src;
    ArrayShape array;
    array.builder.columns = 2;
    array.AddSources({&src});
    // The array's mirror flags are compared after this read because generating is the step in
    // which the builder looks at the view mirroring.
    array.CellTransforms();
    EXPECT_TRUE(array.mirrorX);
    EXPECT_FALSE(array.mirrorY);
    EXPECT_TRUE(array.builder.columnReverse);
    array.ReleaseSources();
}

} // namespace
