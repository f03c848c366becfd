// The cylinder correction set-up: what Cancel puts back and how "Show Valid Boundary"
// replaces its rectangle.
#include "tests/geometry/vector/OperationUndoFixture.h"

#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/device/DeviceProfile.h"
#include "core/undo/UndoCreateShapes.h"
#include "ui/machine/ProjectionSetupDialog.h"
#include "ui/mainwindow/JobGate.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Runs the dialog on a dummy protocol with a stored correction, and replaces the host callbacks so
// that no main window is needed.
class CylinderSetup : public OperationUndoTest
{
protected:
    void SetUp() override
    {
        OperationUndoTest::SetUp();
        device.SetDeviceProfile(&profile);
        // The state Cancel has to restore: on, axis 1, diameter 80, mirror distance 120, not
        // convex. If this fails, the test body is skipped.
        ASSERT_TRUE(device.SetCylinderCorrection(true, 1, 80.0f, 120.0f, false));
        dialog = std::make_unique<ProjectionSetupDialog>(&device);
        // The dialog's fields are filled by its caller and before show(), so the widgets can start
        // from the stored values.
        device.GetCylinderCorrection(dialog->enabled, dialog->axis, dialog->diameter,
                                     dialog->mirrorDistance, dialog->convex);
        design = Square(10, 10);
        dialog->host.gatherOutputShapes = [this](QVector<Shape *> &shapes) {
            shapes = {design};
            return true;
        };
        dialog->host.checkCylinderCorrection = [this](const QVector<Shape *> &, Rect2 &area) {
            // Makes the area as wide as the current diameter, so the width of a rectangle tells
            // which diameter it was drawn for.
            area = Rect2(0, 0, dialog->diameter, 40);
            return 1;
        };
        // Uses the real drawing function, so rectangles and undo steps land in the actual
        // document.
        dialog->host.showValidCorrectionArea = [](const Rect2 &area) { JobGate::ShowValidCorrectionArea(area); };
        dialog->show();
    }
    void TearDown() override
    {
        // The dialog holds a pointer to the device, so it goes first, before the device and the
        // document are reset.
        dialog.reset();
        device.SetDeviceProfile(nullptr);
        OperationUndoTest::TearDown();
    }
    // Returns whatever is at the top level apart from the design, so an ellipse added by a test is
    // counted too.
    QVector<Shape *> Rectangles() const
    {
        QVector<Shape *> out;
        for (Shape *s : TopLevel())
            if (s != design)
                out << s;
        return out;
    }

    DeviceProfile profile;
    Protocol_Dummy device;
    std::unique_ptr<ProjectionSetupDialog> dialog;
    Shape *design = nullptr;
};

} // namespace

TEST_F(CylinderSetup, ShowsTheStoredValuesAndDisablesWhenOff)
{
    EXPECT_TRUE(dialog->cbEnable->isChecked());
    EXPECT_TRUE(dialog->rbUseY->isChecked());
    EXPECT_TRUE(dialog->rbConcave->isChecked());
    EXPECT_DOUBLE_EQ(dialog->sbDiameter->value(), 80.0);
    dialog->cbEnable->setChecked(false);
    // The casts give the list one common element type, which a braced list of different widget
    // classes lacks.
    for (QWidget *w : {static_cast<QWidget *>(dialog->rbUseX), static_cast<QWidget *>(dialog->sbFocus),
                       static_cast<QWidget *>(dialog->pbShowValid), static_cast<QWidget *>(dialog->pbConcave)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The buttons must stay usable, or switching the correction off could not be confirmed.
    EXPECT_TRUE(dialog->buttonBox->isEnabled());
}

TEST_F(CylinderSetup, CancelAfterShowValidPutsTheProtocolBackAndKeepsTheRectangle)
{
    dialog->sbDiameter->setValue(60.0);
    dialog->pbUseX->click();
    QTest::mouseClick(dialog->pbShowValid, Qt::LeftButton);
    // The start values differ from the results expected below, so a getter that wrote nothing
    // would be caught.
    bool on = false, convex = true;
    int axis = -1;
    float diameter = 0.0f, focus = 0.0f;
    device.GetCylinderCorrection(on, axis, diameter, focus, convex);
    // Showing the boundary writes the edited values to the protocol right away, with X as axis 0,
    // which is why Cancel has something to undo.
    EXPECT_EQ(axis, 0);
    EXPECT_FLOAT_EQ(diameter, 60.0f);
    ASSERT_EQ(Rectangles().size(), 1);

    QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    device.GetCylinderCorrection(on, axis, diameter, focus, convex);
    EXPECT_TRUE(on);
    EXPECT_EQ(axis, 1);
    EXPECT_FLOAT_EQ(diameter, 80.0f);
    EXPECT_FLOAT_EQ(focus, 120.0f);
    EXPECT_FALSE(convex);
    // The rectangle is an ordinary document shape by now, and Cancel restores the protocol
    // settings without touching it.
    EXPECT_EQ(Rectangles().size(), 1);
}

TEST_F(CylinderSetup, ASecondShowReplacesTheRectangleButNeverABuriedStep)
{
    const int steps = UndoCount();
    QTest::mouseClick(dialog->pbShowValid, Qt::LeftButton);
    dialog->sbDiameter->setValue(70.0);
    QTest::mouseClick(dialog->pbShowValid, Qt::LeftButton);
    QVector<Shape *> shown = Rectangles();
    ASSERT_EQ(shown.size(), 1);
    // A width of 70 proves that the remaining rectangle is the second one, not the first one of
    // 80.
    EXPECT_NEAR(shown[0]->Bounds().width, 70.0f, 1e-3f);
    EXPECT_EQ(UndoCount(), steps + 1);

    // Another step on top: the rectangle under it stays, a new one is added.
    ProgramUndoStack().Push(new UndoCreateEllipse(Point2(5, 5), Point2(2, 2), 0));
    dialog->sbDiameter->setValue(90.0);
    QTest::mouseClick(dialog->pbShowValid, Qt::LeftButton);
    // Three steps in all: the 70 mm rectangle, the ellipse and the new 90 mm rectangle.
    EXPECT_EQ(UndoCount(), steps + 3);
    EXPECT_EQ(Rectangles().size(), 3); // the two rectangles and the ellipse
    // Undoing everything leaves the design as it was, each step once.
    for (int i = 0; i < 3; ++i)
        ProgramUndoStack().Undo();
    // Three undos are enough, and the replaced 80 mm rectangle does not come back with them.
    EXPECT_EQ(TopLevel(), QVector<Shape *>{design});
}
