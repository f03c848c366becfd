/*
 * Drives controllers by emitting their own button_event signal, with no device involved, and
 * checks where the states come out. One test reads the manager's list and the held buttons from
 * the editor's tree. The other follows a state through the manager's button_event over a queued
 * connection. In both, a controller has to be added to the manager before it emits.
 */
#include "ui/mainwindow/GameControllerEditor.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(GameController, EditorListsControllersAndShowsHeldButtons)
{
    GameControllerManager manager;
    GameControllerEditor editor(&manager);
    auto *pad = new GameController("pad-1", "Pad", {"A", "B", "X"});
    pad->SetActive(true);
    manager.AddController(pad);
    manager.AddController(new GameController("pad-2", "Stick", {"Fire"}));
    ASSERT_EQ(editor.Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(editor.Tree()->topLevelItem(0)->text(1), "Active");
    EXPECT_EQ(editor.Tree()->topLevelItem(1)->text(1), "inactive");

    GameControllerState state;
    state.buttons = {true, false, true};
    emit pad->button_event(state, 2);
    // Entries 0 and 2 are held, which picks "A" and "X" from the names, each followed by a space.
    EXPECT_EQ(editor.Tree()->topLevelItem(0)->text(2), "A X ");
    state.buttons = {false, false, false};
    emit pad->button_event(state, 0);
    EXPECT_EQ(editor.Tree()->topLevelItem(0)->text(2), "");
}

TEST(GameController, StateTravelsThroughQueuedConnections)
{
    GameControllerManager manager;
    auto *pad = new GameController("pad-1", "Pad", {"A"});
    manager.AddController(pad);
    EXPECT_EQ(QMetaType::type("GameControllerState"), qMetaTypeId<GameControllerState>());
    EXPECT_NE(QMetaType::type("GameController*"), 0);
    GameController *from = nullptr;
    int index = -1;
    QObject receiver;
    QObject::connect(&manager, &GameControllerManager::button_event, &receiver,
                     [&](GameController *c, GameControllerState s, int i) {
                         from = c;
                         // Gives 0 + 1 = 1 only if the state arrives with its one button.
                         index = i + s.buttons.size();
                     },
                     Qt::QueuedConnection);
    GameControllerState state;
    state.buttons = {true};
    emit pad->button_event(state, 0);
    EXPECT_EQ(from, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(from, pad);
    EXPECT_EQ(index, 1);
}
