#pragma once

#include "core/platform/GameController.h"

#include <QHash>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

// Lists the manager's controllers (name, "Active" or "inactive", the buttons held).
class GameControllerEditor : public QWidget
{
    Q_OBJECT

public:
    explicit GameControllerEditor(GameControllerManager *manager, QWidget *parent = nullptr);

    QTreeWidget *Tree() const { return tree; }

public slots:
    void listChanged();
    void buttonEvent(GameController *con, GameControllerState state, int button_index);

private:
    GameControllerManager *manager;
    QTreeWidget *tree;
    QHash<QString, QTreeWidgetItem *> rows; // by controller id
};
