/*
 * Builds the form of the project notes window and moves the notes and the show-on-open switch
 * between a project and the fields. The constructor lays out the form and copies the project's
 * values in; only the OK path copies them back, so Cancel leaves the project as it was. The OK
 * slot is bound by object name, so the name given to the button box and the name of the slot must
 * keep matching.
 */
#include "ui/dialogs/NotesDialog.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

void Ui_NotesDialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("NotesDialog"));
    dialog->resize(528, 345);
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(3, 3, 3, 3);
    groupBox = new QGroupBox(dialog);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *inner = new QVBoxLayout(groupBox);
    textEdit = new QTextEdit(groupBox);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setAcceptRichText(false);
    inner->addWidget(textEdit);
    auto *row = new QHBoxLayout;
    cbShowOnLoad = new QCheckBox(groupBox);
    cbShowOnLoad->setObjectName(QStringLiteral("cbShowOnLoad"));
    row->addWidget(cbShowOnLoad);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, groupBox);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    row->addWidget(buttonBox);
    inner->addLayout(row);
    outer->addWidget(groupBox);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Binds on_buttonBox_accepted to the child named buttonBox, so it must run after the children
    // have their names. OK then triggers both accept(), connected first, and that slot, which can
    // still read the fields.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_NotesDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("NotesDialog", "Project Notes"));
    groupBox->setTitle(QCoreApplication::translate("NotesDialog", "Notes"));
    cbShowOnLoad->setText(QCoreApplication::translate("NotesDialog", "Show on File Open"));
}

// With no project from either source the fields keep their defaults and OK stores nothing.
NotesDialog::NotesDialog(QWidget *parent, Project *p)
    : QDialog(parent), project(p ? p : CurrentProject())
{
    ui.setupUi(this);
    if (project) {
        ui.cbShowOnLoad->setChecked(project->showNotesOnLoad == 1);
        ui.textEdit->setPlainText(project->notes);
    }
}

void NotesDialog::on_buttonBox_accepted()
{
    if (!project)
        return;
    project->showNotesOnLoad = ui.cbShowOnLoad->isChecked() ? 1 : 0;
    project->notes = ui.textEdit->toPlainText();
    PostLaserEvent(LE_ShapesChanged);
}
