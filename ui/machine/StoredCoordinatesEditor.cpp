/*
 * Edits a device's saved positions on a copy, so that leaving without OK changes nothing in the
 * profile. The first show copies the profile's entries into the working list and builds one tree
 * row per entry; a click loads an entry into the fields, and each field change goes through
 * EditEntry back into the list and its row. Row i of the tree must stand for entry i of the list,
 * and each row also carries that index as data, which is how a drag is turned into a new list
 * order. The flag "rebuilding" screens row insertions made by code, and "loading" screens field
 * changes made by code.
 */
#include "ui/machine/StoredCoordinatesEditor.h"

#include "core/base/DisplayUnits.h"
#include "ui/machine/MachineLooks_p.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item data on column 0: the entry's index in the working list as of the last RebuildList or
// Renumber.
const int kEntryRole = Qt::UserRole + 1;

// Takes mm and gives text in the display unit, with two decimals for metric and four otherwise:
// with metric in mm, 12.345 mm keeps two places.
QString Coord(float mm)
{
    return QString::number(ToDisplayDistance(mm), 'f', DisplayUnitsMetricDistance() ? 2 : 4);
}

} // namespace

StoredCoordinatesEditor::StoredCoordinatesEditor(QWidget *parent) : QDialog(parent)
{
    static const int registered = qRegisterMetaType<UserCoord>("USER_COORD");
    Q_UNUSED(registered);
    setObjectName(QStringLiteral("StoredCoordinatesEditor"));
    setWindowTitle(tr("Saved Positions"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(483, 300);

    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    twList = new QTreeWidget(this);
    twList->setObjectName(QStringLiteral("twList"));
    twList->setColumnCount(2);
    twList->setHeaderLabels({tr("Name"), tr("Position")});
    twList->setRootIsDecorated(false);
    twList->setDragDropMode(QAbstractItemView::InternalMove);
    row->addWidget(twList, 1);

    auto *side = new QVBoxLayout;
    pbAddNew = new QPushButton(machinelooks::ResourceIcon(":/res/icons/plus-5-128.png"), tr("Add New"), this);
    pbAddNew->setObjectName(QStringLiteral("pbAddNew"));
    pbDelete = new QPushButton(machinelooks::ResourceIcon(":/res/icons/delete-128.png"), tr("Delete"), this);
    pbDelete->setObjectName(QStringLiteral("pbDelete"));
    pbSortByName = new QPushButton(tr("Sort by Name"), this);
    pbSortByName->setObjectName(QStringLiteral("pbSortByName"));
    side->addWidget(pbAddNew);
    side->addWidget(pbDelete);
    side->addWidget(pbSortByName);

    // The group stays disabled until Choose loads an entry, so the fields cannot be typed into
    // while no entry stands behind them.
    grpEditInfo = new QGroupBox(tr("Edit Info:"), this);
    grpEditInfo->setObjectName(QStringLiteral("grpEditInfo"));
    grpEditInfo->setEnabled(false);
    auto *form = new QFormLayout(grpEditInfo);
    leName = new QLineEdit(grpEditInfo);
    leName->setObjectName(QStringLiteral("leName"));
    auto spin = [this](const char *name) {
        auto *s = new QDoubleSpinBox(grpEditInfo);
        s->setObjectName(QLatin1String(name));
        // X and Y share the Z limit, so all three boxes run from 0 to kSavedPositionMaxZ.
        ConfigureDistanceSpinBox(s, 0.0f, kSavedPositionMaxZ, 1.0f, 2);
        return s;
    };
    sbXPos = spin("sbXPos");
    sbYPos = spin("sbYPos");
    sbZPos = spin("sbZPos");
    cbIncludeZ = new QCheckBox(tr("Enable Z axis"), grpEditInfo);
    cbIncludeZ->setObjectName(QStringLiteral("cbIncludeZ"));
    // This is the checkbox's own state, apart from the group's: showEvent lifts it if Z is
    // allowed, yet the box stays unusable until the group is enabled too.
    cbIncludeZ->setEnabled(false);
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, grpEditInfo);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    form->addRow(label("lblName", tr("Name:")), leName);
    form->addRow(label("lblName_2", tr("X:")), sbXPos);
    form->addRow(label("lblName_3", tr("Y:")), sbYPos);
    form->addRow(cbIncludeZ);
    form->addRow(label("lblName_4", tr("Z:")), sbZPos);
    side->addWidget(grpEditInfo);
    row->addLayout(side);
    top->addLayout(row);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    top->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setTabOrder(twList, leName);
    setTabOrder(leName, sbXPos);
    setTabOrder(sbXPos, sbYPos);
    setTabOrder(sbYPos, pbAddNew);
    setTabOrder(pbAddNew, pbDelete);

    // A dragged row lands through the model; the working list follows once the drop is done.
    connect(twList->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        // Rows created by code raise this signal as well; without the flag each of them would
        // queue a RowsDropped.
        if (!rebuilding)
            QTimer::singleShot(0, this, &StoredCoordinatesEditor::RowsDropped);
    });
    // Connects the on_<object name>_<signal> slots, so it must come after the children exist and
    // have their object names; renaming one silently cuts its slot off.
    QMetaObject::connectSlotsByName(this);
}

// Loads the working copy once, so the profile and the Z permission must be set before the first
// show. Later shows keep the edits made so far; without a profile firstShow stays true, and a
// later show can still load.
void StoredCoordinatesEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!firstShow || !profile)
        return;
    list = profile->UserCoords;
    cbIncludeZ->setEnabled(zAllowed);
    RebuildList();
    firstShow = false;
}

// With IncludeZ off the row leaves Z out, but the entry keeps its ZPos, so ticking the box again
// brings the old height back.
void StoredCoordinatesEditor::FillItem(QTreeWidgetItem *item, const UserCoord &c)
{
    item->setText(0, c.Name);
    if (c.IncludeZ)
        item->setText(1, tr("X: %1, Y: %2, Z: %3").arg(Coord(c.XPos), Coord(c.YPos), Coord(c.ZPos)));
    else
        item->setText(1, tr("X: %1, Y: %2").arg(Coord(c.XPos), Coord(c.YPos)));
}

void StoredCoordinatesEditor::RebuildList()
{
    rebuilding = true;
    twList->clear();
    for (int i = 0; i < list.size(); ++i) {
        auto *item = new QTreeWidgetItem(twList);
        // A row that accepts no drops cannot take another as its child, so dragged rows stay at
        // top level, where row index and list index can match.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        item->setData(0, kEntryRole, i);
        FillItem(item, list.at(i));
    }
    rebuilding = false;
}

// Gives null while fields are being loaded, when nothing is chosen, or when the index is outside
// the list. The pointer goes into the list's storage: use it before the list is changed again.
UserCoord *StoredCoordinatesEditor::Editing()
{
    if (loading || editing < 0 || editing >= list.size())
        return nullptr;
    return &list[editing];
}

void StoredCoordinatesEditor::Choose(QTreeWidgetItem *item)
{
    editing = twList->indexOfTopLevelItem(item);
    if (editing < 0 || editing >= list.size())
        return;
    const UserCoord &c = list.at(editing);
    // Setting the fields emits their change signals. Without this flag, merely choosing an entry
    // would write its coordinates back, rounded to the decimals of the spin boxes.
    loading = true;
    leName->setText(c.Name);
    sbXPos->setValue(ToDisplayDistance(c.XPos));
    sbYPos->setValue(ToDisplayDistance(c.YPos));
    sbZPos->setValue(ToDisplayDistance(c.ZPos));
    cbIncludeZ->setChecked(c.IncludeZ);
    loading = false;
    grpEditInfo->setEnabled(true);
}

void StoredCoordinatesEditor::on_twList_itemClicked(QTreeWidgetItem *item, int) { Choose(item); }

void StoredCoordinatesEditor::on_pbAddNew_clicked()
{
    UserCoord c;
    c.Name = QStringLiteral("<None>");
    c.XPos = curX;
    c.YPos = curY;
    c.ZPos = curZ;
    // Appended before the row is chosen, because Choose refuses an index the list does not have
    // yet. With three entries already there, the new one is entry 3 on row 3.
    list.append(c);
    rebuilding = true;
    auto *item = new QTreeWidgetItem(twList);
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    item->setData(0, kEntryRole, list.size() - 1);
    rebuilding = false;
    FillItem(item, c);
    twList->setCurrentItem(item);
    Choose(item);
    leName->setFocus();
}

// Takes the entry out of the list and the row out of the tree together, then loads whichever row
// the tree has made current.
void StoredCoordinatesEditor::on_pbDelete_clicked()
{
    QTreeWidgetItem *item = twList->currentItem();
    if (!item)
        return;
    const int row = twList->indexOfTopLevelItem(item);
    if (row >= 0 && row < list.size())
        list.removeAt(row);
    delete item;
    // Deleting row 1 of three leaves rows carrying 0 and 2; index 2 is now past the end, and
    // RowsDropped would ignore the next drag because of it.
    Renumber();
    if (QTreeWidgetItem *next = twList->currentItem()) {
        Choose(next);
    } else {
        // Reset before the name is cleared: clear() emits textChanged, which would otherwise blank
        // the name of an entry still being edited.
        editing = -1;
        leName->clear();
        grpEditInfo->setEnabled(false);
    }
}

void StoredCoordinatesEditor::on_buttonBox_accepted()
{
    if (profile)
        profile->UserCoords = list;
}

// Common path of the field slots: changes the chosen entry, then rewrites its row. Without an
// editable entry the change is dropped.
void StoredCoordinatesEditor::EditEntry(const std::function<void(UserCoord &)> &change)
{
    if (UserCoord *c = Editing()) {
        change(*c);
        FillItem(twList->topLevelItem(editing), *c);
    }
}

void StoredCoordinatesEditor::on_leName_textChanged(const QString &text)
{
    EditEntry([&](UserCoord &c) { c.Name = text; });
}

void StoredCoordinatesEditor::on_sbXPos_valueChanged(double value)
{
    // The box holds display units while the entry holds mm, so the value is converted on the way
    // in, as Choose converts it on the way out.
    EditEntry([&](UserCoord &c) { c.XPos = float(FromDisplayDistance(value)); });
}

void StoredCoordinatesEditor::on_sbYPos_valueChanged(double value)
{
    EditEntry([&](UserCoord &c) { c.YPos = float(FromDisplayDistance(value)); });
}

void StoredCoordinatesEditor::on_sbZPos_valueChanged(double value)
{
    EditEntry([&](UserCoord &c) { c.ZPos = float(FromDisplayDistance(value)); });
}

void StoredCoordinatesEditor::on_cbIncludeZ_stateChanged(int state)
{
    EditEntry([&](UserCoord &c) { c.IncludeZ = state != Qt::Unchecked; });
}

// Entries with equal names keep their order, since the sort is stable. The rows are then rebuilt
// to carry their new indices.
void StoredCoordinatesEditor::on_pbSortByName_clicked()
{
    // Character codes, case-sensitive: "A" < "a" < "b".
    std::stable_sort(list.begin(), list.end(), [](const UserCoord &a, const UserCoord &b) {
        return QString::compare(a.Name, b.Name, Qt::CaseSensitive) < 0;
    });
    RebuildList();
}

// Moves only the list entry, so the row must already be in its new place: from 0 to 2 turns A, B,
// C into B, C, A. Indices out of range are ignored.
void StoredCoordinatesEditor::on_twList_itemMoved(int from, int to)
{
    if (from < 0 || from >= list.size() || to < 0 || to >= list.size())
        return;
    list.move(from, to);
    Renumber();
}

void StoredCoordinatesEditor::Renumber()
{
    rebuilding = true;
    for (int i = 0; i < twList->topLevelItemCount(); ++i)
        twList->topLevelItem(i)->setData(0, kEntryRole, i);
    rebuilding = false;
}

void StoredCoordinatesEditor::RowsDropped()
{
    // The rows carry the working-list position they had; take the entries in row order.
    if (twList->topLevelItemCount() != list.size())
        return;
    // If the rows carry 2, 0, 1 after a drag over A, B, C, this collects C, A, B. Renumber then
    // sets 0, 1, 2, so a second queued call leaves the order alone.
    QVector<UserCoord> reordered;
    for (int i = 0; i < twList->topLevelItemCount(); ++i) {
        bool ok = false;
        const int from = twList->topLevelItem(i)->data(0, kEntryRole).toInt(&ok);
        // Leaves before the list is assigned, so a bad index cannot produce a half-reordered list.
        if (!ok || from < 0 || from >= list.size())
            return;
        reordered.append(list.at(from));
    }
    list = reordered;
    Renumber();
}
