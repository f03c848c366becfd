// The scanning offsets group: the sorted working list, its entry dialog, the ".kxso" files
// and the controller's own table.
#include "ui/devicesettings/DeviceSettingsDialog.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/platform/AskThreeWay.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "ui/devicesettings/ReverseIntervalItemEntry.h"
#include "ui/devicesettings/ScanOffsetFile.h"
#include "ui/platform/FileDialog.h"
#include "core/geometry/DebugFlag.h"

#include <QCheckBox>
#include <QDebug>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>

// Static, so a choice of "Don't show this again." holds for later dialogs in the same run, not
// just the one that asked.
bool DeviceSettingsDialog::ShowLargeOffsetWarning = true;

namespace {

QString OffsetsFilter() { return DeviceSettingsDialog::tr("Scanning Offsets (*.kxso)"); }

} // namespace

// Rebuilds the whole table from ScanOffsets, so each change to the list ends with this call. The
// cells hold rounded display values; the stored speed goes into the item's user data, where the
// edit and delete slots look it up with an exact compare.
void DeviceSettingsDialog::FillScanOffsets()
{
    QTreeWidget *table = form->twScanOffset;
    table->clear();
    const int distanceDecimals = DisplayUnitsMetricDistance() ? 3 : 5;
    for (const ReverseInterval &row : qAsConst(ScanOffsets)) {
        auto *item = new QTreeWidgetItem(table);
        item->setText(0, QString::number(ToDisplaySpeed(row.Speed), 'f', 1));
        item->setText(1, QString::number(ToDisplayDistance(row.LineShift), 'f', distanceDecimals));
        item->setText(2, QString::number(ToDisplayDistance(row.StartAdjust), 'f', distanceDecimals));
        item->setData(0, Qt::UserRole, row.Speed);
    }
    // The new rows start unselected, so the Delete button is brought up to date here.
    on_twScanOffset_itemSelectionChanged();
}

// Keeps the list in rising speed with one row a speed, and relies on it being sorted already. With
// rows at 100 and 300, a new 200 stops at index 1 and is inserted there; a second 200 stops at the
// same index and replaces the first.
void DeviceSettingsDialog::AddScanOffset(const ReverseInterval &row)
{
    int at = 0;
    while (at < ScanOffsets.size() && row.Speed > ScanOffsets[at].Speed)
        ++at;
    if (at < ScanOffsets.size() && ScanOffsets[at].Speed == row.Speed)
        ScanOffsets[at] = row;
    else
        ScanOffsets.insert(at, row);
}

// Returns true when the caller may go on. The question is put only while units are inches and the
// warning is still on.
bool DeviceSettingsDialog::WarnLargeOffset(QWidget *, const ReverseInterval &row)
{
    if (!ShowLargeOffsetWarning || DisplayUnitsMetricDistance())
        return true;
    // Compares the shift with the speed: 0.5 at 100 gives 0.005 and is large, 0.3 gives 0.003 and
    // is not. Speed zero is judged apart, as it can't be divided by.
    const bool large = row.Speed == 0.0f ? row.LineShift > 0.0f : row.LineShift / row.Speed > 0.004f;
    if (!large)
        return true;
    const int answer = AskThreeWay(tr("Large offset entered"),
                                   tr("You have entered a large offset, and your units are set to inches.\n"
                                      "If you are entering offsets provided with a machine, they are\n"
                                      "likely in mm, and should be entered with KerfXpert set to mm.\n\n"
                                      "Do you wish to continue?"),
                                   tr("Yes, continue"), tr("No, cancel"), tr("Don't show this again."), 1);
    if (answer == 2)
        ShowLargeOffsetWarning = false;
    // The third button counts as consent as well as silencing later warnings; any other answer
    // cancels the entry.
    return answer == 0 || answer == 2;
}

void DeviceSettingsDialog::on_twScanOffset_itemSelectionChanged()
{
    form->pbDeleteOffset->setEnabled(!form->twScanOffset->selectedItems().isEmpty());
}

void DeviceSettingsDialog::on_pbAddOffset_clicked()
{
    ReverseIntervalItemEntry entry(this);
    // The warning is asked only once the entry was accepted; if either is refused, the list stays
    // as it was.
    if (entry.exec() != QDialog::Accepted || !WarnLargeOffset(this, entry.Row))
        return;
    AddScanOffset(entry.Row);
    FillScanOffsets();
}

void DeviceSettingsDialog::on_twScanOffset_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    // The row is found by its speed, not by its place in the table. The float comes back from the
    // item unrounded, so the equality test below can match.
    const float speed = item->data(0, Qt::UserRole).toFloat();
    int at = -1;
    for (int i = 0; i < ScanOffsets.size() && at < 0; ++i)
        if (ScanOffsets[i].Speed == speed)
            at = i;
    if (at < 0)
        return;
    ReverseIntervalItemEntry entry(this);
    entry.Row = ScanOffsets[at];
    if (entry.exec() != QDialog::Accepted || !WarnLargeOffset(this, entry.Row))
        return;
    // Removed only after both dialogs agreed. Without the removal, changing 100 to 150 would leave
    // the row for 100 behind; if 150 exists already, AddScanOffset replaces it.
    ScanOffsets.removeAt(at);
    AddScanOffset(entry.Row);
    FillScanOffsets();
}

void DeviceSettingsDialog::on_pbDeleteOffset_clicked()
{
    // Each row is looked up by speed, since indices shift as rows are removed. The items stay
    // alive until FillScanOffsets clears the table after the loop.
    for (QTreeWidgetItem *item : form->twScanOffset->selectedItems()) {
        const float speed = item->data(0, Qt::UserRole).toFloat();
        for (int i = 0; i < ScanOffsets.size(); ++i)
            if (ScanOffsets[i].Speed == speed) {
                ScanOffsets.removeAt(i);
                break;
            }
    }
    FillScanOffsets();
}

// A chooseFile callback, when set, takes the place of the file dialog. An empty result means no
// file was chosen: value(0) gives an empty string for an empty list.
QString DeviceSettingsDialog::ChooseOffsetsFile(const QString &caption, FileDialogMode mode)
{
    if (chooseFile)
        return chooseFile(caption, mode);
    const Prefs *prefs = Prefs::Singleton();
    return ShowFileDialog(this, caption, OffsetsFilter(), prefs ? prefs->LastExportPath : QString(), mode,
                          QString(), QStringLiteral("kxso"))
        .value(0);
}

void DeviceSettingsDialog::on_pbExportOffsets_clicked()
{
    if (ScanOffsets.isEmpty())
        return;
    const QString caption = tr("Export Scanning Offsets");
    const QString path = ChooseOffsetsFile(caption, SaveFile);
    if (path.isEmpty())
        return;
    // All or nothing: a failed write leaves the file that was there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ScanOffsetFile::Write(ScanOffsets)) < 0 || !file.commit())
        AskYesNo(caption, tr("The scanning offsets could not be written to %1.").arg(QDir::toNativeSeparators(path)),
                 false, true);
}

void DeviceSettingsDialog::on_pbImportOffsets_clicked()
{
    const QString caption = tr("Import Scanning Offsets");
    const QString path = ChooseOffsetsFile(caption, OpenFile);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AskYesNo(caption, tr("The file %1 could not be opened.").arg(QDir::toNativeSeparators(path)), false, true);
        return;
    }
    // A scanning offsets file is a few rows; anything far larger is not one.
    const QByteArray bytes = file.read(1 << 20);
    // Parsed into a separate list, so ScanOffsets is untouched until the file was read and the
    // overwrite agreed to.
    QVector<ReverseInterval> rows;
    QString error;
    // The read stops at 1048576 bytes; if the file isn't at its end then, it holds more than that
    // and isn't parsed at all.
    if (!file.atEnd()) {
        error = tr("The file is too large.");
    } else if (!ScanOffsetFile::Read(bytes, rows, &error)) {
        qCDebug(lcKerfXpert).noquote() << "Scanning offsets parse error:" << error;
    } else {
        error.clear();
    }
    if (!error.isEmpty()) {
        AskYesNo(caption, tr("%1 was not imported: %2").arg(QDir::toNativeSeparators(path), error), false, true);
        return;
    }
    if (!ScanOffsets.isEmpty()
        && !AskYesNo(caption, tr("Proceeding will overwrite all existing scanning offsets. Are you sure you want to continue?"),
                     true, false))
        return;
    ScanOffsets = rows;
    FillScanOffsets();
}

void DeviceSettingsDialog::on_pbReadOffsets_clicked()
{
    if (!protocol)
        return;
    QVector<ReverseInterval> rows;
    const QString title = tr("Read Scanning Offsets");
    if (!protocol->ReadScanOffsets(rows)) {
        AskYesNo(title, tr("The scanning offsets could not be read from the controller."), false, true);
        return;
    }
    // The controller's rows are checked before they replace anything. The index counts from 0 and
    // the message from 1, so index 0 is reported as row 1.
    const int bad = ScanOffsetFile::FirstImplausibleRow(rows);
    if (bad >= 0) {
        AskYesNo(title,
                 tr("The controller sent a scanning offset out of range (row %1); nothing was changed.").arg(bad + 1),
                 false, true);
        return;
    }
    ScanOffsets = rows;
    form->cbEnableReverseInterval->setChecked(!ScanOffsets.isEmpty());
    FillScanOffsets();
}

void DeviceSettingsDialog::on_pbWriteOffsets_clicked()
{
    // What is sent is the working list, with edits that reach the profile only when Store runs.
    if (!protocol)
        return;
    if (!protocol->WriteScanOffsets(ScanOffsets))
        AskYesNo(tr("Write Scanning Offsets"), tr("The scanning offsets could not be written to the controller."),
                 false, true);
}
