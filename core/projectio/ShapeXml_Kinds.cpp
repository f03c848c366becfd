/*
 * Maps a shape type to the hooks that write and read its own XML keys, and holds those hooks for
 * ellipses, rectangles, polygons and groups. FindShapeXmlKind hands out a row; a null entry marks
 * a stage for which the kind has no hook, so a caller has to test it before calling. The hooks
 * cast the Shape without a check, which makes a row usable only with a shape of its own type.
 * Names and scaling must match between the write and read hook of a kind.
 */
#include "core/projectio/ShapeXml_p.h"

#include "core/document/Project.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/RectShape.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

void WriteEllipse(Project &, Shape &s, QXmlStreamWriter &w, int)
{
    auto &e = static_cast<EllipseShape &>(s);
    XmlWriteG(w, QLatin1String("Rx"), e.radiusX, 8);
    XmlWriteG(w, QLatin1String("Ry"), e.radiusY, 8);
}

void ReadEllipse(Shape &s, ShapeXmlRead &r)
{
    auto &e = static_cast<EllipseShape &>(s);
    e.radiusX = XmlAttrFloat(r.attrs, QLatin1String("Rx"));
    e.radiusY = XmlAttrFloat(r.attrs, QLatin1String("Ry"));
}

void WriteRect(Project &, Shape &s, QXmlStreamWriter &w, int)
{
    auto &rect = static_cast<RectShape &>(s);
    // The file holds full sizes while the shape keeps halves: a halfWidth of 12.5 is written as W
    // 25, and ReadRect halves it again. Doubling in double cannot overflow where float might.
    XmlWriteG(w, QLatin1String("W"), double(rect.halfWidth) * 2, 8);
    XmlWriteG(w, QLatin1String("H"), double(rect.halfHeight) * 2, 8);
    XmlWriteG(w, QLatin1String("Cr"), rect.cornerRadius, 8);
}

void ReadRect(Shape &s, ShapeXmlRead &r)
{
    auto &rect = static_cast<RectShape &>(s);
    rect.halfWidth = XmlAttrFloat(r.attrs, QLatin1String("W")) / 2;
    rect.halfHeight = XmlAttrFloat(r.attrs, QLatin1String("H")) / 2;
    rect.cornerRadius = XmlAttrFloat(r.attrs, QLatin1String("Cr"));
}

void WritePolygon(Project &, Shape &s, QXmlStreamWriter &w, int)
{
    auto &p = static_cast<PolygonShape &>(s);
    XmlWriteG(w, QLatin1String("Rx"), p.radiusX, 8);
    XmlWriteG(w, QLatin1String("Ry"), p.radiusY, 8);
    XmlWriteInt(w, QLatin1String("N"), p.sides);
}

void ReadPolygon(Shape &s, ShapeXmlRead &r)
{
    auto &p = static_cast<PolygonShape &>(s);
    p.radiusX = XmlAttrFloat(r.attrs, QLatin1String("Rx"));
    p.radiusY = XmlAttrFloat(r.attrs, QLatin1String("Ry"));
    p.sides = XmlAttrInt(r.attrs, QLatin1String("N"));
}

void WriteGroupChildren(Project &project, Shape &s, QXmlStreamWriter &w, int version)
{
    w.writeStartElement(QStringLiteral("Children"));
    // Passing the version on keeps nested shapes in the same format as their group.
    project.WriteShapesXml(static_cast<GroupShape &>(s).children.head, version, w);
    w.writeEndElement();
}

bool ReadGroupChild(Shape &s, ShapeXmlRead &r)
{
    // On false the reader has not moved, so the element is still there for the caller to handle.
    if (r.reader.name() != QLatin1String("Children"))
        return false;
    r.project.ReadChildrenXml(r.reader, static_cast<GroupShape *>(&s));
    return true;
}

// Text, bitmap, QR code, model and array keys join this table as rows of their own.
const ShapeXmlKind kKinds[] = {
    {Shape::Type_Path, WritePathAttributes, WritePathData, ReadPathAttributes, ReadPathChild,
     FinishPathRead},
    {Shape::Type_Ellipse, WriteEllipse, nullptr, ReadEllipse, nullptr, nullptr},
    {Shape::Type_Rect, WriteRect, nullptr, ReadRect, nullptr, nullptr},
    {Shape::Type_Polygon, WritePolygon, nullptr, ReadPolygon, nullptr, nullptr},
    {Shape::Type_Group, nullptr, WriteGroupChildren, nullptr, ReadGroupChild, nullptr},
};

} // namespace

// Linear search; a type without a row gives null. The row belongs to a static table, so the
// pointer stays valid and must not be freed.
const ShapeXmlKind *FindShapeXmlKind(int type)
{
    for (const ShapeXmlKind &k : kKinds) {
        if (k.type == type)
            return &k;
    }
    return nullptr;
}
