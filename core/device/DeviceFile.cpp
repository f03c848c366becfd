/*
 * Turns one device into indented JSON through Prefs::DevicesToJson and saves it with QSaveFile, so
 * that a failed write leaves an existing file alone.
 */
#include "core/device/DeviceFile.h"

#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

const char kDeviceFileSuffix[] = "kxdev";

QByteArray DeviceFileBytes(DeviceProfile &device)
{
    QJsonObject root;
    root.insert(QStringLiteral("DeviceList"), Prefs::DevicesToJson({&device}));
    return QJsonDocument(root).toJson();
}

bool ExportDeviceProfiles(DeviceProfile &device, const QString &path, QString *error)
{
    const QByteArray bytes = DeviceFileBytes(device);
    QSaveFile file(path);
    // The tests run in order, so commit is reached only after every byte was accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
