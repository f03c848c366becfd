#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <vector>

class QDomNode;
class QIODevice;
class SvgDocument;
class SvgElement;

// A node of an SvgDocument: a small handle (document and index) with the part of
// QDomNode's interface the SVG reader uses. A null node belongs to no document.
class SvgNode
{
public:
    SvgNode() = default;

    bool isNull() const { return !doc; }
    bool isElement() const;
    bool isDocument() const;
    // Text and comments (as QDomNode has it: not CDATA sections).
    bool isCharacterData() const;
    SvgElement toElement() const;
    SvgNode parentNode() const;
    SvgNode firstChild() const;
    SvgNode nextSibling() const;
    // Elements only; with a name, the first whose tag name is that name.
    SvgElement firstChildElement(const QString &tagName = QString()) const;
    SvgElement nextSiblingElement() const;
    // The characters of a text, CDATA or comment node.
    QString nodeValue() const;

    bool operator==(const SvgNode &other) const { return doc == other.doc && index == other.index; }
    bool operator!=(const SvgNode &other) const { return !(*this == other); }
    // Numbers the nodes of one document (0 for the document itself).
    quint32 Index() const { return index; }
    const SvgDocument *Document() const { return doc; }

protected:
    friend class SvgDocument;
    SvgNode(const SvgDocument *doc, quint32 index) : doc(doc), index(index) {}

    const SvgDocument *doc = nullptr;
    quint32 index = 0;
};

// An element of an SvgDocument, with the part of QDomElement's interface the reader uses.
class SvgElement : public SvgNode
{
public:
    SvgElement() = default;

    // The name as written, prefix included.
    QString tagName() const;
    QString attribute(const QString &name, const QString &defaultValue = QString()) const;
    bool hasAttribute(const QString &name) const;
    // The text and CDATA of every descendant, in document order.
    QString text() const;
    // Where the element starts in the document, in characters.
    qint64 Offset() const;

private:
    friend class SvgNode;
    friend class SvgDocument;
    SvgElement(const SvgDocument *doc, quint32 index) : SvgNode(doc, index) {}
};

// A read-only XML tree built for the SVG reader, sized to what the reader asks of it:
// names interned once, attributes in one flat array with their values packed (one byte a
// character where they allow it), and characters only inside the elements that read them
// (text and style). It reads as Qt's DOM reads without namespace processing: names with
// their prefixes, whitespace-only text left out, entities expanded; attribute values as XML
// normalises them (a tab or line feed written in a value is a space).
class SvgDocument
{
public:
    enum class ReadResult { Ok, Malformed, TooDeep, EntitiesTooLarge };
    struct Limits
    {
        int depth = 4096;              // element nesting
        const QByteArray *text = nullptr; // the device's bytes, where references are counted
        qint64 entityCharacters = 0;      // characters all entity references may expand to
        qint64 retryBytes = 0; // documents the DOM reader reads again when the stream reader fails
    };

    // Reads the device; nesting deeper than the limit is refused before it is built, and
    // entities that could expand beyond their limit before anything is read. A document
    // the stream reader cannot take whole (entities it does not expand; a fault, in a
    // document with entities or one of at most retryBytes) is read by Qt's DOM reader, so
    // that it is taken, or refused with its message, as that reader does.
    ReadResult Read(QIODevice &device, const Limits &limits, QString *message, int *line,
                    int *column);
    // The same tree from a Qt DOM document.
    void ReadDom(const QDomNode &document);
    // Room for a document of at most so many tags, attributes and characters of values.
    void Reserve(qint64 tags, qint64 equalSigns, qint64 characters);

    SvgElement documentElement() const;
    // Nodes of the document, the document node included.
    int NodeCount() const { return int(nodes.size()); }
    // A number no other tree read in this process had (0 before the first read), so that a
    // record kept about a node can tell this tree from a later one at the same address.
    quint64 Generation() const { return generation; }

private:
    friend class SvgNode;
    friend class SvgElement;
    enum Kind : quint8 { Document, Element, Text, CData, Comment, Other };

    struct Node
    {
        quint32 parent = 0;
        quint32 next = 0;        // the next sibling, 0 for none
        quint32 firstChild = 0;  // 0 for none
        quint32 name = 0;        // element: its interned name; others: the index of its value
        quint32 attributes = 0;  // element: its first attribute
        quint32 offset = 0;      // characters before the element
        quint16 attributeCount = 0;
        Kind kind = Document;
    };
    struct Attribute
    {
        quint32 name;
        quint32 at;     // where the value starts in its pool
        quint32 length; // top bit: in the wide pool
    };
    static constexpr quint32 kWide = 0x80000000u;

    // The name's number, made on first use when make is set (else ~0u for an unknown one).
    quint32 NameId(const QString &name, bool make);
    quint32 NameId(const QString &name) const;
    // The same for a name the stream reader gives, made into a string only when new.
    quint32 NameId(const QStringRef &name);
    const Attribute *FindAttribute(quint32 node, const QString &name) const;
    QString Value(const Attribute &a) const;
    void AddAttribute(quint32 name, const QStringRef &value);
    quint32 AddNode(quint32 parent, Kind kind, quint32 &lastChild);
    void Clear();

    std::vector<Node> nodes;
    std::vector<Attribute> attributes;
    QByteArray narrow;     // values of characters below 256
    QString wide;          // other values
    QVector<QString> values; // characters of text, CDATA and comment nodes
    QVector<QString> names;
    QHash<QString, quint32> nameIds;
    QMultiHash<uint, quint32> nameIdsByHash; // the names' ids by the hash of their characters
    std::vector<quint32> lastChildren; // while building
    quint64 generation = 0;
};
