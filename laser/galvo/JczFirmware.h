#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The USB controller firmware of boards that enumerate as 9588:9980, kept beside the
// program as a data file of records: a little-endian 16-bit load address, a length byte
// (1 to 16) and that many bytes, in load order.
struct JczFirmwareRecord
{
    quint16 address = 0;
    QByteArray bytes;
};

namespace Jcz {

constexpr int FirmwareRecordCount = 298;
constexpr int FirmwareByteCount = 3605;
constexpr int FirmwareTopAddress = 0x0E88; // the last code address the records may load
constexpr char FirmwareFileName[] = "JCZFirmware.bin";

// Reads and checks the file: record count, total size, lengths and address range must be
// those of the board's firmware. False with a readable reason otherwise.
bool LoadFirmware(const QString &path, QVector<JczFirmwareRecord> &records, QString &error);
// Where the program looks for the file.
QString DefaultFirmwarePath();

} // namespace Jcz
