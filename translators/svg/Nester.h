#pragma once

#include "core/geometry/XForm.h"

#include <QMap>
#include <QString>
#include <QUrl>
#include <QVector>

#include <functional>
#include <memory>

class PathShape;
class PathTree;
struct PathTreeNode;
class Shape;
class UndoNode;

// One run of nesting through an external page: the outlines of the shapes go out as an SVG
// whose paths carry ids, the user nests that file in the page, and the placed SVG that
// comes back moves each source shape (with the shapes inside it) in one undo step.
class Nester
{
public:
    Nester();
    ~Nester();
    Nester(const Nester &) = delete;
    Nester &operator=(const Nester &) = delete;

    // What the run asks of the user; the window fills these in.
    struct Steps
    {
        // Called once the file is written: copy the path, open the page, wait for the user.
        std::function<void(const QString &nativePath)> handOff;
        // The nested file to read back, empty when cancelled.
        std::function<QString(const QString &folder)> chooseResult;
    };

    // Adds one shape's flattened paths (each connected run its own path).
    void AddShape(Shape *shape);
    // Adds the listed shapes (groups by their descendants), finds the outermost paths and
    // writes them, grown by half the spacing, to path. False, with nothing left behind,
    // when there is nothing to write or the file cannot be written.
    bool WriteExport(const QVector<Shape *> &shapes, const QString &path);
    // Reads the nested SVG data and collects the new transforms of the source shapes (and
    // of the shapes nested inside them). False for data that is not a readable SVG.
    bool ReadPlacement(const QByteArray &svg, QVector<Shape *> &shapes, QVector<XForm> &xforms);
    // The new transforms of a node's shape and the shapes inside it, moved by placed (a
    // design-space transform), each relative to its parent.
    void ApplyPlacement(const PathTreeNode *node, const XForm &placed, QVector<Shape *> &shapes,
                        QVector<XForm> &xforms) const;
    // The whole run: writes "KerfXpertNest.svg" into folder, hands off, reads the result back
    // and returns the "Nest Shapes" command (owned by the caller), or null when the export
    // failed, nothing was chosen or the returned file was unreadable. The written file is
    // removed in every case.
    UndoNode *NestSelected(const QVector<Shape *> &shapes, const QString &folder,
                           const Steps &steps);

    // The hand-off of a desktop run: the path goes to the clipboard, the nesting page opens
    // in the browser, and a notice waits until the user is done.
    static void DesktopHandOff(const QString &nativePath);

    const QVector<PathShape *> &ExportList() const { return exportList; }
    QString ExportPath() const { return exportPath; }

    float curveTolerance = 0.2f;
    float spacing = 1.0f;

private:
    void AddPath(PathShape *path, Shape *source);

    QVector<PathShape *> inputPaths; // owned
    QMap<const PathShape *, Shape *> shapeOfPath;
    QMap<const Shape *, PathShape *> pathOfShape;
    std::unique_ptr<PathTree> tree;
    QVector<PathShape *> exportList; // ids 1, 2, 3 ... in this order
    XForm mirror;
    XForm mirrorInverse;
    QString exportPath;
};

// The address of the nesting page opened in the browser.
QUrl NestingPageUrl();
