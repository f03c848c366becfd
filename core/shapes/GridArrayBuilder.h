#pragma once

#include "core/geometry/XForm.h"

#include <QString>
#include <QtGlobal>

#include <vector>

class Shape;

using XFormGrid = std::vector<std::vector<XForm>>;

// Lays copies of a set of source shapes out in rows and columns. It computes one transform
// per cell (cell (0, 0) is the sources' own place and stays the identity) and, on request,
// makes real copies for every other cell. Sources are not owned; copies are owned until
// handed over (TakeCopies).
class GridArrayBuilder
{
public:
    // Grids beyond these are refused: the cell transforms, or the copies, would take
    // memory and time out of all proportion to a design.
    static constexpr qint64 MaxCells = 100000;
    static constexpr qint64 MaxCopies = 1000000;

    GridArrayBuilder();
    // Settings, mirror flags, sources and cells; never the copies, which have one owner.
    GridArrayBuilder(const GridArrayBuilder &other);
    GridArrayBuilder &operator=(const GridArrayBuilder &other);
    ~GridArrayBuilder();

    // A builder with the settings and mirror flags of other and empty lists.
    static GridArrayBuilder CopySettings(const GridArrayBuilder &other);

    // Recomputes cellTransforms; false, with the grid empty, when there are no sources,
    // only one cell, or a grid that is refused (LastError says why).
    bool Generate();
    bool GenerateTransforms() { return Generate(); }
    // Generate, then one set of copies per cell except the first; false (old copies kept)
    // when generation fails or the copies would be too many.
    bool Build(bool selectedOnly);
    // Deletes the copies (after removing their links from the current project).
    void ClearCopies();
    // Hands the copies to the caller and empties the list.
    std::vector<Shape *> TakeCopies();
    // Deletes copies handed over by TakeCopies, as ClearCopies does. All links are removed
    // before the first delete: a copy may follow another (text on a path).
    static void DeleteCopies(const std::vector<Shape *> &copies);

    const QString &LastError() const { return lastError; }

    // --- settings (project file names in quotes) ---
    qint32 columns = 1;               // "numCols"
    qint32 rows = 1;                  // "numRows"
    float columnSpacing = 5.0f;       // "colSpace"
    float rowSpacing = 5.0f;          // "rowSpace"
    float columnShift = 0.0f;         // "colShift": vertical offset of odd columns
    float rowShift = 0.0f;            // "rowShift": horizontal offset of odd rows
    bool columnSpaceCenters = false;  // "colSpaceFromCenter"
    bool rowSpaceCenters = false;     // "rowSpaceFromCenter"
    bool columnReverse = false;       // "colReverseDir"
    bool rowReverse = false;          // "rowReverseDir"
    bool columnMirrorAltsX = false;   // "colXMirror"
    bool rowMirrorAltsX = false;      // "rowXMirror"
    bool columnMirrorAltsY = false;   // "colYMirror"
    bool rowMirrorAltsY = false;      // "rowYMirror"
    bool columnShiftHalf = false;     // "colShiftByHalf"
    bool rowShiftHalf = false;        // "rowShiftByHalf"
    bool randomOrientation = false;   // "randomRotation"
    bool incVariableText = true;      // "incVariableText"
    qint32 variableInc = 1;           // "incAmount"
    qint32 randomSeed = 0;            // "randomSeed"
    bool seenMirrorX = false;         // view mirroring at the last generation (not stored)
    bool seenMirrorY = false;

    // --- state ---
    std::vector<Shape *> sources;     // not owned
    std::vector<Shape *> copies;      // owned
    XFormGrid cellTransforms;         // rows of cells

private:
    void CopyFrom(const GridArrayBuilder &other, bool withLists);

    QString lastError;
};
