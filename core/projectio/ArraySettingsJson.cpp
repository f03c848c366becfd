/*
 * Moves the grid settings of an array between a GridArrayBuilder and JSON through one table that
 * pairs member names with fields. Writing and reading both loop over that table, so a row added
 * there takes part in both directions. After reading, LimitGrid forces the counts into range,
 * since a file may hold numbers that would make too many copies.
 */
#include "core/projectio/ArraySettingsJson.h"

#include "core/document/FieldTable.h"
#include "core/shapes/GridArrayBuilder.h"

#include <QCoreApplication>

namespace {

using G = GridArrayBuilder;

// The strings are the names stored in the JSON and can differ from the fields: "numCols" fills
// columns. Changing one makes ReadJson miss that setting in files already saved.
const FieldDef<G> kArrayRows[] = {
    FieldI<G>("numCols", &G::columns, kFieldNoId, -1),
    FieldI<G>("numRows", &G::rows, kFieldNoId, -1),
    FieldF<G>("colSpace", &G::columnSpacing, kFieldNoId, -1),
    FieldF<G>("rowSpace", &G::rowSpacing, kFieldNoId, -1),
    FieldF<G>("colShift", &G::columnShift, kFieldNoId, -1),
    FieldF<G>("rowShift", &G::rowShift, kFieldNoId, -1),
    FieldB<G>("colSpaceFromCenter", &G::columnSpaceCenters, kFieldNoId, -1),
    FieldB<G>("rowSpaceFromCenter", &G::rowSpaceCenters, kFieldNoId, -1),
    FieldB<G>("colReverseDir", &G::columnReverse, kFieldNoId, -1),
    FieldB<G>("rowReverseDir", &G::rowReverse, kFieldNoId, -1),
    FieldB<G>("colXMirror", &G::columnMirrorAltsX, kFieldNoId, -1),
    FieldB<G>("rowXMirror", &G::rowMirrorAltsX, kFieldNoId, -1),
    FieldB<G>("colYMirror", &G::columnMirrorAltsY, kFieldNoId, -1),
    FieldB<G>("rowYMirror", &G::rowMirrorAltsY, kFieldNoId, -1),
    FieldB<G>("incVariableText", &G::incVariableText, kFieldNoId, -1),
    FieldI<G>("incAmount", &G::variableInc, kFieldNoId, -1),
    FieldB<G>("colShiftByHalf", &G::columnShiftHalf, kFieldNoId, -1),
    FieldB<G>("rowShiftByHalf", &G::rowShiftHalf, kFieldNoId, -1),
    FieldB<G>("randomRotation", &G::randomOrientation, kFieldNoId, -1),
    FieldI<G>("randomSeed", &G::randomSeed, kFieldNoId, -1),
};

} // namespace

namespace ArraySettings {

void WriteJson(const GridArrayBuilder &settings, QJsonObject &obj)
{
    for (const FieldDef<G> &d : kArrayRows)
        WriteFieldJson(d, settings, obj);
}

void ReadJson(GridArrayBuilder &settings, const QJsonObject &obj, QString *message)
{
    for (const FieldDef<G> &d : kArrayRows)
        ReadFieldJson(d, obj, settings);
    // Kept from before the limit so that the message can show both sizes.
    const qint32 columns = settings.columns;
    const qint32 rows = settings.rows;
    // LimitGrid stands first in the condition because it must run even when no message is wanted.
    if (!LimitGrid(settings) && message) {
        *message = QCoreApplication::translate("Project",
                                               "array of %1 x %2 copies limited to %3 x %4")
                       .arg(columns)
                       .arg(rows)
                       .arg(settings.columns)
                       .arg(settings.rows);
    }
}

bool LimitGrid(GridArrayBuilder &settings)
{
    const qint64 maxCells = GridArrayBuilder::MaxCells;
    const qint32 columns = qint32(qBound<qint64>(1, settings.columns, maxCells));
    qint32 rows = qint32(qBound<qint64>(1, settings.rows, maxCells));
    // Columns take precedence and rows give way. With a limit of 1000, 300 x 5 is 1500 cells, so
    // rows become 1000 / 300 = 3. The product is formed in 64 bits so that two large counts cannot
    // overflow it.
    if (qint64(columns) * rows > maxCells)
        rows = qint32(qMax<qint64>(1, maxCells / columns));
    const bool unchanged = columns == settings.columns && rows == settings.rows;
    settings.columns = columns;
    settings.rows = rows;
    return unchanged;
}

} // namespace ArraySettings
