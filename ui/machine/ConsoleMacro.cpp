/*
 * Edits a macro's label and text through two public strings. The caller fills them before showing
 * the dialog, showEvent copies them into the fields, and OK copies the fields back.
 */
#include "ui/machine/ConsoleMacro.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ConsoleMacro::ConsoleMacro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConsoleMacro"));
    resize(351, 300);
    setWindowTitle(tr("Edit Macro"));
    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    lblMacroName = new QLabel(tr("Button Label:"), this);
    lblMacroName->setObjectName(QStringLiteral("lblMacroName"));
    lblMacroName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    leButtonLabel = new QLineEdit(this);
    leButtonLabel->setObjectName(QStringLiteral("leButtonLabel"));
    row->addWidget(lblMacroName);
    row->addWidget(leButtonLabel);
    top->addLayout(row);
    lblMacro = new QLabel(tr("Macro contents"), this);
    lblMacro->setObjectName(QStringLiteral("lblMacro"));
    top->addWidget(lblMacro);
    teMacro = new QPlainTextEdit(this);
    teMacro->setObjectName(QStringLiteral("teMacro"));
    // Tab moves on to the next control, so it cannot be used to type a tab character into the
    // macro.
    teMacro->setTabChangesFocus(true);
    teMacro->setTabStopDistance(20);
    top->addWidget(teMacro);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    top->addWidget(buttonBox);
    QMetaObject::connectSlotsByName(this);
    // After the by-name slot, so the values are copied before the modal loop ends.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Filling happens here and not in the constructor, since the caller can set the strings only once
// the dialog exists.
void ConsoleMacro::showEvent(QShowEvent *event)
{
    leButtonLabel->setText(label);
    teMacro->setPlainText(content);
    QDialog::showEvent(event);
}

// Only OK gets here. After Cancel the two strings still hold what the caller put in.
void ConsoleMacro::on_buttonBox_accepted()
{
    label = leButtonLabel->text();
    content = teMacro->toPlainText();
}
