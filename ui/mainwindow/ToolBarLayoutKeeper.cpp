#include "ui/mainwindow/ToolBarLayoutKeeper.h"

#include <QAction>
#include <QActionEvent>
#include <QToolBar>
#include <QToolButton>

namespace {

bool Free(const QWidget &w)
{
    return w.minimumSize() == QSize(0, 0) && w.maximumSize() == QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

bool FixedSize(const QWidget &w)
{
    return w.minimumSize() == w.maximumSize();
}

} // namespace

ToolBarLayoutKeeper *ToolBarLayoutKeeper::Keep(QToolBar *bar)
{
    return new ToolBarLayoutKeeper(bar);
}

ToolBarLayoutKeeper::ToolBarLayoutKeeper(QToolBar *bar) : QObject(bar), bar(bar)
{
    for (QAction *action : bar->actions())
        Track(action);
    bar->installEventFilter(this);
    // The bar's buttons follow these from their own connections, which may run before or
    // after these; each button is set here too so that its hint is the new one.
    connect(bar, &QToolBar::iconSizeChanged, this, [this](const QSize &size) {
        for (Entry &e : entries)
            if (Holds(e)) {
                e.button->setIconSize(size);
                Refit(e);
            }
    });
    connect(bar, &QToolBar::toolButtonStyleChanged, this, [this](Qt::ToolButtonStyle style) {
        for (Entry &e : entries)
            if (Holds(e)) {
                e.button->setToolButtonStyle(style);
                Refit(e);
            }
    });
}

// A tracked button is held at the bar's next showing or layout pass, or at its action's next change.
ToolBarLayoutKeeper::Entry *ToolBarLayoutKeeper::Track(QAction *action)
{
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
    if (!button || button->defaultAction() != action)
        return nullptr;
    Entry &e = entries[action];
    e.button = button;
    e.visible = action->isVisible();
    e.changed = connect(action, &QAction::changed, this, [this, action] {
        auto it = entries.find(action);
        if (it != entries.end())
            Refit(*it);
    });
    buttons.insert(button, action);
    button->installEventFilter(this);
    someFree = true;
    return &e;
}

void ToolBarLayoutKeeper::Forget(QAction *action)
{
    auto it = entries.find(action);
    if (it == entries.end())
        return;
    disconnect(it->changed);
    if (it->button) {
        it->button->removeEventFilter(this);
        buttons.remove(it->button);
    }
    entries.erase(it);
}

bool ToolBarLayoutKeeper::Holds(const Entry &e) const
{
    return e.button && e.held.isValid() && e.button->minimumSize() == e.held && e.button->maximumSize() == e.held;
}

void ToolBarLayoutKeeper::Hold(Entry &e)
{
    if (!e.button || !Free(*e.button))
        return;
    e.held = e.button->sizeHint();
    e.button->setFixedSize(e.held);
}

void ToolBarLayoutKeeper::Let(Entry &e)
{
    if (!Holds(e))
        return;
    e.held = QSize();
    e.button->setMinimumSize(0, 0);
    e.button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    someFree = true;
}

// A held button whose hint moved is held at the new one; that lays the bar out again.
void ToolBarLayoutKeeper::Refit(Entry &e)
{
    if (!Holds(e))
        return;
    const QSize hint = e.button->sizeHint();
    if (hint == e.held)
        return;
    e.held = hint;
    e.button->setFixedSize(hint);
}

void ToolBarLayoutKeeper::HoldFree()
{
    if (!someFree)
        return;
    someFree = false;
    for (Entry &e : entries)
        Hold(e);
}

bool ToolBarLayoutKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == bar) {
        switch (event->type()) {
        case QEvent::ActionChanged: {
            QAction *action = static_cast<QActionEvent *>(event)->action();
            auto it = entries.find(action);
            Entry *e = it != entries.end() ? &*it : Track(action);
            if (!e || !e->button)
                return false;
            // A button of a fixed size takes its action's state without moving: the bar's
            // layout changes only with the action's visibility.
            if (FixedSize(*e->button) && action->isVisible() == e->visible)
                return true;
            e->visible = action->isVisible();
            Hold(*e);
            return false;
        }
        case QEvent::ActionRemoved:
            Forget(static_cast<QActionEvent *>(event)->action());
            return false;
        case QEvent::Show:
        case QEvent::LayoutRequest:
            HoldFree();
            return false;
        default:
            return false;
        }
    }
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        if (auto *button = qobject_cast<QToolButton *>(watched)) {
            auto it = entries.find(buttons.value(button));
            if (it != entries.end())
                Let(*it);
        }
        return false;
    default:
        return false;
    }
}
