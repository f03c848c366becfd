/*
 * Offers three model buttons and hands the choice back through chosenType. Each button's slot
 * first stores its type name and then accepts the dialog, so the caller can read the name once the
 * dialog has ended as accepted. Cancel rejects the dialog and leaves chosenType untouched.
 */
#include "ui/devices/VantorexChooserDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The pressed rule must follow the hover rule: a button held down under the mouse matches both,
// and the later one wins.
const char kModelButtonStyle[] =
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #d3d3d3);"
    " border: 1px solid grey; border-radius: 4px; }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #add8e6); }"
    "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #add8e6, stop:1 white); }";

} // namespace

VantorexChooserDialog::VantorexChooserDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VantorexChooserDialog"));
    resize(597, 216);
    setWindowTitle(tr("Vantorex Quick Setup"));
    auto *top = new QVBoxLayout(this);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::RichText);
    // The three texts go in with one arg call, so a percent sign in a translation is not taken for
    // another placeholder.
    label->setText(QStringLiteral("<p style=\"font-size:10pt\">%1</p><p style=\"font-size:10pt\">%2</p>"
                                  "<p style=\"font-size:10pt\">%3</p>")
                       .arg(tr("Welcome to KerfXpert!"),
                            tr("Since this appears to be your first time here, let's get your machine configured."),
                            tr("Please press the button that corresponds to the type of Vantorex you have:")));
    top->addWidget(label);
    auto *row = new QHBoxLayout;
    row->setSpacing(24);
    row->setContentsMargins(8, 0, 8, 0);
    // The name passed in must match the on_..._clicked slots, because connectSlotsByName below
    // finds the buttons by it.
    auto makeButton = [this, row](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(60);
        b->setStyleSheet(QLatin1String(kModelButtonStyle));
        row->addWidget(b);
        return b;
    };
    pbVantorex2 = makeButton("pbVantorex2", tr("Vantorex 2"));
    pbVantorexA4 = makeButton("pbVantorexA4", tr("Vantorex 1 - A4"));
    pbVantorexA3 = makeButton("pbVantorexA3", tr("Vantorex 1 - A3"));
    top->addLayout(row);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    top->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
}

void VantorexChooserDialog::on_pbVantorex2_clicked()
{
    // The type name is not translated and can differ from the caption: the button reads "Vantorex
    // 2", the result "Vantorex 2 / Core".
    chosenType = QStringLiteral("Vantorex 2 / Core");
    accept();
}

void VantorexChooserDialog::on_pbVantorexA4_clicked()
{
    chosenType = QStringLiteral("Vantorex 1 A4");
    accept();
}

void VantorexChooserDialog::on_pbVantorexA3_clicked()
{
    chosenType = QStringLiteral("Vantorex 1 A3");
    accept();
}
