/*
 * Runs the bitmap undo commands on shapes in a real project: refreshing the image from a file,
 * applying and removing a crop, and baking a crop into the pixels. The crop and flatten commands
 * act in their constructors, so the tests check the shapes right after making one and then call
 * Undo and Redo on the command itself. Test images map one pixel to one millimetre before any
 * scaling, which is where the expected sizes come from.
 */
#include "core/base/WorkArea.h"
#include "core/document/Project.h"
#include "core/state/AppState.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoBitmapCrop.h"
#include "core/undo/UndoBitmapFlatten.h"
#include "core/undo/UndoBitmapReplace.h"
#include "core/undo/UndoStack.h"
#include "tests/core/shapes/BitmapTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ScopedSingletons.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class UndoBitmap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The work area is global to the process, so its size is kept here and put back in
        // TearDown.
        savedW = ProgramWorkArea().width;
        savedH = ProgramWorkArea().height;
        ProgramWorkArea().width = ProgramWorkArea().height = 0.0f;
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the commands go while the
        // project and its shapes still exist.
        App().UndoStack.undoList.DeleteAll();
        App().UndoStack.redoList.DeleteAll();
        ProgramWorkArea().width = savedW;
        ProgramWorkArea().height = savedH;
    }

    // Members are destroyed in reverse order, so each scope ends before the object it points to;
    // keep every scope below its object.
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    std::unique_ptr<Project> project = std::make_unique<Project>();
    kxtest::ScopedProject projectScope{project.get()};
    float savedW = 0, savedH = 0;
};

} // namespace

TEST_F(UndoBitmap, RefreshImagePushesOneCommandAndUndoRestoresSizeAndImage)
{
    auto *bmp = new BitmapShape;
    project->AddShape(bmp, false);
    ASSERT_TRUE(bmp->SetImage(Grey(100, 100, 30), false, false, false));
    XForm t = bmp->xform;
    t.m11 = t.m22 = 0.5f; // shown at 50 x 50 mm
    bmp->SetXForm(t);

    const QString dir = kxtest::MakeTempFolder("undo-bitmap");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Grey(200, 100, 200).save(&buffer, "PNG");
    kxtest::WriteFileBytes(dir + "/new.png", png);
    // No such file is written; the name is only there to be replaced and brought back by undo.
    bmp->sourcePath = dir + "/old.png";

    // A missing file and one that is no image both fail before any command is pushed.
    EXPECT_FALSE(bmp->ReloadImageFile(dir + "/missing.png", false, false));
    kxtest::WriteFileBytes(dir + "/junk.png", QByteArray("not an image"));
    EXPECT_FALSE(bmp->ReloadImageFile(dir + "/junk.png", false, false));
    EXPECT_EQ(App().UndoStack.undoList.head, nullptr);

    ASSERT_TRUE(bmp->ReloadImageFile(dir + "/new.png", false, false));
    auto *cmd = static_cast<UndoNode *>(App().UndoStack.undoList.head);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->next, nullptr);
    EXPECT_EQ(cmd->Name(), "Refresh Image");
    EXPECT_EQ(bmp->sourcePath, dir + "/new.png");
    EXPECT_FLOAT_EQ(bmp->xform.m11, 0.5f); // refresh keeps the scale
    // The half size is in the shape's own units: 200 pixels give 100, whatever the scale of 0.5 in
    // the transform.
    EXPECT_NEAR(bmp->halfWidth, 100.0f, 1e-3f);
    EXPECT_EQ(qGray(bmp->sourceImage->pixel(0, 0)), 200);

    // Called on the command and not through the stack, so it stays in the undo list and cmd
    // remains valid.
    cmd->Undo();
    EXPECT_EQ(bmp->sourcePath, dir + "/old.png");
    EXPECT_NEAR(bmp->halfWidth, 50.0f, 1e-3f);
    EXPECT_EQ(qGray(bmp->sourceImage->pixel(0, 0)), 30);
    EXPECT_FLOAT_EQ(bmp->xform.m11, 0.5f);
    cmd->Redo();
    EXPECT_EQ(qGray(bmp->sourceImage->pixel(0, 0)), 200);
}

TEST_F(UndoBitmap, CropApplyAndRemoveLinkBothShapes)
{
    auto *bmp = new BitmapShape;
    // The 40 x 40 image is centred on the origin and spans -20 to 20. The crop covers its middle,
    // so pixel (2, 2) near a corner falls outside and turns transparent.
    auto *crop = Square(-10, -10, 10, 10);
    project->AddShape(bmp, false);
    project->AddShape(crop, false);
    ASSERT_TRUE(bmp->SetImage(Grey(40, 40, 0), false, false, false));

    UndoApplyCropToImage apply(bmp, crop);
    EXPECT_EQ(bmp->mask, crop);
    EXPECT_TRUE(bmp->editFlags & Shape::Edit_HasLinked);
    EXPECT_EQ(crop->owner, bmp);
    EXPECT_TRUE(crop->editFlags & Shape::Edit_Linked);
    EXPECT_EQ(project->LinkedShape(crop), bmp);
    EXPECT_EQ(qAlpha(bmp->processedImage.pixel(2, 2)), 0);

    apply.Undo();
    EXPECT_EQ(bmp->mask, nullptr);
    EXPECT_EQ(crop->owner, nullptr);
    EXPECT_FALSE(crop->editFlags & Shape::Edit_Linked);
    EXPECT_EQ(qAlpha(bmp->processedImage.pixel(2, 2)), 255);
    // The crop has to be in place again for the next command to remove it.
    apply.Redo();

    UndoRemoveCropFromImage remove(bmp, crop);
    EXPECT_EQ(bmp->mask, nullptr);
    EXPECT_EQ(project->LinkedShape(crop), nullptr);
    remove.Undo();
    EXPECT_EQ(bmp->mask, crop);
}

TEST_F(UndoBitmap, FlattenCropBakesTheImageAndKeepsTheCropForUndo)
{
    auto *bmp = new BitmapShape;
    auto *crop = Square(0, 0, 10, 20); // upper right part of a 40 x 40 mm image
    project->AddShape(bmp, false);
    project->AddShape(crop, false);
    QImage img = Grey(40, 40, 90);
    ASSERT_TRUE(bmp->SetImage(img, false, false, false));
    UndoApplyCropToImage apply(bmp, crop);

    auto *flatten = new UndoFlattenImageCrop(bmp);
    ASSERT_TRUE(flatten->Applied());
    EXPECT_EQ(bmp->mask, nullptr);
    EXPECT_FALSE(project->ContainsShape(crop));
    // At one pixel per millimetre, or 1000 per metre, the crop of 10 x 20 mm leaves 10 x 20
    // pixels.
    EXPECT_EQ(bmp->sourceImage->size(), QSize(10, 20));
    EXPECT_EQ(bmp->sourceImage->dotsPerMeterX(), 1000);
    const Rect2 b = bmp->Bounds();
    // The transform moves along with the smaller image, so the picture stays where the crop lay
    // instead of being centred on the origin again.
    EXPECT_NEAR(b.x, 0.0f, 1e-3f);
    EXPECT_NEAR(b.y, 0.0f, 1e-3f);
    EXPECT_NEAR(b.width, 10.0f, 1e-3f);
    EXPECT_NEAR(b.height, 20.0f, 1e-3f);

    flatten->Undo();
    EXPECT_TRUE(project->ContainsShape(crop));
    EXPECT_EQ(bmp->mask, crop);
    EXPECT_EQ(bmp->sourceImage->size(), QSize(40, 40));
    EXPECT_NEAR(bmp->Bounds().width, 40.0f, 1e-3f);
    flatten->Redo();
    EXPECT_FALSE(project->ContainsShape(crop));
    delete flatten; // deletes the crop it holds

    BitmapShape plain;
    // Without a crop there is nothing to bake, and Applied tells the caller so.
    UndoFlattenImageCrop nothing(&plain);
    EXPECT_FALSE(nothing.Applied());
}
