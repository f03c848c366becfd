// The saved-positions editor and the move panel's list of them, on real widgets.
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/state/AppState.h"
#include "ui/machine/ArrowKeyHandler.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/machine/StoredCoordinatesEditor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Z is left out unless a test asks for it, so most entries can be written with a name and two
// coordinates in millimetres.
UserCoord Coord(const char *name, float x, float y, float z = 0, bool includeZ = false)
{
    UserCoord c;
    c.Name = QLatin1String(name);
    c.XPos = x;
    c.YPos = y;
    c.ZPos = z;
    c.IncludeZ = includeZ;
    return c;
}

QStringList Names(const QVector<UserCoord> &list)
{
    QStringList out;
    for (const UserCoord &c : list)
        out << c.Name;
    return out;
}

void PressOk(StoredCoordinatesEditor &editor)
{
    QTest::mouseClick(editor.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Switches the display units for one block and puts the earlier index back at its end, also when a
// failed ASSERT returns early. The member is initialised before the constructor body runs, so it
// catches the index from before the switch.
struct UnitsScope
{
    explicit UnitsScope(int index) : previous(DisplayUnitIndex) { SetDisplayUnits(index); }
    ~UnitsScope() { SetDisplayUnits(previous); }
    int previous;
};

} // namespace

TEST(SavedPositions, SortReorderAndOkStoreTheWorkingList)
{
    DeviceProfile profile;
    profile.UserCoords = {Coord("b", 1, 1), Coord("A", 2, 2), Coord("a", 3, 3)};
    {
        StoredCoordinatesEditor editor;
        editor.SetDeviceProfile(&profile);
        editor.show();
        QTest::mouseClick(editor.pbSortByName, Qt::LeftButton);
        // The sort ignores case: "A" and "a" both come before "b", where a plain character
        // comparison would give A, a, b only because capitals sort first.
        EXPECT_EQ(Names(editor.WorkingList()), QStringList({"A", "a", "b"}));
        EXPECT_EQ(editor.twList->topLevelItem(2)->text(0), QStringLiteral("b"));
        // The third row dragged to the top.
        QTreeWidgetItem *third = editor.twList->takeTopLevelItem(2);
        // Taking the row out and inserting it again stands in for a drag. Row 2 is "b" after the
        // sort, so moving it to the top turns A, a, b into b, A, a.
        editor.twList->insertTopLevelItem(0, third);
        // The working list is read only after pending events have run, so the editor may take up
        // the new row order through the event loop.
        QApplication::processEvents();
        EXPECT_EQ(Names(editor.WorkingList()), QStringList({"b", "A", "a"}));
        EXPECT_EQ(Names(profile.UserCoords), QStringList({"b", "A", "a"})) << "not before OK";
        QTest::mouseClick(editor.pbSortByName, Qt::LeftButton);
        // The second sort has put "b" last again, so the same move applies. The old pointer is
        // fetched anew rather than trusted to survive the sort.
        third = editor.twList->takeTopLevelItem(2);
        editor.twList->insertTopLevelItem(0, third);
        QApplication::processEvents();
        PressOk(editor);
    }
    EXPECT_EQ(Names(profile.UserCoords), QStringList({"b", "A", "a"}));

    // Cancel after edits leaves the device's list as it was.
    StoredCoordinatesEditor editor;
    editor.SetDeviceProfile(&profile);
    editor.show();
    // After this sort the working list is A, a, b, which differs from the device's b, A, a. A
    // Cancel that stored it would show in the check below.
    QTest::mouseClick(editor.pbSortByName, Qt::LeftButton);
    QTest::mouseClick(editor.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(Names(profile.UserCoords), QStringList({"b", "A", "a"}));
}

TEST(SavedPositions, NewEntryStartsAtTheHeadAndShowsItsPosition)
{
    DeviceProfile profile;
    StoredCoordinatesEditor editor;
    editor.SetDeviceProfile(&profile);
    // Set before the entry is added, because a new entry takes its coordinates from this position.
    editor.SetCurrentPosition(10, 20, 5);
    editor.SetZAllowed(true);
    editor.show();
    QTest::mouseClick(editor.pbAddNew, Qt::LeftButton);
    ASSERT_EQ(editor.twList->topLevelItemCount(), 1);
    EXPECT_EQ(editor.leName->text(), QStringLiteral("<None>"));
    EXPECT_TRUE(editor.grpEditInfo->isEnabled());
    // Selecting the text first makes the typed name replace "<None>" instead of joining it.
    editor.leName->selectAll();
    QTest::keyClicks(editor.leName, QStringLiteral("Jig"));
    QTest::mouseClick(editor.cbIncludeZ, Qt::LeftButton);
    // The same row pointer is used through all later edits, so the editor has to update the row in
    // place and not rebuild it.
    QTreeWidgetItem *row = editor.twList->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("Jig"));
    EXPECT_EQ(row->text(1), QStringLiteral("X: 10.00, Y: 20.00, Z: 5.00"));
    {
        UnitsScope inches(2);
        editor.sbXPos->setValue(1.0); // one inch
        // Changing one value rewrites the whole row in the current units, with four decimals for
        // inches: 20 / 25.4 = 0.7874 and 5 / 25.4 = 0.1969.
        EXPECT_EQ(row->text(1), QStringLiteral("X: 1.0000, Y: 0.7874, Z: 0.1969"));
    }
    PressOk(editor);
    ASSERT_EQ(profile.UserCoords.size(), 1);
    // The inch typed above is kept in millimetres, so it stays 25.4 although the units were
    // switched back before OK.
    EXPECT_NEAR(profile.UserCoords[0].XPos, 25.4, 1e-4);
    EXPECT_TRUE(profile.UserCoords[0].IncludeZ);
}

TEST(SavedPositions, DeletingTheOnlyRowEmptiesTheEditor)
{
    DeviceProfile profile;
    profile.UserCoords = {Coord("Home", 1, 2)};
    StoredCoordinatesEditor editor;
    editor.SetDeviceProfile(&profile);
    editor.show();
    QTreeWidgetItem *row = editor.twList->topLevelItem(0);
    editor.twList->setCurrentItem(row);
    // Item views get their mouse events on the viewport, and visualItemRect() uses the viewport's
    // coordinates, so the click must go there.
    QTest::mouseClick(editor.twList->viewport(), Qt::LeftButton, {},
                      editor.twList->visualItemRect(row).center());
    EXPECT_EQ(editor.leName->text(), QStringLiteral("Home"));
    QTest::mouseClick(editor.pbDelete, Qt::LeftButton);
    EXPECT_EQ(editor.twList->topLevelItemCount(), 0);
    EXPECT_TRUE(editor.leName->text().isEmpty());
    // With no entry left the fields are cleared and locked, so nothing can be typed into an entry
    // that is gone.
    EXPECT_FALSE(editor.grpEditInfo->isEnabled());
    EXPECT_TRUE(editor.WorkingList().isEmpty());
}

TEST(SavedPositions, PanelListsThemWithZMarkAndKeepsTheChosenOne)
{
    DeviceProfile profile;
    profile.UserCoords = {Coord("Home", 0, 0, 5, true), Coord("Jig", 100, 50)};
    // The panel finds the profile through the application state. The pointer refers to a local, so
    // it is reset before the test ends.
    App().CurrentDeviceProfile = &profile;
    MoveLaserWidget panel;
    ASSERT_EQ(panel.cbSavedPositions->count(), 2);
    EXPECT_EQ(panel.cbSavedPositions->itemText(0), QStringLiteral("Home {Z}"));
    EXPECT_EQ(panel.cbSavedPositions->itemData(1).value<UserCoord>().XPos, 100.0f);
    panel.cbSavedPositions->setCurrentIndex(1);
    // Putting an entry in front moves "Jig" from index 1 to 2. A refresh that kept the index would
    // end up on "Home {Z}".
    profile.UserCoords.prepend(Coord("New", 1, 1));
    panel.RefreshSavedPositions();
    EXPECT_EQ(panel.cbSavedPositions->currentText(), QStringLiteral("Jig"));
    App().CurrentDeviceProfile = nullptr;
}

namespace {

// A dialog that records the keys reaching it, with a spin box that would normally use the arrow
// keys itself. The filter sits on the spin box and has the dialog as its target.
class NudgeDialog : public QDialog
{
public:
    NudgeDialog()
    {
        auto *l = new QVBoxLayout(this);
        spin = new QDoubleSpinBox(this);
        spin->setRange(0, 100);
        spin->setValue(50);
        l->addWidget(spin);
        filter.SetTarget(this);
        spin->installEventFilter(&filter);
    }
    QDoubleSpinBox *spin;
    ArrowKeyHandler filter{this};
    QList<int> keys;
    Qt::KeyboardModifiers lastMods;

protected:
    // Does not call the base class, so no key closes the dialog during the test.
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Shift)
            return; // the modifier's own press, which the spin box passes up
        keys << e->key();
        lastMods = e->modifiers();
    }
};

} // namespace

TEST(ArrowKeys, GoToTheDialogOtherKeysStayWithTheChild)
{
    NudgeDialog dialog;
    dialog.show();
    dialog.spin->setFocus();
    QTest::keyClick(dialog.spin, Qt::Key_Up);
    QTest::keyClick(dialog.spin, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(dialog.keys, QList<int>({Qt::Key_Up, Qt::Key_Left}));
    EXPECT_EQ(dialog.lastMods, Qt::ShiftModifier);
    // An Up that had reached the spin box would have made this 51.
    EXPECT_EQ(dialog.spin->value(), 50.0);
    QTest::keyClick(dialog.spin, Qt::Key_PageUp);
    // Page Up is left to the spin box, which moves ten steps, 50 to 60; the dialog's list stays at
    // two keys.
    EXPECT_EQ(dialog.spin->value(), 60.0);
    EXPECT_EQ(dialog.keys.size(), 2);
}
