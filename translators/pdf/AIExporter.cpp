/*
 * Writes a complete Illustrator document in a fixed order: header, drawing defaults, shapes,
 * trailer. Export drives the sequence, WriteHeader works out the bounding box and opens the layer,
 * and WriteShape descends through groups and arrays down to single paths. The methods share the
 * device but not a text stream, so each flushes its own before the next one writes. The header box
 * and the path coordinates go through the same conversion to points and therefore agree.
 */
#include "translators/pdf/AIExporter.h"

#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GridArrayBuilder.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "translators/ExportFormat.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// 72 points to the inch divided by 25.4 mm.
constexpr float kPointsPerMm = 2.8346457f;

// Mirroring changes the sign without adding an offset, so coordinates may be negative: 10 mm
// becomes 28.35 points, or -28.35 when mirrored.
Point2D ToPoints(const Point2 &p)
{
    const Prefs *prefs = Prefs::Singleton();
    const float sx = prefs && prefs->MirrorX ? -kPointsPerMm : kPointsPerMm;
    const float sy = prefs && prefs->MirrorY ? -kPointsPerMm : kPointsPerMm;
    return {p.x * sx, p.y * sy};
}

// Follows the bounding boxes, because it contains the line that ends the header comments. Its last
// lines open the layer that the first lines of kTrailer close, so the two tables have to be
// changed together.
const char *const kSetup[] = {
    "%%DocumentProcessColors: Cyan Magenta Yellow Black\n",
    "%%DocumentSuppliedResources: procset Adobe_level2_AI5 1.2 0\n",
    "%%+ procset Adobe_typography_AI5 1.0 1\n",
    "%%+ procset Adobe_ColorImage_AI6 1.1 0\n",
    "%%+ procset Adobe_Illustrator_AI5 1.2 0\n",
    "%%+ procset Adobe_cshow 2.0 8\n",
    "%AI3_ColorUsage: Color\n",
    "%AI3_DocumentPreview: None\n",
    "%AI5_NumLayers: 1\n",
    "%AI5_FileFormat 2.0\n",
    "%%EndComments\n",
    "%%BeginProlog\n",
    "%%IncludeResource: procset Adobe_level2_AI5 1.2 0\n",
    "%%IncludeResource: procset Adobe_typography_AI5 1.0 1\n",
    "%%IncludeResource: procset Adobe_ColorImage_AI6 1.1 0\n",
    "%%IncludeResource: procset Adobe_Illustrator_AI5 1.2 0\n",
    "%%IncludeResource: procset Adobe_cshow 2.0 8\n",
    "%%EndProlog\n",
    "%%BeginSetup\n",
    "Adobe_level2_AI5 /initialize get exec\n",
    "Adobe_cshow /initialize get exec\n",
    "Adobe_Illustrator_AI5_vars Adobe_Illustrator_AI5 Adobe_typography_AI5 /initialize get exec\n",
    "Adobe_ColorImage_AI6 /initialize get exec\n",
    "Adobe_Illustrator_AI5 /initialize get exec\n",
    "%%EndSetup\n",
    "%AI5_BeginLayer\n",
    "1 1 1 1 0 0 0 0 0 0 Lb\n",
    "(Layer 1) Ln\n",
};

// Resources are terminated in the reverse of the order in which kSetup initializes them.
const char *const kTrailer[] = {
    "LB\n",
    "%AI5_EndLayer--\n",
    "%%PageTrailer\n",
    "gsave annotatepage grestore showpage\n",
    "%%Trailer\n",
    "Adobe_Illustrator_AI5 /terminate get exec\n",
    "Adobe_ColorImage_AI6 /terminate get exec\n",
    "Adobe_typography_AI5 /terminate get exec\n",
    "Adobe_cshow /terminate get exec\n",
    "Adobe_level2_AI5 /terminate get exec\n",
    "%%EOF\n",
};

} // namespace

bool AIExporter::Export(const std::vector<Shape *> &shapes, QIODevice *device)
{
    // With nothing to write, the device is left untouched and the export counts as failed.
    if (shapes.empty() || !device)
        return false;
    WriteHeader(shapes, device);
    {
        QTextStream stream(device);
        // Line style for the whole file: solid lines of width 1 with plain caps and joins.
        // WriteShape changes only the stroke colour, so this is needed just once.
        stream << "1 XR\n0 A\n0 O\n0 J 0 j 1 w 10 M []0 d\n";
        stream.flush();
    }
    // A failed write ends the export at once, leaving what was already written on the device
    // without a trailer.
    for (Shape *s : shapes)
        if (!WriteShape(s, device))
            return false;
    QTextStream stream(device);
    for (const char *line : kTrailer)
        stream << line;
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

bool AIExporter::WriteHeader(const std::vector<Shape *> &shapes, QIODevice *device)
{
    Rect2 box;
    bool first = true;
    for (Shape *s : shapes) {
        // The first bounds are taken as they are, so the default-constructed rectangle has no
        // influence on the union.
        if (first)
            box = s->Bounds();
        else
            Rect2::Unite(box, s->Bounds());
        first = false;
    }
    // PostScript bounding boxes are in points, around the coordinates as written.
    const Point2D a = ToPoints({box.x, box.y});
    const Point2D b = ToPoints({box.x + box.width, box.y + box.height});
    // A mirrored axis swaps low and high: 10 to 20 mm becomes -28.35 to -56.69 points, and the box
    // must still start at the smaller value.
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const double x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);

    const Project *project = CurrentProject();
    QTextStream stream(device);
    stream << "%!PS-Adobe-3.0\n";
    stream << "%%Creator: " << QCoreApplication::applicationName() << ' '
           << QCoreApplication::applicationVersion() << '\n';
    stream << "%%Title: " << (project ? project->filePath : QString()) << '\n';
    // The whole-number box is rounded outwards so that it still encloses the drawing: -56.69 to
    // -28.35 is written as -57 to -28.
    stream << "%%BoundingBox: " << qint64(std::floor(x0)) << ' ' << qint64(std::floor(y0)) << ' '
           << qint64(std::ceil(x1)) << ' ' << qint64(std::ceil(y1)) << '\n';
    stream << "%%HiResBoundingBox: " << FormatStreamReal(x0, 6) << ' ' << FormatStreamReal(y0, 6)
           << ' ' << FormatStreamReal(x1, 6) << ' ' << FormatStreamReal(y1, 6) << '\n';
    for (const char *line : kSetup)
        stream << line;
    stream.flush();
    return true;
}

// False means that a write failed. A null shape, a bitmap or an outline with nothing to draw
// returns true, so that the shapes after it are still exported.
bool AIExporter::WriteShape(Shape *shape, QIODevice *device)
{
    if (!shape)
        return true;
    switch (shape->Type()) {
    case Shape::Type_Group:
        for (Shape *c = static_cast<GroupShape *>(shape)->FirstChild(); c; c = GroupShape::NextSibling(c))
            if (!WriteShape(c, device))
                return false;
        return true;
    case Shape::Type_Array: {
        const std::vector<Shape *> copies = static_cast<ArrayShape *>(shape)->TakeGeneratedShapes();
        bool ok = true;
        // After a failure the remaining copies are passed over rather than returning from the
        // loop, because DeleteCopies must still free the whole list.
        for (Shape *c : copies)
            if (ok)
                ok = WriteShape(c, device);
        GridArrayBuilder::DeleteCopies(copies);
        return ok;
    }
    case Shape::Type_Bitmap:
        return true;
    default:
        break;
    }
    PathShape *path = shape->OutlinePath();
    if (!path || path->verts.size() < 2 || path->prims.isEmpty())
        return true;

    QTextStream stream(device);
    const auto num = [](double v) { return FormatStreamReal(v, 8); };
    if (shape->cutSetting && shape->cutSetting->layer) {
        const QColor c = shape->cutSetting->layer->color.toCmyk();
        // The K operator takes four components from 0 to 1 for the stroke: pure red is written as
        // 0 1 1 0.
        stream << num(float(c.cyanF())) << ' ' << num(float(c.magentaF())) << ' '
               << num(float(c.yellowF())) << ' ' << num(float(c.blackF())) << " K\n";
    }
    const XForm f = shape->FullTransform();
    // Places a point in the document first and then converts it to points, which is the order the
    // bounding box in the header relies on.
    const auto point = [&](const Point2 &p) {
        const Point2D q = ToPoints(f.Map(p));
        return num(q.x) + QLatin1Char(' ') + num(q.y);
    };
    int previousEnd = -1, subpathStart = -1;
    bool open = false;
    for (const Prim &pr : path->prims) {
        const Vert &a = path->verts[pr.start];
        const Vert &b = path->verts[pr.end];
        // A primitive that does not start where the previous one ended begins a new subpath. The
        // one before it is finished first, with s to close and stroke it if it came back to its
        // start, or S to stroke it open.
        if (pr.start != previousEnd) {
            if (open)
                stream << (previousEnd == subpathStart ? "s\n" : "S\n");
            stream << point(a.pos) << " m\n";
            subpathStart = pr.start;
            open = true;
        }
        // The start of the segment is already the current point, so a curve writes only its two
        // control points and its end.
        if (pr.kind == PRIM_CUBIC)
            stream << point(a.out) << ' ' << point(b.in) << ' ' << point(b.pos) << " C\n";
        else
            stream << point(b.pos) << " L\n";
        previousEnd = pr.end;
    }
    // No later primitive finishes the last subpath, so it is painted here. A triangle 0-1, 1-2,
    // 2-0 gives one m, three L and an s.
    if (open)
        stream << (previousEnd == subpathStart ? "s\n" : "S\n");
    stream.flush();
    return stream.status() == QTextStream::Ok;
}
