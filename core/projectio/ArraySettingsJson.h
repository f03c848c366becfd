#pragma once

#include <QJsonObject>
#include <QString>

class GridArrayBuilder;

// The grid settings of an array shape as members of the array's own JSON object.
namespace ArraySettings {

// Sets all twenty members: counts as integers, spacings widened to double, flags as bools.
void WriteJson(const GridArrayBuilder &settings, QJsonObject &obj);
// Takes each member that is present with the right JSON type; the others keep their value.
// The counts are then limited (LimitGrid); the message, when not empty, says what changed.
void ReadJson(GridArrayBuilder &settings, const QJsonObject &obj, QString *message = nullptr);
// Column and row counts brought into 1 .. GridArrayBuilder::MaxCells, and rows reduced
// until the grid holds at most MaxCells cells. False when anything had to change.
bool LimitGrid(GridArrayBuilder &settings);

} // namespace ArraySettings
