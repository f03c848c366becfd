/*
 * Writes and reads the vertex and primitive lists of a path in two forms. Version 1 stores each
 * list as one text element, and a list shared between paths is written once and then named by its
 * number; the other form has one V or P element per item. Reading goes through ReadPathAttributes,
 * ReadPathChild for the child elements, and FinishPathRead, which relies on the numbers the first
 * step left in ShapeXmlRead. Vertices have to be known before primitives, because primitive
 * indices are checked against the vertex count.
 */
#include "core/document/Project.h"
#include "core/projectio/PathDataText.h"
#include "core/projectio/PathListsById_p.h"
#include "core/projectio/PathTextBodies.h"
#include "core/projectio/ShapeXml_p.h"
#include "core/projectio/ShapesDocumentIoRuns.h"
#include "core/shapes/PathShape.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

const char *const kBadPrimIndex = QT_TRANSLATE_NOOP("Project", "Error: prim uses bad vert index (line %0)");

// Gives -1 for a list that is not shared; such a list gets no number attribute and is written in
// full with its path.
int SharedNumber(const PathDataCache &pool, const QByteArray &digest)
{
    return pool.IsShared(digest) ? pool.IdOf(digest) : -1;
}

// Element i of the "kxpt" lists (vertices, then prims) through the writer; opened already
// when open is false.
void WriteForm0Element(const PathShape &path, int i, QXmlStreamWriter &w, bool open = true)
{
    const int m = path.verts.size();
    // One index runs over both lists: with 4 vertices, 0 to 3 are vertices and 4 is the first
    // prim.
    if (i < m) {
        const Vert &v = path.verts.at(i);
        if (open)
            w.writeEmptyElement(QStringLiteral("V"));
        XmlWriteG(w, QLatin1String("vx"), v.pos.x, 8);
        XmlWriteG(w, QLatin1String("vy"), v.pos.y, 8);
        // Components equal to the defaults are left out. ReadVertElement starts from the same (1,
        // 0) for both out and in, so the two places must change together or omitted values would
        // load differently.
        if (v.out.x != 1.0f)
            XmlWriteG(w, QLatin1String("c0x"), v.out.x, 8);
        if (v.out.y != 0.0f)
            XmlWriteG(w, QLatin1String("c0y"), v.out.y, 8);
        if (v.in.x != 1.0f)
            XmlWriteG(w, QLatin1String("c1x"), v.in.x, 8);
        if (v.in.y != 0.0f)
            XmlWriteG(w, QLatin1String("c1y"), v.in.y, 8);
        if (v.flag)
            XmlWriteInt(w, QLatin1String("sm"), v.flag);
        return;
    }
    const Prim &p = path.prims.at(i - m);
    if (open)
        w.writeEmptyElement(QStringLiteral("P"));
    // Another kind gets no T, and ReadPrimElement then leaves the Prim's default kind in place.
    if (p.kind == PRIM_LINE || p.kind == PRIM_CUBIC)
        w.writeAttribute(QStringLiteral("T"), p.kind == PRIM_CUBIC ? QStringLiteral("B")
                                                                   : QStringLiteral("L"));
    XmlWriteInt(w, QLatin1String("p0"), p.start);
    XmlWriteInt(w, QLatin1String("p1"), p.end);
}

// The writer hands every piece of text straight to its device, so past the first element,
// which the writer opens itself, the lists go into the buffer in large blocks and leave the
// last element open for the writer to close: the same bytes at a fraction of the cost.
void WriteForm0(const PathShape &path, QXmlStreamWriter &w)
{
    const int count = path.verts.size() + path.prims.size();
    auto *buffer = qobject_cast<QBuffer *>(w.device());
    // The block route puts UTF-8 bytes into the buffer without the writer knowing, so it needs a
    // QBuffer positioned at its end, a writer without errors and the UTF-8 codec (MIB 106). In
    // other cases each element goes through the writer.
    if (count < 2 || !buffer || w.hasError() || !w.codec() || w.codec()->mibEnum() != 106
        || buffer->pos() != buffer->size()) {
        for (int i = 0; i < count; ++i)
            WriteForm0Element(path, i, w);
        return;
    }
    // The writer keeps this tag open until its next call, so the buffer now ends in "<V" or "<P"
    // and attributes can still follow.
    w.writeEmptyElement(path.verts.isEmpty() ? QStringLiteral("P") : QStringLiteral("V"));
    // What the writer put before the element's name: its line break and indentation.
    const QByteArray &data = buffer->data();
    // Both names are one character long, so '<' should be the second byte from the end. For a
    // buffer ending in ">", a newline, two spaces and "<V", the steps below go back over the
    // spaces and the newline, and lead becomes those three bytes.
    const int start = data.size() - 2;
    int at = start;
    while (at > 0 && data[at - 1] == ' ')
        --at;
    if (at > 0 && data[at - 1] == '\n')
        --at;
    if (start < 1 || data[start] != '<' || at < 1 || data[at - 1] != '>' || w.hasError()
        || buffer->pos() != buffer->size()) {
        // Not the layout looked for: the writer writes the rest.
        WriteForm0Element(path, 0, w, false);
        for (int i = 1; i < count; ++i)
            WriteForm0Element(path, i, w);
        return;
    }
    // mid copies the bytes, so lead stays valid while the writes below grow the buffer.
    const QByteArray lead = data.mid(at, start - at);
    const QVector<Vert> &verts = path.verts.Data();
    const QVector<Prim> &prims = path.prims.Data();
    QByteArray block;
    constexpr int kBlock = 4096;
    block.reserve(kBlock * (72 + lead.size()));
    // The end of each range is exclusive: 10000 items go out as 0 to 4096, 4096 to 8192 and 8192
    // to 10000. A range may span the change from vertices to prims.
    for (int first = 0; first < count; first += kBlock) {
        block.clear();
        AppendForm0Elements(block, verts, prims, first, std::min(count, first + kBlock), lead);
        buffer->write(block);
    }
}

// Whether a list numbered `number` is written here: unshared lists always, shared ones the
// first time their number comes up.
bool TakeWrite(PathDataCache &pool, int number)
{
    // The test also marks a shared number as written, so call this once per list and only when the
    // list is written right after a true result; a second call would answer false.
    if (number < 0)
        return true;
    if (pool.WasWritten(number))
        return false;
    pool.MarkWritten(number);
    return true;
}

void ReadVertElement(const QXmlStreamAttributes &attrs, QVector<Vert> &verts)
{
    Vert v;
    v.out = Point2(1.0f, 0.0f);
    v.in = Point2(1.0f, 0.0f);
    for (const QXmlStreamAttribute &a : attrs) {
        const QStringRef name = a.name();
        bool ok = false;
        const float value = float(a.value().toDouble(&ok));
        // Text that is not a number counts as 0, even for c0x and c1x, whose value is 1 when the
        // attribute is absent.
        const float f = ok ? value : 0.0f;
        if (name == QLatin1String("vx"))
            v.pos.x = f;
        else if (name == QLatin1String("vy"))
            v.pos.y = f;
        else if (name == QLatin1String("c0x"))
            v.out.x = f;
        else if (name == QLatin1String("c0y"))
            v.out.y = f;
        else if (name == QLatin1String("c1x"))
            v.in.x = f;
        else if (name == QLatin1String("c1y"))
            v.in.y = f;
        else if (name == QLatin1String("sm"))
            v.flag = a.value().toInt() != 0 ? 1 : 0;
    }
    float *members[] = {&v.pos.x, &v.pos.y, &v.out.x, &v.out.y, &v.in.x, &v.in.y};
    for (float *m : members) {
        if (!std::isfinite(*m))
            *m = 0.0f;
    }
    verts.append(v);
}

bool ReadPrimElement(const QXmlStreamAttributes &attrs, int m, QVector<Prim> &prims)
{
    Prim p;
    for (const QXmlStreamAttribute &a : attrs) {
        const QStringRef name = a.name();
        if (name == QLatin1String("T")) {
            if (a.value() == QLatin1String("L"))
                p.kind = PRIM_LINE;
            else if (a.value() == QLatin1String("B"))
                p.kind = PRIM_CUBIC;
        } else if (name == QLatin1String("p0")) {
            p.start = a.value().toInt();
        } else if (name == QLatin1String("p1")) {
            p.end = a.value().toInt();
        }
    }
    // m counts the vertices read so far: with 4 of them, indices 0 to 3 pass. A prim placed before
    // its vertices is refused, and nothing is appended.
    if (p.start < 0 || p.start >= m || p.end < 0 || p.end >= m)
        return false;
    prims.append(p);
    return true;
}

} // namespace

void WritePathAttributes(Project &project, Shape &shape, QXmlStreamWriter &w, int version)
{
    if (version != 1)
        return;
    auto &path = static_cast<PathShape &>(shape);
    // WritePathData looks up the same numbers again. The pools must not change in between, or a
    // list would be written under a number other than the one announced here.
    const int vertNumber = SharedNumber(project.vertPool, path.verts.Digest());
    const int primNumber = SharedNumber(project.primPool, path.prims.Digest());
    if (vertNumber >= 0)
        XmlWriteInt(w, QLatin1String("VertID"), vertNumber);
    if (primNumber >= 0)
        XmlWriteInt(w, QLatin1String("PrimID"), primNumber);
}

void WritePathData(Project &project, Shape &shape, QXmlStreamWriter &w, int version)
{
    auto &path = static_cast<PathShape &>(shape);
    // Every version but 1 is written as elements, while ReadPathChild takes that form for version
    // 0 only.
    if (version != 1) {
        WriteForm0(path, w);
        return;
    }
    const int vertNumber = SharedNumber(project.vertPool, path.verts.Digest());
    const int primNumber = SharedNumber(project.primPool, path.prims.Digest());
    QByteArray text;
    // A list that was already written leaves just its number in the attributes, and the reader
    // takes the content from the earlier path.
    if (TakeWrite(project.vertPool, vertNumber)) {
        AppendVertListText(text, path.verts.Data());
        XmlWriteAsciiTextElement(w, QStringLiteral("VertList"), text);
    }
    // Decided separately from the vertices, so a path can name shared vertices and still carry its
    // own prims. The prims come second because reading them needs the vertex count.
    if (TakeWrite(project.primPool, primNumber)) {
        text.clear();
        AppendPrimListText(text, path.prims.Data(), path.verts.size());
        XmlWriteAsciiTextElement(w, QStringLiteral("PrimList"), text);
    }
}

void ReadPathAttributes(Shape &shape, ShapeXmlRead &r)
{
    if (r.formatVersion != 1)
        return;
    auto &path = static_cast<PathShape &>(shape);
    Project &project = r.project;
    // The prim number is only noted here and resolved in FinishPathRead, since a PrimList child
    // may still supply the list. Vertices are requested at once, because that child is checked
    // against their count.
    if (r.attrs.hasAttribute(QLatin1String("PrimID")))
        r.primNumber = XmlAttrInt(r.attrs, QLatin1String("PrimID"));
    if (r.attrs.hasAttribute(QLatin1String("VertID"))) {
        r.vertNumber = XmlAttrInt(r.attrs, QLatin1String("VertID"));
        if (r.vertNumber >= 0) {
            pathlists::AdoptVerts(project, r.vertNumber, path);
        }
    }
}

bool ReadPathChild(Shape &shape, ShapeXmlRead &r)
{
    auto &path = static_cast<PathShape &>(shape);
    Project &project = r.project;
    QXmlStreamReader &reader = r.reader;
    const QStringRef name = reader.name();
    if (r.formatVersion == 0) {
        PathElementRuns *runs = project.xmlRead.elementRuns;
        if (runs && name == QLatin1String("V")) {
            const QXmlStreamAttributes attrs = reader.attributes();
            // A V whose sole attribute is KxRun refers to a run held in elementRuns. If Take
            // refuses it, the element is read as an ordinary vertex.
            if (attrs.size() == 1 && attrs.front().name() == QLatin1String("KxRun")
                && runs->Take(attrs.front().value(), path.verts.Writable(), path.prims.Writable())) {
                reader.skipCurrentElement();
                return true;
            }
        }
        if (name == QLatin1String("V")) {
            ReadVertElement(reader.attributes(), path.verts.Writable());
        } else if (name == QLatin1String("P")) {
            // A bad prim costs a warning but not the path; the element still counts as consumed.
            if (!ReadPrimElement(reader.attributes(), path.verts.size(), path.prims.Writable()))
                r.Warn(QCoreApplication::translate("Project", kBadPrimIndex), r.Line());
        } else {
            return false;
        }
        // Moves the reader to the end tag, so it has to come after the attributes were read.
        reader.skipCurrentElement();
        return true;
    }
    if (r.formatVersion != 1)
        return false;
    const bool isVerts = name == QLatin1String("VertList");
    if (!isVerts && name != QLatin1String("PrimList"))
        return false;
    // Taken before the text is read, because that moves the reader on and the warnings should name
    // the line where the list starts.
    const QString line = r.Line();
    PathTextBodies *lifted = reader.attributes().isEmpty() ? project.xmlRead.pathTexts : nullptr;
    // The element's text; readElementText would make a second copy of large lists, and the
    // reader's text is only valid until the next token.
    QString text;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters) {
            if (text.isEmpty())
                text = reader.text().toString();
            else
                text += reader.text();
        } else if (token == QXmlStreamReader::StartElement) {
            // Text inside a nested element is not part of the list, while pieces before and after
            // it are joined.
            reader.skipCurrentElement();
        } else if (token == QXmlStreamReader::EndElement) {
            break;
        }
    }
    QByteArray body;
    int index = -1;
    // When Take succeeds, the list is in body and text was only the key to it, so each later parse
    // has to choose its source by fromBytes.
    const bool fromBytes = lifted && lifted->Take(text.constData(), text.size(), body, &index);
    if (isVerts) {
        VertexArray ahead;
        bool good = false;
        if (fromBytes && lifted->TakeParsedVerts(index, ahead, good)) {
            // The ready-made array replaces the path's list only when that is empty; otherwise its
            // vertices are appended, as the parsing branch also does.
            if (good && path.verts.isEmpty() && !ahead.isEmpty()) {
                path.verts = std::move(ahead); // with its digest
            } else if (good) {
                QVector<Vert> verts = path.verts.Data();
                verts += ahead.Data();
                path.verts = verts;
            }
        } else {
            // Parsing works on a copy, so a bad number halfway through leaves the path's vertices
            // as they were.
            QVector<Vert> verts = path.verts.Data();
            good = fromBytes ? ParseVertList(body, verts) : ParseVertList(text, verts);
            if (good)
                path.verts = verts;
        }
        if (!good) {
            r.Warn(QCoreApplication::translate("Project", "bad number in path data (line %0)"), line);
            // True despite the bad list: the element has been consumed, and FinishPathRead decides
            // whether the path survives.
            return true;
        }
        pathlists::StoreVerts(project, r.vertNumber, path);
    } else if (fromBytes && path.prims.isEmpty() && !path.verts.isEmpty()
               && (body == "LineClosed" || body == "LineOpen")) {
        // These two words describe a list that follows from the vertex count alone, so it is
        // fetched instead of parsed. That holds only for an empty prim list and a path that
        // already has vertices.
        path.prims = lifted->GeneratedPrims(body == "LineClosed", path.verts.size());
        pathlists::StorePrims(project, r.primNumber, path);
    } else {
        QVector<Prim> prims = path.prims.Data();
        int dropped = 0;
        const bool parsed = fromBytes ? ParsePrimList(body, path.verts.size(), prims, &dropped)
                                      : ParsePrimList(text, path.verts.size(), prims, &dropped);
        if (!parsed) {
            r.Warn(QCoreApplication::translate("Project", "bad number in path data (line %0)"), line);
            return true;
        }
        // Dropped prims give one warning for the whole list and the remaining ones are kept,
        // unlike a failed parse, which discards the whole list.
        if (dropped > 0)
            r.Warn(QCoreApplication::translate("Project", kBadPrimIndex), line);
        path.prims = prims;
        pathlists::StorePrims(project, r.primNumber, path);
    }
    return true;
}

bool FinishPathRead(Shape &shape, ShapeXmlRead &r)
{
    auto &path = static_cast<PathShape &>(shape);
    Project &project = r.project;
    if (r.formatVersion == 1 && r.vertNumber >= 0 && path.verts.isEmpty() && !r.warned)
        r.Warn(QCoreApplication::translate("Project", "shared vertex list %0 not defined before line %1"),
               QString::number(r.vertNumber), r.Line());
    // Prims from the path's own PrimList take precedence; the number is looked up only if none
    // were loaded. PoolSharing decides which of the two stores is asked.
    if (r.formatVersion == 1 && r.primNumber >= 0 && path.prims.isEmpty()) {
        if (project.PoolSharing()) {
            path.prims = project.primPool.FindPrimsById(r.primNumber);
        } else {
            const auto it = project.primListsById.find(r.primNumber);
            if (it != project.primListsById.end())
                path.prims = it->second;
        }
        if (path.prims.isEmpty() && !r.warned)
            r.Warn(QCoreApplication::translate("Project", "shared primitive list %0 not defined before line %1"),
                   QString::number(r.primNumber), r.Line());
    }
    // Every path operation trusts the indices: a list that names vertices the path does not
    // have (a shared list of another path, a damaged file) never gets past here.
    if (!path.HasValidIndices()) {
        r.Warn(QCoreApplication::translate("Project", kBadPrimIndex), r.Line());
        return false;
    }
    // Comes after the lookup above, so a path is dropped here only when neither its children nor
    // its numbers supplied both lists.
    if (path.verts.isEmpty() || path.prims.isEmpty()) {
        if (!r.warned)
            r.Warn(QCoreApplication::translate("Project", "path without vertices or primitives dropped (line %0)"), r.Line());
        return false;
    }
    // Registered last, so the project is not given a pointer to a path that this function rejects.
    project.RegisterPathShape(&path);
    return true;
}
