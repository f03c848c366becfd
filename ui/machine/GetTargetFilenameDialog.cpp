/*
 * Edits one file name and keeps OK disabled while the text is unacceptable. Setup fills the fields
 * and NameEdited checks each change. Accepting copies the widgets into the public result fields,
 * which the installed prompt handler reads after exec.
 */
#include "ui/machine/GetTargetFilenameDialog.h"

#include "CoreGui/laser/DeviceFileName.h"
#include "CoreGui/laser/TargetFilenamePrompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

GetTargetFilenameDialog::GetTargetFilenameDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GetTargetFilenameDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(267, 119);
    setWindowTitle(tr("Dialog"));
    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    lblLabel = new QLabel(tr("Filename: "), this);
    lblLabel->setObjectName(QStringLiteral("lblLabel"));
    lblLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    leEdit = new QLineEdit(this);
    leEdit->setObjectName(QStringLiteral("leEdit"));
    row->addWidget(lblLabel);
    row->addWidget(leEdit);
    top->addLayout(row);
    defaultOverwrite = new QCheckBox(tr("Overwrite files by default"), this);
    defaultOverwrite->setObjectName(QStringLiteral("defaultOverwrite"));
    top->addWidget(defaultOverwrite);
    top->addStretch(1);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    top->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(leEdit, &QLineEdit::textChanged, this, &GetTargetFilenameDialog::NameEdited);
    // Connects the dialog's own accepted signal to on_GetTargetFilenameDialog_accepted by object
    // name, so the name set above must match the slot.
    QMetaObject::connectSlotsByName(this);
}

void GetTargetFilenameDialog::Setup(const QString &title, const QString &label,
                                    const QByteArray &defaultName, int maximumLength,
                                    bool overwriteDefault, bool existenceCheckPossible)
{
    setWindowTitle(title);
    lblLabel->setText(label);
    defaultOverwrite->setChecked(overwriteDefault);
    defaultOverwrite->setEnabled(existenceCheckPossible);
    if (!existenceCheckPossible)
        defaultOverwrite->setToolTip(TargetFilenameOverwriteTip());
    // The limit is set before the text so that it also cuts the default name: with a limit of 8,
    // "LONGNAME12" is shown as "LONGNAME". Zero or less leaves the limit alone.
    if (maximumLength > 0)
        leEdit->setMaxLength(maximumLength);
    leEdit->setText(QString::fromLatin1(defaultName));
    leEdit->selectAll();
    name = leEdit->text();
    nameBytes = defaultName;
    overwrite = overwriteDefault;
    // Setting an empty name in an empty field signals no change, so the check is called directly
    // to set the OK button.
    NameEdited(leEdit->text());
}

void GetTargetFilenameDialog::SetupName(const QString &title, const QString &label, const QString &text,
                                        int maximumLength)
{
    // Must be cleared before Setup, which already runs the check that reads it.
    plainNamesOnly = false;
    Setup(title, label, QByteArray(), maximumLength, false, false);
    // The text is set again here as a QString because Setup takes Latin-1 bytes, which would lose
    // other characters.
    leEdit->setText(text);
    leEdit->selectAll();
    name = text;
}

void GetTargetFilenameDialog::NameEdited(const QString &text)
{
    if (!plainNamesOnly) {
        // Spaces alone do not enable OK, though the accepted name is stored untrimmed.
        buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!text.trimmed().isEmpty());
        return;
    }
    // The name goes into a controller command as it stands: it must be one plain name.
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(IsPlainDeviceFileName(text.toLatin1()));
}

void GetTargetFilenameDialog::on_GetTargetFilenameDialog_accepted()
{
    name = leEdit->text();
    nameBytes = name.toLatin1();
    overwrite = defaultOverwrite->isChecked();
}

void InstallTargetFilenameDialog(QWidget *window)
{
    // The handler can outlive the window; the pointer then becomes null and the dialog opens
    // without a parent.
    QPointer<QWidget> parent(window);
    SetTargetFilenamePromptHandler([parent](const QString &title, const QString &label,
                                            int maximumLength, QByteArray &name, bool &overwrite,
                                            bool overwriteEnabled) {
        GetTargetFilenameDialog dialog(parent.data());
        dialog.Setup(title, label, name, maximumLength, overwrite, overwriteEnabled);
        dialog.setMinimumWidth(400);
        // On cancel the caller's name and overwrite flag stay as they were.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        name = dialog.nameBytes;
        overwrite = dialog.overwrite;
        return true;
    });
}
