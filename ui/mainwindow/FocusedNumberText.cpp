/*
 * Finds the line edit inside the focused number field, whether the focus is on the field or on
 * that edit.
 */
#include "ui/mainwindow/FocusedNumberText.h"

#include "ui/widgets/QNumEntry.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

QLineEdit *FocusedNumberText()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *edit = qobject_cast<QLineEdit *>(focus))
        focus = edit->parentWidget(); // the spin box's own line edit
    // qobject_cast passes null through, so no focus also ends here.
    if (!qobject_cast<QNumEntry *>(focus) && !qobject_cast<QDoubleSpinBox *>(focus)
        && !qobject_cast<QSpinBox *>(focus))
        return nullptr;
    return focus->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}
