/*
 * Extends Qt's key sequence field with a focus look, by switching both a style sheet and the
 * palette of the line edit inside it as focus comes and goes.
 */
#include "ui/settings/QKeySequenceEditCustom.h"

#include "core/prefs/ConstantTables.h"

#include <QLineEdit>

namespace {

// Depth first, a child's descendants before the child itself.
QLineEdit *FindInnerLineEdit(QObject *parent)
{
    for (QObject *child : parent->children()) {
        if (QLineEdit *found = FindInnerLineEdit(child))
            return found;
        // This is the object name Qt gives its inner line edit. If it isn't found, the pointer
        // stays null and just the outer widget is styled.
        if (child->objectName() == QLatin1String("qt_keysequenceedit_lineedit"))
            if (auto *edit = qobject_cast<QLineEdit *>(child))
                return edit;
    }
    return nullptr;
}

} // namespace

QKeySequenceEditCustom::QKeySequenceEditCustom(QWidget *parent) : QKeySequenceEdit(parent)
{
    lineEdit = FindInnerLineEdit(this);
    if (lineEdit) {
        lineEdit->setAutoFillBackground(true);
        // Taken before any style sheet is set, so focusOutEvent can put back the untouched
        // palette.
        unfocusedPalette = lineEdit->palette();
    }
    setAutoFillBackground(true);
    SetLook(KeyEditNormalStyle());
}

void QKeySequenceEditCustom::SetLook(const QString &styleSheet)
{
    setStyleSheet(styleSheet);
    if (lineEdit)
        lineEdit->setStyleSheet(styleSheet);
}

void QKeySequenceEditCustom::focusInEvent(QFocusEvent *event)
{
    SetLook(KeyEditFocusStyle());
    if (lineEdit) {
        QPalette green = lineEdit->palette();
        green.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(192, 255, 192, 255)));
        lineEdit->setPalette(green);
    }
    // The base class still needs the event for its own focus handling.
    QKeySequenceEdit::focusInEvent(event);
}

void QKeySequenceEditCustom::focusOutEvent(QFocusEvent *event)
{
    SetLook(KeyEditNormalStyle());
    if (lineEdit)
        lineEdit->setPalette(unfocusedPalette);
    QKeySequenceEdit::focusOutEvent(event);
}
