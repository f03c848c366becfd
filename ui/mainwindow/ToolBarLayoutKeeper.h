#pragma once

// Spares a tool bar, and the main window laid out around it, a layout pass when one of the
// bar's actions changes in nothing that can move or resize a button: enabled, checked, tool
// tips, the text of an icon-only button.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>

class QAction;
class QToolBar;
class QToolButton;

// Each action's button is held at a fixed size equal to its size hint, so that the button's
// own update on a change of its action leaves the bar's layout alone, and the bar hears of a
// change of an action only when the action was shown or hidden. When a button's size hint
// changes with its action, or with the bar's icon size or button style, the button is held
// at the new hint, which lays the bar out as before. A font or style change lets the button
// go; the bar's next layout pass, or the action's next change, holds it again.
// A button that something else holds at a fixed size keeps it.
class ToolBarLayoutKeeper : public QObject
{
    Q_OBJECT

public:
    // Keeps `bar` from now on; the keeper is a child of the bar.
    static ToolBarLayoutKeeper *Keep(QToolBar *bar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ToolBarLayoutKeeper(QToolBar *bar);

    struct Entry
    {
        QPointer<QToolButton> button;
        QSize held;          // the size this keeper holds the button at; invalid when it does not
        bool visible = true; // the action's visibility as the bar last heard it
        QMetaObject::Connection changed;
    };

    Entry *Track(QAction *action);
    void Forget(QAction *action);
    bool Holds(const Entry &entry) const;
    void Hold(Entry &entry);
    void Let(Entry &entry);
    void Refit(Entry &entry);
    void HoldFree();

    QToolBar *bar;
    QHash<QAction *, Entry> entries;
    QHash<QToolButton *, QAction *> buttons;
    bool someFree = true;
};
