/*
 * Lays source shapes out in a grid in two stages: Generate computes a transform for each cell, and
 * Build clones the sources and applies those transforms. Generate also updates settings, namely
 * the half-step shifts, the reverse flags and the last seen mirroring, so its result depends on
 * earlier runs. The copies stay with the builder until they are cleared or taken, and the sources
 * must outlive their use here.
 */
#include "core/shapes/GridArrayBuilder.h"

#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeCloner.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace {

constexpr double kTwoPi = 6.2831854820251465; // 2 pi as a float, widened

} // namespace

GridArrayBuilder::GridArrayBuilder() = default;

GridArrayBuilder::GridArrayBuilder(const GridArrayBuilder &other)
{
    CopyFrom(other, true);
}

GridArrayBuilder &GridArrayBuilder::operator=(const GridArrayBuilder &other)
{
    if (&other != this) {
        // Sharing the copies would leave two builders deleting the same shapes.
        ClearCopies();
        CopyFrom(other, true);
    }
    return *this;
}

GridArrayBuilder::~GridArrayBuilder()
{
    ClearCopies();
}

GridArrayBuilder GridArrayBuilder::CopySettings(const GridArrayBuilder &other)
{
    GridArrayBuilder b;
    b.CopyFrom(other, false);
    return b;
}

// The copy constructor, assignment and CopySettings all go through here, so a new setting has to
// be added to this list. The source pointers are shared, which is fine because no builder deletes
// them.
void GridArrayBuilder::CopyFrom(const GridArrayBuilder &o, bool withLists)
{
    columns = o.columns;
    rows = o.rows;
    columnSpacing = o.columnSpacing;
    rowSpacing = o.rowSpacing;
    columnShift = o.columnShift;
    rowShift = o.rowShift;
    columnSpaceCenters = o.columnSpaceCenters;
    rowSpaceCenters = o.rowSpaceCenters;
    columnReverse = o.columnReverse;
    rowReverse = o.rowReverse;
    columnMirrorAltsX = o.columnMirrorAltsX;
    rowMirrorAltsX = o.rowMirrorAltsX;
    columnMirrorAltsY = o.columnMirrorAltsY;
    rowMirrorAltsY = o.rowMirrorAltsY;
    columnShiftHalf = o.columnShiftHalf;
    rowShiftHalf = o.rowShiftHalf;
    randomOrientation = o.randomOrientation;
    incVariableText = o.incVariableText;
    variableInc = o.variableInc;
    randomSeed = o.randomSeed;
    seenMirrorX = o.seenMirrorX;
    seenMirrorY = o.seenMirrorY;
    if (withLists) {
        sources = o.sources;
        cellTransforms = o.cellTransforms;
    }
}

bool GridArrayBuilder::Generate()
{
    cellTransforms.clear();
    lastError.clear();
    // These cases fail without a message, as there is simply nothing to repeat. Zero rows with
    // five columns passes this test and gets the message below.
    if ((rows < 2 && columns < 2) || sources.empty())
        return false;
    if (rows < 1 || columns < 1) {
        lastError = QCoreApplication::translate("GridArrayBuilder", "The array needs at least one column and one row.");
        return false;
    }
    // The product is taken in 64 bits: 70000 by 70000 is 4.9 billion, which would overflow 32.
    if (qint64(rows) * qint64(columns) > MaxCells) {
        lastError = QCoreApplication::translate("GridArrayBuilder", "The array has too many cells (%1 columns by %2 rows; at most %3 cells).")
                        .arg(columns).arg(rows).arg(MaxCells);
        return false;
    }
    cellTransforms.assign(size_t(rows), std::vector<XForm>(size_t(columns), XForm::Identity));

    Rect2 box = sources.front()->Bounds();
    for (Shape *s : sources)
        Rect2::Unite(box, s->Bounds());
    const Point2 centre = box.Centre();

    // With spacing 5 and a box 20 wide the step is 25; measured between centres it is just 5.
    float stepX = columnSpacing + (columnSpaceCenters ? 0.0f : box.width);
    float stepY = rowSpacing + (rowSpaceCenters ? 0.0f : box.height);
    // The half shifts are taken before the steps can turn negative, so they do not change sign
    // when the direction is reversed.
    if (columnShiftHalf)
        columnShift = stepY * 0.5f;
    if (rowShiftHalf)
        rowShift = stepX * 0.5f;

    // Reverse flags are relative to the view mirroring; a change of mirroring since the
    // last generation flips them so the copies stay on the same side on screen.
    const Prefs *prefs = Prefs::Singleton();
    // Without preferences the last seen values are used, so no flag flips.
    const bool mirrorX = prefs ? prefs->MirrorX : seenMirrorX;
    const bool mirrorY = prefs ? prefs->MirrorY : seenMirrorY;
    if (mirrorX != seenMirrorX) {
        columnReverse = !columnReverse;
        seenMirrorX = mirrorX;
    }
    if (mirrorY != seenMirrorY) {
        rowReverse = !rowReverse;
        seenMirrorY = mirrorY;
    }
    // The step turns negative when exactly one of the two flags is set. If mirroring has just come
    // on, a reverse flag of false was flipped to true above, the two agree and the step keeps its
    // sign.
    if (columnReverse != mirrorX)
        stepX = -stepX;
    if (rowReverse != mirrorY)
        stepY = -stepY;

    for (qint32 j = 0; j < rows; ++j) {
        // Each row has its own generator, so a cell's angle depends on its row, column and the
        // seed, and adding rows or columns leaves existing angles alone.
        QRandomGenerator random(quint32(j) * 65536u + quint32(randomSeed));
        const bool oddRow = j & 1;
        const float fxRow = oddRow && rowMirrorAltsX ? -1.0f : 1.0f;
        const float fyRow = oddRow && rowMirrorAltsY ? -1.0f : 1.0f;
        for (qint32 k = 0; k < columns; ++k) {
            if (j == 0 && k == 0)
                continue;
            const bool oddCol = k & 1;
            const float fxCol = oddCol && columnMirrorAltsX ? -1.0f : 1.0f;
            const float fyCol = oddCol && columnMirrorAltsY ? -1.0f : 1.0f;
            XForm t;
            // The box centre moves to the origin first, so that mirroring and rotation turn the
            // whole set about its own centre.
            XForm::Translate(t, {-centre.x, -centre.y});
            // Two mirrorings cancel: an odd row and odd column with both X flags set give -1 * -1
            // = 1.
            XForm::ScaleXY(t, fxRow * fxCol, fyRow * fyCol);
            if (randomOrientation) {
                const quint64 lo = random.generate();
                const quint64 hi = random.generate();
                // 21 bits of lo and 32 of hi form a 53-bit integer, as many as a double holds
                // exactly; dividing by 2 to the 53rd gives a value from 0 up to but not including
                // 1.
                const double u = double((lo >> 11) | (hi << 21)) * (1.0 / 9007199254740992.0);
                XForm::Rotate(t, float(u * kTwoPi));
            }
            // With steps 25 and 15 and rowShift 12, the cell at row 1, column 2 moves by 2 * 25 +
            // 12 = 62 in x and 15 in y.
            XForm::Translate(t, {centre.x + float(k) * stepX + (oddRow ? rowShift : 0.0f),
                                 centre.y + float(j) * stepY + (oddCol ? columnShift : 0.0f)});
            cellTransforms[size_t(j)][size_t(k)] = t;
        }
    }
    return true;
}

bool GridArrayBuilder::Build(bool selectedOnly)
{
    if (!Generate())
        return false;
    std::vector<Shape *> set;
    // The selection limits what is copied, not the spacing, which Generate took from the bounds of
    // all sources.
    for (Shape *s : sources) {
        if (!selectedOnly || s->IsSelected())
            set.push_back(s);
    }
    const qint64 cells = qint64(rows) * qint64(columns) - 1;
    if (cells * qint64(set.size()) > MaxCopies) {
        lastError = QCoreApplication::translate("GridArrayBuilder", "The array would make too many copies (%1; at most %2).")
                        .arg(cells * qint64(set.size())).arg(MaxCopies);
        return false;
    }
    // The old copies go only after every check has passed. With nothing selected the result is an
    // empty list and still a success.
    ClearCopies();
    if (set.empty())
        return true;

    ShapeCloner cloner;
    cloner.project = CurrentProject();
    // The first copied cell gets variableInc itself and each later one that much more, row by row:
    // 2, 4, 6 for an increment of 2.
    qint32 n = variableInc;
    for (size_t j = 0; j < cellTransforms.size(); ++j) {
        for (size_t k = 0; k < cellTransforms[j].size(); ++k) {
            if (j == 0 && k == 0)
                continue;
            const XForm &cell = cellTransforms[j][k];
            cloner.Clone(set, incVariableText ? n : 0);
            cloner.RelinkClones();
            for (Shape *c : cloner.clones) {
                c->SetXForm(XForm::Multiply(c->xform, cell));
                copies.push_back(c);
            }
            n += variableInc;
        }
    }
    return true;
}

void GridArrayBuilder::ClearCopies()
{
    // The member list is emptied before any shape is deleted, so it never holds dangling pointers.
    std::vector<Shape *> doomed;
    doomed.swap(copies);
    DeleteCopies(doomed);
}

void GridArrayBuilder::DeleteCopies(const std::vector<Shape *> &copies)
{
    Project *project = CurrentProject();
    for (Shape *c : copies) {
        if (project)
            project->RemoveShapeLinks(c);
    }
    for (Shape *c : copies)
        delete c;
}

std::vector<Shape *> GridArrayBuilder::TakeCopies()
{
    // After the swap the destructor no longer deletes these shapes; the caller has to.
    std::vector<Shape *> taken;
    taken.swap(copies);
    return taken;
}
