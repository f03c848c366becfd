// The camera dock's camera settings: the device's camera keys read into the dock, the
// overlay adjustment stored, calibration files written and read, and the context menu.
#include "ui/camera/CameraControlWidget.h"

#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>

namespace {

const char kCalibrationFilter[] = "Camera Calibration Files (*.kxcm)";

// Fills type in every case, with an empty string when there is no protocol. The result is null for
// a null protocol or one of another class, because dynamic_cast gives null for both.
Protocol_GCode_Base *VendorProtocol(Protocol *protocol, QString &type)
{
    type = protocol ? protocol->GetName() : QString();
    return dynamic_cast<Protocol_GCode_Base *>(protocol);
}

} // namespace

// Runs in a fixed order: the machine's copy is requested first, then LoadCameraState fills the
// lens and state, and last the stored adjustment goes into the boxes. LoadCameraState runs without
// a device as well.
void CameraControlWidget::LoadCameraSettings()
{
    DeviceProfile *device = Device();
    if (device) {
        QString type;
        if (Protocol_GCode_Base *vendor = VendorProtocol(CurrentProtocol(), type)) {
            // The machine's own copy of the keys comes first; its answer is not needed.
            if (type == QLatin1String("Vantorex 2 / Core"))
                vendor->ReadLensDataFromCard();
            else if (type == QLatin1String("Vantorex 3"))
                vendor->ReadLensDataFromSystem();
            else if (type == QLatin1String("iVorta"))
                vendor->ReadLensDataFromDevice();
        }
    }
    LoadCameraState(device, lens, state);
    if (device && state.hasAdjust) {
        // The order width, height, X shift, Y shift must match the list that on_pbSave_clicked
        // stores, or values would land in the wrong boxes.
        QDoubleSpinBox *boxes[] = {sbWidth, sbHeight, sbXShift, sbYShift};
        for (int i = 0; i < 4; ++i)
            boxes[i]->setValue(double(state.adjust[i]));
    }
}

void CameraControlWidget::on_pbSave_clicked()
{
    // The round trip through float cuts the values to single precision, so 0.1 is stored as about
    // 0.10000000149.
    const QVector<double> adjust = {double(float(sbWidth->value())), double(float(sbHeight->value())),
                                    double(float(sbXShift->value())), double(float(sbYShift->value()))};
    DeviceProfile *device = Device();
    if (!device)
        return;
    // Stored before the event goes out and before the machine is written, so both find the new
    // values in the device.
    device->SetDoubleList(CameraKeys::BackgroundAdjust, adjust);
    SendLaserEvent(1003);
    QString type;
    if (Protocol_GCode_Base *vendor = VendorProtocol(CurrentProtocol(), type)) {
        if (type == QLatin1String("Vantorex 2 / Core"))
            vendor->WriteLensDataToCard();
        else if (type == QLatin1String("Vantorex 3"))
            vendor->WriteLensDataToSystem();
    }
}

void CameraControlWidget::on_actionExport_Camera_Settings_triggered()
{
    DeviceProfile *device = Device();
    if (!device)
        return;
    int lensKeys = 0;
    const QJsonObject out = CameraFileObject(device->Settings, lensKeys);
    // Checked before the file dialog opens, so nobody picks a name for data that cannot be saved.
    // Two lens keys stop here, three go on.
    if (lensKeys < 3) {
        AskYesNo(tr("Camera data is incomplete"),
                 tr("You likely haven't finished the camera calibration process - there is not enough data to save"),
                 false, false);
        return;
    }
    Prefs *prefs = Prefs::Singleton();
    const QStringList chosen = ChooseFile(tr("Export Camera Data"), tr(kCalibrationFilter),
                                          prefs ? prefs->LastExportPath : QString(), SaveFile,
                                          QStringLiteral("kxcm"));
    if (chosen.isEmpty())
        return;
    const QString path = chosen.first();
    // Remembered before writing, so the next dialog starts in this folder even if the write fails.
    if (prefs)
        prefs->LastExportPath = QFileInfo(path).absolutePath();
    // Written aside and moved into place: a failed write leaves no half file.
    QSaveFile file(path);
    // The chain stops at the first failure, so commit runs only after a good open and write.
    // Without commit, QSaveFile drops its temporary file and a file already at the path keeps its
    // old content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(CameraFileText(out)) < 0
        || !file.commit()) {
        AskYesNo(tr("Error opening file"), tr("An error occurred opening the file to write"), false, false);
        return;
    }
}

void CameraControlWidget::on_actionImport_Camera_Settings_triggered()
{
    DeviceProfile *device = Device();
    if (!device)
        return;
    const Prefs *prefs = Prefs::Singleton();
    const QStringList chosen = ChooseFile(tr("Import Camera Data"), tr(kCalibrationFilter),
                                          prefs ? prefs->LastImportPath : QString(), OpenFile, QString());
    if (chosen.isEmpty())
        return;
    QFile file(chosen.first());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        AskYesNo(tr("File open failed"), tr("An error occurred opening the camera data file"), false, false);
        return;
    }
    // Reading one byte past the limit lets an oversized file be told from one exactly at the
    // limit, without loading all of it.
    const QByteArray text = file.read(kMaxCameraFileBytes + 1);
    QString error;
    if (!ImportCameraFileText(text, device->Settings, error)) {
        AskYesNo(tr("Import Camera Data"), error, false, false);
        return;
    }
    // Must come before SetFisheye, because this call refreshes state.fisheye from the imported
    // settings.
    LoadCameraSettings();
    lens.SetFisheye(state.fisheye);
}

void CameraControlWidget::on_CameraControlWidget_customContextMenuRequested(const QPoint &pos)
{
    // The menu lives for this call only. Adding an existing QAction does not transfer its
    // ownership, so the actions outlast the menu.
    QMenu menu(this);
    FillContextMenu(menu);
    menu.exec(mapToGlobal(pos));
}

// Without a device only the camera chooser is offered, as the other entries work on device
// settings. Whether export is enabled is worked out anew on each call.
void CameraControlWidget::FillContextMenu(QMenu &menu)
{
    if (cameraChooserAction)
        menu.addAction(cameraChooserAction);
    if (DeviceProfile *device = Device()) {
        menu.addSeparator();
        actionExport_Camera_Settings->setEnabled(CameraExportOffered(device->Settings));
        menu.addAction(actionExport_Camera_Settings);
        menu.addAction(actionImport_Camera_Settings);
        menu.addSeparator();
        if (calibrateLensAction)
            menu.addAction(calibrateLensAction);
        if (calibrateAlignmentAction)
            menu.addAction(calibrateAlignmentAction);
    }
}
