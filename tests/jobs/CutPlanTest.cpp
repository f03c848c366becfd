/*
 * Exercises the cut plan and the address sort it relies on, in four independent tests. The plan
 * tests fill its lists directly with raw pointers released from unique_ptr, so from then on the
 * plan must free them, and a live shape counter shows whether it did. Ordering is checked by
 * pointer identity against a copy of the list taken before sorting. The address tests use
 * std::sort and std::unique as the reference answer for each list.
 */
#include "core/shapes/GroupShape.h"
#include "jobs/AddressOrder.h"
#include "jobs/CutPlan.h"

#include "JobFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

using namespace jobtest;

TEST(CutPlan, OptionsAndBounds)
{
    CutPlan plan;
    EXPECT_EQ(plan.options, 0u);
    EXPECT_FALSE(plan.cancelled);
    EXPECT_EQ(plan.fastPauseInterval, 0.0f);
    plan.SetOption(CutPlan::OptimizeOrder | CutPlan::RemoveOverlaps | CutPlan::PreviewJob, true);
    // Clearing one option must leave the other bits alone, so only two of the three flags set
    // above remain.
    plan.SetOption(CutPlan::RemoveOverlaps, false);
    EXPECT_EQ(plan.options, quint32(CutPlan::OptimizeOrder | CutPlan::PreviewJob));

    EXPECT_EQ(plan.GetBounds(), Rect2(0, 0, 0, 0));
    auto layer = Layer(0, 0);
    plan.output.push_back(Square(layer.get(), 20, 20, 5).release());
    // The last argument of Square is half the side: centre 20 and 5 give 15 to 25. The empty
    // plan's zero rectangle isn't merged in, or the bounds would start at 0.
    EXPECT_EQ(plan.GetBounds(), Rect2(15, 15, 10, 10));
    plan.output.push_back(nullptr);
    plan.output.push_back(Square(layer.get(), 50, 30, 2).release());
    // The null entry is skipped. The second square spans 48 to 52 by 28 to 32, so the union runs
    // from 15 to 52 and from 15 to 32, which is 37 by 17.
    EXPECT_EQ(plan.GetBounds(), Rect2(15, 15, 37, 17));
}

TEST(CutPlan, ClearDeletesEveryOwnedShapeOnceAndSparesTakenOnes)
{
    auto layer = Layer(0, 0);
    // Baseline taken before any shape of this test exists; later checks count relative to it.
    const int live = Shape::liveCount;
    PathShape *taken = nullptr;
    {
        CutPlan plan;
        plan.SetOption(CutPlan::InnerToOuter, true);
        auto *shared = Square(layer.get(), 0, 0, 1).release();
        plan.output.push_back(shared);
        plan.orderedShapes.push_back(shared); // left in two lists by an interrupted build
        auto group = std::make_unique<GroupShape>();
        auto *member = Square(layer.get(), 5, 5, 1).release();
        group->AddChild(member, false);
        plan.pendingShapes.push_back(group.release());
        plan.pendingShapes.push_back(nullptr);
        plan.orderedShapes.push_back(member); // also reachable through its group
        plan.generatedShapes.push_back(Square(layer.get(), 9, 9, 1).release());
        plan.looseShapes.push_back(Square(layer.get(), 9, 9, 2).release());
        auto repeat = std::make_unique<RepeatOutputs>();
        // The same shape is now the map key, the record's first shape and an entry in two lists,
        // yet it may be freed only once.
        repeat->first = shared;
        repeat->shapes.push_back(Square(layer.get(), 3, 3, 1).release());
        plan.repeatOutputs.emplace(shared, std::move(repeat));
        plan.AddCutSetting(Layer(1, 1));
        plan.LayerShapesFor(plan.cutSettings[0], true).shapes.push_back(shared);
        plan.linkGraph.AddNode(shared, 0);
        // Convert to cut keeps this one.
        taken = Square(layer.get(), 7, 7, 1).release();
        plan.output.push_back(taken);
        // Nulling the slot is how a caller takes a shape out: Clear can no longer reach it and
        // must also accept the null left behind.
        plan.output.back() = nullptr;

        plan.Clear();
        // Seven shapes were made above, counting the group and its member; only the taken one may
        // survive.
        EXPECT_EQ(Shape::liveCount, live + 1);
        EXPECT_TRUE(plan.output.empty() && plan.orderedShapes.empty()
                    && plan.pendingShapes.empty() && plan.cutSettings.empty()
                    && plan.layerShapes.empty() && plan.layerShapesOrder.empty()
                    && plan.repeatOutputs.empty());
        // Clear keeps the options and the graph; a second Clear is harmless.
        EXPECT_EQ(plan.options, quint32(CutPlan::InnerToOuter));
        // The node outlives the shape it was added for, so only the count is read here.
        EXPECT_EQ(plan.linkGraph.NodeCount(), 1);
        plan.Clear();
    }
    // The plan's destructor has run by now and must not have freed anything more.
    EXPECT_EQ(Shape::liveCount, live + 1);
    delete taken;
}

TEST(CutPlan, SortsKeepPositionsAmongEquals)
{
    CutPlan plan;
    const int priorities[] = {5, 2, 5, 2, 1};
    for (int p : priorities)
        plan.AddCutSetting(Layer(0, p));
    const std::vector<CutSetting *> before = plan.cutSettings;
    plan.SortCutSettingsByPriority();
    // Priority 1 sits at index 4, the 2s at 1 and 3, the 5s at 0 and 2; equal priorities keep
    // their insertion order.
    EXPECT_EQ(plan.cutSettings, (std::vector<CutSetting *>{before[4], before[1], before[3],
                                                          before[0], before[2]}));

    auto layer = Layer(0, 0);
    const int numbers[] = {3, 1, 3, 0};
    for (int n : numbers) {
        plan.output.push_back(Square(layer.get(), 0, 0, 1).release());
        plan.output.back()->orderNumber = n;
    }
    const std::vector<Shape *> shapes = plan.output;
    plan.SortOutputBySequence();
    EXPECT_EQ(plan.output, (std::vector<Shape *>{shapes[3], shapes[1], shapes[0], shapes[2]}));
    // Sorting also renumbers without gaps or ties: 0, 1, 3, 3 becomes 0, 1, 2, 3.
    for (size_t i = 0; i < plan.output.size(); ++i)
        EXPECT_EQ(plan.output[i]->orderNumber, int(i));
}

// The address order the plan's walks and frees use: the same as a plain sort for pointers
// close together and far apart, repeated, null, and for lists of every digit count.
TEST(AddressOrder, SortsLikeAPlainSort)
{
    std::vector<std::unique_ptr<int>> heap;
    for (int i = 0; i < 64; ++i)
        heap.push_back(std::make_unique<int>(i));
    static int fixed[3];
    int local[5];
    // Only addresses inside this block are used; its bytes are never read, so they can stay
    // uninitialised.
    const std::unique_ptr<char[]> block(new char[1 << 22]);
    std::mt19937 rng(7);
    const auto at = [](const void *p) { return static_cast<const char *>(p); };
    struct Case
    {
        const char *what;
        std::vector<const char *> items;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one", {at(local)}});
    cases.push_back({"sorted", {at(local), at(local + 1), at(local + 4)}});
    cases.push_back({"repeats and null",
                     {at(local + 2), nullptr, at(local), at(local + 2), nullptr, at(local)}});
    Case spread{"heap, stack and static", {}};
    // Three rounds put every address in the list three times, 204 entries in all, before the
    // shuffle.
    for (int r = 0; r < 3; ++r) {
        for (auto &p : heap)
            spread.items.push_back(at(p.get()));
        spread.items.insert(spread.items.end(), {at(fixed), at(fixed + 2), at(local + 3), nullptr});
    }
    std::shuffle(spread.items.begin(), spread.items.end(), rng);
    cases.push_back(spread);
    // Tens of thousands of odd offsets in 4 MB: 22 bits, two and a half digits.
    Case wide{"one block, unaligned", {}};
    // The upper bound is inclusive, hence the minus one to stay inside the block.
    std::uniform_int_distribution<int> offset(0, (1 << 22) - 1);
    for (int i = 0; i < 40000; ++i)
        wide.items.push_back(block.get() + offset(rng));
    cases.push_back(wide);
    for (Case &c : cases) {
        std::vector<const char *> expected = c.items;
        std::sort(expected.begin(), expected.end());
        SortByAddress(c.items);
        EXPECT_EQ(c.items, expected) << c.what;
        // The input is already sorted here, so this step mainly checks that repeats, null
        // included, shrink to one entry.
        SortDistinctByAddress(c.items);
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(c.items, expected) << c.what;
    }
}

} // namespace
