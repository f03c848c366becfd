/*
 * Shows a live table of game controllers, rebuilt whenever the manager reports a change and
 * updated in its third column on button events. The rows hash links a controller's id to its tree
 * item, and without a manager the table stays empty.
 */
#include "ui/mainwindow/GameControllerEditor.h"

#include <QTreeWidget>
#include <QVBoxLayout>

GameControllerEditor::GameControllerEditor(GameControllerManager *manager, QWidget *parent)
    : QWidget(parent), manager(manager), tree(new QTreeWidget(this))
{
    tree->setColumnCount(3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tree);
    if (manager) {
        connect(manager, &GameControllerManager::changed, this, &GameControllerEditor::listChanged);
        connect(manager, &GameControllerManager::button_event, this, &GameControllerEditor::buttonEvent);
    }
    listChanged();
}

void GameControllerEditor::listChanged()
{
    tree->clear();
    // Clearing the tree deletes its items, so the pointers kept here must go too.
    rows.clear();
    if (!manager)
        return;
    for (GameController *c : manager->Controllers()) {
        auto *item = new QTreeWidgetItem(tree);
        item->setText(0, c->Name());
        item->setText(1, c->IsActive() ? tr("Active") : tr("inactive"));
        rows.insert(c->Id(), item);
    }
}

void GameControllerEditor::buttonEvent(GameController *con, GameControllerState state, int)
{
    QTreeWidgetItem *item = con ? rows.value(con->Id()) : nullptr;
    if (!item)
        return;
    const QStringList names = con->ButtonNames();
    QString held;
    // Stops at the shorter list. With A, B and C where A and C are held, the text becomes "A C ".
    for (int i = 0; i < state.buttons.size() && i < names.size(); ++i)
        if (state.buttons.at(i))
            held += names.at(i) + QLatin1Char(' ');
    item->setText(2, held);
}
