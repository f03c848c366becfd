/*
 * Builds two versions of lens correction file in memory by laying little-endian fields at fixed
 * offsets over a background of filler bytes. Both builders write numbers through Put and
 * PutDouble, which skip a field that would run past the end, and apply a requested length only
 * after the fields are in. Write then stores the bytes and reports whether all were accepted.
 */
#include "tests/laser/galvo/CorFileBuilder.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {

template <typename T>
void Put(QByteArray &bytes, int offset, T value)
{
    if (offset + int(sizeof(T)) > bytes.size())
        return;
    qToLittleEndian(value, bytes.data() + offset);
}

void PutDouble(QByteArray &bytes, int offset, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    Put<quint64>(bytes, offset, bits);
}

} // namespace

namespace CorFile {

QByteArray Version2(double unitsPerMm, const Values &values, int length)
{
    QByteArray b(36 + 4225 * 8, '\0');
    std::memcpy(b.data(), "JCZ_COR_2_1", 11);
    for (int i = 11; i < 28; ++i)
        b[i] = char(0xA5); // unread bytes may hold anything
    PutDouble(b, 28, unitsPerMm);
    if (values)
        for (int i = 0; i < 4225; ++i) {
            const auto v = values(i);
            Put<qint32>(b, 36 + i * 8, qint32(v.first));
            Put<qint32>(b, 40 + i * 8, qint32(v.second));
        }
    // A length below the full size cuts fields off; a larger one adds bytes whose content is not
    // set here.
    if (length > 0)
        b.resize(length);
    return b;
}

QByteArray Version1(const V1Header &h, const Values &values, int length)
{
    // Either flag alone brings in both columns of the table: 528 + 4225 * 16 = 68128 bytes.
    const bool tables = h.flagA != 0 || h.flagB != 0;
    QByteArray b(tables ? 68128 : 528, char(0x5A)); // unlisted ranges hold anything
    const char tag[] = "LMC1COR_1.0";
    for (int i = 0; i < 11; ++i) {
        b[2 * i] = tag[i];
        b[2 * i + 1] = '\0';
    }
    PutDouble(b, 40, h.bulge1);
    PutDouble(b, 48, h.bulge2);
    PutDouble(b, 56, h.skew1);
    PutDouble(b, 64, h.skew2);
    PutDouble(b, 72, h.trapezoid1);
    PutDouble(b, 80, h.trapezoid2);
    Put<qint32>(b, 360, h.flagA);
    Put<qint32>(b, 364, h.flagB);
    PutDouble(b, 368, h.unitsPerMm);
    PutDouble(b, 376, h.fieldSize);
    if (tables)
        for (int i = 0; i < 4225; ++i) {
            // Without a callback the pairs must be written as zeros, or the 5A filler would be
            // read as numbers.
            const auto v = values ? values(i) : std::pair<double, double>(0, 0);
            PutDouble(b, 528 + i * 16, v.first);
            PutDouble(b, 536 + i * 16, v.second);
        }
    if (length > 0)
        b.resize(length);
    return b;
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace CorFile
