/*
 * Puts a label beside a decimal spin box and passes finished edits on to one listener. The setters
 * raise the updating flag around their changes, and SetValue also keeps the text that results, so
 * a finished edit is reported only when its text differs from the kept one. The listener is not
 * owned and may be null; edits then stay in the field.
 */
#include "ui/widgets/QNumEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

bool KXSpinBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QDoubleSpinBox::event(event);
}

QNumEdit::QNumEdit(QWidget *parent, QNumEditChange *l) : QFrame(parent), listener(l)
{
    setObjectName(QStringLiteral("QNumEdit"));
    resize(101, 20);
    setWindowTitle(tr("Frame"));
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
    setLineWidth(0);
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    horizontalLayout->setContentsMargins(2, 0, 1, 0);
    lblName = new QLabel(tr("Name"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    sbValue = new KXSpinBox(this);
    sbValue->setObjectName(QStringLiteral("sbValue"));
    sbValue->setFrame(true);
    sbValue->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    sbValue->setDecimals(3);
    sbValue->setRange(0, 99);
    horizontalLayout->addWidget(lblName);
    horizontalLayout->addWidget(sbValue);
    // Binds on_sbValue_editingFinished by name, so sbValue must have its object name and its
    // parent before this call; under another name the slot would not run.
    QMetaObject::connectSlotsByName(this);
    updating = false;
}

// The field outlives this part of the object: its last focus-out must not reach it.
QNumEdit::~QNumEdit()
{
    sbValue->disconnect(this);
}

void QNumEdit::on_sbValue_editingFinished()
{
    if (updating || !listener || sbValue->text() == remembered)
        return;
    listener->OnNumEditChanged(this, float(sbValue->value()));
}

void QNumEdit::SetDecimals(int decimals)
{
    updating = true;
    sbValue->setDecimals(decimals);
    updating = false;
}

void QNumEdit::SetRange(double minimum, double maximum)
{
    updating = true;
    sbValue->setRange(minimum, maximum);
    updating = false;
}

void QNumEdit::SetValue(float value)
{
    if (double(value) == sbValue->value())
        return;
    updating = true;
    sbValue->setValue(double(value));
    // Read back after the spin box has rounded and limited the value: with 3 decimals 12.3456 is
    // remembered as 12.346, so tabbing through the field reports nothing.
    remembered = sbValue->text();
    updating = false;
}

void QNumEdit::SetLabel(const QString &text)
{
    lblName->setText(text);
}

double QNumEdit::Value() const
{
    return sbValue->value();
}
