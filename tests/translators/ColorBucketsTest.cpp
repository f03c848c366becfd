/*
 * Tests how a translator groups shapes into buckets by colour and then puts each bucket on a
 * layer. The tests add shapes first and call AssignLayersByColor once all are in, since that call
 * picks the layers and clears the tags that tie shapes to buckets. The outcome is read back from
 * the cut setting each shape points to.
 */
#include "core/document/LayerTables.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/Translator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Probe : public Translator
{
public:
    QString DisplayName() const override { return QStringLiteral("probe"); }
};

class ColorBuckets : public ::testing::Test
{
protected:
    Shape *Add(const QColor &colour, bool bitmap = false)
    {
        if (bitmap)
            shapes.emplace_back(new BitmapShape);
        else
            shapes.emplace_back(new PathShape);
        translator.AddShapeColor(colour, shapes.back().get());
        return shapes.back().get();
    }
    // Compares pointers, not contents: the slot whose setting is the very one the shape holds.
    // Bitmaps are looked up in the image table, other shapes in the vector table; -1 means neither
    // gave a match.
    static int LayerOf(const Shape *s)
    {
        const bool image = s->Type() == Shape::Type_Bitmap;
        for (int i = 0; i < kLayerSlots; ++i)
            if (s->cutSetting == CutSettingForLayer(i, image))
                return i;
        return -1;
    }

    // Members are destroyed in reverse order, so the shapes go before the translator, and the
    // layer tables in env go last.
    kxtest::ImportEnv env;
    Probe translator;
    std::vector<std::unique_ptr<Shape>> shapes;
};

TEST_F(ColorBuckets, FilesByRgbAndTagsTheShapes)
{
    Shape *a = Add(QColor(255, 0, 0, 255));
    // Alpha plays no part in the key: 255 and 40 share the bucket of (255, 0, 0). The tag is the
    // bucket's index plus one, which leaves 0 for "no bucket".
    Shape *b = Add(QColor(255, 0, 0, 40));
    Shape *c = Add(QColor(0, 0, 255));
    ASSERT_EQ(translator.Buckets().size(), 2u);
    EXPECT_EQ(translator.Buckets()[0].shapes.size(), 2u);
    EXPECT_EQ(a->originTag, 1u);
    EXPECT_EQ(b->originTag, 1u);
    EXPECT_EQ(c->originTag, 2u);
    EXPECT_EQ(translator.Buckets()[1].layer, 1);

    translator.RemoveShapeColor(QColor(255, 0, 0), b);
    EXPECT_EQ(translator.Buckets()[0].shapes.size(), 1u);
    EXPECT_EQ(translator.BucketOf(b), -1);

    // A copy finds its bucket through the tag it carries.
    std::unique_ptr<GroupShape> group(new GroupShape);
    // The clone carries tag 1, so registering the group files it in bucket 0 without being told a
    // colour.
    Shape *copy = a->Clone();
    group->AddChild(copy, false);
    translator.RegisterShapeColors(group.get());
    EXPECT_EQ(translator.BucketOf(copy), 0);

    translator.AssignLayersByColor();
    EXPECT_EQ(LayerOf(a), 2);
    EXPECT_EQ(LayerOf(copy), 2);
    EXPECT_EQ(LayerOf(c), 1);
    EXPECT_EQ(a->originTag, 0u);
    EXPECT_EQ(copy->originTag, 0u);
}

TEST_F(ColorBuckets, ASecondColourOfTheSameLayerTakesTheNearestFreeOne)
{
    Shape *red = Add(QColor(255, 0, 0));
    Shape *nearRed = Add(QColor(250, 0, 0));
    translator.AssignLayersByColor();
    EXPECT_EQ(LayerOf(red), 2);
    EXPECT_EQ(LayerOf(nearRed), 10); // (160, 0, 0) within the loose threshold
}

TEST_F(ColorBuckets, WithoutAMatchTheLowestFreeLayerIsTaken)
{
    env.prefs.LooseColorMatch = false;
    Shape *black = Add(QColor(0, 0, 0));
    Shape *red = Add(QColor(255, 0, 0));
    Shape *nearRed = Add(QColor(250, 0, 0));
    Shape *far = Add(QColor(90, 200, 40));
    Shape *picture = Add(QColor(100, 100, 100), true);
    translator.AssignLayersByColor();
    EXPECT_EQ(LayerOf(black), 0);
    EXPECT_EQ(LayerOf(red), 2);
    // Black holds 0 and red holds 2, so the near red gets 1 and the next unmatched colour gets 3.
    EXPECT_EQ(LayerOf(nearRed), 1);
    EXPECT_EQ(LayerOf(far), 3);
    EXPECT_EQ(LayerOf(picture), 16); // from the image table
    EXPECT_EQ(picture->cutSetting, CutSettingForLayer(16, true));
}

TEST_F(ColorBuckets, ToolLayersOnlyWhenThePreferenceAllowsThem)
{
    Shape *t2 = Add(QColor(12, 150, 217));
    Shape *t1 = Add(QColor(243, 105, 38));
    translator.AssignLayersByColor();
    EXPECT_EQ(LayerOf(t2), 14);
    EXPECT_EQ(LayerOf(t1), 5);

    // The same two colours gave 14 and 5 above; with the preference on they reach the tool layers
    // 31 and 30.
    env.prefs.MatchToolLayerColors = true;
    Probe second;
    PathShape a, b;
    second.AddShapeColor(QColor(12, 150, 217), &a);
    second.AddShapeColor(QColor(243, 105, 38), &b);
    second.AssignLayersByColor();
    EXPECT_EQ(LayerOf(&a), 31);
    EXPECT_EQ(LayerOf(&b), 30);
}

TEST_F(ColorBuckets, ColoursBeyondTheFreeLayersShareTheLastOne)
{
    std::vector<Shape *> own;
    for (int i = 0; i < 29; ++i)
        own.push_back(Add(LayerPalette[i]));
    // Layers 0 to 28 are taken by their own colours, so x gets 29, the last free one. Nothing is
    // left for y: its bucket keeps layer -1, yet its shape still lands on 29.
    Shape *x = Add(QColor(1, 2, 3));
    Shape *y = Add(QColor(3, 2, 1));
    translator.AssignLayersByColor();
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(LayerOf(own[size_t(i)]), i);
    EXPECT_EQ(LayerOf(x), 29);
    EXPECT_EQ(LayerOf(y), 29);
    EXPECT_EQ(translator.Buckets().back().layer, -1);
}

} // namespace
