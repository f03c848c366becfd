#pragma once

#include <QKeySequence>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

class QAction;
class QWidget;

// One menu or tool bar of the shortcut registry, with its actions by object name.
struct ActionGroupEntry
{
    QString name;
    QWidget *widget = nullptr; // none for the group with the empty name
    QMap<QString, QAction *> actions;
};

// The main window's actions for the shortcut editor: grouped by top-level menu or tool
// bar, by object name and by shortcut.
class ActionRegistry
{
public:
    // Fills the excluded names and collects the main window's actions.
    void RegisterMainWindowActions(QWidget *mainWindow);
    // Applies the user's shortcuts from a hotkeys file ({action object name: key text in
    // the portable form}); names of no registered action are logged. False when the file
    // exists but is not a JSON object.
    bool LoadHotkeys(const QString &path);
    // Sets a registered action's shortcut and keeps the shortcut map.
    void SetShortcut(QAction *action, const QKeySequence &sequence);
    // Walks the widget tree once from root (depth counts the levels walked).
    void CollectActions(QWidget *widget, int depth = 0);
    // Group name of a widget: the outermost menu (not "menuBar") above a menu, a tool bar's
    // object name, otherwise empty.
    static QString GroupName(QWidget *widget);

    QSet<QString> excludedNames;
    QSet<QString> viewStyleNames; // the view-style actions, kept apart by the editor
    QMap<QString, std::shared_ptr<ActionGroupEntry>> groups;
    QMap<QString, QAction *> actionsByName;
    QMap<QKeySequence, QAction *> actionsByShortcut;
    QSet<QAction *> registeredActions;
};
