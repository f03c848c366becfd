/*
 * Builds text shapes, changes them through their public calls and checks the visible result:
 * transform, properties, text, outline. Most tests start from MakeText, which sets font and height
 * before the text. Where the outline-dirty bit matters, a test first clears stateFlags or has the
 * outline built, so the bit seen afterwards comes from the call being tried.
 */
#include "PathFixtures.h"

#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"

#include <gtest/gtest.h>

using pathtest::AddSquare;

namespace {

// Returns a new shape that the caller owns; the tests put it into a unique_ptr at once.
TextShape *MakeText(const QString &str)
{
    auto *t = new TextShape;
    t->font.Font = QFont(QStringLiteral("DejaVu Sans"));
    t->height = 10.0f;
    t->SetText(str);
    return t;
}

} // namespace

TEST(TextShape, TextOnAPathKeepsOnlyTheLinearPartAndIgnoresMoves)
{
    // Declared before the text, so it is destroyed after the shape that points to it.
    PathShape guide;
    AddSquare(guide, 0, 0, 100);
    std::unique_ptr<TextShape> t(MakeText(QStringLiteral("AB")));
    t->followedPath = &guide;
    t->SetXForm(XForm(2, 0, 0, 2, 30, 40));
    EXPECT_EQ(t->xform.m11, 2.0f);
    EXPECT_EQ(t->xform.dx, 0.0f);
    EXPECT_EQ(t->xform.dy, 0.0f);
    const Rect2 before = t->Bounds();
    // If the move were applied, dx would become 5 and the bounds would shift by 5.
    t->Translate({5, 5});
    EXPECT_EQ(t->xform.dx, 0.0f);
    EXPECT_EQ(t->bounds.x, before.x);
    EXPECT_EQ(t->bounds.y, before.y);
    // A copy follows nothing until the cloner re-links it.
    std::unique_ptr<Shape> copy(t->Clone());
    EXPECT_FALSE(static_cast<TextShape *>(copy.get())->FollowsPath());
    EXPECT_EQ(static_cast<TextShape *>(copy.get())->text, QStringLiteral("AB"));
}

TEST(TextShape, KindPropertiesReadAndWrite)
{
    std::unique_ptr<TextShape> t(MakeText(QStringLiteral("Hi")));
    ShapePropertyInfo info;
    ASSERT_TRUE(t->PropertyInfo(3, info));
    EXPECT_EQ(info.name, QStringLiteral("Max Width"));
    EXPECT_EQ(info.kind, int(ShapePropertyInfo::Length));
    ASSERT_TRUE(t->PropertyInfo(4, info));
    EXPECT_EQ(info.name, QStringLiteral("Squeeze"));
    EXPECT_FALSE(t->PropertyInfo(5, info));

    // A start value the property would not hold, so an untouched variable can be told from a
    // written one.
    int iv = -99;
    EXPECT_TRUE(t->GetIntProperty(1, iv));
    EXPECT_EQ(iv, -99); // succeeds without a value
    EXPECT_FALSE(t->GetIntProperty(3, iv));
    t->SetIntProperty(4, 0);
    EXPECT_FALSE(t->squeeze);
    t->stateFlags = 0;
    // Any non-zero integer turns the flag on: 7 goes in and 1 is read back.
    EXPECT_TRUE(t->SetIntProperty(4, 7));
    EXPECT_TRUE(t->squeeze);
    EXPECT_TRUE(t->stateFlags & Shape::State_OutlineDirty);
    EXPECT_TRUE(t->GetIntProperty(4, iv));
    EXPECT_EQ(iv, 1);

    float fv = -1.0f;
    t->stateFlags = 0;
    EXPECT_TRUE(t->SetFloatProperty(3, 42.5f));
    EXPECT_TRUE(t->stateFlags & Shape::State_OutlineDirty);
    EXPECT_TRUE(t->GetFloatProperty(3, fv));
    EXPECT_EQ(fv, 42.5f);
    // Property 1 is set in percent while the shape stores a fraction, so 50 becomes 0.5.
    EXPECT_TRUE(t->SetFloatProperty(1, 50.0f));
    EXPECT_FLOAT_EQ(t->powerScale, 0.5f);
    // Index 3 is a float and index 4 an integer; the setter of the other type refuses each.
    EXPECT_FALSE(t->SetFloatProperty(4, 1.0f));
    EXPECT_FALSE(t->SetIntProperty(3, 1));
}

TEST(TextShape, SetTextTurnsTabsToBlanksAndCountsLines)
{
    std::unique_ptr<TextShape> t(MakeText(QStringLiteral("a\tb\n\nc")));
    EXPECT_EQ(t->text, QStringLiteral("a b\n\nc"));
    EXPECT_EQ(t->lineCount, 3);
    t->OutlinePath();
    EXPECT_FALSE(t->stateFlags & Shape::State_OutlineDirty);
    t->SetText(QStringLiteral("x"));
    EXPECT_TRUE(t->stateFlags & Shape::State_OutlineDirty);
}

TEST(TextShape, ClosedAreaOnlyForSystemFonts)
{
    TextShape t;
    EXPECT_TRUE(t.IsClosedArea());
    t.font.Flags = KXFont::ShxFlag;
    EXPECT_FALSE(t.IsClosedArea());
}

TEST(TextShape, MissingFontShowsTheSavedOutline)
{
    std::unique_ptr<TextShape> t(MakeText(QStringLiteral("Hello")));
    t->backupPath = new PathShape;
    AddSquare(*t->backupPath, 0, 0, 7);
    t->fontMissing = true;
    PathShape *out = t->OutlinePath();
    ASSERT_NE(out, nullptr);
    // Four prims are the sides of the saved square, not the glyphs of "Hello".
    EXPECT_EQ(out->prims.size(), 4);
}

TEST(TextShape, NonFiniteOrHugeHeightGivesNoOutlineAndNoCrash)
{
    for (const float h : {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), 1e30f}) {
        std::unique_ptr<TextShape> t(MakeText(QStringLiteral("Hello")));
        t->height = h;
        PathShape *outline = t->OutlinePath();
        // A path object comes back even when nothing can be drawn, and an empty one passes the
        // loop below.
        ASSERT_NE(outline, nullptr);
        for (const auto &v : outline->verts)
            EXPECT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y)) << h;
    }
}
