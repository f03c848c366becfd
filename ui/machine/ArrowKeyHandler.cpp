/*
 * Diverts arrow-key presses from a watched object to the target widget and swallows them by
 * returning true; other events, or a missing target, take the normal QObject path.
 */
#include "ui/machine/ArrowKeyHandler.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

bool ArrowKeyHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (target && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            QCoreApplication::sendEvent(target, key);
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
