// The layer list's row dragging, the port list's pop-up signal and the device choice.
#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/widgets/QDeviceComboBox.h"
#include "ui/widgets/QDragTreeWidget.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Hands the drag events straight to the handlers, as a drag inside the list does.
struct DragTree : QDragTreeWidget
{
    using QDragTreeWidget::dragEnterEvent;
    using QDragTreeWidget::dropEvent;
};

// Four top-level rows a to d, with the child a1 under a, in a tree that is shown and laid out so
// that the tests can aim drops at real positions.
struct Rows
{
    Rows()
    {
        tree.setColumnCount(1);
        tree.setDragDropMode(QAbstractItemView::InternalMove);
        for (const char *name : {"a", "b", "c", "d"})
            tree.addTopLevelItem(new QTreeWidgetItem(QStringList(QLatin1String(name))));
        // The child serves two checks: a moved row must carry it along, and dragging the child
        // itself must move nothing.
        tree.topLevelItem(0)->addChild(new QTreeWidgetItem(QStringList(QStringLiteral("a1"))));
        tree.resize(200, 200);
        tree.show();
        // Item rectangles come from the finished layout, so this has to happen before RowCentre is
        // first asked.
        tree.doItemsLayout();
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            names << tree.topLevelItem(i)->text(0);
        return names;
    }
    // The events carry empty mime data, so the current item is the only thing that tells the tree
    // which row is being dragged. Enter and drop happen at the same point, in viewport
    // coordinates.
    void Drag(QTreeWidgetItem *item, const QPoint &at)
    {
        tree.setCurrentItem(item);
        QMimeData mime;
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        tree.dragEnterEvent(&enter);
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        tree.dropEvent(&drop);
    }
    QPoint RowCentre(int row) const { return tree.visualItemRect(tree.topLevelItem(row)).center(); }

    DragTree tree;
};

} // namespace

// Row 0 dropped on row 3 is announced as 0 and 3, where 3 is the row's index after the move: a, b,
// c, d becomes b, c, d, a.
TEST(QDragTreeWidget, MovesTheDraggedTopLevelRowOntoTheDropRow)
{
    Rows rows;
    QSignalSpy moved(&rows.tree, &QDragTreeWidget::itemMoved);
    const QPoint row3 = rows.RowCentre(3);
    rows.Drag(rows.tree.topLevelItem(0), row3);
    // An assertion that stops the test, since the next lines read the first signal's arguments.
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 0);
    EXPECT_EQ(moved[0][1].toInt(), 3);
    EXPECT_EQ(rows.Names(), (QStringList{"b", "c", "d", "a"}));
    EXPECT_EQ(rows.tree.topLevelItem(3)->childCount(), 1) << "the row keeps its children";
}

TEST(QDragTreeWidget, MovesNothingBelowTheRowsOntoItselfOrForAChild)
{
    Rows rows;
    QSignalSpy moved(&rows.tree, &QDragTreeWidget::itemMoved);
    // Two pixels above the lower edge of a tree 200 pixels high, which is past the last of the
    // four rows.
    rows.Drag(rows.tree.topLevelItem(1), QPoint(10, rows.tree.viewport()->height() - 2));
    rows.Drag(rows.tree.topLevelItem(1), rows.RowCentre(1));
    // The child needs to be visible to be dragged. Expanding also shifts the rows after a, so the
    // centre of row 3 is asked again afterwards.
    rows.tree.expandAll();
    rows.Drag(rows.tree.topLevelItem(0)->child(0), rows.RowCentre(3));
    EXPECT_EQ(moved.size(), 0);
    EXPECT_EQ(rows.Names(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(rows.tree.topLevelItem(0)->childCount(), 1);
}

TEST(QDynamicComboBox, AnnouncesThePopUpBeforeItOpens)
{
    QDynamicComboBox box;
    // Stays at -1 if the signal never comes; 1 means the handler ran during showPopup and its new
    // entry was counted.
    int itemsWhenAnnounced = -1;
    QObject::connect(&box, &QDynamicComboBox::popupShown, [&] {
        box.addItem(QStringLiteral("/dev/ttyUSB0"));
        itemsWhenAnnounced = box.count();
    });
    box.show();
    box.showPopup();
    EXPECT_EQ(itemsWhenAnnounced, 1);
    box.hidePopup();
}

namespace {

// Three devices of one known type in preferences of their own, put in force by scope while a test
// runs.
struct Devices
{
    Devices()
    {
        for (const char *name : {"A", "B", "C"})
            Add(name, "No Machine");
    }
    // The current device points into this fixture's list, so it is reset before the next test can
    // see it.
    ~Devices() { PrefsAppLink::SetCurrentDevice(nullptr); }
    // The type goes into Name and the text shown in the box into DisplayName.
    DeviceProfile *Add(const char *display, const char *type)
    {
        auto *d = new DeviceProfile;
        d->Name = QLatin1String(type);
        d->DisplayName = QLatin1String(display);
        prefs.DeviceList.push_back(d);
        return d;
    }
    Prefs prefs;
    // Declared after prefs, whose address it takes, so that it is destroyed first.
    kxtest::ScopedPrefs scope{&prefs};
};

} // namespace

TEST(QDeviceComboBox, SelectsImportedThenCurrentThenDefaultDevice)
{
    Devices devices;
    devices.prefs.DefaultDevice = 2;
    QDeviceComboBox box;
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentText(), QStringLiteral("C"));
    // Each row carries the index of its device in DeviceList as user data.
    EXPECT_EQ(box.itemData(1, Qt::UserRole).toInt(), 1);
    EXPECT_TRUE(box.toolTip().isEmpty());

    PrefsAppLink::SetCurrentDevice(devices.prefs.DeviceList[1]);
    FillDeviceComboBox(&box);
    EXPECT_EQ(box.currentText(), QStringLiteral("B"));
    FillDeviceComboBox(&box, devices.prefs.DeviceList[0]);
    EXPECT_EQ(box.currentText(), QStringLiteral("A"));

    devices.prefs.DefaultDevice = -1;
    PrefsAppLink::SetCurrentDevice(nullptr);
    FillDeviceComboBox(&box);
    EXPECT_EQ(box.currentText(), QStringLiteral("C")) << "the last one";
}

TEST(QDeviceComboBox, DropsDevicesOfUnknownTypes)
{
    Devices devices;
    for (DeviceProfile *d : devices.prefs.DeviceList)
        delete d;
    devices.prefs.DeviceList.clear();
    devices.Add("X", "No Such Controller");
    devices.prefs.DefaultDevice = 0;
    // The constructor fills the box itself, and filling takes devices of unknown type out of the
    // preferences list too, not just out of the rows.
    QDeviceComboBox box;
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_TRUE(devices.prefs.DeviceList.isEmpty());
    EXPECT_EQ(devices.prefs.DefaultDevice, 0);
    EXPECT_EQ(box.toolTip(), QStringLiteral("No active devices - click the Devices button to configure"));

    devices.Add("A", "No Machine");
    devices.Add("Y", "No Such Controller");
    devices.Add("B", "No Machine");
    devices.prefs.DefaultDevice = 1; // the unknown one: the default falls back to the first
    FillDeviceComboBox(&box);
    EXPECT_EQ(devices.prefs.DeviceList.size(), 2);
    EXPECT_EQ(devices.prefs.DefaultDevice, 0);
    // The first row was walked past before the default moved to it: the last one shows.
    EXPECT_EQ(box.currentText(), QStringLiteral("B"));
    // A, Y, B had the indices 0, 1, 2; with Y gone B moves from 2 to 1, and its row data must
    // follow.
    EXPECT_EQ(box.itemData(1, Qt::UserRole).toInt(), 1);
}
