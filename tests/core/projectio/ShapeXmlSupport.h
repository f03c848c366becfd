/*
 * Carries a project's shapes to XML in memory and back, and names the first place where two shape
 * trees differ. WriteShapesDoc and ReadShapesDoc are a pair: the root holds no format version, so
 * the caller must give both the same one. The small path makers build input for tests that need
 * known geometry, and the fixture brings the layer tables that the shapes' cut settings come from.
 */
#pragma once

#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/RectShape.h"
#include "tests/core/document/LayerTablesFixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

class ShapeXmlTest : public LayerTablesTest
{
};

// The project's top-level shapes as a document of "Shape" elements under one root, indented
// unless indent is false.
inline QByteArray WriteShapesDoc(Project &p, int version, bool indent = true)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(indent);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Root"));
    p.PrepareSharedLists();
    p.WriteShapesXml(p.shapes.head, version, w);
    w.writeEndElement();
    w.writeEndDocument();
    return buffer.data();
}

// Reads every "Shape" element below the root into p (counted); answers whether the XML
// itself was well formed.
inline bool ReadShapesDoc(Project &p, const QByteArray &xml, int version)
{
    // Set before the first shape is read, since nothing in the document tells the version.
    p.FormatVersion = version;
    QXmlStreamReader r(xml);
    if (r.readNextStartElement()) {
        // The first call above enters the root and these step through its children. This relies on
        // ReadShapeXml consuming its element up to the end tag; otherwise the loop would go on
        // inside the shape.
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("Shape")) {
                // A shape that cannot be read is passed over without changing the result, so
                // callers have to compare the number of shapes themselves.
                if (Shape *s = p.ReadShapeXml(r, nullptr))
                    p.AddShape(s, true);
            } else {
                r.skipCurrentElement();
            }
        }
    }
    // An XML error also makes readNextStartElement return false and ends the loops, so it is told
    // from a normal end only here. A well-formed document without shapes answers true.
    return !r.hasError();
}

// The caller owns the path until it is added somewhere; the layer is only pointed to. Prim indices
// are not checked against the vertices, which lets tests build broken paths.
inline PathShape *MakePath(CutSetting *cs, const QVector<Vert> &verts, const QVector<Prim> &prims)
{
    auto *p = new PathShape;
    p->cutSetting = cs;
    p->verts = verts;
    p->prims = prims;
    return p;
}

inline QVector<Vert> Verts(std::initializer_list<Point2> points)
{
    QVector<Vert> out;
    for (const Point2 &pt : points) {
        Vert v;
        v.pos = pt;
        v.out = v.in = Point2(1, 0);
        out.append(v);
    }
    return out;
}

// The remainder leads the last line back to the start: n = 3 gives 0-1, 1-2, 2-0. One vertex gives
// 0-0, and n = 0 an empty list.
inline QVector<Prim> ClosedLines(int n)
{
    QVector<Prim> out;
    for (int i = 0; i < n; ++i)
        out.append(Prim{PRIM_LINE, i, (i + 1) % n});
    return out;
}

// The first difference between two shape trees, empty when they agree.
inline QString ShapeDifference(Shape *a, Shape *b, const QString &at = QStringLiteral("shape"))
{
    // The text names the place as well as the field: "shape/2/0 vertices" is the first child of
    // the third child of the shape compared.
    auto diff = [&](const char *what) { return at + QLatin1Char(' ') + QLatin1String(what); };
    // Checked first, because the casts below take b to be of a's type.
    if (a->Type() != b->Type())
        return diff("type");
    // Past the first test the layers are equal, so a null one here means that both shapes lack a
    // layer.
    if (a->LayerOf() != b->LayerOf() || a->LayerOf() == nullptr)
        return diff("layer");
    if (a->cutOrderPriority != b->cutOrderPriority)
        return diff("cut order");
    // Floats are compared exactly, without a tolerance, so input has to survive the text form or
    // have been through it on both sides.
    if (a->powerScale != b->powerScale)
        return diff("power scale");
    if (a->IsLocked() != b->IsLocked())
        return diff("locked");
    if (a->xform != b->xform)
        return diff("transform");
    // A kind without a case here is compared by its common fields alone. Tabs, bounds and order
    // numbers are not compared for any kind.
    switch (a->Type()) {
    case Shape::Type_Path: {
        auto *pa = static_cast<PathShape *>(a), *pb = static_cast<PathShape *>(b);
        if (pa->verts != pb->verts)
            return diff("vertices");
        if (pa->prims != pb->prims)
            return diff("prims");
        break;
    }
    case Shape::Type_Ellipse: {
        auto *ea = static_cast<EllipseShape *>(a), *eb = static_cast<EllipseShape *>(b);
        if (ea->radiusX != eb->radiusX || ea->radiusY != eb->radiusY)
            return diff("radii");
        break;
    }
    case Shape::Type_Rect: {
        auto *ra = static_cast<RectShape *>(a), *rb = static_cast<RectShape *>(b);
        if (ra->halfWidth != rb->halfWidth || ra->halfHeight != rb->halfHeight
            || ra->cornerRadius != rb->cornerRadius)
            return diff("rectangle");
        break;
    }
    case Shape::Type_Polygon: {
        auto *pa = static_cast<PolygonShape *>(a), *pb = static_cast<PolygonShape *>(b);
        if (pa->radiusX != pb->radiusX || pa->radiusY != pb->radiusY || pa->sides != pb->sides)
            return diff("polygon");
        break;
    }
    case Shape::Type_Group: {
        MinNode *ca = static_cast<GroupShape *>(a)->children.head;
        MinNode *cb = static_cast<GroupShape *>(b)->children.head;
        // Runs until both lists end. The check in the body returns when only one has ended, so the
        // step to the next pair does not follow a null pointer.
        for (int i = 0; ca || cb; ++i, ca = ca->next, cb = cb->next) {
            if (!ca || !cb)
                return diff("child count");
            const QString d = ShapeDifference(static_cast<Shape *>(ca), static_cast<Shape *>(cb),
                                              at + QStringLiteral("/%1").arg(i));
            if (!d.isEmpty())
                return d;
        }
        break;
    }
    }
    if (a->Type() != Shape::Type_Group) {
        PathShape *oa = a->OutlinePath(), *ob = b->OutlinePath();
        if (oa->startVertex != ob->startVertex || oa->direction != ob->direction)
            return diff("start or direction");
    }
    return QString();
}
