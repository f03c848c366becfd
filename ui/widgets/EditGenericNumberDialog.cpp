/*
 * Builds a small dialog in code around one spin box, which holds the only copy of the number. The
 * setters and Value pass straight through to the child widgets, so range, rounding and limits are
 * those of the spin box. The parent given to each widget makes the dialog delete it.
 */
#include "ui/widgets/EditGenericNumberDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

EditGenericNumberDialog::EditGenericNumberDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditGenericNumberDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(328, 84);
    setWindowTitle(tr("Dialog"));
    auto *vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    lblNumberLabel = new QLabel(tr("Label"), this);
    lblNumberLabel->setObjectName(QStringLiteral("lblNumberLabel"));
    lblNumberLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    sbValue = new QDoubleSpinBox(this);
    sbValue->setObjectName(QStringLiteral("sbValue"));
    // The spin box rounds to this precision: 2.36 is stored, and later returned, as 2.4.
    sbValue->setDecimals(1);
    row->addWidget(lblNumberLabel, 2);
    row->addWidget(sbValue, 1);
    row->addItem(new QSpacerItem(15, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Index 2 is the spacer, so label, box and spacer share the width 2:1:1.
    row->setStretch(2, 1);
    vertical->addLayout(row);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    vertical->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void EditGenericNumberDialog::SetRange(double minimum, double maximum)
{
    sbValue->setMinimum(minimum);
    sbValue->setMaximum(maximum);
}

void EditGenericNumberDialog::SetValue(float value)
{
    // The spin box clamps to its current range, so call SetRange before this.
    sbValue->setValue(double(value));
}

void EditGenericNumberDialog::SetLabel(const QString &text)
{
    lblNumberLabel->setText(text);
}

float EditGenericNumberDialog::Value() const
{
    // Returns the current entry even after Cancel; the caller must check the dialog's result.
    return float(sbValue->value());
}
