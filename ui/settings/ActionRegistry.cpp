/*
 * Indexes the named actions under a widget by group, object name and shortcut, and carries
 * shortcuts between the actions, these maps and a JSON file. Registration runs in a fixed order:
 * clear, walk the widget tree, record the shortcuts found as defaults, then load the user's file
 * on top. Later changes go through SetShortcut, which keeps the action and actionsByShortcut in
 * step; LoadHotkeys and RestoreDefaults both use it. The maps hold plain pointers and don't own
 * the actions.
 */
#include "ui/settings/ActionRegistry.h"

#include "core/platform/Folders.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

namespace {

const char kMenuBar[] = "menuBar";
const char kSkippedToolBar[] = "tbArrangement";

bool IsGroupMenu(const QWidget *w)
{
    return qobject_cast<const QMenu *>(w) && w->objectName() != QLatin1String(kMenuBar);
}

} // namespace

void ActionRegistry::RegisterMainWindowActions(QWidget *mainWindow)
{
    // CollectActions reads excludedNames, so the set must be filled before the walk.
    excludedNames = {QStringLiteral("actionView_Style"), QStringLiteral("actionTest_Fire_Vantorex")};
    viewStyleNames = {QStringLiteral("actionView_Wireframe_Coarse"), QStringLiteral("actionView_Wireframe_Smooth"),
                      QStringLiteral("actionView_Filled_Coarse"), QStringLiteral("actionView_Filled_Smooth")};
    Clear();
    CollectActions(mainWindow);
    defaults.clear();
    // Runs before LoadHotkeys, or the user's keys would count as defaults. An action without a
    // shortcut gets no entry: defaults.value() then yields an empty sequence, which
    // RestoreDefaults and SaveHotkeys compare with.
    for (QAction *action : qAsConst(registeredActions))
        if (!action->shortcut().isEmpty())
            defaults.insert(action, action->shortcut());
    LoadHotkeys(SettingsFolder() + QStringLiteral("/hotkeys.json"));
}

void ActionRegistry::Clear()
{
    groups.clear();
    actionsByName.clear();
    actionsByShortcut.clear();
    registeredActions.clear();
}

void ActionRegistry::SetShortcut(QAction *action, const QKeySequence &sequence)
{
    if (!action)
        return;
    const QKeySequence old = action->shortcut();
    action->setShortcut(sequence);
    // The entry goes only if it names this action. Where A and B share Ctrl+D and the map names B,
    // clearing A must leave B findable.
    if (!old.isEmpty() && old != sequence && actionsByShortcut.value(old) == action) {
        actionsByShortcut.remove(old);
        // A hotkeys file may have given the same keys to a second action: it keeps them.
        for (QAction *other : qAsConst(registeredActions)) {
            if (other->shortcut() == old) {
                actionsByShortcut.insert(old, other);
                break;
            }
        }
    }
    if (!sequence.isEmpty())
        actionsByShortcut.insert(sequence, action);
}

void ActionRegistry::RestoreDefaults()
{
    for (QAction *action : qAsConst(registeredActions)) {
        const QKeySequence original = defaults.value(action);
        // The order of the set doesn't matter. Say A and B have swapped Ctrl+A and Ctrl+B:
        // restoring A drops the Ctrl+B entry and points Ctrl+A at A; restoring B finds Ctrl+A held
        // by A, leaves it, and adds Ctrl+B for B.
        if (action->shortcut() != original)
            SetShortcut(action, original);
    }
}

namespace {

// Key text Qt reads in full: no key of it came out unknown or empty (which would write back
// as "" or as other keys), and what it writes back reads as the same keys.
bool ReadableKeys(const QString &text, const QKeySequence &keys)
{
    if (keys.isEmpty())
        return text.trimmed().isEmpty();
    for (int i = 0; i < keys.count(); ++i) {
        // Strips the modifier bits: Ctrl+A is 0x04000041 and leaves 0x41, the key itself.
        const int key = keys[uint(i)] & ~int(Qt::KeyboardModifierMask);
        if (key == Qt::Key_unknown || key < 0x20)
            return false;
    }
    const QString written = keys.toString(QKeySequence::PortableText);
    return !written.isEmpty() && QKeySequence(written, QKeySequence::PortableText) == keys;
}

} // namespace

bool ActionRegistry::LoadHotkeys(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("%1: %2 (offset %3)").arg(path, error.errorString()).arg(error.offset);
        return false;
    }
    if (!doc.isObject()) {
        qWarning().noquote() << QStringLiteral("%1: not a JSON object").arg(path);
        return false;
    }
    const QJsonObject keys = doc.object();
    // Entries are applied one by one, so a skipped one doesn't stop the rest. Actions the file
    // doesn't name keep their current keys.
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        QAction *action = actionsByName.value(it.key());
        if (!action) {
            qWarning().noquote() << QStringLiteral("Action not found:") << it.key();
            continue;
        }
        const QString text = it.value().toString();
        const QKeySequence keys(text, QKeySequence::PortableText);
        if (!ReadableKeys(text, keys)) {
            qWarning().noquote() << QStringLiteral("Unreadable keys for %1: %2").arg(it.key(), text);
            continue;
        }
        SetShortcut(action, keys);
    }
    return true;
}

bool ActionRegistry::SaveHotkeys(const QString &path) const
{
    QJsonObject changed;
    for (QAction *action : qAsConst(registeredActions)) {
        const QKeySequence current = action->shortcut();
        // A shortcut the user removed is empty here while its default isn't, so it is written as
        // "", which ReadableKeys accepts on the next load.
        if (current == defaults.value(action))
            continue;
        changed.insert(action->objectName(), current.toString(QKeySequence::PortableText));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(changed).toJson(QJsonDocument::Indented));
    // QSaveFile replaces the target at commit(), which also reports an earlier failed write.
    return file.commit();
}

QString ActionRegistry::DisplayText(const QAction *action) const
{
    if (!action)
        return QString();
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    const QString name = action->objectName();
    if (viewStyleNames.contains(name) && name.startsWith(QLatin1String("actionView_")))
        text.remove(QStringLiteral("-  "));
    return text;
}

QAction *ActionRegistry::FindByShortcut(const QKeySequence &sequence) const
{
    return sequence.isEmpty() ? nullptr : actionsByShortcut.value(sequence);
}

QList<QAction *> ActionRegistry::FindActions(const QString &text) const
{
    QList<QAction *> found;
    for (QAction *action : qAsConst(registeredActions)) {
        // Tests the raw text and the displayed one: "save" is found in "Sa&ve" through
        // DisplayText.
        if (action->text().contains(text, Qt::CaseInsensitive)
            || DisplayText(action).contains(text, Qt::CaseInsensitive)
            || action->objectName().contains(text, Qt::CaseInsensitive))
            found << action;
    }
    std::sort(found.begin(), found.end(),
              [](const QAction *a, const QAction *b) { return a->objectName() < b->objectName(); });
    return found;
}

QString ActionRegistry::GroupName(QWidget *widget)
{
    if (IsGroupMenu(widget)) {
        QWidget *outer = widget;
        // A submenu counts towards its top menu: for a menu inside "menuFile" the climb ends there
        // and that name is returned.
        for (QWidget *p = widget->parentWidget(); p && IsGroupMenu(p); p = p->parentWidget())
            outer = p;
        return outer->objectName();
    }
    if (qobject_cast<QToolBar *>(widget))
        return widget->objectName();
    return QString();
}

void ActionRegistry::CollectActions(QWidget *widget, int depth)
{
    if (!widget)
        return;
    if (qobject_cast<QToolBar *>(widget) && widget->objectName() == QLatin1String(kSkippedToolBar))
        return;
    const QString group = GroupName(widget);
    // operator[] adds a null pointer for a new group. The walk goes from parent to child, so
    // nested menus get their entry from the outermost one, whose title the editor shows.
    std::shared_ptr<ActionGroupEntry> &entry = groups[group];
    if (!entry) {
        entry = std::make_shared<ActionGroupEntry>();
        entry->name = group;
        entry->widget = group.isEmpty() ? nullptr : widget;
    }
    for (QAction *action : widget->actions()) {
        const QString name = action->objectName();
        if (name.isEmpty())
            continue;
        // The group with the empty name takes an action only if no widget walked earlier has
        // registered it. Menus and tool bars list it regardless, so one action can stand in
        // several groups.
        if (group.isEmpty() && registeredActions.contains(action))
            continue;
        if (excludedNames.contains(name))
            continue;
        entry->actions.insert(name, action);
        registeredActions.insert(action);
        actionsByName.insert(name, action);
        if (!action->shortcut().isEmpty())
            actionsByShortcut.insert(action->shortcut(), action);
    }
    for (QObject *child : widget->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            CollectActions(w, depth + 1);
}
