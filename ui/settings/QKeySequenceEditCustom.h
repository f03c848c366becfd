#pragma once

#include <QKeySequenceEdit>
#include <QPalette>

class QLineEdit;

// A key sequence field that turns light green while it has the focus, so that the user sees
// where the next keys go.
class QKeySequenceEditCustom : public QKeySequenceEdit
{
    Q_OBJECT

public:
    explicit QKeySequenceEditCustom(QWidget *parent = nullptr);
    QLineEdit *LineEdit() const { return lineEdit; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void SetLook(const QString &styleSheet);

    QLineEdit *lineEdit = nullptr;
    QPalette unfocusedPalette;
};
