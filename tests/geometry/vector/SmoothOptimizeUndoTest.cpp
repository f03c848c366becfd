#include "OperationUndoFixture.h"
#include "VectorTestSupport.h"

#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "geometry/vector/SmoothOptimize.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace vectortest;

namespace {

using SmoothOptimizeUndo = OperationUndoTest;

} // namespace

// Results of shapes of two arrays and of a loose shape go in with one add per array owner,
// are selected, and the inputs leave, all as one group; each run replaces the previous one.
TEST_F(SmoothOptimizeUndo, ResultsReplaceInputsPerArrayOwner)
{
    PathShape *loose = Add(Rect(0, 0, 10, 10));
    PathShape *a = Add(Rect(20, 0, 30, 10));
    PathShape *b = Add(Rect(40, 0, 50, 10));
    PathShape *c = Add(Rect(60, 0, 70, 10));
    ArrayShape *first = AddArray({a, c});
    ArrayShape *second = AddArray({b});
    const QByteArray before = SavedBytes();

    SmoothOptimize smooth;
    smooth.inputs = {loose, a, b, c};
    ASSERT_TRUE(smooth.Run(2.0f, 0.0f, 0.0f));
    ASSERT_EQ(smooth.results.size(), 4);
    EXPECT_EQ(smooth.results[0]->arrayUser, nullptr);
    EXPECT_EQ(smooth.results[1]->arrayUser, first);
    EXPECT_EQ(smooth.results[2]->arrayUser, second);
    EXPECT_EQ(smooth.results[3]->arrayUser, first);
    EXPECT_TRUE(first->sources.contains(smooth.results[3]));
    EXPECT_FALSE(first->sources.contains(a));
    EXPECT_EQ(window.Selection().Shapes(), smooth.results);
    for (Shape *in : smooth.inputs)
        EXPECT_FALSE(project->ContainsShape(in));
    EXPECT_EQ(UndoCount(), 1);

    // Moving a fit slider: the previous run is undone, the smoothing reused.
    ASSERT_TRUE(smooth.Run(2.0f, 0.05f, 0.0f));
    EXPECT_EQ(UndoCount(), 1);
    ExpectStep(before, QStringLiteral("Smooth / Optimize shapes"));
}

// No inputs, bad amounts and inputs that give no path push nothing; an input that gives no
// result is never deleted, and one listed twice is smoothed once.
TEST_F(SmoothOptimizeUndo, NothingMadePushesNothing)
{
    auto *bitmap = new BitmapShape;
    QImage img(4, 4, QImage::Format_Grayscale8);
    img.fill(0);
    bitmap->SetImage(img, false, false, false);
    Add(std::unique_ptr<Shape>(bitmap));
    PathShape *square = Add(Rect(0, 0, 10, 10));
    auto emptyPath = std::make_unique<PathShape>();
    PathShape *empty = Add(std::move(emptyPath));
    PathShape *locked = Add(Rect(20, 0, 30, 10));
    locked->SetLocked(true);
    const QByteArray before = SavedBytes();
    struct Case
    {
        const char *name;
        QVector<Shape *> inputs;
        float smoothing;
        bool error;
    };
    const Case cases[] = {
        {"no inputs", {}, 1.0f, false},
        {"a bitmap", {bitmap}, 1.0f, false},
        {"an empty path", {empty}, 0.0f, false},
        {"a locked path", {locked}, 1.0f, false},
        {"negative", {square}, -1.0f, true},
        {"not a number", {square}, std::nanf(""), true},
    };
    for (const Case &c : cases) {
        SmoothOptimize smooth;
        smooth.inputs = c.inputs;
        EXPECT_FALSE(smooth.Run(c.smoothing, 0.0f, 0.0f)) << c.name;
        EXPECT_EQ(!smooth.error.isEmpty(), c.error) << c.name;
        EXPECT_EQ(UndoCount(), 0) << c.name;
        EXPECT_TRUE(SavedBytes() == before) << c.name;
    }

    SmoothOptimize mixed;
    mixed.inputs = {bitmap, square, square};
    ASSERT_TRUE(mixed.Run(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(mixed.results.size(), 1);
    EXPECT_TRUE(project->ContainsShape(bitmap));
    EXPECT_FALSE(project->ContainsShape(square));
    ExpectStep(before, QStringLiteral("Smooth / Optimize shapes"));
}
