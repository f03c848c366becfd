#pragma once

#include "core/device/DeviceProfile.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The ".kxso" scanning offsets file: {"ScanOffsets": [{"Speed", "LineShift", "StartAdjust"}]},
// speeds in mm/s and shifts in mm, and the bounds every row from outside must keep.
namespace ScanOffsetFile {

// The bounds of the row entry: speed 0 to 3000 mm/s, both shifts -30 to 30 mm, all finite.
bool RowPlausible(const ReverseInterval &row);
// Which row (from 0) breaks the bounds; -1 when all keep them.
int FirstImplausibleRow(const QVector<ReverseInterval> &rows);

// Indented JSON of the rows, in order.
QByteArray Write(const QVector<ReverseInterval> &rows);

// Reads a file's bytes. Elements that are not objects are skipped; a member missing or not a
// number takes the previous row's value (the first row starts from 0). False, with *error
// for the user, when the bytes are no JSON object with a "ScanOffsets" array or a row breaks
// the bounds; rows is then untouched.
bool Read(const QByteArray &bytes, QVector<ReverseInterval> &rows, QString *error);

} // namespace ScanOffsetFile
