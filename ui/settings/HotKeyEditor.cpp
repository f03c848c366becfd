/*
 * Lets the user look up actions by category or search and change their shortcuts through the
 * shared ActionRegistry. Selecting a command makes its action current; finished key input is
 * checked by Refusal and then applied to the action at once. The opening map, taken in the
 * constructor, is what Cancel restores, while OK only has to write the file. A non-empty
 * searchText takes over the command list, and the category slot does nothing until it is empty
 * again. Most slots are connected by object name, so widget names and slot names must change
 * together.
 */
#include "ui/settings/HotKeyEditor.h"

#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "ui/platform/FileDialog.h"
#include "ui/settings/ActionRegistry.h"
#include "ui/settings/QKeySequenceEditCustom.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolBar>
#include <QStyle>
#include <QTreeWidget>

namespace {

// Keys that may be a shortcut without Control or Alt. "PgDown" and "Print" are the
// toolkit's own names for Page Down and Print Screen.
const char *const kAllowedAlone[] = {"PgUp",  "PgDn",  "PgDown", "PrintScrn", "Print", "ScrollLock",
                                     "Pause", "Break", "F5",     "F6",        "F7",    "F8",
                                     "F9",    "F10",   "F11",    "F12"};

// The messages count their places from %0.
QString Fill(QString text, const QString &first, const QString &second = QString())
{
    // The order matters. "%0 is already used by %1" becomes "%0 ... %2", then "%1 ... %2";
    // replacing %0 first would turn both places into the same one.
    text.replace(QLatin1String("%1"), QLatin1String("%2")).replace(QLatin1String("%0"), QLatin1String("%1"));
    // The two-argument arg() fills both places in one pass, so a "%2" inside the first text isn't
    // taken for a place.
    return second.isNull() ? text.arg(first) : text.arg(first, second);
}

} // namespace

void Ui_HotKeyEditor::setupUi(QDialog *dialog)
{
    // The name is needed for more than styling: on_HotKeyEditor_accepted and
    // on_HotKeyEditor_rejected are matched to the dialog's own signals through it.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("HotKeyEditor"));
    dialog->resize(660, 464);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(label_2, 1, 0);

    auto *searchRow = new QHBoxLayout;
    label_3 = new QLabel(dialog);
    label_3->setObjectName(QStringLiteral("label_3"));
    searchRow->addWidget(label_3);
    searchRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    leSearch = new QLineEdit(dialog);
    leSearch->setObjectName(QStringLiteral("leSearch"));
    searchRow->addWidget(leSearch);
    gridLayout->addLayout(searchRow, 1, 1, 1, 2);

    lwCategories = new QListWidget(dialog);
    lwCategories->setObjectName(QStringLiteral("lwCategories"));
    // Sorted by label, so row numbers don't follow the order of registry.groups; FillCategories
    // therefore stores the group name in the row.
    lwCategories->setSortingEnabled(true);
    // Spans rows 2 to 10, beside the command list and the key controls; row 11 holds the bottom
    // buttons.
    gridLayout->addWidget(lwCategories, 2, 0, 9, 1);

    twCommands = new QTreeWidget(dialog);
    twCommands->setObjectName(QStringLiteral("twCommands"));
    twCommands->setColumnCount(2);
    twCommands->setAlternatingRowColors(true);
    twCommands->setRootIsDecorated(false);
    twCommands->setSortingEnabled(true);
    twCommands->header()->setSortIndicatorShown(true);
    gridLayout->addWidget(twCommands, 2, 1, 1, 2);

    lblStatus_2 = new QLabel(dialog);
    lblStatus_2->setObjectName(QStringLiteral("lblStatus_2"));
    gridLayout->addWidget(lblStatus_2, 3, 1, 1, 2);

    auto *keyRow = new QHBoxLayout;
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    keyRow->addWidget(label);
    ksEditKey = new QKeySequenceEditCustom(dialog);
    ksEditKey->setObjectName(QStringLiteral("ksEditKey"));
    // Stays disabled until a command is selected, since typed keys need an action to go to.
    ksEditKey->setEnabled(false);
    keyRow->addWidget(ksEditKey);
    pbClear = new QPushButton(dialog);
    pbClear->setObjectName(QStringLiteral("pbClear"));
    keyRow->addWidget(pbClear);
    gridLayout->addLayout(keyRow, 5, 1, 1, 2);

    lblStatus = new QLabel(dialog);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    gridLayout->addWidget(lblStatus, 6, 1, 1, 2);

    pbExport = new QPushButton(dialog);
    pbExport->setObjectName(QStringLiteral("pbExport"));
    gridLayout->addWidget(pbExport, 7, 1);
    pbImport = new QPushButton(dialog);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    gridLayout->addWidget(pbImport, 7, 2);

    label_5 = new QLabel(dialog);
    label_5->setObjectName(QStringLiteral("label_5"));
    gridLayout->addWidget(label_5, 8, 1, 1, 2);

    pbResetAll = new QPushButton(dialog);
    pbResetAll->setObjectName(QStringLiteral("pbResetAll"));
    gridLayout->addWidget(pbResetAll, 11, 0);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    gridLayout->addWidget(buttonBox, 11, 1, 1, 2);
    gridLayout->setColumnStretch(0, 3);

    // These calls form a chain: each places its second widget after its first, so a new widget
    // must be linked in at its place.
    QWidget::setTabOrder(leSearch, lwCategories);
    QWidget::setTabOrder(lwCategories, twCommands);
    QWidget::setTabOrder(twCommands, ksEditKey);
    QWidget::setTabOrder(ksEditKey, pbClear);
    QWidget::setTabOrder(pbClear, pbExport);
    QWidget::setTabOrder(pbExport, pbImport);
    QWidget::setTabOrder(pbImport, pbResetAll);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Includes the dialog itself among the objects it matches. Called from the HotKeyEditor
    // constructor after the widgets are named, it finds the slots declared there.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_HotKeyEditor::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("HotKeyEditor", "Hotkey Editor"));
    label_2->setText(QCoreApplication::translate("HotKeyEditor", "Categories:"));
    label_3->setText(QCoreApplication::translate("HotKeyEditor", "Commands:"));
    leSearch->setPlaceholderText(QCoreApplication::translate("HotKeyEditor", "Search"));
    twCommands->headerItem()->setText(0, QCoreApplication::translate("HotKeyEditor", "Command"));
    twCommands->headerItem()->setText(1, QCoreApplication::translate("HotKeyEditor", "Shortcut"));
    lblStatus_2->setText(QCoreApplication::translate("HotKeyEditor", "Select a command, click in the window below, then type the new shortcut"));
    label->setText(QCoreApplication::translate("HotKeyEditor", "Shortcut:"));
    pbClear->setText(QCoreApplication::translate("HotKeyEditor", "Clear"));
    pbExport->setText(QCoreApplication::translate("HotKeyEditor", "Export"));
    pbImport->setText(QCoreApplication::translate("HotKeyEditor", "Import"));
    pbResetAll->setText(QCoreApplication::translate("HotKeyEditor", "Reset all"));
    pbResetAll->setToolTip(QCoreApplication::translate("HotKeyEditor", "Reset all hotkeys to their original values"));
}

HotKeyEditor::HotKeyEditor(ActionRegistry &r, QWidget *parent) : QDialog(parent), registry(r)
{
    // Connects the slots, so the row change made by FillCategories at the end already fills the
    // command list.
    ui.setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui.twCommands->setSortingEnabled(true);
    ui.twCommands->sortByColumn(0, Qt::AscendingOrder);
    uncategorizedLabel = tr("Uncategorized");
    for (const char *key : kAllowedAlone)
        allowedAlone.insert(QLatin1String(key));
    // Taken before the user can change anything. Actions without a shortcut are recorded too, with
    // an empty sequence, so Cancel can remove keys they were given.
    for (QAction *action : qAsConst(registry.registeredActions))
        opening.insert(action, action->shortcut());
    FillCategories();
}

// Rebuilds the categories and, through the row change, the commands. It runs again after a reset
// or an import, when the keys on display may be out of date.
void HotKeyEditor::FillCategories()
{
    ui.lwCategories->clear();
    for (const auto &group : qAsConst(registry.groups)) {
        // CollectActions also makes entries for widgets that gave no actions; those are not shown.
        if (group->actions.isEmpty())
            continue;
        QString label;
        if (group->name.isEmpty()) {
            label = uncategorizedLabel;
        } else if (auto *menu = qobject_cast<QMenu *>(group->widget)) {
            // Both the title and remove() work on a copy, so the menu keeps its "&".
            label = menu->title().remove(QLatin1Char('&')) + tr(" Menu");
        } else if (group->widget) {
            label = group->widget->windowTitle() + tr(" Toolbar");
        } else {
            label = group->name;
        }
        auto *row = new QListWidgetItem(label);
        // The label is translated and may differ from the group name, so the lookup key is kept
        // apart from it.
        row->setData(Qt::UserRole, group->name);
        ui.lwCategories->addItem(row);
    }
    // The list is as wide as its longest name, with room for its scroll bar.
    QListWidget *list = ui.lwCategories;
    // Measured after the rows are in, as sizeHintForColumn goes by the contents.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth()
                          + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    ui.ksEditKey->setEnabled(false);
    if (ui.lwCategories->count() > 0) {
        // Row 0 may be current already: fill the commands either way.
        ui.lwCategories->setCurrentRow(-1);
        // While a search is on, the category slot returns early and this changes no commands; the
        // search results are refreshed separately below.
        ui.lwCategories->setCurrentRow(0);
    }
    // A search in progress shows the new keys too.
    if (!searchText.isEmpty())
        ShowSearchResults();
}

void HotKeyEditor::AddCommandRow(QAction *action)
{
    auto *row = new QTreeWidgetItem;
    row->setText(0, registry.DisplayText(action));
    row->setText(1, action->shortcut().toString(QKeySequence::NativeText));
    row->setToolTip(0, action->toolTip());
    // Selection finds the action again by this name, because the shown text has lost its "&" and
    // need not be unique.
    row->setData(0, Qt::UserRole, action->objectName());
    // The tree sorts on insertion, so the row is added once its texts are set. It then belongs to
    // the tree.
    ui.twCommands->addTopLevelItem(row);
}

void HotKeyEditor::FitColumns()
{
    ui.twCommands->resizeColumnToContents(0);
    ui.twCommands->resizeColumnToContents(1);
}

void HotKeyEditor::on_lwCategories_currentRowChanged(int row)
{
    // Keeps a category change from replacing the search results.
    if (!searchText.isEmpty())
        return;
    ClearCommands();
    // With no current row, row is -1, item() gives null and the command list stays empty.
    if (QListWidgetItem *item = ui.lwCategories->item(row)) {
        const auto group = registry.groups.value(item->data(Qt::UserRole).toString());
        if (group)
            for (QAction *action : qAsConst(group->actions))
                AddCommandRow(action);
    }
    FitColumns();
}

void HotKeyEditor::on_leSearch_textChanged(const QString &text)
{
    // Must be set before the branches: the category slot tests searchText and would return at once
    // if the old text were still there.
    searchText = text;
    if (!searchText.isEmpty())
        ShowSearchResults();
    else
        on_lwCategories_currentRowChanged(ui.lwCategories->currentRow());
}

void HotKeyEditor::ClearCommands()
{
    ui.twCommands->clear();
    // Dropped before the key field is touched, so an editingFinished arriving from here on finds
    // no action to change.
    current = nullptr;
    ui.ksEditKey->clear();
    ui.ksEditKey->setEnabled(false);
}

void HotKeyEditor::ShowSearchResults()
{
    ClearCommands();
    for (QAction *action : registry.FindActions(searchText))
        AddCommandRow(action);
    FitColumns();
}

void HotKeyEditor::on_twCommands_itemSelectionChanged()
{
    current = nullptr;
    const QList<QTreeWidgetItem *> selected = ui.twCommands->selectedItems();
    if (selected.size() != 1) {
        ui.ksEditKey->clear();
        ui.ksEditKey->setEnabled(false);
        return;
    }
    current = registry.FindByName(selected.first()->data(0, Qt::UserRole).toString());
    if (!current)
        return;
    // Loading the action's present keys must not look like input. The earlier blocking state is
    // put back afterwards rather than simply switched off.
    const bool blocked = ui.ksEditKey->blockSignals(true);
    ui.ksEditKey->setKeySequence(current->shortcut());
    ui.ksEditKey->blockSignals(blocked);
    ui.ksEditKey->setEnabled(true);
}

// Checks for an existing holder first, then the form of the keys. An empty sequence passes:
// FindByShortcut returns null for it and the split gives no chords, which is how Clear gets
// through.
QString HotKeyEditor::Refusal(const QKeySequence &sequence) const
{
    const QString shown = sequence.toString(QKeySequence::NativeText);
    if (QAction *holder = registry.FindByShortcut(sequence))
        return Fill(tr("%0 is already used by %1"), shown, registry.DisplayText(holder));
    // "Ctrl+K, Ctrl+C" splits into "Ctrl+K" and " Ctrl+C". The portable form is used because
    // native text may name the modifiers differently.
    const QStringList chords =
        sequence.toString(QKeySequence::PortableText).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < chords.size(); ++i) {
        const QString &chord = chords.at(i);
        // Shift doesn't count as a modifier here: "Shift+A" is refused, and so is "Shift+F5",
        // which isn't in the allowed set, while "F5" alone passes.
        const bool modified = chord.contains(QLatin1String("Alt+")) || chord.contains(QLatin1String("Ctrl+"));
        // The chords after the first keep their leading blank, so only the first can be
        // an allowed key on its own.
        if (!modified && !allowedAlone.contains(chord))
            return Fill(tr("%0 uses an un-modified character key"), shown);
    }
    return QString();
}

void HotKeyEditor::on_ksEditKey_editingFinished()
{
    if (!current)
        return;
    const QKeySequence sequence = ui.ksEditKey->keySequence();
    const QString refusal = Refusal(sequence);
    if (!refusal.isEmpty()) {
        ui.lblStatus->setText(refusal);
        // Empties just the field; the action keeps the shortcut it had.
        ui.ksEditKey->clear();
        return;
    }
    // Takes effect in the program at once and moves the entry in the shortcut map, so the next
    // Refusal sees the new holder.
    registry.SetShortcut(current, sequence);
    const QList<QTreeWidgetItem *> selected = ui.twCommands->selectedItems();
    if (selected.size() == 1)
        selected.first()->setText(1, current->shortcut().toString(QKeySequence::NativeText));
}

void HotKeyEditor::on_pbClear_clicked()
{
    if (!current)
        return;
    ui.ksEditKey->clear();
    // Runs the normal path with an empty sequence, which removes the shortcut and blanks the row's
    // second column.
    on_ksEditKey_editingFinished();
}

void HotKeyEditor::on_pbResetAll_clicked()
{
    if (!AskYesNo(tr("Are you sure?"),
                  tr("This will reset all shortcut keys back to their original values.\nAre you sure?"), true,
                  false))
        return;
    // Changes the actions but not the settings file: OK writes the result, and Cancel still brings
    // back the opening keys.
    registry.RestoreDefaults();
    FillCategories();
}

QString HotKeyEditor::FileFilter() const
{
    // The name and the extension are passed as arguments, which keeps them out of the translated
    // text.
    return tr("%1 Hotkey file (*.%2)").arg(QStringLiteral("KerfXpert"), QStringLiteral("kxhk"));
}

void HotKeyEditor::on_pbExport_clicked()
{
    const QStringList paths = ShowFileDialog(this, tr("Export Hotkeys"), FileFilter(), DocumentsFolder(), SaveFile);
    if (paths.isEmpty())
        return;
    // Writes the differences from the defaults, not a full list of shortcuts.
    if (!registry.SaveHotkeys(paths.first()))
        ui.lblStatus->setText(tr("%1 could not be written").arg(paths.first()));
}

void HotKeyEditor::on_pbImport_clicked()
{
    const QStringList paths = ShowFileDialog(this, tr("Import Hotkeys"), FileFilter(), DocumentsFolder(), OpenFile);
    if (paths.isEmpty())
        return;
    // LoadHotkeys also returns true when it skipped single entries, so the lists are rebuilt from
    // what the actions now hold. The keys don't pass through Refusal; two actions may share some
    // afterwards, which SetShortcut allows for.
    if (registry.LoadHotkeys(paths.first()))
        FillCategories();
    else
        ui.lblStatus->setText(tr("%1 is not a hotkey file").arg(paths.first()));
}

void HotKeyEditor::on_HotKeyEditor_accepted()
{
    // Must be the same path that RegisterMainWindowActions loads, or the changes would be gone at
    // the next start.
    const QString path = SettingsFolder() + QStringLiteral("/hotkeys.json");
    // The actions already have their new keys, so a failed write loses them for later runs but not
    // for this one.
    if (!registry.SaveHotkeys(path))
        AskYesNo(windowTitle(), tr("%1 could not be written").arg(path), false, true);
}

void HotKeyEditor::on_HotKeyEditor_rejected()
{
    // Undoes typed changes, resets and imports alike, since all of them alter the actions
    // directly. SetShortcut is used rather than QAction's own setter so that the shortcut map
    // follows.
    for (auto it = opening.cbegin(); it != opening.cend(); ++it)
        if (it.key()->shortcut() != it.value())
            registry.SetShortcut(it.key(), it.value());
}
