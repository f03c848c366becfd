/*
 * Shows a list of names with check boxes above a button reading Export or Import, and reports
 * which names are ticked. The check marks in the list are the only record of the choice: the three
 * selection buttons change them, and a change reruns the test that enables the accept button.
 * Nothing is exported or imported here; the caller reads CheckedNames() for that.
 */
#include "ui/dialogs/PresetExportChooserDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

PresetExportChooserDialog::PresetExportChooserDialog(const QString &title, const QStringList &names,
                                                     Flavour flavour, const QStringList &checked,
                                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PresetExportChooserDialog"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    lwNames = new QListWidget(this);
    lwNames->setObjectName(QStringLiteral("lwNames"));
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(name, lwNames);
        // Leaving out ItemIsSelectable means a row can be ticked but not highlighted, so there is
        // no second kind of selection to confuse with the ticks.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Entries of checked that are not in names have no effect.
        item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(lwNames);
    auto *row = new QHBoxLayout;
    auto *all = new QPushButton(tr("Select All"), this);
    all->setObjectName(QStringLiteral("pbSelectAll"));
    auto *none = new QPushButton(tr("Select None"), this);
    none->setObjectName(QStringLiteral("pbSelectNone"));
    auto *invert = new QPushButton(tr("Invert Selection"), this);
    invert->setObjectName(QStringLiteral("pbInvert"));
    row->addWidget(all);
    row->addWidget(none);
    row->addWidget(invert);
    row->addStretch();
    layout->addLayout(row);
    connect(all, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
    connect(none, &QPushButton::clicked, this, [this] { SetAllChecked(false); });
    connect(invert, &QPushButton::clicked, this, &PresetExportChooserDialog::InvertChecked);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    pbAccept = buttonBox->button(QDialogButtonBox::Ok);
    pbAccept->setText(flavour == Export ? tr("Export") : tr("Import"));
    auto enable = [this] { pbAccept->setEnabled(!CheckedNames().isEmpty()); };
    connect(lwNames, &QListWidget::itemChanged, this, enable);
    // The rows were filled before itemChanged was connected, so the starting state is worked out
    // once here: with nothing ticked the button begins disabled.
    enable();
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);
}

QStringList PresetExportChooserDialog::CheckedNames() const
{
    QStringList out;
    for (int i = 0; i < lwNames->count(); ++i)
        if (lwNames->item(i)->checkState() == Qt::Checked)
            out << lwNames->item(i)->text();
    return out;
}

// A row whose state really changes emits itemChanged, which keeps the accept button in step.
void PresetExportChooserDialog::SetAllChecked(bool on)
{
    for (int i = 0; i < lwNames->count(); ++i)
        lwNames->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void PresetExportChooserDialog::InvertChecked()
{
    for (int i = 0; i < lwNames->count(); ++i) {
        QListWidgetItem *item = lwNames->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}
