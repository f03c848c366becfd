/*
 * Runs a modal message box and turns the button pressed into a bool; AskYesNoWithBox only picks
 * the parent and passes the rest to YesNoBox.
 */
#include "ui/widgets/YesNoBox.h"

#include <QApplication>
#include <QMessageBox>

bool YesNoBox(QWidget *parent, const QString &title, const QString &text, bool question,
              bool defaultYes, const AskYesNoOptions &options)
{
    const QMessageBox::Icon icon =
        options.icon == AskYesNoOptions::Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon;
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    if (!question) {
        box.addButton(QMessageBox::Ok);
        box.exec();
        return true;
    }
    box.addButton(QMessageBox::Yes);
    box.addButton(QMessageBox::No);
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Closing the box from its title bar also counts as this button, so with escapeYes a dismissed
    // question returns true.
    box.setEscapeButton(options.escapeYes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool AskYesNoWithBox(const QString &title, const QString &text, bool defaultYes,
                     const AskYesNoOptions &options)
{
    QWidget *parent = qobject_cast<QWidget *>(options.parent);
    // The cast gives null for a null or non-widget parent.
    return YesNoBox(parent ? parent : QApplication::activeWindow(), title, text, true, defaultYes,
                    options);
}
