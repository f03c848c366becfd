#include "ui/devicesettings/ChecklistEditDialog.h"

#include "core/device/DeviceProfile.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ChecklistEditDialog::ChecklistEditDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChecklistEditDialog"));
    setWindowTitle(tr("Job Checklist"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *inner = new QVBoxLayout(groupBox);
    label = new QLabel(tr("Enter reminders to yourself below (water, air, etc.)"), groupBox);
    label->setObjectName(QStringLiteral("label"));
    inner->addWidget(label);
    teChecklist = new QPlainTextEdit(groupBox);
    teChecklist->setObjectName(QStringLiteral("teChecklist"));
    inner->addWidget(teChecklist);
    layout->addWidget(groupBox);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    QMetaObject::connectSlotsByName(this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ChecklistEditDialog::SetProfile(DeviceProfile *p)
{
    profile = p;
    startingText = p ? p->Checklist : QString();
    currentText = startingText;
    Result = startingText;
    const QSignalBlocker block(teChecklist);
    teChecklist->setPlainText(startingText);
}

void ChecklistEditDialog::on_teChecklist_textChanged() { currentText = teChecklist->toPlainText(); }

void ChecklistEditDialog::on_buttonBox_accepted()
{
    currentText = teChecklist->toPlainText();
    Result = currentText;
}

void ChecklistEditDialog::on_buttonBox_rejected() { Result = startingText; }
