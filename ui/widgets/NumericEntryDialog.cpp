/*
 * Builds a small dialog around a spin box and copies the number into value when the dialog is
 * accepted; until then Value returns 0. The button box triggers accept or reject, and a slot
 * matched by name does the copying.
 */
#include "ui/widgets/NumericEntryDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

NumericEntryDialog::NumericEntryDialog(QWidget *parent) : QDialog(parent)
{
    // The slot on_NumericEntryDialog_accepted is found through this object name; changing only one
    // of the two would leave the number unrecorded.
    setObjectName(QStringLiteral("NumericEntryDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(315, 123);
    setWindowTitle(tr("Dialog"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    lblCaption = new QLabel(
        tr("The file you are trying to load is a multi-page document.\nWhich page would you like to load?"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblEntryLabel = new QLabel(tr("Page number (0 to N): "), this);
    lblEntryLabel->setObjectName(QStringLiteral("lblEntryLabel"));
    sbPageIndex = new QSpinBox(this);
    sbPageIndex->setObjectName(QStringLiteral("sbPageIndex"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(lblCaption, 0, 0, 1, 3);
    grid->addWidget(lblEntryLabel, 1, 1);
    grid->addWidget(sbPageIndex, 1, 2);
    grid->addWidget(lblStatus, 2, 0, 1, 3);
    grid->addWidget(buttonBox, 3, 1, 1, 2);
    // Column 0 takes the spare width and pushes the entry row and the buttons to the right.
    grid->setColumnStretch(0, 2);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The search includes the dialog itself, which links its own accepted signal to the slot. It
    // needs the object names set above.
    QMetaObject::connectSlotsByName(this);
}

void NumericEntryDialog::on_NumericEntryDialog_accepted()
{
    accepted = true;
    value = sbPageIndex->value();
}

void NumericEntryDialog::SetRange(int minimum, int maximum)
{
    sbPageIndex->setRange(minimum, maximum);
}

void NumericEntryDialog::SetLabel(const QString &text)
{
    lblEntryLabel->setText(text);
}

// Call SetRange first: the spin box clamps v to its range, which is 0 to 99 by default, so 150
// would become 99.
void NumericEntryDialog::SetValue(int v)
{
    sbPageIndex->setValue(v);
}

void NumericEntryDialog::SelectAll()
{
    sbPageIndex->selectAll();
}
