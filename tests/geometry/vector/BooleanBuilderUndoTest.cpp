#include "OperationUndoFixture.h"
#include "VectorTestSupport.h"

#include "geometry/vector/BooleanBuilder.h"

#include <gtest/gtest.h>

using namespace vectortest;

namespace {

using BooleanBuilderUndo = OperationUndoTest;

} // namespace

// The result comes in as "Weld", the selected shapes leave and the result is selected, as one
// step; each operation that has a result commits the same way.
TEST_F(BooleanBuilderUndo, ResultReplacesTheSelection)
{
    for (int op : {Boolean_Union, Boolean_Difference, Boolean_Intersection, Boolean_Xor}) {
        SCOPED_TRACE(op);
        PathShape *a = Add(Rect(0, 0, 10, 10));
        PathShape *b = Add(Rect(5, 5, 15, 15), 1);
        window.SetSelection({a, b});
        const QByteArray before = SavedBytes();
        BooleanBuilder weld;
        weld.subject = a;
        weld.clip = b;
        ASSERT_TRUE(weld.Run(op, false, true));
        ASSERT_TRUE(weld.Commit(Stack(), {a, b}));
        EXPECT_FALSE(project->ContainsShape(a));
        EXPECT_FALSE(project->ContainsShape(b));
        ASSERT_EQ(window.Selection().Shapes().size(), 1);
        EXPECT_TRUE(project->ContainsShape(window.Selection().Shapes()[0]));
        EXPECT_EQ(project->LastShape(), window.Selection().Shapes()[0]);
        ExpectStep(before, QStringLiteral("Weld shapes"));
        EXPECT_FALSE(weld.TakeResult()); // the step owns it
        Stack().Clear();
    }
}

// A self-intersecting subject (a bow tie) combines under the even-odd rule like any other.
TEST_F(BooleanBuilderUndo, SelfIntersectingSubjectWelds)
{
    PathShape *bowTie = Add(Poly({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true));
    PathShape *square = Add(Rect(8, 2, 14, 8));
    const QByteArray before = SavedBytes();
    BooleanBuilder weld;
    weld.subject = bowTie;
    weld.clip = square;
    ASSERT_TRUE(weld.Run(Boolean_Union, false, true));
    ASSERT_TRUE(weld.Commit(Stack(), {bowTie, square}));
    ExpectStep(before, QStringLiteral("Weld shapes"));
}

// No result (disjoint shapes intersected, identical ones exclusive-or'ed, a missing operand,
// coordinates beyond the polygon library's range) or a locked operand pushes nothing.
TEST_F(BooleanBuilderUndo, NoResultPushesNothing)
{
    PathShape *a = Add(Rect(0, 0, 10, 10));
    PathShape *apart = Add(Rect(20, 0, 30, 10));
    PathShape *same = Add(Rect(0, 0, 10, 10));
    PathShape *huge = Add(Rect(0, 0, 1e15f, 1e15f));
    auto dotPath = Poly({{3, 3}});
    dotPath->prims.append({PRIM_LINE, 0, 0});
    PathShape *dot = Add(std::move(dotPath));
    const QByteArray before = SavedBytes();
    struct Case
    {
        const char *name;
        Shape *subject, *clip;
        int op;
        bool ok;
    };
    const Case cases[] = {
        {"disjoint intersection", a, apart, Boolean_Intersection, true},
        {"identical exclusive or", a, same, Boolean_Xor, true},
        {"a single point", dot, a, Boolean_Intersection, true},
        {"no clip", a, nullptr, Boolean_Union, false},
        {"out of range", a, huge, Boolean_Union, false},
    };
    for (const Case &c : cases) {
        BooleanBuilder weld;
        weld.subject = c.subject;
        weld.clip = c.clip;
        EXPECT_EQ(weld.Run(c.op, false, true), c.ok) << c.name;
        // Every case says why nothing came of it.
        EXPECT_FALSE(weld.error.isEmpty()) << c.name;
        EXPECT_FALSE(weld.Commit(Stack(), {c.subject, c.clip})) << c.name;
        EXPECT_EQ(UndoCount(), 0) << c.name;
        EXPECT_TRUE(SavedBytes() == before) << c.name;
    }

    // A locked operand could not leave: the weld is refused.
    apart->SetLocked(true);
    const QByteArray locked = SavedBytes();
    BooleanBuilder weld;
    weld.subject = a;
    weld.clip = apart;
    ASSERT_TRUE(weld.Run(Boolean_Union, false, true));
    EXPECT_FALSE(weld.Commit(Stack(), {a, apart}));
    EXPECT_FALSE(weld.error.isEmpty());
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_TRUE(SavedBytes() == locked);
}

// The boolean command on a selection: the first two shapes combine, every selected shape
// leaves, and the result joins the array the operands share, the one array among them, or for
// two different arrays the first's on a difference only.
TEST_F(BooleanBuilderUndo, SelectionCommandKeepsTheOperandsArray)
{
    struct Case
    {
        const char *name;
        int firstArray, secondArray; // 0 none, 1 or 2
        int op;
        int resultArray;
    };
    const Case cases[] = {
        {"loose", 0, 0, Boolean_Union, 0},          {"shared", 1, 1, Boolean_Intersection, 1},
        {"first only", 1, 0, Boolean_Union, 1},     {"second only", 0, 2, Boolean_Difference, 2},
        {"two, difference", 1, 2, Boolean_Difference, 1},
        {"two, union", 1, 2, Boolean_Union, 0},     {"two, code above 3", 1, 2, 7, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathShape *a = Add(Rect(0, 0, 10, 10));
        PathShape *b = Add(Rect(5, 5, 15, 15));
        PathShape *third = Add(Rect(40, 0, 50, 10));
        ArrayShape *arrays[3] = {nullptr, AddArray({}), AddArray({})};
        if (c.firstArray)
            arrays[c.firstArray]->AddSources({a});
        if (c.secondArray)
            arrays[c.secondArray]->AddSources({b});
        window.SetSelection({a, b, third});
        const QByteArray before = SavedBytes();
        BooleanBuilder weld;
        ASSERT_TRUE(weld.CombineSelection(Stack(), window.Selection().Shapes(), c.op));
        EXPECT_FALSE(project->ContainsShape(third));
        ASSERT_EQ(window.Selection().Shapes().size(), 1);
        Shape *result = window.Selection().Shapes()[0];
        EXPECT_EQ(result->arrayUser, arrays[c.resultArray]);
        if (c.resultArray) {
            EXPECT_TRUE(arrays[c.resultArray]->sources.contains(result));
        }
        ExpectStep(before, QStringLiteral("Weld shapes"));
    }
    const int steps = UndoCount();
    BooleanBuilder none;
    EXPECT_FALSE(none.CombineSelection(Stack(), {Add(Rect(0, 0, 1, 1))}, Boolean_Union));
    EXPECT_FALSE(none.error.isEmpty());
    EXPECT_EQ(UndoCount(), steps);
}
