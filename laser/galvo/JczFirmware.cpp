#include "laser/galvo/JczFirmware.h"

#include "core/platform/Folders.h"

#include <QCoreApplication>
#include <QFile>

namespace Jcz {
bool LoadFirmware(const QString &path, QVector<JczFirmwareRecord> &records, QString &error)
{
    records.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QCoreApplication::translate("jcz_fiber_thread", "Board firmware file not found: %1").arg(path);
        return false;
    }
    const QByteArray data = file.read(64 * 1024 + 1);
    if (data.size() > 64 * 1024) {
        error = QCoreApplication::translate("jcz_fiber_thread", "Board firmware file is damaged: %1").arg(path);
        return false;
    }
    int total = 0;
    for (int at = 0; at < data.size();) {
        if (at + 3 > data.size()) {
            error = QCoreApplication::translate("jcz_fiber_thread", "Board firmware file is damaged: %1").arg(path);
            records.clear();
            return false;
        }
        JczFirmwareRecord r;
        r.address = quint16(quint8(data[at]) | (quint8(data[at + 1]) << 8));
        const int length = quint8(data[at + 2]);
        at += 3;
        if (length < 1 || length > 16 || at + length > data.size()
            || r.address + length - 1 > FirmwareTopAddress) {
            error = QCoreApplication::translate("jcz_fiber_thread", "Board firmware file is damaged: %1").arg(path);
            records.clear();
            return false;
        }
        r.bytes = data.mid(at, length);
        at += length;
        total += length;
        records.append(r);
    }
    if (records.size() != FirmwareRecordCount || total != FirmwareByteCount) {
        error = QCoreApplication::translate("jcz_fiber_thread", "Board firmware file is damaged: %1").arg(path);
        records.clear();
        return false;
    }
    return true;
}

QString DefaultFirmwarePath()
{
    return ApplicationFolder() + QLatin1Char('/') + QLatin1String(FirmwareFileName);
}

} // namespace Jcz
