/*
 * Writes a list of shapes to a device as one SVG document. Export wraps the device in an XML
 * writer, and WriteDocument then works in passes: it measures the bounds, sorts the shapes into a
 * direct list and a fill list, merges nested fill outlines into compound paths, and writes both
 * lists through WriteShape. Groups and arrays are flattened on the way. Members carry state
 * between the passes: exportNumbers supplies the element ids, while exportTemps and arrayCopies
 * keep temporary shapes alive until the closing tag is out. The viewBox and WriteTransform must
 * follow the same mirror preferences, or the drawing leaves the visible area.
 */
#include "translators/svg/SVGTranslator.h"

#include "core/document/CutSetting.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapImagingMask.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GridArrayBuilder.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/RectShape.h"
#include "translators/ExportFormat.h"

#include <QBuffer>
#include <QByteArray>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Without a Prefs singleton the axis counts as not mirrored.
bool PrefMirrorX()
{
    const Prefs *p = Prefs::Singleton();
    return p && p->MirrorX;
}

// Y is the axis where false means a sign change: both WriteTransform and the viewBox negate y
// unless this returns true.
bool PrefMirrorY()
{
    const Prefs *p = Prefs::Singleton();
    return p && p->MirrorY;
}

// Dereferences cut unchecked, so a caller has to rule out null first, as WriteStyle does. A
// setting without a layer comes out black, "#000000".
QString Colour(const CutSetting *cut)
{
    const QColor c = cut->layer ? cut->layer->color : QColor(Qt::black);
    return QString::asprintf("#%02x%02x%02x", c.red(), c.green(), c.blue());
}

// Path points, shape sizes and transform entries share this format; the page size and the viewBox
// are formatted separately in WriteDocument.
QString Num(double v)
{
    return FormatSvgNumber(v);
}

QString PointText(const Point2 &p)
{
    return Num(p.x) + QLatin1Char(',') + Num(p.y);
}

// Gives -1 without a setting or a layer, which the compound sort places ahead of layer 0.
int LayerIndexOf(const Shape *s)
{
    return s->cutSetting && s->cutSetting->layer ? s->cutSetting->layer->index : -1;
}

int PrimaryTypeOf(const Shape *s)
{
    return s->cutSetting ? s->cutSetting->Primary().type : -1;
}

} // namespace

bool SVGTranslator::Export(const std::vector<Shape *> &shapes, QIODevice *device)
{
    if (shapes.empty() || !device)
        return false;
    QXmlStreamWriter writer(device);
    // WriteDocument does not look at the device, so a failed write only shows up through hasError.
    return WriteDocument(shapes, writer) && !writer.hasError();
}

bool SVGTranslator::WriteDocument(const std::vector<Shape *> &shapes, QXmlStreamWriter &writer)
{
    if (shapes.empty())
        return false;
    writer.setAutoFormatting(true);
    writer.writeStartDocument(QStringLiteral("1.0"), false);
    // Both namespaces are declared before the start tag so that they land on the root element; the
    // xlink prefix is needed by the href that WriteImage writes.
    writer.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    writer.writeNamespace(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("xlink"));
    writer.writeStartElement(QStringLiteral("http://www.w3.org/2000/svg"), QStringLiteral("svg"));

    Rect2 box;
    bool first = true;
    for (Shape *s : shapes) {
        const Rect2 &b = s->Bounds();
        // The first shape replaces the box instead of being united with it, so the default
        // rectangle never widens the result.
        if (first)
            box = b;
        else
            Rect2::Unite(box, b);
        first = false;
    }
    const double x = box.x, y = box.y, w = box.width, h = box.height;

    // Ids restart at 1 for each document. CollectShapes numbers the direct shapes as it meets
    // them, and the compounds continue the count when they are written.
    exportCounter = 1;
    exportNumbers.clear();
    std::vector<Shape *> fillList, directList;
    for (Shape *s : shapes)
        CollectShapes(s, fillList, directList);

    // Nest the fill-layer outlines: every outermost contour takes everything inside it.
    std::vector<PathShape *> compounds;
    // Owns the converted runs, which the nesting list, the origin map and the tree refer to by
    // plain pointer; it has to outlive all three.
    std::vector<std::unique_ptr<Shape>> flat;
    QVector<Shape *> nesting;
    // Leads from a converted run back to the fill-list path it came from. Nesting is worked out on
    // the converted runs, but the original path is what gets merged and written.
    QMap<Shape *, PathShape *> origin;
    const float tolerance = OutputTolerance();
    for (Shape *s : fillList) {
        std::unique_ptr<Shape> converted(Shape::ToPaths(s, tolerance));
        if (!converted || converted->Type() != Shape::Type_Path)
            continue;
        auto *path = static_cast<PathShape *>(converted.get());
        QVector<Shape *> runs;
        // A path with breaks is cut into separate runs so that each contour finds its own place in
        // the tree. Otherwise the converted path itself becomes the single run and ownership moves
        // on to flat.
        if (path->HasBreaks())
            path->SplitSubpaths(runs);
        else
            runs << converted.release();
        for (Shape *run : runs) {
            flat.emplace_back(run);
            // A run this small stays in flat for deletion but takes no part in the nesting, so it
            // can neither head a compound nor be added to one.
            if (static_cast<PathShape *>(run)->verts.size() <= 2)
                continue;
            run->cutSetting = s->cutSetting;
            nesting << run;
            origin.insert(run, static_cast<PathShape *>(s));
        }
    }
    if (!nesting.isEmpty()) {
        PathTree tree;
        tree.includeOpen = true;
        tree.Build(nesting, false, false, true);
        for (PathTreeNode *node : tree.nodes) {
            // Only roots start a compound; a node with a parent is reached through AppendNested
            // from its root.
            if (node->parent || !node->shape)
                continue;
            PathShape *target = origin.value(node->shape);
            // Several roots can come from one source path. The first of them makes it a compound,
            // and the check keeps the same path from being written twice.
            if (!target || std::find(compounds.begin(), compounds.end(), target) != compounds.end())
                continue;
            AppendNested(target, node, origin);
            compounds.push_back(target);
        }
    }
    // Orders the compounds by layer index, then by primary setting type. The sort is stable, so
    // equal ones keep the order in which the tree listed them.
    std::stable_sort(compounds.begin(), compounds.end(), [](PathShape *a, PathShape *b) {
        const int la = LayerIndexOf(a), lb = LayerIndexOf(b);
        return la != lb ? la < lb : PrimaryTypeOf(a) < PrimaryTypeOf(b);
    });

    // The view starts at the smallest coordinate after mirroring. A box with x = 10, w = 30, y = 5
    // and h = 20 gives vx = 10, or -40 with X mirrored, and vy = -25, or 5 with Y mirrored.
    const double vx = PrefMirrorX() ? -(x + w) : x;
    const double vy = PrefMirrorY() ? y : -(y + h);
    // Attributes can only follow the start tag directly, so size and viewBox must be written
    // before the first child element. Width and height in mm beside a viewBox of the same numbers
    // make one user unit one millimetre.
    writer.writeAttribute(QStringLiteral("width"), QString::number(w, 'f', 3) + QStringLiteral("mm"));
    writer.writeAttribute(QStringLiteral("height"), QString::number(h, 'f', 3) + QStringLiteral("mm"));
    writer.writeAttribute(QStringLiteral("viewBox"),
                          QString::asprintf("%f %f %f %f", vx, vy, w, h));

    // Direct shapes come first, so the filled compounds are painted over them.
    for (Shape *s : directList)
        WriteShape(writer, s);
    for (PathShape *p : compounds) {
        exportNumbers.insert(p, exportCounter++);
        WriteShape(writer, p);
    }

    writer.writeEndElement();
    writer.writeEndDocument();
    // Temporaries go only now, because the fill list, the compounds and the direct list pointed at
    // them until the last element was written. The numbers are cleared too, as their keys are
    // pointers to shapes that may be gone.
    for (Shape *s : exportTemps)
        delete s;
    exportTemps.clear();
    GridArrayBuilder::DeleteCopies(arrayCopies);
    arrayCopies.clear();
    exportNumbers.clear();
    return true;
}

// Recurses through groups and arrays down to single shapes. A shape with a scan setting
// contributes baked copies of its outline to fillList; other shapes enter directList as they are
// and get their number here. A null shape is skipped.
void SVGTranslator::CollectShapes(Shape *shape, std::vector<Shape *> &fillList,
                                  std::vector<Shape *> &directList)
{
    if (!shape)
        return;
    if (shape->Type() == Shape::Type_Group) {
        for (Shape *c = static_cast<GroupShape *>(shape)->FirstChild(); c;
             c = GroupShape::NextSibling(c))
            CollectShapes(c, fillList, directList);
        return;
    }
    if (shape->Type() == Shape::Type_Array) {
        const std::vector<Shape *> copies = static_cast<ArrayShape *>(shape)->TakeGeneratedShapes();
        for (Shape *c : copies)
            CollectShapes(c, fillList, directList);
        // Deleted after the document is written: the lists point into them.
        arrayCopies.insert(arrayCopies.end(), copies.begin(), copies.end());
        return;
    }
    // With plainOutput set, scanned shapes also go out directly, so nothing is merged and each
    // keeps its own element.
    if (plainOutput || !shape->cutSetting || !shape->cutSetting->HasScan()) {
        exportNumbers.insert(shape, exportCounter++);
        directList.push_back(shape);
        return;
    }
    PathShape *outline = shape->OutlinePath();
    if (!outline)
        return;
    std::unique_ptr<PathShape> clone(outline->Clone());
    // FullTransform already includes the parents. Detaching the clone keeps them from being
    // applied a second time, and baking moves the transform into the points, so outlines from
    // different groups can be nested and joined in one coordinate space.
    clone->parent = nullptr;
    clone->cutSetting = shape->cutSetting;
    clone->SetXForm(shape->FullTransform());
    clone->BakeTransform(0);
    if (!clone->HasBreaks()) {
        PathShape *kept = clone.release();
        exportTemps.push_back(kept);
        fillList.push_back(kept);
        return;
    }
    QVector<Shape *> runs;
    // The runs are independent of the clone, which is freed at once. Each needs the cut setting
    // assigned again, since layer sorting and WriteStyle read it from the run.
    clone->SplitSubpaths(runs);
    clone.reset();
    for (Shape *run : runs) {
        run->cutSetting = shape->cutSetting;
        exportTemps.push_back(run);
        fillList.push_back(run);
    }
}

// Adds the source path of every descendant to the target, at any depth. With the even-odd rule set
// by WriteStyle, a contour inside the outermost one becomes a hole and a contour inside that hole
// is filled again.
void SVGTranslator::AppendNested(PathShape *target, const PathTreeNode *node,
                                 const QMap<Shape *, PathShape *> &map)
{
    for (const PathTreeNode *child : node->children) {
        // A child without a known source adds nothing, but its own children are still visited.
        // Contours that belong to the target are passed over because it already holds them.
        if (PathShape *source = map.value(child->shape))
            if (source != target)
                target->AppendFrom(*source);
        AppendNested(target, child, map);
    }
}

// Types not listed produce no element. Groups and arrays were already resolved by CollectShapes.
void SVGTranslator::WriteShape(QXmlStreamWriter &writer, Shape *shape)
{
    switch (shape->Type()) {
    case Shape::Type_Path:
    case Shape::Type_Text:
    case Shape::Type_Polygon:
    case Shape::Type_QrCode:
        WritePath(writer, shape);
        break;
    case Shape::Type_Ellipse:
        WriteEllipse(writer, shape);
        break;
    case Shape::Type_Rect:
        WriteRect(writer, shape);
        break;
    case Shape::Type_Bitmap:
        WriteImage(writer, shape);
        break;
    default:
        break;
    }
}

void SVGTranslator::WriteId(QXmlStreamWriter &writer, Shape *shape) const
{
    if (elementIds)
        writer.writeAttribute(QStringLiteral("id"), QString::number(exportNumbers.value(shape)));
}

// Builds the path data from the prims in their stored order. Prims 0-1, 1-2 and 2-0 give M p0, L
// p1, L p2, L p0 and z. Without an outline the element is still written, with empty data.
void SVGTranslator::WritePath(QXmlStreamWriter &writer, Shape *shape)
{
    writer.writeStartElement(QStringLiteral("path"));
    WriteTransform(writer, shape);
    WriteStyle(writer, shape);
    WriteId(writer, shape);
    QString d;
    if (PathShape *path = shape->OutlinePath()) {
        int previousEnd = -1, subpathStart = -1;
        for (int i = 0; i < path->prims.size(); ++i) {
            const Prim &pr = path->prims[i];
            const Vert &a = path->verts[pr.start];
            const Vert &b = path->verts[pr.end];
            // A prim that does not start where the previous one ended opens a new subpath; -1
            // matches no vertex, so the first prim always gets its M.
            if (pr.start != previousEnd) {
                d += QLatin1Char('M') + PointText(a.pos);
                subpathStart = pr.start;
            }
            if (pr.kind == PRIM_CUBIC) {
                d += QLatin1Char('C') + PointText(a.out) + QLatin1Char(',')
                     + PointText(b.in) + QLatin1Char(',') + PointText(b.pos);
            } else if (pr.start != pr.end) {
                // A line from a vertex to itself adds no segment, but it can still close the
                // subpath below.
                d += QLatin1Char('L') + PointText(b.pos);
            }
            if (pr.end == subpathStart)
                d += QLatin1Char('z');
            previousEnd = pr.end;
        }
    }
    writer.writeAttribute(QStringLiteral("d"), d);
    writer.writeEndElement();
}

void SVGTranslator::WriteEllipse(QXmlStreamWriter &writer, Shape *shape)
{
    auto *e = static_cast<EllipseShape *>(shape);
    // Radii closer than 0.00001 count as equal and are written as a circle. The centre is 0,0
    // either way, since the position is carried by the transform.
    const bool circle = std::fabs(e->radiusX - e->radiusY) < 1e-5f;
    writer.writeStartElement(circle ? QStringLiteral("circle") : QStringLiteral("ellipse"));
    WriteTransform(writer, shape);
    WriteStyle(writer, shape);
    if (circle) {
        writer.writeAttribute(QStringLiteral("r"), Num(e->radiusX));
    } else {
        writer.writeAttribute(QStringLiteral("rx"), Num(e->radiusX));
        writer.writeAttribute(QStringLiteral("ry"), Num(e->radiusY));
    }
    writer.writeAttribute(QStringLiteral("cx"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("cy"), QStringLiteral("0"));
    WriteId(writer, shape);
    writer.writeEndElement();
}

void SVGTranslator::WriteRect(QXmlStreamWriter &writer, Shape *shape)
{
    auto *r = static_cast<RectShape *>(shape);
    // A negative corner radius cannot be expressed by a rect element, so such a shape is written
    // from its outline.
    if (r->cornerRadius < 0.0f) {
        WritePath(writer, shape);
        return;
    }
    writer.writeStartElement(QStringLiteral("rect"));
    WriteTransform(writer, shape);
    WriteStyle(writer, shape);
    WriteId(writer, shape);
    writer.writeAttribute(QStringLiteral("x"), Num(-r->halfWidth));
    writer.writeAttribute(QStringLiteral("y"), Num(-r->halfHeight));
    writer.writeAttribute(QStringLiteral("width"), Num(2.0 * r->halfWidth));
    writer.writeAttribute(QStringLiteral("height"), Num(2.0 * r->halfHeight));
    // With ry left out, SVG takes it equal to rx, so one attribute rounds both directions.
    if (r->cornerRadius != 0.0f)
        writer.writeAttribute(QStringLiteral("rx"), Num(r->cornerRadius));
    writer.writeEndElement();
}

void SVGTranslator::WriteImage(QXmlStreamWriter &writer, Shape *shape)
{
    auto *b = static_cast<BitmapShape *>(shape);
    writer.writeStartElement(QStringLiteral("image"));
    WriteTransform(writer, shape);
    writer.writeAttribute(QStringLiteral("x"), Num(-b->halfWidth));
    writer.writeAttribute(QStringLiteral("y"), Num(-b->halfHeight));
    writer.writeAttribute(QStringLiteral("width"), Num(2.0 * b->halfWidth));
    writer.writeAttribute(QStringLiteral("height"), Num(2.0 * b->halfHeight));
    WriteId(writer, shape);
    QByteArray png;
    // A bitmap without a source image still gets its element, with no data after the base64
    // prefix. A mask is rendered into the pixels before encoding, so the file carries no separate
    // clip.
    if (b->sourceImage) {
        QImage image = *b->sourceImage;
        if (b->mask) {
            BitmapData data;
            data.texture = image;
            data.shapes = b->mask;
            data.bitmap = b;
            image = RenderShapesToMaskImage(data, false);
        }
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    writer.writeAttribute(QStringLiteral("xlink:href"),
                          QStringLiteral("data:image/png;base64,")
                              + QString::fromLatin1(png.toBase64()));
    writer.writeEndElement();
}

void SVGTranslator::WriteTransform(QXmlStreamWriter &writer, Shape *shape) const
{
    const XForm mirror(PrefMirrorX() ? -1.0f : 1.0f, 0, 0, PrefMirrorY() ? 1.0f : -1.0f, 0, 0);
    // The shape's own transform acts first, then the mirroring. With neither axis mirrored, a
    // shape moved to 10,20 becomes matrix(1,0,0,-1,10,-20).
    const XForm t = XForm::Multiply(shape->FullTransform(), mirror);
    if (XForm::IsIdentity(t))
        return;
    QString text;
    if (XForm::IsLinearIdentity(t))
        text = QStringLiteral("translate(") + Num(t.dx) + QLatin1Char(',') + Num(t.dy)
               + QLatin1Char(')');
    else
        text = QStringLiteral("matrix(") + Num(t.m11) + QLatin1Char(',') + Num(t.m12)
               + QLatin1Char(',') + Num(t.m21) + QLatin1Char(',') + Num(t.m22) + QLatin1Char(',')
               + Num(t.dx) + QLatin1Char(',') + Num(t.dy) + QLatin1Char(')');
    writer.writeAttribute(QStringLiteral("transform"), text);
}

// Fill wins over stroke when a setting has both. A shape without a setting gets no style attribute
// at all.
void SVGTranslator::WriteStyle(QXmlStreamWriter &writer, Shape *shape) const
{
    const CutSetting *cut = shape->cutSetting;
    if (!cut)
        return;
    QString style;
    if (cut->HasFill() || cut->HasOffsetFill()) {
        style = QStringLiteral("stroke:none;fill:") + Colour(cut) + QStringLiteral(";fill-rule:evenodd");
    } else if (cut->HasCut() || cut->IsTool()) {
        const XForm t = shape->FullTransform();
        const double sx = std::hypot(t.m11, t.m12), sy = std::hypot(t.m21, t.m22);
        // The element's transform magnifies the stroke as well, so the width is divided by the
        // smaller axis scale: scales of 2 and 4 give 0.05 / 2 = 0.025. The floor of 0.0001
        // prevents a division by zero for a collapsed shape.
        const double scale = std::max(std::min(sx, sy), 1e-4);
        style = QStringLiteral("stroke:") + Colour(cut)
                + QString::asprintf(";stroke-width:%fmm;", 0.05 / scale) + QStringLiteral("fill:none");
    } else {
        style = QStringLiteral("stroke:none;fill:none");
    }
    writer.writeAttribute(QStringLiteral("style"), style);
}
