#include "core/document/Project.h"

#include "core/base/ThreadedBlocks.h"
#include "core/document/XmlValues.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/ShapeFormsShared_p.h"
#include "core/projectio/ShapeLinksXml.h"
#include "core/projectio/ShapesDocumentIoRuns.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/geometry/DebugFlag.h"

#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>
#include <unordered_map>

int shapesdocument::threadedFrom = 1 << 16;

namespace {

bool IsShapesRoot(const QStringRef &name)
{
    return name == QLatin1String("KerfXpertShapes") || name == QLatin1String("FresonixShapes")
           || name == QLatin1String("KerfXpertProject") || name == QLatin1String("FresonixProject");
}

QString BoolText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// The path elements of a tree that the writer formats reading nothing it changes, its tabs
// aside (paths and groups of them); -1 for any other tree.
qint64 FormattedAlone(const Shape *shape)
{
    if (shape->Type() == Shape::Type_Path) {
        const auto *path = static_cast<const PathShape *>(shape);
        return qint64(path->verts.size()) + path->prims.size() + 1;
    }
    if (shape->Type() != Shape::Type_Group)
        return -1;
    qint64 sum = 1;
    for (const MinNode *n = static_cast<const GroupShape *>(shape)->children.head; n; n = n->next) {
        const qint64 child = FormattedAlone(static_cast<const Shape *>(n));
        if (child < 0)
            return -1;
        sum += child;
    }
    return sum;
}

} // namespace

// The tabs WriteShapeXml writes for the tree, asked of its shapes in the order it asks them.
void shapesdocument::TabsAhead(Shape *shape, std::unordered_map<const Shape *, QVector<Point2>> &tabs)
{
    if (!shape->HasSaveContent())
        return;
    if (shape->editFlags & Shape::Edit_TabsAManual) {
        QVector<Point2> own = shape->EffectiveTabs(true, true);
        if (!own.isEmpty())
            tabs[shape] = std::move(own);
    }
    if (shape->Type() != Shape::Type_Group)
        return;
    for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next) {
        auto *child = static_cast<Shape *>(n);
        if (!shapeforms::SkippedOnWrite(child))
            TabsAhead(child, tabs);
    }
}

namespace {

// A run of consecutive shapes of the list and its text as a child of the root element.
struct Segment
{
    size_t first = 0;
    size_t end = 0;
    bool alone = false; // formatted on any thread
    qint64 elements = 0;
    QByteArray text;
    int skip = 0; // of text, before the segment's own
    int Length() const { return text.size() - skip; }
};

// Formats the list in segments, those of shapes formatted alone on several threads, each with
// its own writer one level down, and joins them in order; false (nothing written) for a
// document too small to gain.
bool WriteShapesThreaded(Project &project, QXmlStreamWriter &w, const std::vector<Shape *> &list)
{
    if (project.FormatVersion != 0 || list.size() < 2 || !w.device() || w.hasError())
        return false;
    std::vector<qint64> sizes(list.size());
    qint64 total = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        sizes[i] = FormattedAlone(list[i]);
        total += std::max<qint64>(sizes[i], 0);
    }
    if (total < shapesdocument::threadedFrom)
        return false;
    const qint64 target = std::max<qint64>(1, total / 64);
    std::vector<Segment> segments;
    for (size_t i = 0; i < list.size(); ++i) {
        const bool alone = sizes[i] >= 0;
        if (segments.empty() || segments.back().alone != alone
            || (alone && segments.back().elements >= target))
            segments.push_back(Segment{i, i, alone, 0, QByteArray(), 0});
        segments.back().end = i + 1;
        segments.back().elements += std::max<qint64>(sizes[i], 0);
    }
    const auto format = [&](Segment &segment) {
        QBuffer buffer;
        buffer.buffer().reserve(int(std::min<qint64>(segment.elements * 48 + 4096, 1 << 30)));
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter sw(&buffer);
        sw.setAutoFormatting(w.autoFormatting());
        sw.setAutoFormattingIndent(w.autoFormattingIndent());
        sw.writeStartElement(QStringLiteral("KerfXpertShapes"));
        const int open = int(buffer.size());
        for (size_t i = segment.first; i < segment.end; ++i)
            project.WriteShapeXml(list[i], project.FormatVersion, sw);
        // What follows the root's start tag: its closing bracket, then the shapes.
        buffer.close();
        if (buffer.buffer().size() > open) {
            segment.text = std::move(buffer.buffer());
            segment.skip = open + 1;
        }
    };
    // On this thread in document order: the other shapes, and the tabs of all, which both
    // may change shapes; tabs the caller worked out already are taken as given.
    const auto *given = project.tabsAhead;
    std::unordered_map<const Shape *, QVector<Point2>> tabs;
    for (Segment &segment : segments) {
        if (!segment.alone) {
            format(segment);
            continue;
        }
        if (!given) {
            for (size_t i = segment.first; i < segment.end; ++i)
                shapesdocument::TabsAhead(list[i], tabs);
        }
    }
    std::vector<Segment *> alone;
    for (Segment &segment : segments) {
        if (segment.alone)
            alone.push_back(&segment);
    }
    project.tabsAhead = given ? given : &tabs;
    if (!RunInThreadedBlocks(alone.size(), 1, [&](size_t i) { format(*alone[i]); }, 1)) {
        for (Segment *segment : alone)
            format(*segment);
    }
    project.tabsAhead = given;
    qint64 length = 0;
    for (const Segment &segment : segments)
        length += segment.Length();
    if (length == 0)
        return true; // the root closes empty, as when written in one
    // The writer closes the root's start tag; its end tag follows the line break the writer
    // would have put after the last shape.
    w.writeCharacters(QString());
    QIODevice *device = w.device();
    auto *buffer = qobject_cast<QBuffer *>(device);
    if (buffer && buffer->pos() == buffer->size() && buffer->size() + length + 1 < (qint64(1) << 31) - 4096) {
        // Copied into place on the threads too.
        QByteArray &data = buffer->buffer();
        const int at = data.size();
        data.resize(int(at + length));
        std::vector<qint64> offsets;
        qint64 offset = at;
        for (const Segment &segment : segments) {
            offsets.push_back(offset);
            offset += segment.Length();
        }
        char *out = data.data();
        const auto copy = [&](size_t k) {
            std::memcpy(out + offsets[k], segments[k].text.constData() + segments[k].skip, size_t(segments[k].Length()));
            segments[k].text = QByteArray();
        };
        if (!RunInThreadedBlocks(segments.size(), 1, copy, 1)) {
            for (size_t k = 0; k < segments.size(); ++k)
                copy(k);
        }
        buffer->seek(data.size());
    } else {
        for (Segment &segment : segments) {
            device->write(segment.text.constData() + segment.skip, segment.Length());
            segment.text = QByteArray();
        }
    }
    device->write("\n", 1);
    return true;
}

} // namespace

bool shapesdocument::FormsOnThreads(const std::vector<Shape *> &list)
{
    if (list.size() < 2)
        return false;
    qint64 total = 0;
    for (const Shape *shape : list)
        total += std::max<qint64>(FormattedAlone(shape), 0);
    return total >= threadedFrom;
}

void Project::WriteShapesDocument(QIODevice &device, const std::vector<Shape *> &list)
{
    // Only the "kxpt2" form numbers shared lists.
    if (FormatVersion == 1)
        PrepareSharedLists();
    QXmlStreamWriter w(&device);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument();
    const Prefs *prefs = Prefs::Singleton();
    w.writeStartElement(QStringLiteral("KerfXpertShapes"));
    w.writeAttribute(QStringLiteral("FormatVersion"), QString::number(FormatVersion));
    w.writeAttribute(QStringLiteral("MirrorX"), BoolText(prefs && prefs->MirrorX));
    w.writeAttribute(QStringLiteral("MirrorY"), BoolText(prefs && prefs->MirrorY));
    // Numbers cover the whole project, so that links and arrays among the given shapes hold.
    ResetLinkTable();
    AssignShapeIds();
    idMap.Prepare();
    AssignArrayIds();
    if (!WriteShapesThreaded(*this, w, list)) {
        for (Shape *shape : list)
            WriteShapeXml(shape, FormatVersion, w);
    }
    ResetSaveIds();
    ResetLinkTable();
    w.writeEndElement();
    w.writeEndDocument();
}

bool Project::ReadShapesDocument(QIODevice &device, bool addReferences)
{
    QElapsedTimer timer;
    timer.start();
    QXmlStreamReader reader(&device);
    if (!reader.readNextStartElement() || !IsShapesRoot(reader.name()))
        return false;
    const QXmlStreamAttributes attrs = reader.attributes();
    if (XmlHasAttr(attrs, QLatin1String("FormatVersion"), true))
        FormatVersion = XmlAttrInt(attrs, QLatin1String("FormatVersion"));
    for (const char *key : {"MirrorX", "MirrorY"}) {
        if (!XmlHasAttr(attrs, QLatin1String(key), true))
            continue;
        hasMirrorSettings = true;
        const bool on = attrs.value(QLatin1String(key)).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        (key[6] == 'X' ? mirrorX : mirrorY) = on;
    }

    const bool sharing = BeginRead();

    // A document cut short keeps the shapes read before the break.
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Shape")) {
            reader.skipCurrentElement();
            continue;
        }
        Shape *shape = ReadShapeXml(reader, nullptr);
        if (!shape)
            continue;
        if (!AddShape(shape, addReferences)) {
            ForgetReadShape(shape);
            delete shape;
            continue;
        }
        modified = true;
        if (shape->cutSetting)
            shape->MarkChanged();
    }

    FinishRead(sharing);
    qCDebug(lcKerfXpert).noquote() << QStringLiteral("ReadShapes:%1ms").arg(timer.elapsed());
    return true;
}
