/*
 * Checks how tabs interrupt a cut, stage by stage. TabGaps measures the cut lengths between tabs,
 * BuildTabSegments turns those into cut, dark and lit segments, and the ApplyTabs and SplitAtTabs
 * calls turn segments into geometry. The fixtures store tab points directly, so no layer or
 * generator takes part. Most outlines are 100 long and tabs 2 wide, which puts a tab's edges 1
 * before and 1 after its point.
 */
#include "PathRuns.h"

#include "core/shapes/TabCutting.h"

#include <gtest/gtest.h>

using namespace pathtest;

namespace {

// A path whose stored tabs are current (no layer, nothing stale).
std::unique_ptr<PathShape> WithTabs(std::unique_ptr<PathShape> p, QVector<Point2> tabs)
{
    p->tabs = tabs;
    p->editFlags &= quint8(~Shape::Edit_Changed);
    return p;
}

std::unique_ptr<PathShape> Line100(QVector<Point2> tabs)
{
    return WithTabs(Polyline({{0, 0}, {100, 0}}, false), tabs);
}

// Closed 100 mm square outline starting at the origin.
std::unique_ptr<PathShape> Square25(QVector<Point2> tabs)
{
    return WithTabs(Polyline({{0, 0}, {25, 0}, {25, 25}, {0, 25}}, true), tabs);
}

// Writes segments as kind:length, where 0 is cut, 1 is a dark part of a tab and 2 a lit pulse.
// Four significant digits hide float noise, so 0.3f reads as 0.3.
QString Describe(const QVector<TabSegment> &segs)
{
    QString s;
    for (const TabSegment &t : segs)
        s += QString("%1:%2 ").arg(t.kind).arg(double(t.length), 0, 'g', 4);
    return s.trimmed();
}

} // namespace

// A gap runs from the end of one tab to the start of the next. Tabs at 30 and 70 give 30-1=29,
// 69-31=38 and 100-71=29. Tabs at 50 and 51 overlap, so the middle gap is 50-51=-1. At the seam
// the tab counts as lying at the end of the outline: 99 before it and 100-101=-1 after it. A point
// that finds no path leaves the one whole gap of 100.
TEST(TabCutGaps, LengthsAroundTheTabs)
{
    struct Case {
        const char *name;
        std::unique_ptr<PathShape> path;
        QVector<float> want;
    } cases[] = {
        {"one tab", Line100({{50, 0}}), {49, 49}},
        {"two tabs on one prim, given out of order", Line100({{70, 0}, {30, 0}}), {29, 38, 29}},
        {"overlapping tabs", Line100({{50, 0}, {51, 0}}), {49, -1, 48}},
        {"tab beside the path within the search radius", Line100({{20, 1.0f}}), {19, 79}},
        {"tab beyond the search radius", Line100({{20, 1.5f}}), {100}},
        {"tab too far from the path", Line100({{50, 3}}), {100}},
        {"tab at the seam of a closed path", Square25({{0, 0}}), {99, -1}},
        {"tab on a corner goes to the later prim", Square25({{25, 0}}), {24, 74}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<float> got = c.path->TabGaps(2.0f);
        // Fatal on purpose: the loop below indexes both lists by the same count.
        ASSERT_EQ(got.size(), c.want.size());
        for (int i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-3f) << i;
    }
}

// Each pulse period starts dark and ends lit. Power 40 over width 0.5 gives 0.3 dark and 0.2 lit,
// four times across a tab of 2. Width 0.6 fits three times (1.8), and the last dark part gets the
// remaining 0.2. Width 3 exceeds the tab and is halved to 1.5. A negative gap shortens the tab
// beside it: -1 leaves 2-1=1. On a closed path the overhang also comes off the final cut, 99-1=98.
TEST(TabCutSegments, PulsesAndWrapAround)
{
    struct Case {
        const char *name;
        QVector<float> gaps;
        bool closed;
        float power, width;
        QString want;
    } cases[] = {
        {"plain tab", {49, 49}, false, 0, 0.5f, "0:49 1:2 0:49"},
        {"40 as a percent", {49, 49}, false, 40, 0.5f,
         "0:49 1:0.3 2:0.2 1:0.3 2:0.2 1:0.3 2:0.2 1:0.3 2:0.2 0:49"},
        {"0.4 as a fraction", {49, 49}, false, 0.4f, 0.5f,
         "0:49 1:0.3 2:0.2 1:0.3 2:0.2 1:0.3 2:0.2 1:0.3 2:0.2 0:49"},
        {"last pulse cut short", {49, 49}, false, 40, 0.6f,
         "0:49 1:0.36 2:0.24 1:0.36 2:0.24 1:0.36 2:0.24 1:0.2 0:49"},
        {"full power", {49, 49}, false, 1, 1, "0:49 1:0 2:1 1:0 2:1 0:49"},
        {"width at least tabSize halved", {49, 49}, false, 50, 3, "0:49 1:0.75 2:0.75 1:0.5 0:49"},
        {"above 100 percent capped", {49, 49}, false, 150, 1, "0:49 1:0 2:1 1:0 2:1 0:49"},
        {"no width: unpulsed", {49, 49}, false, 40, 0, "0:49 1:2 0:49"},
        {"overlapping tabs", {49, -1, 48}, false, 0, 0, "0:49 1:2 1:1 0:48"},
        // Closed, first tab over the start: its rear half first, the front half dropped.
        {"closed, tab over the start", {-1, 99}, true, 0, 0, "1:1 0:98"},
        {"closed, tab over the end", {99, -1}, true, 0, 0, "1:1 0:98"},
        {"open, tab over the start", {-1, 99}, false, 0, 0, "1:1 0:99"},
        {"closed pulsed start", {-1, 99}, true, 50, 1, "1:0.5 2:0.5 0:98"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(BuildTabSegments(c.gaps, c.closed, 2.0f,
                                            TabPulse(2.0f, c.power, c.width))),
                  c.want);
    }
}

TEST(TabCutSegments, HugeTabWithNarrowPulsesEnds)
{
    // A pulse too narrow to shorten the float length of the tab must not loop for ever.
    const QVector<TabSegment> segs =
        BuildTabSegments({1, 1}, false, 1e30f, TabPulse(1e30f, 40, 0.05f));
    // Needed before last() and before the loop that leaves out the two end cuts.
    ASSERT_GE(segs.size(), 3);
    EXPECT_LT(segs.size(), 100);
    EXPECT_EQ(segs.last().kind, TabSegment::Cut);
    // Summed in double; the tolerance is a millionth of the tab's length.
    double tab = 0.0;
    for (int i = 1; i + 1 < segs.size(); ++i)
        tab += segs[i].length;
    EXPECT_NEAR(tab, 1e30, 1e24);
}

TEST(TabCutApply, NewVertsTakeThePrimsPowerAndPulsesLightTheTab)
{
    auto p = Line100({{50, 0}});
    // Only the line's end vert gets the 0.5, yet every vert of the result must carry it, including
    // those at the start of the line and at the tab's edges.
    p->verts.At(1).in = Point2(0.5f, 0);
    p->verts.At(1).out = Point2(0.5f, 0);
    std::unique_ptr<PathShape> plain(p->ApplyTabs(2, 0, 0.05f));
    ExpectRuns(*plain, {{{0, 0}, {49, 0}}, {{51, 0}, {100, 0}}});
    for (const Vert &v : plain->verts.Data())
        EXPECT_EQ(v.in, Point2(0.5f, 0));

    // 40 % over 0.5 mm pulses: 0.3 mm off, then 0.2 mm on, four times across the tab.
    std::unique_ptr<PathShape> pulsed(p->ApplyTabs(2, 40, 0.5f));
    QVector<Stretch> want = {{{0, 0}, {49, 0}}};
    // Steps through 49.3, 49.8, 50.3 and 50.8; the first lit part starts after 0.3 of dark.
    for (float x = 49.3f; x < 51; x += 0.5f)
        want.append({{x, 0}, {x + 0.2f, 0}});
    want.append({{51, 0}, {100, 0}});
    ExpectRuns(*pulsed, want);
}

TEST(TabCutSplit, PiecesOfAnOpenLine)
{
    auto p = Line100({{50, 0}});
    p->verts.At(1).in = Point2(0.5f, 0);
    p->verts.At(1).out = Point2(0.5f, 0);
    // The caller owns the returned pieces and deletes them. A dark tab still takes its place in
    // the list as an empty path with bit 0 of jobFlag set, so the pieces stay in order along the
    // line.
    const QVector<PathShape *> pieces = p->SplitAtTabs(2, 0, 0.05f);
    ASSERT_EQ(pieces.size(), 3);
    ExpectRuns(*pieces[0], {{{0, 0}, {49, 0}}});
    EXPECT_TRUE(pieces[1]->verts.isEmpty() && pieces[1]->prims.isEmpty());
    ExpectRuns(*pieces[2], {{{51, 0}, {100, 0}}});
    EXPECT_EQ(pieces[0]->jobFlag & 1, 0);
    EXPECT_EQ(pieces[1]->jobFlag & 1, 1);
    EXPECT_EQ(pieces[2]->jobFlag & 1, 0);
    qDeleteAll(pieces);

    // The pulses of a lit tab are pieces of their own, flagged as tab pieces.
    const QVector<PathShape *> pulsed = p->SplitAtTabs(2, 40, 0.5f);
    // Two cuts plus four dark and four lit parts. Index 1 is the dark part from 49 to 49.3, so
    // index 2 is the first lit one.
    ASSERT_EQ(pulsed.size(), 10);
    ExpectRuns(*pulsed[2], {{{49.3f, 0}, {49.5f, 0}}});
    EXPECT_EQ(pulsed[2]->jobFlag & 1, 1);
    qDeleteAll(pulsed);
    // Without tabs the list is empty; the uncut path is not returned as a single piece.
    EXPECT_TRUE(Line100({})->SplitAtTabs(2, 0, 0.05f).isEmpty());
}

// A cut that passes the start of a closed outline stays one run: with the tab at the origin, it
// goes from (1, 0) round to (0, 1). If no tab lands on the path, the result is a path object
// without geometry, not a copy of the source.
TEST(TabCutApply, JoinedSubPaths)
{
    struct Case {
        const char *name;
        std::unique_ptr<PathShape> path;
        QVector<Stretch> want;
    } cases[] = {
        {"open line", Line100({{50, 0}}), {{{0, 0}, {51 - 2, 0}}, {{51, 0}, {100, 0}}}},
        {"merged tabs", Line100({{50, 0}, {51, 0}}), {{{0, 0}, {49, 0}}, {{52, 0}, {100, 0}}}},
        {"closed, tab at the start", Square25({{0, 0}}), {{{1, 0}, {0, 1}}}},
        {"closed, tab at a corner", Square25({{25, 0}}), {{{0, 0}, {24, 0}}, {{25, 1}, {0, 0}}}},
        {"tab too far: nothing", Line100({{50, 5}}), {}},
        {"no tabs: nothing", Line100({}), {}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PathShape> r(c.path->ApplyTabs(2, 0, 0.05f));
        ExpectRuns(*r, c.want);
    }
}

TEST(TabCutApply, ResultKeepsTheJobFields)
{
    auto p = Line100({{50, 0}});
    // All bits are set so that the result shows which ones pass through: 0x0D keeps bits 0, 2 and
    // 3. jobFlag starts at 1 to prove that it is reset.
    p->jobMarks = 0xFF;
    p->jobWordA = 7;
    p->jobWordB = 9;
    p->jobFlag = 1;
    p->powerScale = 0.5f;
    p->SetXForm(XForm::FromTranslation({10, 0}));
    std::unique_ptr<PathShape> r(p->ApplyTabs(2, 0, 0.05f));
    EXPECT_EQ(r->jobMarks, 0x0D);
    EXPECT_EQ(r->jobWordA, 7);
    EXPECT_EQ(r->jobWordB, 9);
    EXPECT_EQ(r->jobFlag, 0);
    EXPECT_EQ(r->powerScale, 0.5f);
    // Pieces are cut under the full transform and the result holds them as they are.
    EXPECT_TRUE(XForm::IsIdentity(r->xform));
    // Guards the call to first() below.
    ASSERT_FALSE(r->prims.isEmpty());
    EXPECT_NEAR(r->verts[r->prims.first().start].pos.x, 10.0f, 1e-4f);
}

// The pattern of 10 on and 10 off starts afresh after the tab, at 51, and does not continue its
// phase from before it. The stretch from 40 stops early at the tab's edge, 49, and the lit pulses
// pass through whole.
TEST(TabCutApply, PerforatesOnlyTheCutStretches)
{
    auto p = Line100({{50, 0}});
    std::unique_ptr<PathShape> r(p->ApplyTabsAndPerforate(2, 40, 0.5f, 10, 10, 0));
    QVector<Stretch> want = {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}, {{40, 0}, {49, 0}}};
    for (float x = 49.3f; x < 51; x += 0.5f)
        want.append({{x, 0}, {x + 0.2f, 0}});
    want += {{{51, 0}, {61, 0}}, {{71, 0}, {81, 0}}, {{91, 0}, {100, 0}}};
    ExpectRuns(*r, want);
}
