// Convert, clean-up and linking commands on the real window, checked on the document and the
// undo history.
#include "ui/mainwindow/ArrangeController.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/document/CutSetting.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/TextShape.h"
#include "core/state/AppState.h"
#include "geometry/raster/ShapeBitmapRenderer.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "ui/mainwindow/ConvertController.h"
#include "tests/ui/mainwindow/CommandRig.h"

#include <gtest/gtest.h>

#include <QCheckBox>

#include <memory>

namespace {

// Runs a command through its form action, as a click on its menu entry would.
void Trigger(CommandRig &rig, const char *action)
{
    // Looks the action up by its object name. A fatal assertion leaves only this helper, so after
    // a misspelt name the calling test is marked failed but still runs on.
    QAction *a = rig.window->findChild<QAction *>(QLatin1String(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

// A protocol made current for the test's lifetime.
struct CurrentProtocolScope
{
    // The application gets only a raw pointer, while this scope keeps the ownership. The protocol
    // is therefore current only for as long as the scope lives.
    explicit CurrentProtocolScope(const char *name) : protocol(CreateProtocolByName(QLatin1String(name)))
    {
        App().CurrentProtocol = protocol.get();
    }
    // A destructor's body runs before its members are destroyed, so the pointer is cleared while
    // the protocol still exists. It goes back to null and not to an earlier protocol, so these
    // scopes must not be nested.
    ~CurrentProtocolScope() { App().CurrentProtocol = nullptr; }
    std::unique_ptr<Protocol> protocol;
};

} // namespace

TEST(ConvertCommands, ConvertToCutAddsTheScanLinesAsAGroup)
{
    CommandRig rig;
    Shape *rect = rig.Square(10, 10, 20, 5);
    CutSetting *fill = CutSettingForLayer(5, false);
    fill->Primary().type = CutType_Scan;
    fill->Primary().interval = 1.0f;
    rig.Select({rect});
    // Without a device nothing is built.
    Trigger(rig, "actionConvert_to_cut");
    EXPECT_EQ(rig.Steps(), 0);

    CurrentProtocolScope device("GRBL");
    // Without this check a failed creation would look just like the case above, where no device is
    // present.
    ASSERT_NE(App().CurrentProtocol, nullptr);
    Trigger(rig, "actionConvert_to_cut");
    EXPECT_EQ(rig.Newest(), "Cut Path");
    ASSERT_EQ(rig.TopLevel().size(), 2);
    // The square was added first, so index 1 is the shape that the command appended.
    Shape *paths = rig.TopLevel()[1];
    ASSERT_TRUE(paths->IsGroup());
    EXPECT_GE(static_cast<GroupShape *>(paths)->CountDeep(), 1);
    EXPECT_NEAR(paths->Bounds().height, 20, 1.01);
    EXPECT_EQ(rig.Selected(), QVector<Shape *>{rect});
    // The setting is looked up by layer and is not the square's own, so its type is put back to
    // cut before the test ends.
    fill->Primary().type = CutType_Cut;
}

TEST(ConvertCommands, ConvertToBitmapReplacesLockedShapesInOneEntry)
{
    CommandRig rig;
    Shape *a = rig.Square(10, 10, 20);
    a->SetLocked(true);
    rig.Select({a});
    // Both start at values the dialog should not receive. Finding NoFill and 254 afterwards proves
    // that the hook ran and what the renderer was preset with.
    ShapeBitmapRenderer::RenderMode mode = ShapeBitmapRenderer::FillAll;
    int resolution = 0;
    bool accept = false;
    // The hook stands in for the modal dialog and holds the locals by reference, so changing
    // accept later switches its answer from cancel to OK without installing it again.
    rig.window->Host().Conversions().convertToBitmapDialog = [&](ShapeBitmapRenderer &r, const QVector<Shape *> &) {
        mode = ShapeBitmapRenderer::RenderMode(r.renderMode);
        resolution = r.resolution;
        return accept;
    };
    // Cancelled: nothing changes and auto-saving runs again.
    rig.prefs.AutoSaveSeconds = 60;
    Trigger(rig, "actionConvert_to_Bitmap");
    EXPECT_EQ(mode, ShapeBitmapRenderer::NoFill);
    EXPECT_EQ(resolution, 254);
    EXPECT_EQ(rig.Steps(), 0);
    // The test never starts the timer itself, so a running timer here was started by the cancelled
    // command.
    EXPECT_TRUE(rig.window->Host().AutoSaves().AutoSaveTimerRunning());

    accept = true;
    Trigger(rig, "actionConvert_to_Bitmap");
    EXPECT_EQ(rig.Newest(), "Convert shapes to bitmap");
    ASSERT_EQ(rig.TopLevel().size(), 1);
    EXPECT_EQ(rig.TopLevel()[0]->Type(), Shape::Type_Bitmap);
    rig.Undo();
    // The comparison is by pointer: undo has to bring back the same object, still locked, and not
    // an equal copy.
    EXPECT_EQ(rig.TopLevel(), QVector<Shape *>{a});
    EXPECT_TRUE(a->IsLocked());
    // The rig was declared first and so outlives the captured locals. Clearing the hook keeps the
    // window from holding references to them.
    rig.window->Host().Conversions().convertToBitmapDialog = nullptr;
}

TEST(CleanUpCommands, DuplicatesAcrossGroupsDeleteInOneStep)
{
    CommandRig rig;
    Shape *c1 = rig.Circle(50, 50, 10);
    auto *group = new GroupShape;
    auto *c2 = new EllipseShape;
    c2->radiusX = c2->radiusY = 10;
    c2->xform = XForm::FromTranslation(Point2(50, 50));
    c2->cutSetting = CutSettingForLayer(0, false);
    group->AddChild(c2, false);
    group->AddChild(rig.Poly({Point2(0, 0), Point2(5, 0), Point2(5, 5)}, true), false);
    // The triangle was added last, so it is the group's tail. It duplicates nothing, which keeps
    // the expected count at one.
    static_cast<Shape *>(group->children.tail)->cutSetting = CutSettingForLayer(0, false);
    rig.Add(group);

    gNotices.clear();
    rig.Run("actionDelete_Duplicate_Shapes");
    ASSERT_EQ(gNotices.size(), 1); // answered No (the default)
    EXPECT_EQ(gNotices[0], "Duplicates found: 1 duplicate shapes were found - would you like to delete them?");
    EXPECT_EQ(rig.Steps(), 0);

    // This handler agrees without recording anything, so the deletion goes ahead and gNotices
    // stays as it was.
    SetAskYesNoHandler([](const QString &, const QString &, bool, bool) { return true; });
    rig.Run("actionDelete_Duplicate_Shapes");
    EXPECT_EQ(rig.Newest(), "Delete shapes");
    // Either circle may be the one deleted. The first counts if it has a neighbour or heads the
    // project's list, the second if it still has a parent group. With the grouped one gone the sum
    // is 1 + 0, with the other gone 0 + 1.
    const int circles = (c1->next || c1->prev || CurrentProject()->shapes.head == c1) + (c2->parent ? 1 : 0);
    EXPECT_EQ(circles, 1);
    // The recording handler has to be back before the last part, which reads its message from
    // gNotices.
    SetAskYesNoHandler(RecordNotice);

    gNotices.clear();
    rig.Undo();
    // Undo has restored both circles, but with one selected there is no pair to find: the search
    // keeps to the selection.
    rig.Select({c1});
    rig.Run("actionDelete_Duplicate_Shapes");
    EXPECT_EQ(gNotices, QStringList{"No duplicates found: No duplicate shapes found"});
}

TEST(CleanUpCommands, OverlappingLinesGoFromTheLaterShape)
{
    CommandRig rig;
    PathShape *left = rig.Square(0, 0, 10);
    PathShape *right = rig.Square(10, 0, 10); // shares the edge x = 10
    // Unlike the default handler this one records the question and also answers Yes, so one run
    // checks both the message and the deletion.
    SetAskYesNoHandler([](const QString &title, const QString &text, bool, bool) {
        gNotices << title + QStringLiteral(": ") + text;
        return true;
    });
    gNotices.clear();
    rig.Run("actionDelete_Overlapping_Lines");
    EXPECT_EQ(gNotices, QStringList{"Overlaps found: 1 overlapping lines were found - would you like to delete them?"});
    // The shared edge goes from one square only (the finder reports the pair once).
    EXPECT_EQ(left->prims.size() + right->prims.size(), 7);
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_EQ(rig.Newest(), "Delete overlapping lines");
    rig.Undo();
    EXPECT_EQ(left->prims.size() + right->prims.size(), 8);
    EXPECT_TRUE(left->IsClosed());
    EXPECT_TRUE(right->IsClosed());

    gNotices.clear();
    rig.Select({left});
    rig.Run("actionDelete_Overlapping_Lines");
    EXPECT_EQ(gNotices, QStringList{"No overlaps found: No overlapping lines found"});
    // The handler is set through a free function and not on the rig, so it is put back for
    // whatever runs next.
    SetAskYesNoHandler(RecordNotice);
}

TEST(CleanUpCommands, ClosePathAndFlattenArray)
{
    CommandRig rig;
    // The gap is the distance from the last point to the first: 0.2 here, then 0.3, 8 and 0.1. The
    // first two are close enough to close and 8 is not. The locked path has the smallest gap, so
    // only its lock can explain why it stays open.
    PathShape *a = rig.Add(CommandRig::Poly({Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 0.2f)}, false));
    PathShape *b = rig.Add(CommandRig::Poly({Point2(20, 0), Point2(30, 0), Point2(30, 10), Point2(20, 0.3f)}, false));
    PathShape *far = rig.Add(CommandRig::Poly({Point2(40, 0), Point2(50, 0), Point2(50, 10), Point2(40, 8)}, false));
    PathShape *locked = rig.Add(CommandRig::Poly({Point2(60, 0), Point2(70, 0), Point2(70, 10), Point2(60, 0.1f)}, false));
    locked->SetLocked(true);
    rig.Select({a, b, far, locked});
    rig.Run("actionClose_Path");
    EXPECT_EQ(rig.Newest(), "Close paths");
    // One undo entry holds a step for each path that was closed, so the far and locked ones leave
    // no trace in it.
    EXPECT_EQ(rig.NewestSteps(), (QStringList{"Close path", "Close path"}));
    EXPECT_TRUE(a->IsClosed());
    EXPECT_TRUE(b->IsClosed());
    EXPECT_FALSE(far->IsClosed());
    EXPECT_FALSE(locked->IsClosed());

    // Nothing to close: nothing recorded.
    const int steps = rig.Steps();
    rig.Select({far});
    rig.Run("actionClose_Path");
    EXPECT_EQ(rig.Steps(), steps);

    // Flatten: the copies become shapes, the array goes, its source stays.
    Shape *source = rig.Square(100, 100, 10);
    auto *array = rig.Add(new ArrayShape);
    array->builder.columns = 3;
    array->builder.columnSpacing = 5;
    array->AddSources({source});
    Shape *otherSource = rig.Square(200, 100, 10);
    auto *other = rig.Add(new ArrayShape);
    other->AddSources({otherSource});
    rig.Select({source, otherSource});
    // The selected sources belong to two different arrays, and in that case the command records
    // nothing.
    rig.Run("actionFlatten_Array");
    EXPECT_EQ(rig.Steps(), steps);

    const int before = rig.TopLevel().size();
    rig.Select({source});
    rig.Run("actionFlatten_Array");
    EXPECT_EQ(rig.Newest(), "Flatten Virtual Grid Array");
    // Three columns are the source and two copies. The top level loses the array and gains the
    // copies, a net growth of one.
    EXPECT_EQ(rig.TopLevel().size(), before - 1 + 2);
    EXPECT_FALSE(rig.TopLevel().contains(array));
    EXPECT_TRUE(rig.TopLevel().contains(source));
    // The source's link back to its array must be cleared as well, or it would still point at the
    // array that was removed.
    EXPECT_EQ(source->arrayUser, nullptr);
}

TEST(LinkCommands, CropPathsAndTextPaths)
{
    CommandRig rig;
    BitmapShape *image = rig.Picture(50, 50);
    Shape *circle = rig.Circle(50, 50, 8);
    // Either order links the circle as the crop path.
    for (const QVector<Shape *> &order : {QVector<Shape *>{image, circle}, QVector<Shape *>{circle, image}}) {
        rig.Select(order);
        Trigger(rig, "actionApply_Crop_Path_to_Image");
        EXPECT_EQ(rig.Newest(), "Apply Crop to Image");
        EXPECT_EQ(image->mask, circle);
        // Undoing inside the loop unlinks the circle again, so the second order starts from the
        // same state as the first.
        rig.Undo();
        EXPECT_EQ(image->mask, nullptr);
    }
    // A lone bitmap does nothing.
    const int steps = rig.Steps();
    rig.Select({image});
    Trigger(rig, "actionApply_Crop_Path_to_Image");
    EXPECT_EQ(rig.Steps(), steps);

    // Removing through the crop path alone unlinks it; three shapes do nothing.
    rig.Select({image, circle});
    Trigger(rig, "actionApply_Crop_Path_to_Image");
    Shape *third = rig.Square(0, 0, 5);
    rig.Select({image, circle, third});
    const int linked = rig.Steps();
    Trigger(rig, "actionRemove_Crop_from_Image");
    Trigger(rig, "actionFlatten_Image_Crop");
    EXPECT_EQ(rig.Steps(), linked);
    rig.Select({circle});
    Trigger(rig, "actionRemove_Crop_from_Image");
    EXPECT_EQ(rig.Newest(), "Remove Crop from Image");
    EXPECT_EQ(image->mask, nullptr);
    // Removing the crop only breaks the link; the circle remains a shape of the document.
    EXPECT_TRUE(rig.TopLevel().contains(circle));

    // The link was removed just above, so it is made again to give the flatten command a mask to
    // work on.
    rig.Select({image, circle});
    Trigger(rig, "actionApply_Crop_Path_to_Image");
    rig.Select({image});
    Trigger(rig, "actionFlatten_Image_Crop");
    EXPECT_EQ(rig.Newest(), "Flatten Image Mask");

    // A text and a group: nothing; a text and a path: the text follows it.
    auto *text = rig.Add(new TextShape);
    text->height = 5;
    text->SetText(QStringLiteral("A"));
    auto *group = new GroupShape;
    group->AddChild(CommandRig::Poly({Point2(0, 0), Point2(5, 0), Point2(5, 5)}, true), false);
    rig.Add(group);
    rig.Select({text, group});
    const int before = rig.Steps();
    Trigger(rig, "actionApply_Path_to_Text");
    EXPECT_EQ(rig.Steps(), before);
    Shape *line = rig.Line(Point2(0, 200), Point2(100, 200));
    rig.Select({line, text});
    Trigger(rig, "actionApply_Path_to_Text");
    EXPECT_EQ(rig.Newest(), "Apply Path to Text");
    EXPECT_EQ(text->followedPath, line);
}

TEST(LinkCommands, RemoveBackupPathIsOneEntryPerSelection)
{
    CommandRig rig;
    auto *plain = rig.Add(new TextShape);
    rig.Select({plain});
    Trigger(rig, "actionRemove_Backup_Path");
    EXPECT_EQ(rig.Steps(), 0);

    auto *saved = rig.Add(new TextShape);
    // The backup path is set directly on the text and is not added to the document, so it makes no
    // undo step of its own.
    saved->backupPath = CommandRig::Poly({Point2(0, 0), Point2(5, 0), Point2(5, 5)}, true);
    // The text without a backup path does not block the command for the one that has it.
    rig.Select({plain, saved});
    Trigger(rig, "actionRemove_Backup_Path");
    EXPECT_EQ(rig.Newest(), "Convert to Text");
    EXPECT_EQ(saved->backupPath, nullptr);
    rig.Undo();
    EXPECT_NE(saved->backupPath, nullptr);
}

TEST(CleanUpCommands, JoinAndOutlineThroughTheirActions)
{
    CommandRig rig;
    rig.prefs.AutoSaveSeconds = 60;
    // The timer runs beforehand, so the checks below show that it is still or again running after
    // a join that did nothing and after one that succeeded.
    rig.window->Host().AutoSaves().StartAutoSaveTimer();
    Shape *closed = rig.Square(0, 0, 10);
    rig.Select({closed});
    rig.Run("actionAuto_Join_selected_shapes");
    EXPECT_EQ(rig.Steps(), 0);
    EXPECT_TRUE(rig.window->Host().AutoSaves().AutoSaveTimerRunning());

    // The two lines meet at (60, 0), which gives the join a pair of open ends; the closed square
    // above had none to offer.
    Shape *a = rig.Line(Point2(50, 0), Point2(60, 0));
    Shape *b = rig.Line(Point2(60, 0), Point2(60, 10));
    rig.Select({a, b});
    rig.Run("actionAuto_Join_selected_shapes");
    EXPECT_EQ(rig.Newest(), "Join shapes");
    EXPECT_TRUE(rig.window->Host().AutoSaves().AutoSaveTimerRunning());

    Shape *c1 = rig.Circle(200, 200, 10);
    Shape *c2 = rig.Circle(300, 200, 10);
    rig.Select({c1, c2});
    rig.Run("actionRubber_band_outline_from_selection");
    EXPECT_EQ(rig.Newest(), "Commputed Hull");
    // The second step selects the new outline, which is why it can be read from the selection
    // below.
    EXPECT_EQ(rig.NewestSteps(), (QStringList{"Commputed Hull", "Select object"}));
    ASSERT_EQ(rig.Selected().size(), 1);
    EXPECT_TRUE(rig.Selected()[0]->IsClosed());
    // The circles reach from 200 - 10 = 190 to 300 + 10 = 310, so an outline around both is 120
    // wide.
    EXPECT_NEAR(rig.Selected()[0]->Bounds().width, 120, 0.2);

}
