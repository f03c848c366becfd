#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QSpinBox;

// Asks for one whole number: the page of a multi-page document. After exec the caller reads
// Accepted and Value.
class NumericEntryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NumericEntryDialog(QWidget *parent = nullptr);

    void SetRange(int minimum, int maximum);
    void SetLabel(const QString &text);
    void SetValue(int value);
    void SelectAll();
    bool Accepted() const { return accepted; }
    int Value() const { return value; }

    QLabel *lblCaption, *lblEntryLabel, *lblStatus;
    QSpinBox *sbPageIndex;
    QDialogButtonBox *buttonBox;

public slots:
    void on_NumericEntryDialog_accepted();

private:
    bool accepted = false;
    int value = 0;
};
