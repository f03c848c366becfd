#include "ui/layers/LayerListCells.h"

#include "core/document/CutFieldIds.h"
#include "core/document/CutSetting.h"
#include "core/undo/UndoLayerSettings.h"
#include "core/undo/UndoStack.h"

#include <QHBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kSettingRole = Qt::UserRole;

} // namespace

CutSettingTreeItem::CutSettingTreeItem(CutSetting *s) : setting(s)
{
    setData(0, kSettingRole, QVariant::fromValue<qint64>(qint64(reinterpret_cast<quintptr>(s))));
}

CutSetting *CutSettingTreeItem::SettingOf(const QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    return reinterpret_cast<CutSetting *>(quintptr(item->data(0, kSettingRole).toLongLong()));
}

CutComboBox::CutComboBox(QTreeWidgetItem *i, int c) : item(i), column(c)
{
    beingSet = true;
    for (int t = 0; t < 3; ++t)
        addItem(CutTypeName(t));
    beingSet = false;
    setToolTip(tr("Choose whether shapes on this layer are traced along the line, filled in, or both"));
    setMinimumWidth(56);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CutComboBox::changeItem);
}

void CutComboBox::SetIndexQuietly(int index)
{
    beingSet = true;
    setCurrentIndex(index);
    beingSet = false;
}

void CutComboBox::wheelEvent(QWheelEvent *event)
{
    // Scrolling over the list must never change a layer's mode.
    QWidget::wheelEvent(event);
}

void CutComboBox::changeItem(int index)
{
    if (beingSet || index < 0)
        return;
    CutSetting *s = CutSettingTreeItem::SettingOf(item);
    if (!s)
        return;
    item->setText(column, currentText());
    ProgramUndoStack().Push(new UndoChangeCutSetting(s, CutField_Type, qint32(index), 0));
}

CutCheckBox::CutCheckBox(QTreeWidgetItem *i, int c) : item(i), column(c)
{
    connect(this, &QCheckBox::stateChanged, this, &CutCheckBox::checkChanged);
}

QWidget *CutCheckBox::Wrap(CutCheckBox *box)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(box);
    return cell;
}

CutCheckBox *CutCheckBox::InCell(QWidget *cell)
{
    return cell ? cell->findChild<CutCheckBox *>() : nullptr;
}

void CutCheckBox::SetCheckedQuietly(bool on)
{
    beingSet = true;
    setChecked(on);
    beingSet = false;
}

void CutCheckBox::SetEnabledQuietly(bool on)
{
    beingSet = true;
    setEnabled(on);
    beingSet = false;
}

void CutCheckBox::checkChanged(int state)
{
    if (beingSet)
        return;
    CutSetting *s = CutSettingTreeItem::SettingOf(item);
    if (!s)
        return;
    const bool on = state != 0;
    UndoNode *command = nullptr;
    switch (column) {
    case 3: command = new UndoChangeCutSetting(s, CutField_Frame, on, 0); break;
    case 4: command = new UndoChangeCutSetting(s, CutField_DoOutput, on, 0); break;
    case 5: command = new UndoChangeCutSetting(s, CutField_Hide, !on, 0); break;
    case 6: command = new UndoChangeCutSetting(s, CutField_RunBlower, on, 0); break;
    default: return;
    }
    ProgramUndoStack().Push(command);
}
