#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The three-answer message box: no icon, fixed size, at least 500 pixels wide; buttons in
// the given order with the accept, reject and action roles.
QMessageBox *MakeThreeWayBox(QWidget *parent, const QString &title, const QString &text,
                             const QString &first, const QString &second, const QString &third,
                             int defaultIndex);
// Runs the box modally: the index of the clicked button, 1 for Escape or closing.
int RunThreeWayBox(QMessageBox &box);
// The handler the main window installs for AskThreeWay.
int ShowThreeWayBox(const QString &title, const QString &text, const QString &first,
                    const QString &second, const QString &third, int defaultIndex);
