#pragma once

// Internal to the shape element's reader and writer: the per-read state and the hooks by
// which each kind adds its keys. A kind without a row in the table has no keys of its own.

#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>
#include <QVector>

#include "core/geometry/Point2.h"
#include "core/shapes/ModelShape.h"

#include "core/document/XmlValues.h"

class Project;
class QXmlStreamReader;
class QXmlStreamWriter;
class Shape;

struct ShapeXmlRead
{
    QXmlStreamReader &reader;
    Project &project;
    QXmlStreamAttributes attrs;
    int formatVersion = 0;
    int vertNumber = -1; // "VertID"
    int primNumber = -1; // "PrimID"
    bool warned = false; // one load warning per element is enough
    int linkId = -1;      // "PathID" of a text, "MaskID" of a bitmap
    bool drop = false;    // the kind asks for the shape to be discarded
    bool namedPath = false; // a text that named a "PathID"

    // Adds a load warning: pattern with %0 replaced by a, %1 by b.
    void Warn(const QString &pattern, const QString &a, const QString &b = QString());
    QString Line() const;
};

// writeTextElement for a text of plain ASCII without markup characters; large path lists go
// to a UTF-8 device as they are, without the per-character escaping pass.
void XmlWriteAsciiTextElement(QXmlStreamWriter &writer, const QString &name,
                              const QByteArray &text);

struct ShapeXmlKind
{
    int type;
    // Kind attributes, after the shared ones.
    void (*writeAttributes)(Project &, Shape &, QXmlStreamWriter &, int formatVersion);
    // Kind child elements, after "XForm" and "Tabs".
    void (*writeChildren)(Project &, Shape &, QXmlStreamWriter &, int formatVersion);
    void (*readAttributes)(Shape &, ShapeXmlRead &);
    // True when the kind consumed the child element the reader is on.
    bool (*readChild)(Shape &, ShapeXmlRead &);
    // After the children: resolve what they left pending; false drops the shape.
    bool (*finishRead)(Shape &, ShapeXmlRead &);
};

// The layer setting of a read shape for a mapped layer number (none for an array).
void SetReadLayer(Shape &shape, int index);

// The row of a kind, or null.
const ShapeXmlKind *FindShapeXmlKind(int type);

// Path data (ShapeXml_Path.cpp).
void WritePathAttributes(Project &, Shape &, QXmlStreamWriter &, int formatVersion);
void WritePathData(Project &, Shape &, QXmlStreamWriter &, int formatVersion);
void ReadPathAttributes(Shape &, ShapeXmlRead &);
bool ReadPathChild(Shape &, ShapeXmlRead &);
bool FinishPathRead(Shape &, ShapeXmlRead &);

// Rows of the text, bitmap, QR code, model and array kinds (ShapeXml_Content.cpp).
const ShapeXmlKind *FindContentXmlKind(int type);

