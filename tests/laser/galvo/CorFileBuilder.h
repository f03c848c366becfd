#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

// Lens correction files laid out byte by byte from the documented format (no program
// here writes them), for the correction tests and the EZCad import tests.
namespace CorFile {

using Values = std::function<std::pair<double, double>(int node)>;

// "JCZ_COR_2_1", units per mm at 28, 4225 pairs of 32-bit values from 36; length 0
// gives the complete 33836 bytes.
QByteArray Version2(double unitsPerMm, const Values &values = {}, int length = 0);

struct V1Header
{
    double bulge1 = 1, bulge2 = 1, skew1 = 1, skew2 = 1, trapezoid1 = 1, trapezoid2 = 1;
    qint32 flagA = 0, flagB = 0;
    double unitsPerMm = 595.78181818, fieldSize = 110;
};
// UTF-16LE "LMC1COR_1.0", factors from 40, flags at 360, scale at 368 and 376, pairs of
// doubles from 528; length 0 gives 68128 bytes with tables, 528 without.
QByteArray Version1(const V1Header &header, const Values &values = {}, int length = 0);

bool Write(const QString &path, const QByteArray &bytes);

} // namespace CorFile
