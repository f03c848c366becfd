#include "ui/widgets/QDragTreeWidget.h"

#include <QDropEvent>

QDragTreeWidget::QDragTreeWidget(QWidget *parent) : QTreeWidget(parent) {}

void QDragTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    dragged = currentItem();
    QTreeWidget::dragEnterEvent(event);
}

void QDragTreeWidget::dropEvent(QDropEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return; // the dragged item stays remembered
    QTreeWidgetItem *item = dragged;
    dragged = nullptr;
    // Only the move below happens: the base class's drop would reparent rows.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (!item || item->parent())
        return;
    const int from = indexOfTopLevelItem(item);
    const int to = index.row();
    if (from < 0 || from == to)
        return;
    takeTopLevelItem(from);
    insertTopLevelItem(to, item);
    emit itemMoved(from, to);
}
