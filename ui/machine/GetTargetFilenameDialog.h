#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for the name a job is stored under in a controller's memory, and whether to
// overwrite. Only a plain name (no path, no "..", no control characters) can be accepted.
class GetTargetFilenameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GetTargetFilenameDialog(QWidget *parent = nullptr);

    void Setup(const QString &title, const QString &label, const QByteArray &defaultName,
               int maximumLength, bool overwrite, bool existenceCheckPossible);
    // A name that is not sent to a controller (any non-empty text): the overwrite box is
    // off and disabled.
    void SetupName(const QString &title, const QString &label, const QString &name, int maximumLength);

    QString name;
    QByteArray nameBytes; // Latin-1; characters outside it become '?'
    bool overwrite = false;

    QLabel *lblLabel;
    QLineEdit *leEdit;
    QCheckBox *defaultOverwrite;
    bool plainNamesOnly = true;
    QDialogButtonBox *buttonBox;

private slots:
    void on_GetTargetFilenameDialog_accepted();
    void NameEdited(const QString &text);
};

// Installs the dialog as the protocols' target file name prompt, parented to the window.
void InstallTargetFilenameDialog(QWidget *window);
