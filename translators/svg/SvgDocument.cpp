/*
 * Builds a compact XML tree in flat arrays, where nodes refer to each other by index and index 0
 * is both the document and the mark for "no node". A read first measures what the declared
 * entities could expand to, then streams the device into the arrays, and turns to Qt's DOM reader
 * where the stream reader falls short. Both paths fill the tree through the same adders for nodes,
 * attributes and names. Handles hold a bare document pointer and an index, so they are valid just
 * while that document lives and until it is read again.
 */
#include "translators/svg/SvgDocument.h"

#include <QDomDocument>
#include <QIODevice>
#include <QXmlStreamReader>

#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

namespace {

// What characters the nodes under an element keep: none, those a style sheet reads (text and
// CDATA), or all a text element walks (comments and processing instructions as well).
enum TextContext { NoText = 0, SheetText = 1, RunText = 2 };

// Matches a name with or without a prefix. For "svg:text" and "text", before is 4 and the
// character at 3 is a colon, so it matches; "mytext" has a "y" in front of the suffix and does
// not.
bool EndsWithName(const QStringRef &qualified, QLatin1String local)
{
    if (!qualified.endsWith(local))
        return false;
    const int before = qualified.size() - local.size();
    return before == 0 || qualified.at(before - 1) == QLatin1Char(':');
}

// The context passes down to descendants and can rise from sheet to run text but not fall back: a
// style element inside a text element stays RunText, so its comments are kept too.
int ContextOf(const QStringRef &qualified, int outer)
{
    if (outer == RunText || EndsWithName(qualified, QLatin1String("text")))
        return RunText;
    if (outer == SheetText || EndsWithName(qualified, QLatin1String("style")))
        return SheetText;
    return NoText;
}

// Tests the four white space characters of XML rather than QChar::isSpace(), so a no-break space
// counts as content. An empty string counts as white space.
bool WhitespaceOnly(const QString &text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r'))
            return false;
    return true;
}


// The characters each entity of the declarations expands to, its references expanded
// (a reference back into itself counts as one: the readers refuse it where it is used).
QHash<QString, qint64> ExpandedSizes(const QXmlStreamEntityDeclarations &declarations)
{
    QHash<QString, QString> values;
    for (const QXmlStreamEntityDeclaration &e : declarations)
        if (e.systemId().isEmpty() && e.publicId().isEmpty() && !values.contains(e.name().toString()))
            values.insert(e.name().toString(), e.value().toString());
    QHash<QString, qint64> sizes;
    QSet<QString> open;
    const qint64 cap = qint64(1) << 50;
    // Works out one size by recursion and keeps it in sizes, so an entity used by many others is
    // measured once. With a = "xx" and b = "&a;&a;y", b comes to 2 + 2 + 1 = 5.
    std::function<qint64(const QString &)> size = [&](const QString &name) -> qint64 {
        const auto known = sizes.constFind(name);
        if (known != sizes.constEnd())
            return known.value();
        // A character reference such as "&#65;" ends here too, its name being no key of values,
        // and counts as the one character it stands for.
        if (open.contains(name) || !values.contains(name))
            return 1; // a recursion, a predefined or an undeclared name
        open.insert(name);
        const QString value = values.value(name);
        qint64 total = 0;
        for (int i = 0; i < value.size(); ++i) {
            const int end = value.at(i) == QLatin1Char('&') ? value.indexOf(QLatin1Char(';'), i) : -1;
            if (end < 0) {
                ++total;
                continue;
            }
            // The cap keeps nested entities, whose sizes multiply at each level, from overflowing
            // 64 bits.
            total = std::min(cap, total + size(value.mid(i + 1, end - i - 1)));
            i = end;
        }
        open.remove(name);
        sizes.insert(name, total);
        return total;
    };
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        size(it.key());
    return sizes;
}

// What the references of the text expand to in all, by the sizes of the entities (the
// declarations' own references counted as well: from above).
qint64 ExpandedReferences(const QByteArray &text, const QHash<QString, qint64> &sizes)
{
    qint64 total = 0;
    const char *data = text.constData();
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        if (data[i] != '&')
            continue;
        int end = i + 1;
        // The search for the semicolon gives up within 256 bytes or at the next markup character,
        // so stray ampersands do not each cause a run through the rest of the text.
        while (end < n && end - i < 256 && data[end] != ';' && data[end] != '&' && data[end] != '<')
            ++end;
        if (end >= n || data[end] != ';')
            continue;
        total += sizes.value(QString::fromUtf8(data + i + 1, end - i - 1), 1);
        if (total > (qint64(1) << 50))
            break;
        i = end;
    }
    return total;
}

// Whether the tags of the text nest deeper than limit, read from the bytes without an XML
// reader (which stops at the first fault): start tags open, end tags close; comments,
// CDATA, declarations, processing instructions and quoted attribute values are passed over.
bool TagsNestDeeperThan(const QByteArray &text, int limit)
{
    const char *p = text.constData(), *end = p + text.size();
    const auto skipPast = [&](const char *from, const char *mark) {
        const char *found = std::search(from, end, mark, mark + std::strlen(mark));
        return found == end ? end : found + std::strlen(mark);
    };
    // With limit 2, "<a><b/><c><d>" gives depth 1 at a, no change at b, 2 at c and 3 at d, where
    // the answer is true.
    int depth = 0;
    while ((p = std::find(p, end, '<')) != end) {
        const char *q = p + 1;
        if (q == end)
            break;
        if (*q == '!') {
            p = end - q >= 3 && q[1] == '-' && q[2] == '-' ? skipPast(q, "-->")
                : end - q >= 8 && std::equal(q, q + 8, "![CDATA[") ? skipPast(q, "]]>")
                                                                     : q + 1;
            continue;
        }
        if (*q == '?') {
            p = skipPast(q, "?>");
            continue;
        }
        if (*q == '/') {
            --depth;
            p = q;
            continue;
        }
        // A start tag, to its end outside quotes; "/>" closes it at once.
        char quote = 0;
        for (; q != end; ++q) {
            // Inside quotes just the same quote character ends the value, so a ">" within it does
            // not end the tag.
            if (quote) {
                quote = *q == quote ? 0 : quote;
            } else if (*q == '"' || *q == '\'') {
                quote = *q;
            } else if (*q == '>') {
                break;
            }
        }
        if (q == end)
            break;
        if (q[-1] != '/' && ++depth > limit)
            return true;
        p = q;
    }
    return false;
}

} // namespace

// --- nodes ---

bool SvgNode::isElement() const
{
    return doc && doc->nodes[index].kind == SvgDocument::Element;
}

bool SvgNode::isDocument() const
{
    return doc && doc->nodes[index].kind == SvgDocument::Document;
}

bool SvgNode::isCharacterData() const
{
    return doc && (doc->nodes[index].kind == SvgDocument::Text
                   || doc->nodes[index].kind == SvgDocument::Comment);
}

SvgElement SvgNode::toElement() const
{
    return isElement() ? SvgElement(doc, index) : SvgElement();
}

SvgNode SvgNode::parentNode() const
{
    // The document's own parent field is 0, which would name the document itself; the test lets a
    // climb to the root end in a null node.
    if (!doc || index == 0)
        return SvgNode();
    return SvgNode(doc, doc->nodes[index].parent);
}

SvgNode SvgNode::firstChild() const
{
    if (!doc)
        return SvgNode();
    const quint32 child = doc->nodes[index].firstChild;
    return child ? SvgNode(doc, child) : SvgNode();
}

SvgNode SvgNode::nextSibling() const
{
    if (!doc)
        return SvgNode();
    const quint32 next = doc->nodes[index].next;
    return next ? SvgNode(doc, next) : SvgNode();
}

// Resolves the name to its number once and compares numbers along the siblings. A name that was
// not interned cannot be in the tree, so the walk is skipped; a null name accepts the first
// element whatever it is called.
SvgElement SvgNode::firstChildElement(const QString &tagName) const
{
    if (!doc)
        return SvgElement();
    quint32 wanted = ~0u;
    if (!tagName.isNull()) {
        wanted = doc->NameId(tagName);
        if (wanted == ~0u)
            return SvgElement();
    }
    for (quint32 c = doc->nodes[index].firstChild; c; c = doc->nodes[c].next)
        if (doc->nodes[c].kind == SvgDocument::Element
            && (wanted == ~0u || doc->nodes[c].name == wanted))
            return SvgElement(doc, c);
    return SvgElement();
}

SvgElement SvgNode::nextSiblingElement() const
{
    if (!doc)
        return SvgElement();
    for (quint32 c = doc->nodes[index].next; c; c = doc->nodes[c].next)
        if (doc->nodes[c].kind == SvgDocument::Element)
            return SvgElement(doc, c);
    return SvgElement();
}

QString SvgNode::nodeValue() const
{
    if (!doc)
        return QString();
    const SvgDocument::Node &n = doc->nodes[index];
    if (n.kind == SvgDocument::Text || n.kind == SvgDocument::CData
        || n.kind == SvgDocument::Comment)
        return doc->values[int(n.name)];
    return QString();
}

QString SvgElement::tagName() const
{
    return doc ? doc->names[int(doc->nodes[index].name)] : QString();
}

QString SvgElement::attribute(const QString &name, const QString &defaultValue) const
{
    if (!doc)
        return defaultValue;
    const SvgDocument::Attribute *a = doc->FindAttribute(index, name);
    // The default stands in for a missing attribute alone; one written with an empty value returns
    // that empty value.
    return a ? doc->Value(*a) : defaultValue;
}

bool SvgElement::hasAttribute(const QString &name) const
{
    return doc && doc->FindAttribute(index, name);
}

QString SvgElement::text() const
{
    QString out;
    if (!doc)
        return out;
    // The descendants follow the element in the node list, up to its next sibling's subtree.
    for (SvgNode n = firstChild(); !n.isNull();) {
        const SvgDocument::Kind kind = doc->nodes[n.Index()].kind;
        if (kind == SvgDocument::Text || kind == SvgDocument::CData)
            out += n.nodeValue();
        if (!n.firstChild().isNull()) {
            n = n.firstChild();
            continue;
        }
        // Climbs until a node has a further sibling. Reaching this element ends the walk before
        // its own siblings are looked at, so text after the element stays out.
        while (!n.isNull() && n.nextSibling().isNull())
            n = n.parentNode() == *this ? SvgNode() : n.parentNode();
        if (!n.isNull())
            n = n.nextSibling();
    }
    return out;
}

// Trees built by ReadDom carry no offsets and give 0 here, as a null element does.
qint64 SvgElement::Offset() const
{
    return doc ? qint64(doc->nodes[index].offset) : 0;
}

// --- the document ---

SvgElement SvgDocument::documentElement() const
{
    if (nodes.empty())
        return SvgElement();
    for (quint32 c = nodes[0].firstChild; c; c = nodes[c].next)
        if (nodes[c].kind == Element)
            return SvgElement(this, c);
    return SvgElement();
}

// A name's number is its place in names, so names and nameIds have to grow together. Numbers run
// up from 0, which leaves ~0u free to mean unknown.
quint32 SvgDocument::NameId(const QString &name, bool make)
{
    const auto found = nameIds.constFind(name);
    if (found != nameIds.constEnd())
        return found.value();
    if (!make)
        return ~0u;
    const quint32 id = quint32(names.size());
    names.append(name);
    nameIds.insert(name, id);
    return id;
}

quint32 SvgDocument::NameId(const QStringRef &name)
{
    // qHash gives a reference the value it gives the same characters as a string.
    const uint h = qHash(name);
    // Different names can share a hash, so the characters are compared before a number is given
    // back. Entries with the same key lie together, so a change of key ends the search.
    for (auto it = nameIdsByHash.constFind(h); it != nameIdsByHash.constEnd() && it.key() == h; ++it)
        if (names[int(it.value())] == name)
            return it.value();
    const quint32 id = NameId(name.toString(), true);
    nameIdsByHash.insert(h, id);
    return id;
}

quint32 SvgDocument::NameId(const QString &name) const
{
    return nameIds.value(name, ~0u);
}

// Scans the element's slice of the shared array, so of two attributes with one name the first is
// found. A name unknown to the document needs no scan.
const SvgDocument::Attribute *SvgDocument::FindAttribute(quint32 node, const QString &name) const
{
    const Node &n = nodes[node];
    if (n.kind != Element || n.attributeCount == 0)
        return nullptr;
    const quint32 id = NameId(name);
    if (id == ~0u)
        return nullptr;
    const Attribute *a = attributes.data() + n.attributes;
    for (const Attribute *end = a + n.attributeCount; a != end; ++a)
        if (a->name == id)
            return a;
    return nullptr;
}

QString SvgDocument::Value(const Attribute &a) const
{
    const int length = int(a.length & ~kWide);
    if (a.length & kWide)
        return QString(wide.constData() + a.at, length);
    return QString::fromLatin1(narrow.constData() + a.at, length);
}

// Appends to the end of attributes, so it must run right after the AddNode of the element that
// owns it, before another element is added. One character of 256 or above sends the whole value to
// the wide pool: "é" (233) is stored as one byte, "€" (8364) is not.
void SvgDocument::AddAttribute(quint32 name, const QStringRef &value)
{
    const QChar *from = value.unicode();
    const int length = value.size();
    bool fits = true;
    for (int i = 0; i < length && fits; ++i)
        fits = from[i].unicode() < 256;
    Attribute a;
    a.name = name;
    if (fits) {
        a.at = quint32(narrow.size());
        a.length = quint32(length);
        const int start = narrow.size();
        narrow.resize(start + length);
        char *to = narrow.data() + start;
        for (int i = 0; i < length; ++i)
            to[i] = char(from[i].unicode());
    } else {
        a.at = quint32(wide.size());
        a.length = quint32(length) | kWide;
        wide.append(from, length);
    }
    attributes.push_back(a);
}

// Links the new node behind lastChild, or as the parent's first child when lastChild is 0, then
// moves lastChild on to it. Callers keep one lastChild for each open parent, so appending needs no
// walk over the siblings. The push can move the array, so nodes are reached by index and not by a
// held reference.
quint32 SvgDocument::AddNode(quint32 parent, Kind kind, quint32 &lastChild)
{
    const quint32 index = quint32(nodes.size());
    Node n;
    n.parent = parent;
    n.kind = kind;
    n.attributes = quint32(attributes.size());
    nodes.push_back(n);
    if (lastChild)
        nodes[lastChild].next = index;
    else
        nodes[parent].firstChild = index;
    lastChild = index;
    return index;
}

// Belongs before Read, which empties the arrays but keeps their capacity. Negative estimates count
// as 0, since a negative number cast to size_t would ask for a huge block.
void SvgDocument::Reserve(qint64 tags, qint64 equalSigns, qint64 characters)
{
    // Room that is never written is never touched: an estimate from above costs nothing.
    nodes.reserve(size_t(std::max<qint64>(0, tags)) + 2);
    attributes.reserve(size_t(std::max<qint64>(0, equalSigns)));
    narrow.reserve(int(std::min<qint64>(std::max<qint64>(0, characters), 0x7fffffff - 64)));
}

void SvgDocument::Clear()
{
    // The counter is shared by all documents and atomic, so documents read in different threads
    // still get distinct numbers. Counting up before use leaves 0 for a document not yet read.
    static std::atomic<quint64> trees{0};
    generation = ++trees;
    nodes.clear();
    attributes.clear();
    // resize(0) keeps the memory set aside by Reserve, which clear() would give back.
    narrow.resize(0);
    wide.clear();
    values.clear();
    names.clear();
    nameIds.clear();
    nameIdsByHash.clear();
    nodes.emplace_back(); // the document
}

// The tree is complete just when Ok is returned; a refusal can leave the nodes read so far. The
// device must be able to seek, as it may be read from the start three times. TooDeep and
// EntitiesTooLarge leave message, line and column as they were.
SvgDocument::ReadResult SvgDocument::Read(QIODevice &device, const Limits &limits,
                                          QString *message, int *line, int *column)
{
    Clear();
    {
        // The entities the document declares, before its first element, and what its
        // references would make of them.
        QXmlStreamReader prologue(&device);
        prologue.setNamespaceProcessing(false);
        while (!prologue.atEnd() && !prologue.hasError()) {
            const QXmlStreamReader::TokenType token = prologue.readNext();
            if (token == QXmlStreamReader::StartElement)
                break;
            if (token == QXmlStreamReader::DTD) {
                const QHash<QString, qint64> sizes = ExpandedSizes(prologue.entityDeclarations());
                // An entity of 1,000 characters referenced 300 times adds 300,000 to the sum
                // compared here. Without limits.text there is nothing to count and the check is
                // skipped.
                if (!sizes.isEmpty() && limits.text
                    && ExpandedReferences(*limits.text, sizes) > limits.entityCharacters)
                    return ReadResult::EntitiesTooLarge;
                break;
            }
        }
        if (!device.seek(0))
            return ReadResult::Malformed;
    }
    const qint64 size = device.size();
    if (size > 0 && narrow.capacity() == 0) // values are a part of the file
        narrow.reserve(int(std::min<qint64>(size, 0x7fffffff - 64)));
    QXmlStreamReader reader(&device);
    reader.setNamespaceProcessing(false);
    struct Open
    {
        quint32 node;
        quint32 lastChild;
        int context;
    };
    std::vector<Open> open{{0, 0, NoText}};
    bool dtd = false, unresolved = false;
    QString pending; // characters of one text or CDATA node, joined across tokens
    Kind pendingKind = Text;
    // Has to run before a node is added or an element is closed, or the text would land after its
    // next sibling or under the wrong parent.
    const auto flush = [&]() {
        if (pending.isEmpty())
            return;
        // Whitespace alone is no text node (the DOM reader leaves it out); CDATA stays.
        if (pendingKind == CData || !WhitespaceOnly(pending)) {
            Open &top = open.back();
            const quint32 n = AddNode(top.node, pendingKind, top.lastChild);
            nodes[n].name = quint32(values.size());
            values.append(pending);
        }
        pending.clear();
    };
    // A device whose data stops early (a cancelled import) leaves the reader waiting for
    // more, not at its end: a fault ends the reading.
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            flush();
            // The stack holds the document as well, so its size is the level of the new element.
            // With depth 2 the root sees 1 and its child 2; a grandchild sees 3 and is refused.
            if (int(open.size()) > limits.depth)
                return ReadResult::TooDeep;
            const QStringRef qualified = reader.qualifiedName();
            const quint32 name = NameId(qualified);
            Open &top = open.back();
            const quint32 n = AddNode(top.node, Element, top.lastChild);
            nodes[n].name = name;
            nodes[n].offset = quint32(std::min<qint64>(reader.characterOffset(), 0xffffffff));
            const QXmlStreamAttributes list = reader.attributes();
            // attributeCount has 16 bits, so attributes after the first 65,535 are dropped rather
            // than letting the count wrap.
            const int count = std::min(list.size(), 0xffff);
            for (int i = 0; i < count; ++i)
                AddAttribute(NameId(list[i].qualifiedName()), list[i].value());
            nodes[n].attributeCount = quint16(count);
            // The push may move the stack and leave top dangling, so top must not be used below
            // this point.
            open.push_back({n, 0, ContextOf(qualified, open.back().context)});
            break;
        }
        case QXmlStreamReader::EndElement:
            flush();
            if (open.size() > 1)
                open.pop_back();
            break;
        case QXmlStreamReader::Characters: {
            const int context = open.back().context;
            if (context == NoText)
                break;
            const Kind kind = reader.isCDATA() ? CData : Text;
            // Each change of kind closes the pending node, so "a<![CDATA[b]]>c" becomes three
            // nodes, while runs of one kind are joined.
            if (kind != pendingKind)
                flush();
            pendingKind = kind;
            pending += reader.text();
            break;
        }
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            // Outside text elements a comment neither makes a node nor flushes, so the style text
            // on both sides of it is joined into one node.
            if (open.back().context == RunText) {
                flush();
                Open &top = open.back();
                const quint32 n = AddNode(top.node, token == QXmlStreamReader::Comment ? Comment : Other,
                                          top.lastChild);
                nodes[n].name = quint32(values.size());
                values.append(token == QXmlStreamReader::Comment ? reader.text().toString() : QString());
            }
            break;
        case QXmlStreamReader::DTD:
            dtd = true;
            for (const QXmlStreamEntityDeclaration &e : reader.entityDeclarations())
                if (!e.systemId().isEmpty() || !e.publicId().isEmpty())
                    unresolved = true; // external entities: as the DOM reader places them
            break;
        case QXmlStreamReader::EntityReference:
            unresolved = true;
            break;
        default:
            break;
        }
        // A break inside the switch leaves just the switch; the flag is what ends the loop.
        if (unresolved)
            break;
    }
    flush();
    // A document that ends too soon (or whose reading was stopped) is no better read again.
    const bool retry = reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError
                       && (dtd || device.size() <= limits.retryBytes);
    // Two ways lead to the DOM reader: unresolved entities, whatever the size, or a fault in a
    // document that has a DTD or is at most retryBytes long. With retryBytes at 32 MiB, a faulty
    // 40 MiB file without a DTD is refused below with the stream reader's message.
    if (unresolved || retry) {
        // Entities beyond what the stream reader expands, or what it refuses and the DOM
        // reader took (repeated attributes, undeclared entities): that reader takes the
        // document or refuses it with its own message, as it always did.
        // That reader builds and frees its tree recursively: too deep a document would
        // exhaust the stack.
        if (limits.text && TagsNestDeeperThan(*limits.text, limits.depth))
            return ReadResult::TooDeep;
        QDomDocument dom;
        if (!device.seek(0) || !dom.setContent(&device, message, line, column))
            return ReadResult::Malformed;
        ReadDom(dom);
        return ReadResult::Ok;
    }
    if (reader.hasError()) {
        if (message)
            *message = reader.errorString();
        if (line)
            *line = int(reader.lineNumber());
        if (column)
            *column = int(reader.columnNumber());
        return ReadResult::Malformed;
    }
    narrow.squeeze();
    return ReadResult::Ok;
}

// Applies the same contexts and the same bound on attributes as Read does with tokens, so handles
// work alike on either tree. The partial tree of a broken-off Read is cleared first.
void SvgDocument::ReadDom(const QDomNode &document)
{
    Clear();
    // Depth first without recursion: the DOM reader takes deeper documents than a stack does.
    struct Level
    {
        QDomNode node;
        quint32 parent;
        quint32 lastChild;
        int context;
    };
    // Each level holds the next sibling to visit and the tree node that its siblings belong under.
    // A null sibling means the level is done.
    std::vector<Level> stack{{document.firstChild(), 0, 0, NoText}};
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.node.isNull()) {
            stack.pop_back();
            continue;
        }
        const QDomNode c = level.node;
        // Moved on before anything is pushed: a push may move the stack and leave level dangling.
        level.node = c.nextSibling();
        if (c.isElement()) {
            const QDomElement e = c.toElement();
            const QString tag = e.tagName();
            const quint32 n = AddNode(level.parent, Element, level.lastChild);
            nodes[n].name = NameId(tag, true);
            const QDomNamedNodeMap map = e.attributes();
            const int count = std::min(map.count(), 0xffff);
            for (int i = 0; i < count; ++i) {
                const QDomNode a = map.item(i);
                const QString value = a.nodeValue();
                AddAttribute(NameId(a.nodeName(), true), QStringRef(&value));
            }
            nodes[n].attributeCount = quint16(count);
            const int context = ContextOf(QStringRef(&tag), level.context);
            stack.push_back({c.firstChild(), n, 0, context});
            continue;
        }
        Kind kind = Other;
        // CDATA is asked for first because QDomCDATASection derives from QDomText, and a section
        // must not be taken for plain text.
        if (c.isCDATASection())
            kind = CData;
        else if (c.isText())
            kind = Text;
        else if (c.isComment())
            kind = Comment;
        const bool keep = level.context == RunText
                          || (level.context == SheetText && (kind == Text || kind == CData));
        if (!keep)
            continue;
        const quint32 n = AddNode(level.parent, kind, level.lastChild);
        nodes[n].name = quint32(values.size());
        // Each kept node gets an entry in values, even an empty one, so that its name is a valid
        // index.
        values.append(kind == Other ? QString() : c.nodeValue());
        const int context = level.context;
        stack.push_back({c.firstChild(), n, 0, context});
    }
    narrow.squeeze();
}
