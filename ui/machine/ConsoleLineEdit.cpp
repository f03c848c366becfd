/*
 * Keeps a bounded, newest-first list of entered lines and steps through it with the arrow keys,
 * where browse is the index shown and -1 means none.
 */
#include "ui/machine/ConsoleLineEdit.h"

#include <QKeyEvent>

void ConsoleLineEdit::AddToHistory(const QString &text)
{
    if (history.size() > kHistorySize - 1)
        history.removeLast();
    history.prepend(text);
    browse = -1;
}

void ConsoleLineEdit::ShowEntry()
{
    setText(history.at(browse));
    setCursorPosition(text().size());
}

void ConsoleLineEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Stored before the base class sees the key, because that emits returnPressed and a
        // handler may clear the text.
        AddToHistory(text());
        break;
    case Qt::Key_Up:
        if (browse < history.size() - 1) {
            ++browse;
            ShowEntry();
        }
        return;
    case Qt::Key_Down:
        if (browse >= 0) {
            --browse;
            if (browse >= 0)
                ShowEntry();
            else
                clear();
        }
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}
