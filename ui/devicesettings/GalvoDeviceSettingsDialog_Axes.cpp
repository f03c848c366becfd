// The "Galvo Configuration" group: which galvo moves X, direction, scale and correction
// factors of each, the lens correction file, the frame speed and the calibrations.
#include "ui/devicesettings/GalvoDeviceSettingsDialog.h"

#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "laser/galvo/GalvoCorrectionFile.h"
#include "ui/devicesettings/GalvoDeviceSettingsForm.h"
#include "ui/galvo/CalibrateGalvoFieldDialog.h"
#include "ui/galvo/CalibrateSingleAxisDialog.h"
#include "ui/platform/FileDialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

// One eighth to either side of 1. The same limits apply to factors stored in the profile and to
// factors read from a correction file.
constexpr double kFactorLow = 0.875, kFactorHigh = 1.125;
// Millimetres, the unit of the field size in a correction file, before conversion for display.
constexpr double kFieldLow = 10.0, kFieldHigh = 15000.0;
// A version 2 file holds its table of 4225 pairs of 32-bit values from byte 36.
constexpr qint64 kVersion2Length = 36 + qint64(GalvoCorrectionFile::Nodes) * 8;

// The widgets of one galvo, so that loading, storing and resetting can run the same code for galvo
// 1 and 2. The pointers belong to the form.
struct GalvoWidgets
{
    QCheckBox *reverse;
    QDoubleSpinBox *scale, *bulge, *skew, *trapezoid;
};

// Any number other than 2 gives galvo 1. The widgets are listed in the order of the struct's
// fields; four of them share one type, so a swapped pair would still compile and mix up the
// settings.
GalvoWidgets Galvo(const GalvoDeviceSettingsForm &f, int galvo)
{
    if (galvo == 2)
        return {f.cbG2_Reverse, f.sbG2_Scale, f.sbG2_Bulge, f.sbG2_Skew, f.sbG2_Trapezoid};
    return {f.cbG1_Reverse, f.sbG1_Scale, f.sbG1_Bulge, f.sbG1_Skew, f.sbG1_Trapezoid};
}

// The keys of galvo 1 or 2: sign, scale, bulge, skew, trapezoid.
struct GalvoKeys
{
    const char *sign, *scale, *bulge, *skew, *trapezoid;
};

// Follows the same numbering as Galvo(), so a loop over 1 and 2 pairs each widget with its own
// key.
GalvoKeys Keys(int galvo)
{
    if (galvo == 2)
        return {"Galvo_2_Sign", "Galvo_2_Scale", "Galvo_2_Bulge", "Galvo_2_Skew", "Galvo_2_Trapezoid"};
    return {"Galvo_1_Sign", "Galvo_1_Scale", "Galvo_1_Bulge", "Galvo_1_Skew", "Galvo_1_Trapezoid"};
}

bool InFactorRange(double v)
{
    return std::isfinite(v) && v >= kFactorLow - 1e-9 && v <= kFactorHigh + 1e-9;
}

} // namespace

void DeviceSettingsDialog_Galvo::EnableFieldSize(bool enabled)
{
    ui->sbPageWidth->setEnabled(enabled);
}

// Switches the labels and boxes of both galvos together. The scale boxes are not among them, so
// the scale stays editable while a correction file is set.
void DeviceSettingsDialog_Galvo::EnableCorrectionFactors(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->lblG1_Bulge, ui->lblG1_Skew, ui->lblG1_Trapezoid, ui->lblG2_Bulge, ui->lblG2_Skew,
             ui->lblG2_Trapezoid, ui->sbG1_Bulge, ui->sbG1_Skew, ui->sbG1_Trapezoid, ui->sbG2_Bulge,
             ui->sbG2_Skew, ui->sbG2_Trapezoid})
        w->setEnabled(enabled);
}

// Exactly one galvo moves X, so the other box takes the opposite state. Its signals are blocked so
// that the change does not come back through the other slot.
void DeviceSettingsDialog_Galvo::on_cbGalvo1IsX_stateChanged(int state)
{
    const QSignalBlocker block(ui->cbGalvo2IsX);
    ui->cbGalvo2IsX->setChecked(state == Qt::Unchecked);
}

void DeviceSettingsDialog_Galvo::on_cbGalvo2IsX_stateChanged(int state)
{
    const QSignalBlocker block(ui->cbGalvo1IsX);
    ui->cbGalvo1IsX->setChecked(state == Qt::Unchecked);
}

// The correction file comes before the two galvos, because LoadGalvoAxis() decides from tableInUse
// and scaleOverride which stored keys it reads.
void DeviceSettingsDialog_Galvo::LoadAxes()
{
    double frameSpeed = 4000;
    ReadNumber("FrameSpeed", tr("Frame Speed"), 100, 20000, true, frameSpeed, ui->sbFrameSpeed);
    ui->sbFrameSpeed->setValue(int(frameSpeed));
    bool galvo1IsX = true;
    device->GetBool("Galvo_1_is_X", galvo1IsX);
    ui->cbGalvo1IsX->setChecked(galvo1IsX);
    {
        // Set here as well as in the slot: setChecked() above emits nothing when box 1 already had
        // that state, and box 2 would then keep its old one.
        const QSignalBlocker block(ui->cbGalvo2IsX);
        ui->cbGalvo2IsX->setChecked(!galvo1IsX);
    }

    QString path;
    device->GetString("CorrectionFile", path);
    // Shown even when the file turns out to be unreadable, so OK stores the same path again
    // instead of dropping it.
    ui->leCorFilePath->setText(path);
    if (!path.isEmpty()) {
        GalvoCorrectionFile file;
        file.SetPath(path);
        const bool valid = file.IsValid();
        // True only for a readable file with a table. A file that holds just factors leaves it
        // false, and the factors then come from the profile.
        tableInUse = valid && file.HasTable();
        if (!valid)
            correctionNote = tr("The correction file %1 cannot be read.").arg(path);
        EnableFieldSize(false);
        // The override flag has a meaning only on top of a table; without one it is not read.
        if (tableInUse)
            device->GetBool("CorScaleOverride", scaleOverride);
        EnableCorrectionFactors(false);
    }
    LoadGalvoAxis(1);
    LoadGalvoAxis(2);
}

// Each value starts at its neutral 1, which stays in place when the key is missing, refused or
// skipped because a table is in use.
void DeviceSettingsDialog_Galvo::LoadGalvoAxis(int galvo)
{
    const GalvoWidgets w = Galvo(*ui, galvo);
    const GalvoKeys k = Keys(galvo);
    const QString n = galvo == 2 ? tr("Galvo 2") : tr("Galvo 1");
    double sign = 1, scale = 1, bulge = 1, skew = 1, trapezoid = 1;
    // Read directly rather than through ReadNumber(), since only the sign counts and no range
    // applies: -2 ticks the box just as -1 does, and OK then stores -1.
    const QJsonValue storedSign = device->Settings.value(QLatin1String(k.sign));
    if (storedSign.isDouble()) {
        if (std::isfinite(storedSign.toDouble()))
            sign = storedSign.toDouble();
        else
            Refuse(QLatin1String(k.sign), tr("%1 Negate").arg(n), w.reverse);
    }
    // With a table and no override the stored scale is ignored and the box shows 100 %. With the
    // override set, the user's own scale is read and applies in addition to the table.
    const bool scaleFromTable = tableInUse && !scaleOverride;
    if (!scaleFromTable)
        ReadNumber(k.scale, tr("%1 Scale").arg(n), 0.01, 1.99, false, scale, w.scale);
    w.reverse->setChecked(sign < 0);
    // The profile holds a ratio and the box a percentage: 1.02 is shown as 102, and the accepted
    // 0.01 to 1.99 become 1 to 199.
    w.scale->setValue(scale * 100.0);
    // A table replaces the three factors, so their boxes show 1 and the stored keys are not even
    // checked.
    if (!tableInUse) {
        ReadNumber(k.bulge, tr("%1 Bulge").arg(n), kFactorLow, kFactorHigh, false, bulge, w.bulge);
        ReadNumber(k.skew, tr("%1 Skew").arg(n), kFactorLow, kFactorHigh, false, skew, w.skew);
        ReadNumber(k.trapezoid, tr("%1 Trapezoid").arg(n), kFactorLow, kFactorHigh, false, trapezoid,
                   w.trapezoid);
    }
    w.bulge->setValue(bulge);
    w.skew->setValue(skew);
    w.trapezoid->setValue(trapezoid);
}

// Writes the group back through the Put setters, which skip refused keys. The path and the
// override flag are written directly, as they are never refused.
void DeviceSettingsDialog_Galvo::StoreAxes()
{
    const QString path = ui->leCorFilePath->text();
    PutFloat("FrameSpeed", ui->sbFrameSpeed->value());
    PutBool("Galvo_1_is_X", ui->cbGalvo1IsX->isChecked());
    // No file is stored as a missing key, which LoadAxes() reads back as an empty path.
    if (path.isEmpty())
        device->RemoveKey("CorrectionFile");
    else
        device->SetString("CorrectionFile", path);
    float scales[2] = {1, 1};
    for (int galvo = 1; galvo <= 2; ++galvo) {
        const GalvoWidgets w = Galvo(*ui, galvo);
        const GalvoKeys k = Keys(galvo);
        PutFloat(k.sign, w.reverse->isChecked() ? -1.0 : 1.0);
        // Kept as float for the comparison below; 100 % gives exactly 1.
        scales[galvo - 1] = float(w.scale->value() / 100.0);
        PutFloat(k.scale, double(scales[galvo - 1]));
        PutFloat(k.bulge, w.bulge->value());
        PutFloat(k.skew, w.skew->value());
        PutFloat(k.trapezoid, w.trapezoid->value());
    }
    // Derived from the scales rather than asked of the user. With a table and boxes at 100 and 102
    // the scales are 1 and 1.02, so the flag is set and the next load reads both scale keys.
    // Without a table it is false whatever the scales are.
    scaleOverride = tableInUse && (scales[0] != 1.0f || scales[1] != 1.0f);
    device->SetBool("CorScaleOverride", scaleOverride);
}

// Checks from the cheapest to the most detailed and returns the first reason found. On success,
// file holds the loaded content, which the caller then copies into the form.
QString DeviceSettingsDialog_Galvo::CorrectionFileProblem(const QString &path, GalvoCorrectionFile &file)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return tr("The file %1 does not exist.").arg(path);
    file.SetPath(path);
    if (!file.IsValid())
        return tr("%1 is not a lens correction file, or it is damaged.").arg(path);
    if (file.HasTable()) {
        QVector<quint16> t1, t2;
        // The length is tested first, so GetTables() is not called on a version 2 file that is too
        // short for its table.
        if ((file.version == 2 && info.size() < kVersion2Length) || !file.GetTables(t1, t2))
            return tr("The correction table in %1 is incomplete or damaged.").arg(path);
        if (!std::isfinite(file.fieldSize) || file.fieldSize < kFieldLow || file.fieldSize > kFieldHigh)
            return tr("The Field Size of %1 mm in %2 is outside %3 to %4 mm.")
                .arg(file.fieldSize)
                .arg(path)
                .arg(kFieldLow)
                .arg(kFieldHigh);
        return QString();
    }
    // Without a table the six factors are what the file provides, so each must lie within the
    // limits; the first one outside is named in the message.
    const struct { double value; QString name; } factors[] = {
        {file.galvo1Bulge, tr("Galvo 1 Bulge")},       {file.galvo2Bulge, tr("Galvo 2 Bulge")},
        {file.galvo1Skew, tr("Galvo 1 Skew")},         {file.galvo2Skew, tr("Galvo 2 Skew")},
        {file.galvo1Trapezoid, tr("Galvo 1 Trapezoid")}, {file.galvo2Trapezoid, tr("Galvo 2 Trapezoid")},
    };
    for (const auto &f : factors)
        if (!InFactorRange(f.value))
            return tr("The %1 of %2 in %3 is outside %4 to %5.")
                .arg(f.name)
                .arg(f.value)
                .arg(path)
                .arg(kFactorLow)
                .arg(kFactorHigh);
    return QString();
}

// Everything up to the check works on local variables, so a cancelled choice or a rejected file
// leaves the form as it was.
void DeviceSettingsDialog_Galvo::on_pbLoadCorFile_clicked()
{
    QString path;
    if (chooseCorrectionFile) {
        path = chooseCorrectionFile(this);
    } else {
        int filter = 0;
        const QStringList chosen =
            ExternalFileDialog(this, tr("Load Correction File"), {tr("Correction File (*.cor)")}, filter,
                               QString(), OpenFile);
        path = chosen.isEmpty() ? QString() : chosen.first();
    }
    if (path.isEmpty())
        return;
    GalvoCorrectionFile file;
    const QString problem = CorrectionFileProblem(path, file);
    if (!problem.isEmpty()) {
        AskYesNo(tr("Correction file not loaded"), problem, false, true);
        return;
    }
    ui->leCorFilePath->setText(path);
    // The note was about the previous file. It is cleared before ShowRefused() so that the line
    // above the buttons is rebuilt without it.
    correctionNote.clear();
    ShowRefused();
    if (file.HasTable()) {
        // The table takes over the geometry: the field becomes a square of the file's size and
        // scale and factors return to neutral. This matches what LoadGalvoAxis() shows for a table
        // without override.
        tableInUse = true;
        scaleOverride = false;
        ui->sbPageWidth->setValue(ToDisplayDistance(file.fieldSize));
        ui->sbPageHeight->setValue(ToDisplayDistance(file.fieldSize));
        for (int galvo = 1; galvo <= 2; ++galvo) {
            const GalvoWidgets w = Galvo(*ui, galvo);
            w.scale->setValue(100);
            w.bulge->setValue(1);
            w.skew->setValue(1);
            w.trapezoid->setValue(1);
        }
        EnableFieldSize(false);
    } else {
        // A file without a table only fills the factor boxes; the scales and the field size keep
        // their values.
        ui->sbG1_Bulge->setValue(file.galvo1Bulge);
        ui->sbG2_Bulge->setValue(file.galvo2Bulge);
        ui->sbG1_Skew->setValue(file.galvo1Skew);
        ui->sbG2_Skew->setValue(file.galvo2Skew);
        ui->sbG1_Trapezoid->setValue(file.galvo1Trapezoid);
        ui->sbG2_Trapezoid->setValue(file.galvo2Trapezoid);
        tableInUse = false;
        EnableFieldSize(true);
    }
    EnableCorrectionFactors(false);
}

// The factor boxes keep their current values and become editable, so the factors of a cleared file
// remain as a starting point.
void DeviceSettingsDialog_Galvo::on_pbClearCorFile_clicked()
{
    ui->leCorFilePath->clear();
    correctionNote.clear();
    ShowRefused();
    EnableCorrectionFactors(true);
    // No table applies any more: the field size is the user's again, and no scale is
    // stored as applying on top of one.
    tableInUse = false;
    scaleOverride = false;
    EnableFieldSize(WorkAreaEditable());
}

void DeviceSettingsDialog_Galvo::CalibrateGalvo(int galvo)
{
    QDoubleSpinBox *box = galvo == 2 ? ui->sbG2_Scale : ui->sbG1_Scale;
    const bool isX = (galvo == 2 ? ui->cbGalvo2IsX : ui->cbGalvo1IsX)->isChecked();
    double percent = box->value();
    if (!CalibrateSingleAxisDialog::Run(this, galvo, isX, percent))
        return;
    // Checked before setValue(), because a spin box silently clamps to its limits and the user
    // would get a scale other than the calibrated one.
    if (!std::isfinite(percent) || percent < box->minimum() || percent > box->maximum()) {
        AskYesNo(tr("Scale not changed"),
                 tr("The adjusted scale of %1 % is outside %2 to %3 %.")
                     .arg(percent)
                     .arg(box->minimum())
                     .arg(box->maximum()),
                 false, true);
        return;
    }
    box->setValue(percent);
}

void DeviceSettingsDialog_Galvo::on_pbCalibrateG1_clicked() { CalibrateGalvo(1); }

void DeviceSettingsDialog_Galvo::on_pbCalibrateG2_clicked() { CalibrateGalvo(2); }

// The dialog works on copies, which reach the form only when it is accepted. One field value sets
// both width and height, so the field stays square.
void DeviceSettingsDialog_Galvo::on_pbCalibrateField_clicked()
{
    double field = ui->sbPageWidth->value();
    double g1 = ui->sbG1_Scale->value(), g2 = ui->sbG2_Scale->value();
    if (!CalibrateGalvoFieldDialog::Run(this, field, g1, g2))
        return;
    ui->sbPageWidth->setValue(field);
    ui->sbPageHeight->setValue(field);
    ui->sbG1_Scale->setValue(g1);
    ui->sbG2_Scale->setValue(g2);
}
