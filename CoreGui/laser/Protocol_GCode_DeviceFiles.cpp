// Files and calibration data kept on the controller, over the G-code console: reads with
// "cat", writes with "upbin" and hexadecimal data, and the firmware update.
#include "CoreGui/laser/DeviceFileName.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"
#include "geometry/camera/CameraSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cmath>

namespace {

void Log(const char *text)
{
    qCDebug(lcKerfXpert) << text;
}

// These names serve both as the profile's setting keys and as the JSON keys of the lens file.
// WriteLensTo writes from this list and ReadLensFrom checks against it, but ReadLensFrom copies
// from two lists of its own. A new key has to be added there too, or it would be written and
// checked but never restored.
const char *const kLensKeys[] = {"isHeadCamera", "cameraIsFisheye", "cameraMatrix",
                                 "distortionMatrix", "inversePerspective", "backgroundAdjust",
                                 "mapScale"};

} // namespace

// The folder must end with a slash, because the path is made by plain joining: "/sd/" and
// "focusdata.txt" give "cat /sd/focusdata.txt". An empty file still returns true with an empty
// text, so callers test for that themselves.
bool Protocol_GCode_Base::ReadDeviceFile(const QByteArray &folder, const QByteArray &name,
                                         QByteArray &out)
{
    // Cleared first, so that no failure leaves an earlier text behind.
    out.clear();
    // The name becomes part of a console command line, so it is checked before anything is sent.
    if (!IsPlainDevicePath(name))
        return false;
    QByteArray reply;
    if (!CaptureReply("cat " + folder + name + '\n', reply))
        return false; // a time-out is no content
    // A missing file arrives as an ordinary reply, so only its opening words tell it from content.
    if (reply.startsWith("File not found:"))
        return false;
    out = reply;
    return true;
}

bool Protocol_GCode_Base::ReadCardFile(const QByteArray &name, QByteArray &out)
{
    return ReadDeviceFile("/sd/", name, out);
}

bool Protocol_GCode_Base::ReadRootFile(const QByteArray &name, QByteArray &out)
{
    return ReadDeviceFile("/", name, out);
}

// Works in two confirmed steps: "upbin" names the target file, then the content follows as one
// transfer. The data must not go out before the command is confirmed, or the controller would not
// be expecting it. With report set, a failure of either step is also posted as a message; a
// refused name just returns false.
bool Protocol_GCode_Base::UploadDeviceFile(const QByteArray &folder, const QByteArray &name,
                                           const QByteArray &bytes, bool report)
{
    if (!IsPlainDevicePath(name))
        return false;
    if (!SendConfirmed("upbin " + folder + name + '\n')) {
        if (report)
            PostMessage(QStringLiteral("KX: Upload failed"), 2);
        return false;
    }
    // Each byte becomes two hexadecimal digits, so the transfer is twice the file's size. Two
    // bytes 0x41 0x0A are sent as "410a" followed by byte 26, which cannot be mistaken for data
    // because toHex gives only 0-9 and a-f.
    QByteArray payload = bytes.toHex();
    payload += char(26);
    if (!SendConfirmed(payload)) {
        if (report)
            PostMessage(QCoreApplication::translate("gcode_thread", "Upload failed"), 2);
        return false;
    }
    // Events are processed during these two seconds, so other GUI code can run before this method
    // returns. The result of the blank line that follows is ignored; by then the data has been
    // confirmed.
    WaitProcessingEvents(2000);
    SendRawCommand(QByteArrayLiteral("\n"), true);
    return true;
}

bool Protocol_GCode_Base::UploadCardFile(const QByteArray &name, const QByteArray &bytes)
{
    return UploadDeviceFile("/sd/", name, bytes, true);
}

bool Protocol_GCode_Base::UploadRootFile(const QByteArray &name, const QByteArray &bytes)
{
    return UploadDeviceFile("/", name, bytes, true);
}

// focusCalibrationPending picks the source. While it is set the value comes from the machine's
// file; once a value has been read or written, the profile answers and no connection is needed.
bool Protocol_GCode_Base::ReadFocusFrom(bool system, float &offset)
{
    // Every failure below leaves the caller with 0, as does a call without a profile when nothing
    // is pending.
    offset = 0.0f;
    if (!focusCalibrationPending) {
        if (profile)
            profile->GetFloat("CalibrationZOffset", offset);
        return true;
    }
    if (!IsConnected() || IsBusy())
        return false;
    QByteArray text;
    const bool read = system ? ReadRootFile("system/focusdata.txt", text)
                             : ReadCardFile("focusdata.txt", text);
    if (!read || text.isEmpty())
        return false;
    // Damaged text parses to an empty object, so it ends at the isDouble test together with a
    // missing key. A number written as a string, such as "1.5", is refused too.
    const QJsonObject obj = QJsonDocument::fromJson(text).object();
    const QJsonValue v = obj.value(QLatin1String("CalibrationZOffset"));
    if (!v.isDouble())
        return false;
    // Stays a double until the range test has passed. NaN would slip through a plain comparison
    // with the limit, hence the separate isfinite test. The limit itself is allowed: 50 and -50
    // pass, 50.1 does not.
    const double value = v.toDouble();
    // The offset moves the head: a corrupt or hostile file must not drive it into the bed.
    if (!std::isfinite(value) || std::fabs(value) > double(kMaxCalibrationZOffset)) {
        PostMessage(QCoreApplication::translate("gcode_thread", "The focus calibration on the machine (%1 mm) is out of range; it was not used")
                        .arg(value),
                    2);
        // The pending flag stays set, so the next call reads the machine's file again instead of
        // trusting the profile.
        return false;
    }
    offset = float(value);
    if (profile)
        profile->SetFloat("CalibrationZOffset", offset);
    focusCalibrationPending = false;
    return true;
}

bool Protocol_GCode_Base::ReadFocusData(float &offset) { return ReadFocusFrom(false, offset); }
bool Protocol_GCode_Base::ReadFocusDataSystem(float &offset) { return ReadFocusFrom(true, offset); }

// The profile takes the offset before the upload, and the result tells only how the upload went.
bool Protocol_GCode_Base::WriteFocusTo(bool system, float offset)
{
    if (profile)
        profile->SetFloat("CalibrationZOffset", offset);
    // From here on ReadFocusFrom answers from the profile, so the value just set is not replaced
    // by an older one still on the machine.
    focusCalibrationPending = false;
    QJsonObject obj;
    obj.insert(QStringLiteral("CalibrationZOffset"), double(offset));
    const QByteArray text = QJsonDocument(obj).toJson(QJsonDocument::Indented);
    SendRawCommand(QByteArrayLiteral("\n"), true);
    return system ? UploadRootFile("system/focusdata.txt", text)
                  : UploadCardFile("focusdata.txt", text);
}

bool Protocol_GCode_Base::WriteFocusData(float offset) { return WriteFocusTo(false, offset); }
bool Protocol_GCode_Base::WriteFocusDataSystem(float offset) { return WriteFocusTo(true, offset); }

// Restores in stages: check every key present, copy the two flags, require both matrices, then
// copy the rest. The check must stay ahead of the first insert, or a damaged value could leave the
// profile with a mix of old and new calibration.
bool Protocol_GCode_Base::ReadLensFrom(bool system)
{
    Log(system ? "attempting restore from system" : "attempting restore from card");
    if (!IsConnected() || IsBusy() || !profile)
        return false;
    QByteArray text;
    const bool read = system ? ReadRootFile("system/lensdata.txt", text)
                             : ReadCardFile("lensdata.txt", text);
    if (!read || text.isEmpty())
        return false;
    const QJsonObject obj = QJsonDocument::fromJson(text).object();
    // One damaged value refuses the whole copy: the device keeps the calibration it has.
    for (const char *key : kLensKeys)
        if (obj.contains(QLatin1String(key))
            && !CameraKeyProblem(QLatin1String(key), obj.value(QLatin1String(key))).isEmpty()) {
            qCDebug(lcKerfXpert) << "-- refused: lens data key" << key << "is not usable:"
                     << CameraKeyProblem(QLatin1String(key), obj.value(QLatin1String(key)));
            return false;
        }
    // Copied before the test for the matrices, so a file holding just these flags updates the
    // profile even though the result is false.
    for (const char *key : {"isHeadCamera", "cameraIsFisheye"})
        if (obj.contains(QLatin1String(key)))
            profile->Settings.insert(QLatin1String(key), obj.value(QLatin1String(key)));
    // Both matrices are required together. The other keys are optional, and one that is absent
    // leaves the profile's present value alone.
    if (!obj.contains(QLatin1String("cameraMatrix"))
        || !obj.contains(QLatin1String("distortionMatrix")))
        return false;
    for (const char *key : {"cameraMatrix", "distortionMatrix", "inversePerspective",
                            "backgroundAdjust", "mapScale"})
        if (obj.contains(QLatin1String(key)))
            profile->Settings.insert(QLatin1String(key), obj.value(QLatin1String(key)));
    Log("-- Success!");
    return true;
}

bool Protocol_GCode_Base::ReadLensDataFromCard() { return ReadLensFrom(false); }
bool Protocol_GCode_Base::ReadLensDataFromSystem() { return ReadLensFrom(true); }

// Writes only the keys the profile holds. A file written without both matrices is one that
// ReadLensFrom answers with false.
bool Protocol_GCode_Base::WriteLensTo(bool system)
{
    Log(system ? "attempting write to system" : "attempting write to card");
    if (!IsConnected() || IsBusy())
        return false;
    QJsonObject obj;
    if (profile)
        for (const char *key : kLensKeys)
            if (profile->Settings.contains(QLatin1String(key)))
                obj.insert(QLatin1String(key), profile->Settings.value(QLatin1String(key)));
    const QByteArray text = QJsonDocument(obj).toJson(QJsonDocument::Indented);
    SendRawCommand(QByteArrayLiteral("\n"), true);
    const bool sent = system ? UploadRootFile("system/lensdata.txt", text)
                             : UploadCardFile("lensdata.txt", text);
    if (sent)
        Log("-- Success!");
    return sent;
}

bool Protocol_GCode_Base::WriteLensDataToCard() { return WriteLensTo(false); }
bool Protocol_GCode_Base::WriteLensDataToSystem() { return WriteLensTo(true); }

// Takes the calibration from the device's information reply instead of a file. False means not
// connected or busy; true is also returned when no camera data was found, so it does not prove
// that the profile changed.
bool Protocol_GCode_Base::ReadLensDataFromDevice()
{
    Log("attempting restore from device");
    if (!IsConnected() || IsBusy()) {
        Log("laser is busy");
        return false;
    }
    ReadDeviceInfo();
    // The length of cameraValues decides, not the result of the query. The last value used has
    // index 16, so 17 are needed.
    if (cameraValues.size() < 17 || !profile) {
        Log("-- no camera data read");
        return true;
    }
    const QVector<float> &c = cameraValues;
    // The first four values fill places 0, 4, 6 and 7 of the nine; the rest is constant. Values
    // 800, 810, 640, 360 give 800, 0, 0, 0, 810, 0, 640, 360, 1. WriteLensDataToDevice picks the
    // same places, so the two must be changed together.
    profile->SetDoubleList("cameraMatrix", {c[0], 0, 0, 0, c[1], 0, c[2], c[3], 1});
    profile->SetDoubleList("distortionMatrix", {c[4], c[5], c[6], c[7]});
    QVector<double> inverse;
    for (int i = 8; i < 16; ++i)
        inverse.append(c[i]);
    profile->SetDoubleList("inversePerspective", inverse);
    profile->SetFloat("mapScale", c[16]);
    // None of the 17 values carries this flag, so it is set here for every calibration read this
    // way.
    profile->SetBool("cameraIsFisheye", true);
    Log("-- Success!");
    return true;
}

// Packs the profile's calibration into the layout ReadLensDataFromDevice unpacks: 0 to 3 camera
// matrix, 4 to 7 distortion, 8 to 15 inverse perspective, 16 scale.
bool Protocol_GCode_Base::WriteLensDataToDevice()
{
    Log("attempting write to device");
    if (!IsConnected() || IsBusy()) {
        Log("laser is busy");
        return false;
    }
    // Starting from zeros means that a list which is missing or has the wrong length is sent as
    // zeros in its places, not as values left from an earlier read.
    cameraValues = QVector<float>(17, 0.0f);
    QVector<double> list;
    if (profile && profile->GetDoubleList("cameraMatrix", list) && list.size() == 9) {
        cameraValues[0] = float(list[0]);
        cameraValues[1] = float(list[4]);
        cameraValues[2] = float(list[6]);
        cameraValues[3] = float(list[7]);
    }
    // Emptied before each read, so the size test cannot pass on the previous list.
    list.clear();
    if (profile && profile->GetDoubleList("distortionMatrix", list) && list.size() == 4)
        for (int i = 0; i < 4; ++i)
            cameraValues[4 + i] = float(list[i]);
    list.clear();
    if (profile && profile->GetDoubleList("inversePerspective", list) && list.size() == 8)
        for (int i = 0; i < 8; ++i)
            cameraValues[8 + i] = float(list[i]);
    float scale = 1.0f;
    if (profile)
        profile->GetFloat("mapScale", scale);
    cameraValues[16] = scale;
    QByteArray text = "SetCameraValue:";
    for (int i = 0; i < 17; ++i) {
        if (i)
            text += ',';
        // Fixed notation keeps exponents out of the line: 0.00001 is sent as 0.0000100000.
        text += QByteArray::number(double(cameraValues[i]), 'f', 10);
    }
    text += '\n';
    // The device's own answer counts: an unconfirmed store is a failure.
    const bool sent = SendRawCommand(text, true);
    if (sent)
        Log("-- Success!");
    return sent;
}

// Uploads everything under temporary names first and renames afterwards, so a failed transfer ends
// the update before any file in use has been replaced. Each step waits for its confirmation, and
// the firmware is renamed last, just before the reset.
bool Protocol_GCode_Base::UpdateFirmware(const QByteArray &folder, const char *model,
                                         const QByteArray &firmware, const QByteArray &onBoot,
                                         const QByteArray &config)
{
    if (firmware.isEmpty() || !IsConnected() || IsBusy())
        return false;
    // Asked after the cheap checks and before the first byte is sent, so a refusal leaves the
    // machine untouched.
    if (!ShowMessageBoxForProtocol(
            QCoreApplication::translate("gcode_thread", "Firmware update"),
            QCoreApplication::translate("gcode_thread", "Update the firmware of the machine now? Do not power it off or disconnect it "
               "until the update has finished."),
            true, false))
        return false;
    PostMessage(QStringLiteral("\n\n\n\n-------------------------\nStarting firmware update\n"
                               "Do not power off your %1 or disconnect\n")
                    .arg(QLatin1String(model)),
                2);
    // The order matters: sent uses the same indexes, so 1 stands for the on_boot file and 2 for
    // the config file further down. The entries refer to the caller's arrays and copy nothing.
    const struct { const QByteArray &bytes; const char *name; } files[] = {
        {firmware, "firmware.fwu"}, {onBoot, "on_boot.temp"}, {config, "config.temp"}};
    bool sent[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Only the firmware is compulsory. With an empty onBoot and a filled config, sent ends as
        // true, false, true, and the on_boot file on the machine is left alone.
        if (i > 0 && files[i].bytes.isEmpty())
            continue;
        if (!UploadDeviceFile(folder, files[i].name, files[i].bytes, true))
            return false;
        sent[i] = true;
    }
    auto run = [&](const QByteArray &command) { return SendConfirmed(command + '\n'); };
    if (sent[2]) {
        // A failed delete is reported but does not stop the update, as there may be no old file to
        // remove. A failed rename does stop it, because the new file is then not in place.
        if (!run("rm " + folder + "config"))
            PostMessage(QCoreApplication::translate("gcode_thread", "delete of existing config file failed"), 2);
        if (!run("mv " + folder + "config.temp " + folder + "config")) {
            PostMessage(QCoreApplication::translate("gcode_thread", "Rename/move of config file failed"), 2);
            return false;
        }
    }
    if (sent[1]) {
        if (!run("rm " + folder + "on_boot.gcode"))
            PostMessage(QCoreApplication::translate("gcode_thread", "delete of existing calibrate file failed"), 2);
        if (!run("mv " + folder + "on_boot.temp " + folder + "on_boot.gcode")) {
            PostMessage(QCoreApplication::translate("gcode_thread", "Rename/move of calibrate file failed"), 2);
            return false;
        }
    }
    // Reached only when the renames before it succeeded, so an earlier failure leaves the new
    // firmware under its temporary name. There is no rollback: config and on_boot files already
    // replaced stay replaced.
    if (!run("mv " + folder + "firmware.fwu " + folder + "firmware.bin")) {
        PostMessage(QCoreApplication::translate("gcode_thread", "Rename/move of firmware failed"), 2);
        return false;
    }
    // Success means that the controller confirmed the reset command; nothing here waits for the
    // restart or checks which firmware runs after it.
    if (!run("reset")) {
        PostMessage(QCoreApplication::translate("gcode_thread", "Reset command failed"), 2);
        return false;
    }
    PostMessage(QCoreApplication::translate("gcode_thread", "Firmware update successful"), 2);
    return true;
}

// The two models differ only in the target folder and the name shown in the message: here the
// files go to "/sd/", for the other model to "/system/".
bool Protocol_GCode_Base::UpdateFirmwareVantorex2(const QByteArray &firmware,
                                                  const QByteArray &onBoot,
                                                  const QByteArray &config)
{
    return UpdateFirmware("/sd/", "V2", firmware, onBoot, config);
}

bool Protocol_GCode_Base::UpdateFirmwareVantorex3(const QByteArray &firmware,
                                                  const QByteArray &onBoot,
                                                  const QByteArray &config)
{
    return UpdateFirmware("/system/", "V3", firmware, onBoot, config);
}
