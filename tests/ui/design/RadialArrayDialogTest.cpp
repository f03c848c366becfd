// The circular array dialog: angle fields kept consistent, the preview's copies, and a cancel
// that leaves the project as it was.
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "tests/CoreGui/laser/GCodeTestShapes.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/design/RadialArrayDialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

PathShape *Square(float x, float y, float size) { return kxtest::Square(nullptr, x, y, size); }

int ShapeCount(const Project &project) { return project.ShapeCount(); }

} // namespace

TEST(RadialArrayDialog, StepEndAndCopiesStayConsistent)
{
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope(&prefs);
    prefs.RadialArray_UseLastAsCenter = false;
    Project project;
    kxtest::ScopedProject projectScope(&project);
    PathShape *square = Square(40, 0, 10);
    project.AddShape(square, false);
    {
        RadialArrayDialog dialog(nullptr, {square});
        dialog.show();
        EXPECT_DOUBLE_EQ(dialog.sbStep->value(), 45);
        EXPECT_EQ(ShapeCount(project), 8); // a full turn: the last step is the original
        EXPECT_DOUBLE_EQ(dialog.sbCenterX->value(), 45); // the selection's centre, in mm
        dialog.sbStep->setValue(30);
        EXPECT_DOUBLE_EQ(dialog.sbEnd->value(), 240);
        EXPECT_EQ(ShapeCount(project), 9);
        dialog.sbCopies->setValue(4);
        EXPECT_DOUBLE_EQ(dialog.sbStep->value(), 60);
        dialog.reject();
    }
    EXPECT_EQ(ShapeCount(project), 1);
    project.RemoveShape(square, false);
    delete square;
}
