#pragma once

#include <QDialog>
#include <QString>

class DeviceProfile;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;

// Edits a device's job checklist: the reminders the user confirms before a job starts.
class ChecklistEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChecklistEditDialog(QWidget *parent = nullptr);

    void SetProfile(DeviceProfile *profile);
    bool IsChanged() const { return currentText != startingText; }

    // The edited text after OK, the starting text after Cancel.
    QString Result;

    QGroupBox *groupBox = nullptr;
    QLabel *label = nullptr;
    QPlainTextEdit *teChecklist = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_teChecklist_textChanged();
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    DeviceProfile *profile = nullptr;
    QString startingText;
    QString currentText;
};
