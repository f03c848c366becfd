/*
 * Shows settings as tree rows with a live editor in the value column and reports changes through
 * one signal. AddSetting() picks the editor by the row's type, fills it, connects it and passes it
 * to Attach(), which places it in the tree and records it by setting id. SetValue() finds the
 * editor by that id and changes it through the same setters, so its changes are signalled like the
 * user's. The event filter that Attach() installs handles Enter and the wheel for all these
 * editors.
 */
#include "ui/devicesettings/SettingsPropertyTree.h"

#include "ui/widgets/SwitchCheckBoxIcon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <limits>

namespace {

// Converting a double outside the int range is undefined, so the limits are applied first. The
// negated comparison also catches NaN, which gives the minimum. Fractions are cut toward zero:
// -2.7 gives -2 and 3e9 gives 2147483647.
int ClampToInt(double v)
{
    if (!(v >= double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (v > double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(std::trunc(v));
}

} // namespace

SettingsPropertyTree::SettingsPropertyTree(QWidget *parent)
    : QTreeWidget(parent), switchOn(SwitchCheckBoxIcon(true)), switchOff(SwitchCheckBoxIcon(false))
{
    setColumnCount(2);
    setHeaderLabels({tr("Property"), tr("Value")});
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setRootIsDecorated(false);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QTreeWidgetItem *SettingsPropertyTree::AddGroup(const QString &name, QTreeWidgetItem *parent)
{
    auto *item = new QTreeWidgetItem(QStringList{name});
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    // The expand arrow shows even while the group has no children yet.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    // Top-level rows have no expand arrows without this; a tree with settings only stays flat.
    setRootIsDecorated(true);
    groups.append(item);
    return item;
}

// Each editor gets its range and value before its signal is connected, so building the tree emits
// no valueChanged.
QTreeWidgetItem *SettingsPropertyTree::AddSetting(const MachineSettingDef &row, const QVariant &value,
                                                  QTreeWidgetItem *parent)
{
    QWidget *editor = nullptr;
    // The handlers below capture this copy of the id, not row, which need not outlive the call.
    const qint32 id = row.id;
    switch (row.type) {
    case MachineSettingDef::Bool: {
        // The switch picture stands in for the check mark.
        auto *box = new QCheckBox;
        box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 0px; height: 0px; }"));
        box->setIconSize(QSize(16, 16));
        box->setChecked(value.toBool());
        box->setIcon(value.toBool() ? switchOn : switchOff);
        connect(box, &QCheckBox::toggled, this, [this, box, id](bool on) {
            box->setIcon(on ? switchOn : switchOff);
            emit valueChanged(id, on);
        });
        editor = box;
        break;
    }
    case MachineSettingDef::Integer: {
        auto *spin = new QSpinBox;
        spin->setRange(ClampToInt(row.minimum), ClampToInt(row.maximum));
        spin->setSingleStep(1);
        spin->setValue(ClampToInt(value.toDouble()));
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                [this, id](int v) { emit valueChanged(id, v); });
        editor = spin;
        break;
    }
    case MachineSettingDef::Real: {
        auto *spin = new QDoubleSpinBox;
        // The decimals go first because the box rounds its range and value to them; 0.125 set
        // while the box still has two decimals would lose its last digit.
        spin->setDecimals(row.decimals);
        spin->setRange(row.minimum, row.maximum);
        spin->setSingleStep(1.0);
        spin->setValue(value.toDouble());
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this, id](double v) { emit valueChanged(id, v); });
        editor = spin;
        break;
    }
    case MachineSettingDef::Choice: {
        auto *combo = new QComboBox;
        for (const MachineSettingChoice &c : row.choices)
            combo->addItem(c.text);
        combo->setCurrentIndex(value.toInt());
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, id](int at) { emit valueChanged(id, at); });
        editor = combo;
        break;
    }
    case MachineSettingDef::ReadOnlyText: {
        auto *text = new QLineEdit(value.toString());
        text->setReadOnly(true);
        editor = text;
        break;
    }
    default:
        // Leaves before an item is made, so an unsupported type adds no empty row.
        return nullptr;
    }
    // The item has to be in the tree before Attach(), as setItemWidget() needs an item that
    // belongs to it.
    auto *item = new QTreeWidgetItem(QStringList{row.label});
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    Attach(item, id, editor);
    return item;
}

// The tree takes ownership of the editor; the maps only point to it. Ids should be unique within
// the tree, since a second row with the same id replaces the first one in both maps.
void SettingsPropertyTree::Attach(QTreeWidgetItem *item, qint32 id, QWidget *editor)
{
    editor->setObjectName(QStringLiteral("setting_%1").arg(id));
    // Strong focus leaves out the wheel: a spin box would otherwise take the focus when the wheel
    // turns over it, and the check in eventFilter() would then let the value change.
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->installEventFilter(this);
    setItemWidget(item, 1, editor);
    items.insert(id, item);
    editors.insert(id, editor);
}

// An unknown id gives a null editor, which fails every cast, so nothing happens. Read-only text
// matches no branch either and keeps its text.
void SettingsPropertyTree::SetValue(qint32 id, const QVariant &value)
{
    QWidget *editor = editors.value(id);
    if (auto *box = qobject_cast<QCheckBox *>(editor))
        box->setChecked(value.toBool());
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        spin->setValue(ClampToInt(value.toDouble()));
    else if (auto *real = qobject_cast<QDoubleSpinBox *>(editor))
        real->setValue(value.toDouble());
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentIndex(value.toInt());
}

void SettingsPropertyTree::ClearSettings()
{
    // This deletes the items and their editors, so the maps and the group list must be emptied
    // with it or they would hold dangling pointers.
    clear();
    items.clear();
    editors.clear();
    groups.clear();
    setRootIsDecorated(false);
}

bool SettingsPropertyTree::eventFilter(QObject *watched, QEvent *event)
{
    // Enter takes the typed value; it does not close the dialog around the tree.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Commits the typed text at once, which emits valueChanged if the number differs.
            // Returning true then keeps the key from the dialog's default button.
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(watched))
                spin->interpretText();
            return true;
        }
    }
    if (event->type() == QEvent::Wheel) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && !w->hasFocus()) {
            // An ignored event goes on to the parent widget, so the tree scrolls, while returning
            // true keeps the editor from seeing it.
            event->ignore();
            return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}
