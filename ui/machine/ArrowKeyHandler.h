#pragma once

#include <QObject>

class QWidget;

// Installed on a dialog's children: arrow-key presses go to the dialog's own key handler
// and never reach the child.
class ArrowKeyHandler : public QObject
{
    Q_OBJECT
public:
    explicit ArrowKeyHandler(QObject *parent = nullptr) : QObject(parent) {}
    void SetTarget(QWidget *widget) { target = widget; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *target = nullptr;
};
