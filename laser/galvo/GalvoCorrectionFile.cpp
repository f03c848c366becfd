#include "laser/galvo/GalvoCorrectionFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

const char TagV2[] = "JCZ_COR_2_1";
const char TagV1[] = "LMC1COR_1.0";

// Little-endian reads that see zeros past the end of the bytes.
template <typename T>
T ReadAt(const QByteArray &bytes, qint64 offset)
{
    unsigned char raw[sizeof(T)] = {};
    for (size_t i = 0; i < sizeof(T); ++i)
        if (offset + qint64(i) < bytes.size())
            raw[i] = static_cast<unsigned char>(bytes[int(offset + qint64(i))]);
    return qFromLittleEndian<T>(raw);
}

double DoubleAt(const QByteArray &bytes, qint64 offset)
{
    const quint64 bits = ReadAt<quint64>(bytes, offset);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool StartsWithV1Tag(const QByteArray &bytes)
{
    if (bytes.size() < 22)
        return false;
    for (int i = 0; i < 11; ++i)
        if (bytes[2 * i] != TagV1[i] || bytes[2 * i + 1] != '\0')
            return false;
    return true;
}

// Truncation toward zero into 32 bits; values beyond the range (and NaN) saturate.
qint32 TruncateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<qint32>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<qint32>::min();
    return qint32(v);
}

} // namespace

GalvoCorrectionFile::GalvoCorrectionFile() { Reset(); }

void GalvoCorrectionFile::Reset()
{
    path.clear();
    headerRead = tablesRead = valid = hasTables = false;
    unitsPerMm = fieldSize = -1.0;
    galvo1Skew = galvo2Skew = galvo1Trapezoid = galvo2Trapezoid = galvo1Bulge = galvo2Bulge
        = 1.0;
    version = -1;
    table1.clear();
    table2.clear();
}

void GalvoCorrectionFile::SetPath(const QString &p)
{
    Reset();
    path = p;
}

bool GalvoCorrectionFile::IsValid()
{
    if (path.isEmpty())
        return false;
    if (!headerRead)
        Load();
    return valid;
}

quint16 GalvoCorrectionFile::SignMagnitude(qint32 v)
{
    return v >= 0 ? quint16(quint32(v)) : quint16(0x8000u - quint32(v));
}

void GalvoCorrectionFile::Load()
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.read(1024);
    file.close();
    if (head.startsWith(TagV2)) {
        headerRead = true;
        version = 2;
        const double u = DoubleAt(head, 28);
        if (!(u >= 5.0) || std::isinf(u)) { // NaN and infinity give no field size
            unitsPerMm = -1.0;
            return;
        }
        unitsPerMm = u;
        fieldSize = 65536.0 / u;
        valid = hasTables = true;
        tablesRead = false;
        return;
    }
    if (StartsWithV1Tag(head)) {
        headerRead = true;
        version = 1;
        galvo1Bulge = DoubleAt(head, 40);
        galvo2Bulge = DoubleAt(head, 48);
        galvo1Skew = DoubleAt(head, 56);
        galvo2Skew = DoubleAt(head, 64);
        galvo1Trapezoid = DoubleAt(head, 72);
        galvo2Trapezoid = DoubleAt(head, 80);
        if (ReadAt<qint32>(head, 360) != 0 || ReadAt<qint32>(head, 364) != 0) {
            hasTables = true;
            tablesRead = false;
        }
        unitsPerMm = DoubleAt(head, 368);
        fieldSize = DoubleAt(head, 376);
        // A field that is no size (NaN, infinite, zero or less) or factors that are no
        // numbers can't be marked through.
        const double factors[] = {galvo1Bulge, galvo2Bulge, galvo1Skew,
                                  galvo2Skew, galvo1Trapezoid, galvo2Trapezoid};
        valid = std::isfinite(fieldSize) && fieldSize > 0.0
                && std::all_of(std::begin(factors), std::end(factors),
                               [](double f) { return std::isfinite(f); });
    }
}

void GalvoCorrectionFile::ReadTable()
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return;
    // Bounded: a device or pipe reports no size.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    file.close();
    if (bytes.size() > MaxFileSize)
        return;
    if (version == 2) {
        table1.resize(Nodes);
        table2.resize(Nodes);
        for (int i = 0; i < Nodes; ++i) {
            const qint64 at = 36 + qint64(i) * 8;
            table1[i] = SignMagnitude(ReadAt<qint32>(bytes, at));
            table2[i] = SignMagnitude(ReadAt<qint32>(bytes, at + 4));
        }
        tablesRead = true;
    } else if (version == 1 && bytes.size() == Version1TableFileSize) {
        if (ReadAt<qint32>(bytes, 360) == 0 && ReadAt<qint32>(bytes, 364) == 0)
            return;
        table1.resize(Nodes);
        table2.resize(Nodes);
        for (int i = 0; i < Nodes; ++i) {
            const qint64 at = 528 + qint64(i) * 16;
            table1[i] = SignMagnitude(TruncateToInt(DoubleAt(bytes, at)));
            table2[i] = SignMagnitude(TruncateToInt(DoubleAt(bytes, at + 8)));
        }
        tablesRead = true;
    }
}

bool GalvoCorrectionFile::GetTables(QVector<quint16> &galvo1, QVector<quint16> &galvo2)
{
    if (!hasTables)
        return false;
    if (!tablesRead)
        ReadTable();
    if (!tablesRead)
        return false;
    galvo1 = table1;
    galvo2 = table2;
    return true;
}
