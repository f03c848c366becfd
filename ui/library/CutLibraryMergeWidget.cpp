/*
 * Lets the user choose how two cut libraries are merged when names collide, previews the outcome
 * and saves it. Each change of rule runs the merge again and rebuilds the tree from the marks it
 * leaves on the entries. Accepting asks for a file and writes the merged library there. outputPath
 * carries data both ways: on entry it supplies the suggested folder and name, and afterwards it
 * holds the file written, or is empty if nothing was saved.
 */
#include "ui/library/CutLibraryMergeWidget.h"

#include "core/document/CutLibrary.h"
#include "core/platform/AskYesNo.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>

CutLibraryMergeWidget::CutLibraryMergeWidget(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CutLibraryMergeWidget"));
    resize(461, 595);
    setWindowTitle(QCoreApplication::translate("CutLibraryMergeWidget", "Dialog"));
    auto *grid = new QGridLayout(this);
    label = new QLabel(QCoreApplication::translate("CutLibraryMergeWidget", "Result:"), this);
    label->setObjectName(QStringLiteral("label"));
    grid->addWidget(label, 0, 0);
    twLibrary = new QTreeWidget(this);
    twLibrary->setObjectName(QStringLiteral("twLibrary"));
    twLibrary->setColumnCount(1);
    twLibrary->setHeaderHidden(true);
    grid->addWidget(twLibrary, 1, 0, 1, 2);
    groupBox = new QGroupBox(QCoreApplication::translate("CutLibraryMergeWidget", "In case of identical names:"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *rules = new QGridLayout(groupBox);
    // The object names matter beyond styling: connectSlotsByName matches them to the
    // on_<name>_clicked slots, so renaming a button here silently disconnects it.
    auto radio = [this](QRadioButton *&rb, const char *name, const char *text) {
        rb = new QRadioButton(QCoreApplication::translate("CutLibraryMergeWidget", text), groupBox);
        rb->setObjectName(QLatin1String(name));
    };
    radio(rbKeepNew, "rbKeepNew", "Replace mine with the new one");
    radio(rbKeepOriginal, "rbKeepOriginal", "Keep the original");
    radio(rbRenameNew, "rbRenameNew", "Rename the new one");
    radio(rbRenameOriginal, "rbRenameOriginal", "Rename the original");
    rbKeepNew->setChecked(true);
    rules->addWidget(rbKeepNew, 0, 0);
    rules->addWidget(rbKeepOriginal, 0, 1);
    rules->addWidget(rbRenameNew, 1, 0);
    rules->addWidget(rbRenameOriginal, 1, 1);
    grid->addWidget(groupBox, 2, 0, 1, 2);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 3, 1);
    // Connected before connectSlotsByName, so accept() runs first and on_buttonBox_accepted after
    // it. An accepted dialog therefore doesn't prove that a file was saved; outputPath does.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Has to come after the children exist and have their names, since it searches them once, now.
    QMetaObject::connectSlotsByName(this);
}

void CutLibraryMergeWidget::UpdateRule()
{
    // Starting from the present rule means that nothing changes if no button is checked.
    int chosen = rule;
    if (rbKeepNew->isChecked())
        chosen = CutLibraryMerge::KeepNew;
    else if (rbRenameNew->isChecked())
        chosen = CutLibraryMerge::RenameNew;
    else if (rbKeepOriginal->isChecked())
        chosen = CutLibraryMerge::KeepOriginal;
    else if (rbRenameOriginal->isChecked())
        chosen = CutLibraryMerge::RenameOriginal;
    // Clicking the button that is already checked emits clicked again; this spares a repeated
    // merge and rebuild of the tree.
    if (chosen == rule)
        return;
    rule = chosen;
    DoMerge();
}

void CutLibraryMergeWidget::on_rbKeepNew_clicked() { UpdateRule(); }
void CutLibraryMergeWidget::on_rbRenameNew_clicked() { UpdateRule(); }
void CutLibraryMergeWidget::on_rbKeepOriginal_clicked() { UpdateRule(); }
void CutLibraryMergeWidget::on_rbRenameOriginal_clicked() { UpdateRule(); }

void CutLibraryMergeWidget::DoMerge()
{
    merge.Merge(rule);
    twLibrary->clear();
    // The marks are keyed by entry pointer, so this order says nothing about names; the sort at
    // the end puts the rows in order.
    for (auto it = merge.Marks().constBegin(); it != merge.Marks().constEnd(); ++it) {
        const CutLibraryEntry *e = it.key();
        const int mark = it.value();
        auto *item = new QTreeWidgetItem(twLibrary, QStringList{e->DisplayPath()});
        QColor background;
        bool yours = true;
        switch (mark) {
        // Marks 2, 6 and 10 are shown as coming from the new library, 5 and 9 as the user's own. A
        // mark not listed keeps the default background, as the colour stays invalid, and counts as
        // the user's own.
        case 2: background = QColor(224, 255, 224); yours = false; break;
        case 5: case 9: background = QColor(192, 255, 192); break;
        case 6: case 10: background = QColor(255, 192, 192); yours = false; break;
        default: break;
        }
        if (background.isValid())
            item->setBackground(0, background);
        item->setToolTip(0, yours ? QCoreApplication::translate("CutLibraryMergeWidget", "This is a material from your library")
                                  : QCoreApplication::translate("CutLibraryMergeWidget", "This is a material from the new library"));
    }
    twLibrary->sortItems(0, Qt::AscendingOrder);
}

void CutLibraryMergeWidget::on_buttonBox_accepted()
{
    CutLibrary *result = merge.Result();
    if (!result) {
        outputPath.clear();
        return;
    }
    const QFileInfo info(outputPath);
    // The present outputPath provides the starting folder and the suggested name, so it must not
    // be cleared before this call.
    const QString chosen = CutLibraryWidget::ChooseLibraryFile(
        chooseFile, this, QCoreApplication::translate("CutLibraryMergeWidget", "Save Merged Cut Library"), info.absolutePath(), FileDialogMode::SaveFile,
        info.completeBaseName());
    if (chosen.isEmpty()) {
        outputPath.clear();
        return;
    }
    // Set before saving so that the path written and the one named in the failure message are the
    // same.
    outputPath = CutLibraryWidget::LibraryFileName(chosen);
    if (!result->Save(outputPath)) {
        // Nothing is loaded from a file that wasn't written.
        AskYesNo(QCoreApplication::translate("CutLibraryMergeWidget", "Library save failed"), QCoreApplication::translate("CutLibraryMergeWidget", "The merged library failed to save (%1)").arg(outputPath),
                 false, true);
        outputPath.clear();
    }
}
