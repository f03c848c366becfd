#include "ui/settings/ActionRegistry.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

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
    excludedNames = {QStringLiteral("actionView_Style"), QStringLiteral("actionTest_Fire_Vantorex")};
    viewStyleNames = {QStringLiteral("actionView_Wireframe_Coarse"), QStringLiteral("actionView_Wireframe_Smooth"),
                      QStringLiteral("actionView_Filled_Coarse"), QStringLiteral("actionView_Filled_Smooth")};
    CollectActions(mainWindow);
}

void ActionRegistry::SetShortcut(QAction *action, const QKeySequence &sequence)
{
    if (!action)
        return;
    const QKeySequence old = action->shortcut();
    if (!old.isEmpty() && actionsByShortcut.value(old) == action)
        actionsByShortcut.remove(old);
    action->setShortcut(sequence);
    if (!sequence.isEmpty())
        actionsByShortcut.insert(sequence, action);
}

bool ActionRegistry::LoadHotkeys(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        qWarning().noquote() << error.errorString();
        return false;
    }
    const QJsonObject keys = doc.object();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        QAction *action = actionsByName.value(it.key());
        if (!action) {
            qWarning().noquote() << QStringLiteral("Action not found:") << it.key();
            continue;
        }
        SetShortcut(action, QKeySequence(it.value().toString(), QKeySequence::PortableText));
    }
    return true;
}

QString ActionRegistry::GroupName(QWidget *widget)
{
    if (IsGroupMenu(widget)) {
        QWidget *outer = widget;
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
