// The grid array dialog on its own: counts fitted to a typed total, the spacing kept across a
// switch of spacing mode, and previews that leave nothing behind.
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/PathShape.h"
#include "tests/CoreGui/laser/GCodeTestShapes.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/design/GridArrayDialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

PathShape *Square(float x, float y, float size) { return kxtest::Square(nullptr, x, y, size); }

int ShapeCount(const Project &project) { return project.ShapeCount(); }

struct GridRig
{
    GridRig() { project.AddShape(square, false); }
    ~GridRig() { project.RemoveShape(square, false), delete square; }
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    Project project;
    kxtest::ScopedProject projectScope{&project};
    PathShape *square = Square(0, 0, 10);
};

} // namespace

TEST(GridArrayDialog, CountForTotalTable)
{
    struct Case
    {
        float total, spacing, size;
        bool centres;
        int count;
    } cases[] = {
        {100, 5, 10, false, 7},   // floor((5 + 100) / (5 + 10))
        {100, 15, 10, true, 7},   // floor((15 + 100 - 10) / 15)
        {100, 5, 0, false, 1},    // a source without width
        {8, 5, 10, false, 1},     // the source alone is wider
        {100, -5, 10, false, 19}, // overlapping copies: ceil((-5 + 100) / (-5 + 10))
        {100, 0, 10, true, 1},    // centres without a pitch
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridCountForTotal(c.total, c.spacing, c.size, c.centres), c.count)
            << c.total << " " << c.spacing << " " << c.size;
}

TEST(GridArrayDialog, TotalWidthAndSpacingModeOnAFlatPreview)
{
    GridRig rig;
    rig.prefs.GridArray_CreateVirtual = false;
    {
        GridArrayDialog dialog(nullptr, true, nullptr, {rig.square});
        dialog.show();
        EXPECT_FALSE(dialog.cbVirtualArray->isChecked());
        dialog.sbTotalWidth->setValue(100);
        EXPECT_EQ(dialog.sbCols->value(), 7);
        EXPECT_DOUBLE_EQ(dialog.sbTotalWidth->value(), 100);
        // Square, the 6 copies of the preview and the dialog's unused virtual array.
        EXPECT_EQ(ShapeCount(rig.project), 1 + 6 + 1);

        dialog.rbColSpaceCenters->click();
        EXPECT_NEAR(dialog.sbColSpacing->value(), 15, 1e-3);
        const Rect2 far = dialog.flatSettings.copies.back()->Bounds();
        dialog.rbColSpaceEdges->click();
        EXPECT_NEAR(dialog.sbColSpacing->value(), 5, 1e-3);
        EXPECT_NEAR(dialog.flatSettings.copies.back()->Bounds().x, far.x, 1e-3);
        EXPECT_NEAR(far.x, 6 * 15, 1e-3);
    }
    EXPECT_EQ(ShapeCount(rig.project), 1); // the dialog's end takes its preview away
}

TEST(GridArrayDialog, TogglingVirtualTwiceLeavesNoStrayCopies)
{
    GridRig rig;
    rig.prefs.GridArray_CreateVirtual = true;
    GridArrayDialog dialog(nullptr, true, nullptr, {rig.square});
    dialog.show();
    dialog.sbCols->setValue(3);
    ASSERT_TRUE(dialog.virtualMode);
    EXPECT_EQ(ShapeCount(rig.project), 2); // the square and the array
    const Rect2 virtualBounds = dialog.array->Bounds();
    EXPECT_NEAR(virtualBounds.width, 40, 1e-3);
    dialog.cbVirtualArray->click();
    EXPECT_FALSE(dialog.virtualMode);
    dialog.sbCols->setValue(3);
    EXPECT_EQ(ShapeCount(rig.project), 4);
    dialog.cbVirtualArray->click();
    dialog.sbCols->setValue(2);
    dialog.sbCols->setValue(3);
    EXPECT_TRUE(dialog.virtualMode);
    EXPECT_EQ(ShapeCount(rig.project), 2);
    EXPECT_NEAR(dialog.array->Bounds().width, virtualBounds.width, 1e-3);
}

// Tab goes down the dialog as it reads: the random orientation row comes before the
// variable text row and Create Virtual Array, and the buttons last.
TEST(GridArrayDialog, TabFollowsTheRowsTopToBottom)
{
    GridRig rig;
    GridArrayDialog dialog(nullptr, true, nullptr, {rig.square});
    dialog.show();
    QStringList chain;
    QWidget *w = dialog.sbCols;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != dialog.sbCols);
    const QStringList expected = {"cbRowMirrorAltsY", "cbRandomOrientation", "sbRandomSeed", "cbIncVariableText",
                                  "sbVariableInc", "cbVirtualArray", "cbGroupResults", "cbSelectResults"};
    int at = -1;
    for (const QString &name : expected) {
        const int next = chain.indexOf(name);
        EXPECT_GT(next, at) << name.toStdString() << " in " << chain.join(' ').toStdString();
        at = next;
    }
}
