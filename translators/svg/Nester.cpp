/*
 * Sends shapes out as an SVG for an external nesting page and turns the nested result into new
 * shape transforms. NestSelected drives the round trip: WriteExport converts the shapes to paths,
 * sorts them into a containment tree and writes the outermost ones, then ReadPlacement matches the
 * placed elements to those paths. The path-to-shape map, the tree and the export list link both
 * halves, so reading needs the same object that wrote, with its lists unchanged in between.
 */
#include "translators/svg/Nester.h"

#include "core/platform/AskYesNo.h"
#include "core/platform/DesktopServices.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoTransform.h"
#include "geometry/vector/NestLayoutReader.h"
#include "translators/svg/SVGTranslator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QSet>

#include <vector>

namespace {

// The nested file is read whole; anything larger is no nesting result.
constexpr qint64 kMaxResultBytes = qint64(256) << 20;

// Flattens nested groups into their leaf shapes, leaving bitmaps out. The cast is unchecked, so
// the argument must be a group.
void CollectDescendants(Shape *group, QVector<Shape *> &out)
{
    for (Shape *c = static_cast<GroupShape *>(group)->FirstChild(); c; c = GroupShape::NextSibling(c)) {
        if (c->Type() == Shape::Type_Group)
            CollectDescendants(c, out);
        else if (c->Type() != Shape::Type_Bitmap)
            out << c;
    }
}

} // namespace

QUrl NestingPageUrl()
{
    // An empty variable counts as unset.
    const QByteArray custom = qgetenv("KX_NESTING_PAGE");
    return QUrl(custom.isEmpty() ? QStringLiteral("https://svgnest.com/") : QString::fromUtf8(custom));
}

Nester::Nester()
{
    const Prefs *prefs = Prefs::Singleton();
    const bool mirrorX = prefs && prefs->MirrorX;
    const bool mirrorY = prefs && prefs->MirrorY;
    // Without preferences or flags only Y flips: (3, 5) becomes (3, -5). Setting MirrorY cancels
    // that flip.
    mirror = XForm(mirrorX ? -1.0f : 1.0f, 0, 0, mirrorY ? 1.0f : -1.0f, 0, 0);
    mirrorInverse = XForm::Inverse(mirror);
}

Nester::~Nester()
{
    // Tree nodes point at the input paths, so the tree goes first.
    tree.reset();
    qDeleteAll(inputPaths);
}

// Takes ownership of the path; the destructor deletes it. Several paths may name the same source.
void Nester::AddPath(PathShape *path, Shape *source)
{
    path->JoinGaps(1e-4f, false);
    inputPaths << path;
    shapeOfPath.insert(path, source);
    pathOfShape.insert(source, path);
}

void Nester::AddShape(Shape *shape)
{
    // The converted copy is owned here, so each early return frees it and the user's shape keeps
    // its geometry.
    std::unique_ptr<Shape> converted(Shape::ToPaths(shape, curveTolerance));
    if (!converted || converted->Type() != Shape::Type_Path)
        return;
    auto *path = static_cast<PathShape *>(converted.get());
    if (path->prims.isEmpty())
        return;
    // Each run becomes its own path, all mapped back to the one shape.
    if (path->HasGaps()) {
        QVector<Shape *> runs;
        path->SplitSubpaths(runs);
        for (Shape *run : runs)
            AddPath(static_cast<PathShape *>(run), shape);
        return;
    }
    AddPath(static_cast<PathShape *>(converted.release()), shape);
}

bool Nester::WriteExport(const QVector<Shape *> &shapes, const QString &path)
{
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (s->Type() != Shape::Type_Group) {
            AddShape(s);
            continue;
        }
        // Group members are placed one by one; the group's own transform stays as it is.
        QVector<Shape *> inside;
        CollectDescendants(s, inside);
        for (Shape *c : inside)
            AddShape(c);
    }
    tree = std::make_unique<PathTree>();
    QVector<Shape *> list;
    for (PathShape *p : inputPaths)
        list << p;
    tree->Build(list, false, false, true);
    exportList.clear();
    // Only the roots are written. A hole inside a plate stays in the tree and later receives the
    // plate's placement.
    for (PathTreeNode *node : tree->nodes)
        if (node->depth == 0 && node->shape)
            exportList << static_cast<PathShape *>(node->shape);

    // Half the spacing on each outline adds up between neighbours: with spacing 2 each grows by 1,
    // so grown outlines that touch leave the real ones 2 apart. Growth follows the tree build, so
    // containment is judged on the true outlines. The path is altered in place because the map and
    // the tree find it by pointer. If the offset gives no single path, the outline stays ungrown.
    if (spacing > 0) {
        for (PathShape *p : exportList) {
            OffsetBuilder grow(spacing * 0.5f, Offset_Round, QVector<Shape *>{p});
            grow.quiet = true;
            grow.Run(false, false);
            std::unique_ptr<Shape> result(std::move(grow.result));
            if (result && result->Type() == Shape::Type_Path) {
                auto *grown = static_cast<PathShape *>(result.get());
                p->verts = grown->verts;
                p->prims = grown->prims;
                p->UpdateBounds();
            }
        }
    }

    exportPath = path;
    if (exportList.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    SVGTranslator svg;
    svg.elementIds = 1;
    svg.plainOutput = 1;
    const std::vector<Shape *> out(exportList.begin(), exportList.end());
    const bool written = svg.Export(out, &file);
    // Closing flushes buffered bytes, so a full disk may show up only in the error checked after
    // it.
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(path);
        return false;
    }
    return true;
}

bool Nester::ReadPlacement(const QByteArray &svg, QVector<Shape *> &shapes, QVector<XForm> &xforms)
{
    // Ids are one-based positions in the export list: the first path is 1.
    QSet<qint32> ids;
    for (int i = 0; i < exportList.size(); ++i)
        ids.insert(i + 1);
    NestPlacements placements;
    NestReadReport report;
    if (!ReadNestedLayout(svg, ids, placements, report))
        return false;
    for (int i = 0; i < exportList.size(); ++i) {
        // A path missing from the result is skipped, and its shape gets no transform from it.
        const auto found = placements.constFind(i + 1);
        if (found == placements.constEnd())
            continue;
        // The element's coordinates are design ones taken through the mirror on the way
        // out; the placed transform brought back to design space is placed x mirror⁻¹.
        const XForm placed = XForm::Multiply(found.value(), mirrorInverse);
        if (const PathTreeNode *node = tree ? tree->NodeOf(exportList[i]) : nullptr)
            ApplyPlacement(node, placed, shapes, xforms);
    }
    return true;
}

// Moves a node and everything nested in it by the same placement. It isn't accumulated on the way
// down, since each shape starts from its own full transform.
void Nester::ApplyPlacement(const PathTreeNode *node, const XForm &placed, QVector<Shape *> &shapes,
                            QVector<XForm> &xforms) const
{
    if (!node)
        return;
    if (Shape *source = shapeOfPath.value(static_cast<const PathShape *>(node->shape))) {
        // A shape split into runs turns up at several nodes; the first one reached decides, so it
        // is listed once.
        if (!shapes.contains(source)) {
            const XForm moved = XForm::Multiply(source->FullTransform(), placed);
            // The stored transform is relative to the parent, so the parent's is divided out. With
            // the parent at x = 10, the shape at 15 and a placement of +100, moved is 115 and
            // local 105.
            const XForm local = source->parent
                                    ? XForm::Multiply(moved, XForm::Inverse(source->parent->FullTransform()))
                                    : moved;
            shapes << source;
            xforms << local;
        }
    }
    for (const PathTreeNode *child : node->children)
        ApplyPlacement(child, placed, shapes, xforms);
}

// Returns null when nothing was exported, no result was chosen or it couldn't be read; otherwise
// the caller receives the undo command.
UndoNode *Nester::NestSelected(const QVector<Shape *> &shapes, const QString &folder,
                               const Steps &steps)
{
    // A fresh account may have no downloads folder yet.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("KerfXpertNest.svg"));
    if (!WriteExport(shapes, path))
        return nullptr;
    // The result is asked for as soon as this returns, so the callback has to hold until nesting
    // is done.
    if (steps.handOff)
        steps.handOff(QDir::toNativeSeparators(path));
    UndoNode *command = nullptr;
    const QString chosen = steps.chooseResult ? steps.chooseResult(folder) : QString();
    if (!chosen.isEmpty()) {
        QFile result(chosen);
        // Size is tested before reading, to bound the memory used.
        if (result.open(QIODevice::ReadOnly) && result.size() <= kMaxResultBytes) {
            QVector<Shape *> moved;
            QVector<XForm> xforms;
            if (ReadPlacement(result.readAll(), moved, xforms))
                command = new UndoSetShapeTransforms(
                    moved, xforms, QCoreApplication::translate("Nester", "Nest Shapes"));
        }
    }
    // The result file is closed by now and its contents used, so this is harmless even if it was
    // saved under the export's name.
    QFile::remove(path);
    return command;
}

void Nester::DesktopHandOff(const QString &nativePath)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(nativePath);
    OpenOnDesktop(NestingPageUrl());
    // The answer is ignored; the question only pauses until the user is ready.
    AskYesNo(QCoreApplication::translate("Nester", "Waiting for nesting..."),
             QCoreApplication::translate("Nester", "The filename to import has been copied to the "
                                                   "Clipboard.  Click OK when nesting is complete."),
             false, true);
}
