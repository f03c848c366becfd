#pragma once

#include <QKeySequence>
#include <QList>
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
// bar, by object name and by shortcut, with the shortcut each had when it was registered.
// The user's changes live in "hotkeys.json": only the shortcuts that differ from those.
class ActionRegistry
{
public:
    // Fills the excluded names, collects the main window's actions, records their
    // shortcuts as the defaults and applies the settings folder's "hotkeys.json".
    void RegisterMainWindowActions(QWidget *mainWindow);
    // Forgets every action and group (the defaults stay until the next registration).
    void Clear();
    // Applies the shortcuts of a hotkeys file ({action object name: key text in the
    // portable form}) over the current ones; names of no registered action are logged
    // and skipped. False, with nothing changed, when the file can't be read or is not a
    // JSON object.
    bool LoadHotkeys(const QString &path);
    // Writes the shortcuts that differ from the defaults (an empty text for a removed
    // one). False when the file can't be written; it is then left as it was.
    bool SaveHotkeys(const QString &path) const;
    // Sets the action's shortcut and keeps the shortcut map; null does nothing.
    void SetShortcut(QAction *action, const QKeySequence &sequence);
    // Gives every registered action its default shortcut again.
    void RestoreDefaults();
    QKeySequence DefaultShortcut(QAction *action) const { return defaults.value(action); }
    // The action's text as lists show it: no "&", and no "-  " of the view-style items.
    QString DisplayText(const QAction *action) const;
    QAction *FindByName(const QString &name) const { return actionsByName.value(name); }
    // Null for an empty sequence.
    QAction *FindByShortcut(const QKeySequence &sequence) const;
    // Registered actions whose text or object name holds text (any case), by object name.
    QList<QAction *> FindActions(const QString &text) const;
    // Walks the widget tree once from root (depth counts the levels walked).
    void CollectActions(QWidget *widget, int depth = 0);
    // Group name of a widget: the outermost menu (not "menuBar") above a menu, a tool bar's
    // object name, otherwise empty.
    static QString GroupName(QWidget *widget);

    QSet<QString> excludedNames;
    QSet<QString> viewStyleNames; // the view-style actions listed without their dash
    QMap<QString, std::shared_ptr<ActionGroupEntry>> groups;
    QMap<QString, QAction *> actionsByName;
    QMap<QKeySequence, QAction *> actionsByShortcut;
    QSet<QAction *> registeredActions;
    QMap<QAction *, QKeySequence> defaults; // only actions that had a shortcut
};
