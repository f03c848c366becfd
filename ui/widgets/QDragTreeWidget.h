#pragma once

#include <QTreeWidget>

// A tree widget whose top-level rows the user reorders by dragging them onto another row.
class QDragTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit QDragTreeWidget(QWidget *parent = nullptr);

signals:
    // A top-level row moved from row "from" to row "to".
    void itemMoved(int from, int to);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QTreeWidgetItem *dragged = nullptr;
};
