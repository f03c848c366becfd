/*
 * Writes a drawing as a run of code and value line pairs, with colours reduced to palette indices.
 * Export reads the preferences into fields that the coordinate helpers and entity writers share,
 * so it has to run first. WriteEntity then walks the shape tree: groups and arrays recurse, round
 * ellipses become circles, and other outlines become polylines. Those outlines go through
 * WriteArcPolylines and WritePolyline when arcs are kept, and otherwise through flattened copies.
 * Handles come from one running counter, so the order of writing decides their numbers.
 */
#include "translators/dxf/DxfR12Exporter.h"

#include "core/base/WorkArea.h"
#include "core/document/CutSetting.h"
#include "core/geometry/Arcs.h"
#include "core/geometry/CubicCurve.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GridArrayBuilder.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "translators/ExportFormat.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QTextStream>

#include <array>
#include <cmath>
#include <memory>

namespace {

struct Rgb
{
    int r, g, b;
};

// The AutoCAD Color Index palette: the named colours, 24 hue rows of five intensities each
// with a full and a pale shade, then six greys.
const std::array<Rgb, 256> &AciPalette()
{
    // Built once on first use and shared afterwards. The index of an entry is the colour number
    // written to the drawing, so the order of the fill is part of the result.
    static const std::array<Rgb, 256> table = [] {
        std::array<Rgb, 256> t{};
        const Rgb named[10] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                               {0, 255, 255}, {0, 0, 255},   {255, 0, 255}, {0, 0, 0},
                               {65, 65, 65},  {128, 128, 128}};
        for (int i = 0; i < 10; ++i)
            t[i] = named[i];
        const int levels[5] = {255, 189, 129, 104, 79};
        for (int hue = 0; hue < 24; ++hue) {
            // Full-saturation colour of the hue at 15-degree steps.
            const int sector = hue / 4;
            // Each sector spans 60 degrees in four steps, during which one channel ramps while the
            // other two stay at 0 or 1. Hue 1 is sector 0 with f = 0.25, so c is (1, 0.25, 0).
            const double f = (hue % 4) / 4.0;
            double c[3];
            switch (sector) {
            case 0: c[0] = 1; c[1] = f; c[2] = 0; break;
            case 1: c[0] = 1 - f; c[1] = 1; c[2] = 0; break;
            case 2: c[0] = 0; c[1] = 1; c[2] = f; break;
            case 3: c[0] = 0; c[1] = 1 - f; c[2] = 1; break;
            case 4: c[0] = f; c[1] = 0; c[2] = 1; break;
            default: c[0] = 1; c[1] = 0; c[2] = 1 - f; break;
            }
            for (int l = 0; l < 5; ++l) {
                const int v = levels[l];
                int full[3], pale[3];
                for (int k = 0; k < 3; ++k) {
                    full[k] = int(c[k] * v);
                    // The pale shade is two thirds of the level in each channel plus a third of
                    // the hue. Hue 1 at level 255 gives full (255, 63, 0) and pale (255, 191,
                    // 170).
                    pale[k] = int(std::lround(v * 2.0 / 3.0 + c[k] * v / 3.0));
                }
                // Even offsets hold the full shade and odd ones the pale. Hue 1 at the first level
                // fills 20 and 21, and the last hue ends at 249, just below the greys.
                t[10 + hue * 10 + l * 2] = {full[0], full[1], full[2]};
                t[11 + hue * 10 + l * 2] = {pale[0], pale[1], pale[2]};
            }
        }
        const int greys[6] = {51, 80, 105, 130, 190, 255};
        for (int i = 0; i < 6; ++i)
            t[250 + i] = {greys[i], greys[i], greys[i]};
        return t;
    }();
    return table;
}

// Millimetres in one output unit, by which OutX and OutY divide: with code 4 a length of 254 mm is
// written as 10. A code not listed leaves millimetres.
double UnitDivisor(int units)
{
    switch (units) {
    case 1: return 10.0;
    case 2: return 1000.0;
    case 3: return 0.0254;
    case 4: return 25.4;
    case 5: return 304.8;
    case 6: return 1000000.0;
    default: return 1.0;
    }
}

// A shape without a cut setting or layer goes on Layer_0, the same name that a layer of index 0
// gets.
QString LayerNameOf(const Shape *shape)
{
    const int index = shape->cutSetting && shape->cutSetting->layer ? shape->cutSetting->layer->index : 0;
    return QString::asprintf("Layer_%d", index);
}

int ColourOf(const Shape *shape)
{
    return NearestAciColor(shape->cutSetting && shape->cutSetting->layer
                               ? shape->cutSetting->layer->color
                               : QColor(Qt::black));
}

// A polyline needs at least two vertices and one primitive. Shapes that fail this are skipped
// without counting as an export error.
bool HasDrawableOutline(Shape *shape)
{
    PathShape *path = shape->OutlinePath();
    return path && path->verts.size() > 1 && !path->prims.isEmpty();
}

} // namespace

int NearestAciColor(const QColor &colour)
{
    const auto &table = AciPalette();
    int best = 0;
    // A negative distance means that nothing has been compared yet, so entry 0 is taken whatever
    // its distance.
    int bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const int dr = table[i].r - colour.red(), dg = table[i].g - colour.green(),
                  db = table[i].b - colour.blue();
        const int d = dr * dr + dg * dg + db * db;
        if (d == 0)
            return i;
        // The strict comparison keeps the lower index on a tie. Squared distances reach at most 3
        // * 255 * 255 = 195075, well inside an int.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void DxfR12Exporter::SetUnits(int dxfUnits)
{
    divisor = UnitDivisor(dxfUnits);
}

bool DxfR12Exporter::Export(const std::vector<Shape *> &shapes, QIODevice *device)
{
    const Prefs *prefs = Prefs::Singleton();
    SetUnits(prefs ? prefs->DXFUnits : 0);
    exportArcs = prefs ? prefs->DXFExportArcs : true;
    tolerance = OutputTolerance();
    const WorkArea &area = ProgramWorkArea();
    mirrorX = prefs && prefs->MirrorX ? -1.0 : 1.0;
    // Mirroring negates x and then adds the area width, so the drawing stays within the work area:
    // with a width of 400, x = 30 becomes 370. The same holds for y and the height.
    offsetX = prefs && prefs->MirrorX ? area.width : 0.0;
    mirrorY = prefs && prefs->MirrorY ? -1.0 : 1.0;
    offsetY = prefs && prefs->MirrorY ? area.height : 0.0;
    if (shapes.empty() || !device)
        return false;
    // The header goes through a text stream of its own, which empties its buffer when destroyed.
    // It has to be finished before the stream below writes, or the sections would land out of
    // order.
    WriteHeader(shapes, device);

    QTextStream stream(device);
    stream.setRealNumberPrecision(8);
    // Restarting the counter makes repeated exports of the same shapes give the same handles.
    handle = 0x90;
    WriteGroup(stream, 0, QStringLiteral("SECTION"));
    WriteGroup(stream, 2, QStringLiteral("ENTITIES"));
    for (Shape *s : shapes)
        WriteEntity(s, stream);
    WriteGroup(stream, 0, QStringLiteral("ENDSEC"));
    WriteGroup(stream, 0, QStringLiteral("EOF"));
    // The stream buffers its text, so a device error may show in the status only after the flush.
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

bool DxfR12Exporter::WriteHeader(const std::vector<Shape *> &, QIODevice *device)
{
    QTextStream stream(device);
    WriteGroup(stream, 0, QStringLiteral("SECTION"));
    WriteGroup(stream, 2, QStringLiteral("HEADER"));
    WriteGroup(stream, 9, QStringLiteral("$ACADVER"));
    WriteGroup(stream, 1, QStringLiteral("AC1009"));
    WriteGroup(stream, 0, QStringLiteral("ENDSEC"));
    return true;
}

// The type held by the variant chooses the format, so pass an int, a double or a QString that
// suits the code. A type outside the cases is logged and leaves an empty value line, which keeps
// the code and value lines in step.
void DxfR12Exporter::WriteGroup(QTextStream &stream, int code, const QVariant &value)
{
    stream << "  " << code << '\n';
    switch (value.userType()) {
    case QMetaType::QString:
        stream << value.toString();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        stream << FormatStreamReal(value.toDouble(), stream.realNumberPrecision());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        stream << value.toLongLong();
        break;
    default:
        qCDebug(lcKerfXpert) << "Invalid DXF property type" << value.typeName();
        break;
    }
    stream << '\n';
}

void DxfR12Exporter::WriteHandle(QTextStream &stream)
{
    // Handles are hexadecimal without a prefix: the first after a reset is 90, the next 91, and
    // after 99 comes 9a.
    WriteGroup(stream, 5, QString::number(handle++, 16));
}

void DxfR12Exporter::WriteEntity(Shape *shape, QTextStream &stream)
{
    if (!shape)
        return;
    switch (shape->Type()) {
    case Shape::Type_Group:
        for (Shape *c = static_cast<GroupShape *>(shape)->FirstChild(); c; c = GroupShape::NextSibling(c))
            WriteEntity(c, stream);
        return;
    case Shape::Type_Array: {
        // The generated copies belong to this call once taken, so they are deleted after being
        // written. Nothing between the two steps may return early.
        const std::vector<Shape *> copies = static_cast<ArrayShape *>(shape)->TakeGeneratedShapes();
        for (Shape *c : copies)
            WriteEntity(c, stream);
        GridArrayBuilder::DeleteCopies(copies);
        return;
    }
    case Shape::Type_Bitmap:
        return;
    case Shape::Type_Ellipse: {
        auto *e = static_cast<EllipseShape *>(shape);
        float rotation = 0.0f, shear = 0.0f;
        Point2 translation, scale;
        XForm::Decompose(shape->FullTransform(), rotation, translation, scale, shear);
        // An ellipse stays a true circle only if its radii match, both axes scale alike up to
        // sign, and there is no shear. Rotation needs no test, since it leaves a circle unchanged.
        // Otherwise the shape falls through to the outline code.
        if (std::fabs(e->radiusX - e->radiusY) < 1e-4f
            && std::fabs(std::fabs(scale.x) - std::fabs(scale.y)) < 1e-6f
            && std::fabs(shear) < 1e-5f) {
            WriteGroup(stream, 0, QStringLiteral("CIRCLE"));
            WriteHandle(stream);
            WriteGroup(stream, 8, LayerNameOf(shape));
            WriteGroup(stream, 62, ColourOf(shape));
            WriteGroup(stream, 10, OutX(translation.x));
            WriteGroup(stream, 20, OutY(translation.y));
            WriteGroup(stream, 30, 0.0);
            // The radius takes the size of the scale but not its sign, because a mirrored circle
            // keeps its radius. A radius of 5 scaled by 2 and written in units of 10 mm gives 1.
            WriteGroup(stream, 40, std::fabs(scale.x) * e->radiusX / divisor);
            return;
        }
        break;
    }
    default:
        break;
    }
    if (!HasDrawableOutline(shape))
        return;
    if (exportArcs) {
        WriteArcPolylines(shape, stream);
        return;
    }
    const QString layer = LayerNameOf(shape);
    const int colour = ColourOf(shape);
    QVector<Shape *> paths;
    shape->CollectPaths(paths, tolerance);
    for (Shape *s : paths) {
        // The collected paths are owned here and freed at the end of each pass. Only vertex
        // positions are read below, without a transform or control points, so the paths must come
        // flattened and in document coordinates.
        const std::unique_ptr<Shape> owned(s);
        auto *path = static_cast<PathShape *>(s);
        WriteGroup(stream, 0, QStringLiteral("POLYLINE"));
        WriteHandle(stream);
        WriteGroup(stream, 8, layer);
        WriteGroup(stream, 62, colour);
        if (path->IsClosed())
            WriteGroup(stream, 70, 1);
        // Code 66 announces that VERTEX records follow, up to SEQEND. The zero point after it is a
        // placeholder, as the real positions are in the vertices.
        WriteGroup(stream, 66, 1);
        WriteGroup(stream, 10, 0.0);
        WriteGroup(stream, 20, 0.0);
        WriteGroup(stream, 30, 0.0);
        int written = -1;
        auto vertex = [&](int index) {
            // Neighbouring primitives share an end point, which is written once: primitives 0-1
            // and 1-2 give vertices 0, 1, 2. Only an immediate repeat is dropped, so returning to
            // an earlier vertex still writes it.
            if (index == written)
                return;
            written = index;
            const Point2 &p = path->verts[index].pos;
            WriteGroup(stream, 0, QStringLiteral("VERTEX"));
            WriteHandle(stream);
            WriteGroup(stream, 8, layer);
            WriteGroup(stream, 10, OutX(p.x));
            WriteGroup(stream, 20, OutY(p.y));
        };
        for (const Prim &pr : path->prims) {
            vertex(pr.start);
            vertex(pr.end);
        }
        WriteGroup(stream, 0, QStringLiteral("SEQEND"));
    }
}

// Joins consecutive primitives into runs and hands each run to WritePolyline. Points stay in
// document coordinates here, while mirroring and units are applied on writing, which is why the
// arc direction has to allow for the mirror signs itself.
void DxfR12Exporter::WriteArcPolylines(Shape *shape, QTextStream &stream)
{
    PathShape *path = shape->OutlinePath();
    const XForm f = shape->FullTransform();
    // The products are taken in double, so the arc test and the flattening do not work on
    // coordinates already rounded to float.
    const auto map = [&f](const Point2 &p) {
        return Point2D(double(f.m11) * p.x + double(f.m21) * p.y + f.dx,
                       double(f.m12) * p.x + double(f.m22) * p.y + f.dy);
    };
    const QString layer = LayerNameOf(shape);
    const int colour = ColourOf(shape);

    std::vector<Vertex> list;
    int listStart = -1, previousEnd = -1, lastAppended = -1;
    const auto flush = [&] {
        // A run is closed when its last primitive ended on the vertex where it began. The new
        // listStart may therefore be set only after the flush.
        if (!list.empty())
            WritePolyline(list, colour, previousEnd == listStart, layer, stream);
        list.clear();
    };
    const auto append = [&](const Point2D &p, int index) {
        list.push_back({p.x, p.y, 0.0});
        lastAppended = index;
    };
    for (const Prim &pr : path->prims) {
        if (pr.start != previousEnd) {
            flush();
            listStart = pr.start;
            lastAppended = -1;
        }
        const Vert &a = path->verts[pr.start];
        const Vert &b = path->verts[pr.end];
        const Point2D p0 = map(a.pos), p3 = map(b.pos);
        if (pr.kind != PRIM_CUBIC) {
            if (pr.start != previousEnd)
                append(p0, pr.start);
            // Skips a line that ends on the vertex just appended, which would add a segment of no
            // length.
            if (pr.end != lastAppended)
                append(p3, pr.end);
        } else {
            const Point2D c1 = map(a.out), c2 = map(b.in);
            Point2D centre;
            double radius = 0.0;
            if (CubicIsArcD(p0, c1, c2, p3, centre, radius)) {
                if (pr.start != previousEnd)
                    append(p0, pr.start);
                double ux = p0.x - centre.x, uy = p0.y - centre.y;
                double vx = p3.x - centre.x, vy = p3.y - centre.y;
                const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
                ux /= lu; uy /= lu; vx /= lv; vy /= lv;
                // Rounding can push the dot product of two unit vectors slightly past 1, where
                // acos gives NaN, hence the clamp. A negative cross product means clockwise, and
                // each mirrored axis reverses that, so mirroring both changes nothing.
                double theta = std::acos(std::max(-1.0, std::min(1.0, ux * vx + uy * vy)));
                if ((ux * vy - uy * vx) * mirrorX * mirrorY < 0.0)
                    theta = -theta;
                // A bulge belongs to the vertex that starts the segment, so it is set on the last
                // point before the end is appended. A quarter turn anticlockwise gives tan(pi /
                // 8), about 0.414.
                list.back().bulge = std::tan(theta / 4.0);
                append(p3, pr.end);
            } else {
                QVector<Point2D> points;
                FlattenCubicD(p0, c1, c2, p3, tolerance, points);
                // The first flattened point is the start of the curve, which a continuing run
                // already holds.
                for (int i = pr.start == previousEnd ? 1 : 0; i < points.size(); ++i)
                    list.push_back({points[i].x, points[i].y, 0.0});
                lastAppended = pr.end;
            }
        }
        previousEnd = pr.end;
    }
    flush();
}

void DxfR12Exporter::WritePolyline(const std::vector<Vertex> &vertices, int colour, bool closed,
                                   const QString &layerName, QTextStream &stream)
{
    size_t count = vertices.size();
    WriteGroup(stream, 0, QStringLiteral("POLYLINE"));
    WriteHandle(stream);
    WriteGroup(stream, 8, layerName);
    WriteGroup(stream, 62, colour);
    if (closed) {
        WriteGroup(stream, 70, 1);
        // The closed flag draws the last segment itself, so a final point equal to the first is
        // left out: a square arrives as five points and is written as four. No bulge is lost,
        // because that of a closing arc sits on the point before.
        if (count > 1 && vertices.back().x == vertices.front().x
            && vertices.back().y == vertices.front().y)
            --count;
    }
    WriteGroup(stream, 66, 1);
    WriteGroup(stream, 10, 0.0);
    WriteGroup(stream, 20, 0.0);
    WriteGroup(stream, 30, 0.0);
    for (size_t i = 0; i < count; ++i) {
        WriteGroup(stream, 0, QStringLiteral("VERTEX"));
        WriteHandle(stream);
        WriteGroup(stream, 8, layerName);
        WriteGroup(stream, 10, OutX(vertices[i].x));
        WriteGroup(stream, 20, OutY(vertices[i].y));
        if (vertices[i].bulge != 0.0)
            WriteGroup(stream, 42, vertices[i].bulge);
    }
    WriteGroup(stream, 0, QStringLiteral("SEQEND"));
}
