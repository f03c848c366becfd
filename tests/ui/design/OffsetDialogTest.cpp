// The offset dialog: remembered settings, the live preview in both directions, and a cancel
// that leaves the project and the settings as they were.
#include "core/base/DisplayUnits.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "tests/CoreGui/laser/GCodeTestShapes.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/design/OffsetDialog.h"
#include "ui/widgets/NumericFields.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Clicks the button's indicator: a short label does not fill a wide button.
void Click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Holds a 10 mm square in a project with preferences of its own. A dialog from Open points at the
// square, so a test declares it after the rig and it is destroyed first.
struct OffsetRig
{
    OffsetRig()
    {
        square = kxtest::Square(nullptr, 0, 0, 10);
        project.AddShape(square, false);
    }
    ~OffsetRig()
    {
        project.RemoveShape(square, false);
        delete square;
    }
    // Preferences must be set before this call, because the dialog takes its opening values from
    // them.
    std::unique_ptr<OffsetDialog> Open()
    {
        auto dialog = std::make_unique<OffsetDialog>(nullptr, QVector<Shape *>{square});
        dialog->show();
        QTest::qWait(30); // the first preview runs on a timer
        return dialog;
    }
    // A missing preview gives -1, so a width check fails on it instead of reading through a null
    // pointer.
    static float Width(Shape *s) { return s ? s->Bounds().width : -1.0f; }

    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    Project project;
    kxtest::ScopedProject projectScope{&project};
    PathShape *square = nullptr;
};

} // namespace

TEST(OffsetDialog, BothDirectionsPreviewOutwardFirstAndStoreTheSettings)
{
    OffsetRig rig;
    rig.prefs.OffsetDistance = 3;
    // Direction 0 is outward, 1 inward and 2 both; corners 1 is the square corner, as the buttons
    // below confirm.
    rig.prefs.OffsetDirection = 2;
    rig.prefs.OffsetCorners = 1;
    rig.prefs.OffsetDeleteOriginals = true;
    auto dialog = rig.Open();
    EXPECT_TRUE(dialog->rbBoth->isChecked());
    EXPECT_TRUE(dialog->rbSquareCorner->isChecked());
    EXPECT_TRUE(dialog->cbDeleteOriginal->isChecked());
    EXPECT_DOUBLE_EQ(dialog->sbDistance->value(), 3);
    // The square and two previews. Each side moves by the distance, so the widths are 10 + 2 * 3 =
    // 16 and 10 - 2 * 3 = 4.
    EXPECT_EQ(rig.project.ShapeCount(), 3);
    EXPECT_NEAR(OffsetRig::Width(dialog->previewOut), 16, 0.05);
    EXPECT_NEAR(OffsetRig::Width(dialog->previewIn), 4, 0.05);

    Click(dialog->rbOutward);
    // The second preview exists only for both directions. With one direction the result is in
    // previewOut, even when it runs inward, as the next click shows.
    EXPECT_EQ(dialog->previewIn, nullptr);
    EXPECT_EQ(rig.project.ShapeCount(), 2);
    Click(dialog->rbInward);
    EXPECT_NEAR(OffsetRig::Width(dialog->previewOut), 4, 0.05);
    dialog->sbDistance->setValue(2);
    EXPECT_NEAR(OffsetRig::Width(dialog->previewOut), 6, 0.05);
    // 10 - 2 * 6 is negative, so the old preview must go and no new shape may take its place.
    dialog->sbDistance->setValue(6); // nothing left inside
    EXPECT_EQ(dialog->previewOut, nullptr);
    EXPECT_EQ(rig.project.ShapeCount(), 1);
    dialog->sbDistance->setValue(2);

    // Leaving the field unchanged does not recompute; a changed value does.
    Shape *before = dialog->previewOut;
    // An unchanged pointer shows that the preview was not built again.
    emit dialog->sbDistance->editingFinished();
    EXPECT_EQ(dialog->previewOut, before);
    {
        // Blocked signals keep the dialog from hearing of the new value, so only editingFinished
        // can bring it up to date. The block ends before that emit, since a blocked spin box would
        // send nothing.
        const QSignalBlocker block(dialog->sbDistance);
        dialog->sbDistance->setValue(1);
    }
    emit dialog->sbDistance->editingFinished();
    EXPECT_NEAR(OffsetRig::Width(dialog->previewOut), 8, 0.05);

    Click(dialog->cbSelectResult);
    // Storing also removes the preview, which leaves only the square in the project. The original
    // stays although its deletion is switched on.
    dialog->StoreSettings();
    EXPECT_EQ(rig.project.ShapeCount(), 1);
    EXPECT_FLOAT_EQ(rig.prefs.OffsetDistance, 1);
    EXPECT_EQ(rig.prefs.OffsetDirection, 1);
    EXPECT_EQ(rig.prefs.OffsetCorners, 1);
    EXPECT_TRUE(rig.prefs.OffsetSelectOutput);
    EXPECT_TRUE(rig.prefs.OffsetDeleteOriginals);
    EXPECT_FALSE(rig.prefs.OffsetOuterOnly);
}

TEST(OffsetDialog, CancelLeavesProjectAndSettingsAlone)
{
    OffsetRig rig;
    {
        auto dialog = rig.Open();
        // The default settings give one outward preview beside the square.
        EXPECT_EQ(rig.project.ShapeCount(), 2);
        Click(dialog->rbBoth);
        EXPECT_TRUE(dialog->rbBoth->isChecked());
        dialog->sbDistance->setValue(4);
        EXPECT_NE(dialog->previewIn, nullptr);
        EXPECT_EQ(rig.project.ShapeCount(), 3);
        dialog->reject();
    }
    EXPECT_EQ(rig.project.ShapeCount(), 1);
    // Fresh preferences to compare with: neither the distance 4 nor the direction 2 of the
    // cancelled dialog may have been stored.
    const Prefs defaults;
    EXPECT_FLOAT_EQ(rig.prefs.OffsetDistance, defaults.OffsetDistance);
    EXPECT_EQ(rig.prefs.OffsetDirection, 0);
}

TEST(OffsetDialog, InchDisplayShowsAndStoresMillimetres)
{
    OffsetRig rig;
    // The unit index is global, so it is kept here and put back at the end for the tests that
    // follow. Index 2 shows inches.
    const int units = DisplayUnitIndex;
    DisplayUnitIndex = 2;
    rig.prefs.OffsetDistance = 25.4f;
    auto dialog = rig.Open();
    EXPECT_EQ(dialog->sbDistance->text(), QStringLiteral("1.0000"));
    // Geometry stays in millimetres: 10 + 50.8 = 60.8. Storing must likewise write 25.4 and not
    // the 1 that is shown.
    EXPECT_NEAR(OffsetRig::Width(dialog->previewOut), 10 + 2 * 25.4, 0.05);
    dialog->StoreSettings();
    EXPECT_FLOAT_EQ(rig.prefs.OffsetDistance, 25.4f);
    DisplayUnitIndex = units;
}
