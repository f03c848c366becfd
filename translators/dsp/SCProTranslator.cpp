/*
 * Reads an XML document into one group of paths and applies the document's scale to that group as
 * a whole. The descent is Image, Paths, Path, Nodes, Node, and elements of other names are skipped
 * at each level. The readers share the scale and group members, and group is set only while an
 * import runs. Each reader has to leave the XML stream at the end of its own element, because the
 * caller's loop goes on from there.
 */
#include "translators/dsp/SCProTranslator.h"

#include "core/document/LayerTables.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathShape.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QXmlStreamReader>

#include <climits>
#include <memory>

namespace {

// "x;y"; anything that does not split into exactly two parts is (0, 0).
Point2 ReadPair(const QXmlStreamAttributes &attrs, const char *name)
{
    // "10;20" gives (10, 20); a part that is no number counts as 0.
    const QStringList parts = attrs.value(QLatin1String(name)).toString().split(QLatin1Char(';'));
    if (parts.size() != 2)
        return Point2(0, 0);
    return Point2(parts[0].toFloat(), parts[1].toFloat());
}

} // namespace

Shape *SCProTranslator::Import(const char *data, qint64 length)
{
    // Both values are reset because a document need not set them, and an earlier import may have.
    version = 0.0f;
    scale = Point2(1.0f, 1.0f);
    std::unique_ptr<GroupShape> owned(new GroupShape);
    group = owned.get();
    // The bytes are wrapped without a copy, so data has to stay valid until the read is done. A
    // null pointer or negative length becomes an empty document.
    QByteArray bytes = QByteArray::fromRawData(data ? data : "", int(qMin<qint64>(qMax<qint64>(length, 0), INT_MAX)));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool ok = ReadDocument(&buffer);
    // Cleared before the first return, so the member never outlasts the group it points to.
    group = nullptr;
    if (!ok)
        return nullptr;
    // Counted before scaling; the check after SetXForm adds the shapes that the scale itself
    // spoils.
    int leftOut = LeaveOutNonFinite(*owned);
    const Prefs *prefs = Prefs::Singleton();
    const Point2 mirrored = prefs ? prefs->MirrorPoint(scale) : scale;
    XForm xf = owned->xform;
    XForm::Scale(xf, mirrored);
    owned->SetXForm(xf);
    // A scale too large for the design leaves out every shape it scales.
    if (owned->FirstChild() && (!FiniteXForm(owned->xform) || !FiniteBounds(owned.get()))) {
        // Counted first, since the reset destroys the shapes.
        leftOut += owned->CountDeep();
        owned.reset();
    }
    if (leftOut > 0)
        AskYesNo(QCoreApplication::translate("SCProTranslator", "SignCut import"),
                 NonFiniteNote(leftOut), false, false);
    return owned.release();
}

// Broken XML further on only ends the loops: the result is still true and the paths read so far
// are kept.
bool SCProTranslator::ReadDocument(QIODevice *device)
{
    QXmlStreamReader reader(device);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("SignCut"))
        return false;
    const QXmlStreamAttributes attrs = reader.attributes();
    if (attrs.hasAttribute(QLatin1String("Version")))
        version = attrs.value(QLatin1String("Version")).toFloat();
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Image"))
            ReadImage(reader);
        else
            reader.skipCurrentElement();
    }
    return true;
}

// There is one scale for the whole group, so the last Scale element read wins.
void SCProTranslator::ReadImage(QXmlStreamReader &reader)
{
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Scale")) {
            const QXmlStreamAttributes a = reader.attributes();
            scale = Point2(a.value(QLatin1String("x")).toFloat(), a.value(QLatin1String("y")).toFloat());
            reader.skipCurrentElement();
        } else if (reader.name() == QLatin1String("Paths")) {
            ReadPaths(reader);
        } else {
            reader.skipCurrentElement();
        }
    }
}

void SCProTranslator::ReadPaths(QXmlStreamReader &reader)
{
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Path"))
            ReadPath(reader);
        else
            reader.skipCurrentElement();
    }
}

void SCProTranslator::ReadPath(QXmlStreamReader &reader)
{
    auto *path = new PathShape;
    path->cutSetting = CutSettingForLayer(0, false);
    // Linked without notification: the transform set at the end refreshes the group once.
    group->AddChild(path, false);
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Nodes")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Node"))
                ReadNode(reader, path);
            // Runs for a Node too, as ReadNode takes only attributes. Without it the node's end
            // tag would end this loop after the first node.
            reader.skipCurrentElement();
        }
    }
    // Fewer than two nodes make no segment. The path is unlinked from the group before it is
    // deleted.
    if (path->prims.isEmpty()) {
        group->RemoveChild(path, false);
        delete path;
        return;
    }
    // A path that ends where it began is closed on its first vertex. Nodes A B C A give segments
    // 0-1, 1-2, 2-3; vertex 0 takes over the incoming handle of vertex 3, the last segment becomes
    // 2-0, and vertex 3 goes.
    const int last = path->verts.size() - 1;
    if (last > 0 && path->verts[0].pos == path->verts[last].pos) {
        path->verts.At(0).in = path->verts[last].in;
        QVector<Prim> &prims = path->prims.Writable();
        prims.last().end = 0;
        path->verts.Writable().removeLast();
    }
    path->MarkOutlineDirty();
}

// A node describes the segment that arrives at it: bez1 is the outgoing handle of the previous
// vertex, bez2 the incoming handle of this one.
void SCProTranslator::ReadNode(QXmlStreamReader &reader, PathShape *path)
{
    const QXmlStreamAttributes attrs = reader.attributes();
    const int status = attrs.value(QLatin1String("status")).toInt();
    const Point2 point = ReadPair(attrs, "point");
    const Point2 bez1 = ReadPair(attrs, "bez1");
    const Point2 bez2 = ReadPair(attrs, "bez2");
    Vert v;
    v.pos = point;
    v.out = v.in = Point2(0, 0);
    const bool handles = !(status & 0x4000);
    const int previous = path->verts.size() - 1;
    // A node without handles joins its neighbour by a line: its handles lie on the points.
    if (previous >= 0)
        path->verts.At(previous).out = handles ? bez1 : path->verts[previous].pos;
    v.in = handles ? bez2 : point;
    path->verts.Writable().append(v);
    if (previous < 0)
        return;
    // Taken only after the append, which may move the vertices. Handles that lie on both end
    // points also make a line.
    const Vert &a = path->verts[previous];
    const Vert &b = path->verts[previous + 1];
    AppendOutlinePrim(*path, a.out == a.pos && b.in == b.pos ? PRIM_LINE : PRIM_CUBIC, previous,
                      previous + 1);
}
