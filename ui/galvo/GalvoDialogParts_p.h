#pragma once

// Small pieces the galvo dialogs build their forms from.
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>

namespace galvo_ui {

inline QFrame *HorizontalLine()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// OK and Cancel at the foot of the layout, accepting and rejecting the dialog.
inline QDialogButtonBox *AddOkCancel(QDialog *dialog, QBoxLayout *layout)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->setObjectName(QStringLiteral("buttonBox"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(box);
    return box;
}

} // namespace galvo_ui
