/*
 * Builds a table of PDF objects by scanning raw bytes from the front, without consulting the
 * file's cross-reference data. ReadAllObjects finds each header, ReadIndirectObject has
 * ParseObject build the body, and StoreObject files it under its number. The parse functions share
 * one cursor, pos, over data and length, and arrays and dictionaries recurse through ParseObject.
 * Object streams are unpacked into the same table as they are met, while StreamData decodes other
 * streams on request. Resolve and GetDictEntry then follow references through the finished table.
 */
#include "translators/pdf/AITranslator.h"

#include "core/geometry/DebugFlag.h"
#include "translators/pdf/PdfDebug.h"
#include "translators/pdf/PdfLimits.h"
#include "translators/pdf/PdfSyntax.h"

#include <QCoreApplication>

#include <cctype>
#include <climits>
#include <cstring>

namespace {

// Tab, LF, CR, space and the PDF delimiters the reader stops at.
bool IsDelimiter(uchar c)
{
    switch (c) {
    case '\t': case '\n': case '\r': case ' ': case '(': case ')': case '/': case '<':
    case '>': case '[': case ']':
        return true;
    default:
        return false;
    }
}

// The names nearly every file repeats, as bytes made once: a key or name among them takes no
// allocation of its own. Null for any other name.
const QByteArray *CommonName(const char *p, int n)
{
    // A match hands out a shared QByteArray, so assigning it only raises a reference count. Size
    // and first byte are compared before memcmp to reject most candidates cheaply.
    static const QByteArray names[] = {
        QByteArrayLiteral("Type"),       QByteArrayLiteral("Pages"),
        QByteArrayLiteral("Page"),       QByteArrayLiteral("Parent"),
        QByteArrayLiteral("Kids"),       QByteArrayLiteral("Count"),
        QByteArrayLiteral("Catalog"),    QByteArrayLiteral("Contents"),
        QByteArrayLiteral("MediaBox"),   QByteArrayLiteral("CropBox"),
        QByteArrayLiteral("Resources"),  QByteArrayLiteral("Length"),
        QByteArrayLiteral("Filter"),     QByteArrayLiteral("FlateDecode"),
        QByteArrayLiteral("DecodeParms"), QByteArrayLiteral("Subtype"),
        QByteArrayLiteral("XObject"),    QByteArrayLiteral("Form"),
        QByteArrayLiteral("Image"),      QByteArrayLiteral("Font"),
        QByteArrayLiteral("ProcSet"),    QByteArrayLiteral("ExtGState"),
        QByteArrayLiteral("ColorSpace"), QByteArrayLiteral("DeviceRGB"),
        QByteArrayLiteral("DeviceGray"), QByteArrayLiteral("DeviceCMYK"),
        QByteArrayLiteral("Width"),      QByteArrayLiteral("Height"),
        QByteArrayLiteral("BitsPerComponent"), QByteArrayLiteral("BBox"),
        QByteArrayLiteral("Matrix"),     QByteArrayLiteral("Rotate"),
        QByteArrayLiteral("Root"),       QByteArrayLiteral("Size"),
        QByteArrayLiteral("Info"),       QByteArrayLiteral("ObjStm"),
        QByteArrayLiteral("First"),      QByteArrayLiteral("N"),
    };
    for (const QByteArray &name : names)
        if (name.size() == n && name[0] == p[0] && std::memcmp(name.constData(), p, size_t(n)) == 0)
            return &name;
    return nullptr;
}

} // namespace

// True means a line end was found and consumed. Data that stops without one still lands in out,
// untrimmed, but the result is false, so a caller that cares about the last line must look at out
// before the result.
bool AITranslator::ReadLine(QByteArray &out)
{
    out.clear();
    if (pos >= length)
        return false;
    const qint64 start = pos;
    while (pos < length && data[pos] != '\r' && data[pos] != '\n')
        ++pos;
    const qint64 end = pos;
    if (pos >= length) {
        out = QByteArray(data + start, int(end - start));
        return false;
    }
    // CR LF counts as one line end; taking only the CR would make the next call return an extra
    // empty line.
    if (data[pos] == '\r' && pos + 1 < length && data[pos + 1] == '\n')
        pos += 2;
    else
        ++pos;
    out = QByteArray(data + start, int(end - start)).trimmed();
    return true;
}

// Gathers text up to a line end, to a space after "obj", or to punctuation. For "5 0 obj<<" it
// returns "5 0 obj" and leaves pos on the first "<", where the body parser has to start.
bool AITranslator::ReadObjectHeaderLine(QByteArray &out)
{
    out.clear();
    if (pos < length && data[pos] == '%')
        return ReadLine(out);
    while (pos < length) {
        const uchar c = uchar(data[pos]);
        if (c == '\n') {
            ++pos;
            return true;
        }
        if (c == '\r') {
            ++pos;
            if (pos < length && data[pos] == '\n')
                ++pos;
            return true;
        }
        // With text already gathered, the punctuation stays unread. The next call then starts on
        // it with out empty and drops the rest of the line through ReadLine, so the scan still
        // moves forward.
        if (std::ispunct(c)) {
            if (out.isEmpty())
                return ReadLine(out);
            return true;
        }
        if (IsPdfSpace(c)) {
            ++pos;
            if (out.endsWith("obj"))
                return true;
            out.append(char(c));
            continue;
        }
        out.append(char(c));
        ++pos;
    }
    return false;
}

namespace {

// "N G obj" as files write it, one space apart, numbers of at most nine digits, then a line
// end, a space or the "<<" of the object: the numbers and where the object starts; false for
// anything else, which the header line reader takes.
bool PlainObjectHeader(const char *data, qint64 length, qint64 pos, qint32 &number,
                       qint32 &generation, qint64 &next)
{
    qint64 at = pos;
    for (qint32 *value : {&number, &generation}) {
        const qint64 start = at;
        *value = 0;
        // Nine digits at most keep the value within qint32 (999999999). A tenth digit fails the
        // test for a space below, and the header goes to the slower reader.
        while (at < length && data[at] >= '0' && data[at] <= '9' && at - start < 9)
            *value = *value * 10 + (data[at++] - '0');
        if (at == start || at >= length || data[at] != ' ')
            return false;
        ++at;
    }
    // Asking for four bytes, not three, guarantees that the byte after "obj" can be read by the
    // switch.
    if (length - at < 4 || std::memcmp(data + at, "obj", 3) != 0)
        return false;
    at += 3;
    switch (data[at]) {
    case '\n':
    case ' ':
        next = at + 1;
        return true;
    case '\r':
        next = at + 1 < length && data[at + 1] == '\n' ? at + 2 : at + 1;
        return true;
    // The "<" belongs to the object, so next points at it and not past it.
    case '<':
        next = at;
        return true;
    default:
        return false;
    }
}

} // namespace

// Returns false at the first object that cannot be read; objects stored before that stay in the
// table. Text between objects that forms no header is passed over.
bool AITranslator::ReadAllObjects()
{
    QByteArray line;
    while (pos < length) {
        qint32 number = 0, generation = 0;
        qint64 next = 0;
        // pos changes only on a match, so after a failed match the slower reader starts from the
        // same byte.
        if (PlainObjectHeader(data, length, pos, number, generation, next)) {
            pos = next;
            if (!ReadIndirectObject(number, generation))
                return false;
            continue;
        }
        ReadObjectHeaderLine(line);
        line = TrimLineEnds(line);
        // "endobj" also ends in "obj" and has to be ruled out by name, or the end of one object
        // would be taken for the start of another.
        if (line.startsWith('%') || !line.endsWith("obj") || line.endsWith("endobj"))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() <= 2)
            continue;
        if (!ReadIndirectObject(parts[0].toInt(), parts[1].toInt()))
            return false;
    }
    return true;
}

// Parses one body, then skips whatever follows it up to endobj. A null from ParseObject, which the
// null keyword also gives, is reported as false and ends the whole scan.
bool AITranslator::ReadIndirectObject(qint32 number, qint32 /*generation*/)
{
    std::unique_ptr<PDFObject> object(ParseObject());
    if (!object)
        return false;
    QByteArray line;
    for (;;) {
        // A line of endobj alone, as files end their objects, read in place.
        if (length - pos >= 7 && std::memcmp(data + pos, "endobj", 6) == 0
            && (data[pos + 6] == '\n' || data[pos + 6] == '\r')) {
            pos += 7;
            if (data[pos - 1] == '\r' && pos < length && data[pos] == '\n')
                ++pos;
            break;
        }
        const bool more = ReadLine(line);
        // Tested before more, because a final "endobj" without a line end arrives with more false
        // and still closes its object.
        if (line == "endobj" || line.startsWith("endobj ")) {
            if (line.size() > 6)
                pos -= line.size() - 6;
            break;
        }
        if (!more)
            return false;
    }
    // Unpacking comes before the move into the table, while object still owns the stream. The
    // result is ignored: a container that can't be fully unpacked doesn't stop the scan.
    if (object->kind == PDFObject::Kind_Stream) {
        auto *stream = static_cast<PDFObject_Stream *>(object.get());
        if (stream->dict && stream->dict->HasNameValue("Type", "ObjStm"))
            ReadObjectStream(stream);
    }
    StoreObject(number, std::move(object));
    return true;
}

void AITranslator::StoreObject(qint32 number, std::unique_ptr<PDFObject> object)
{
    // Objects are keyed by number alone and the last one stored wins. The one it replaces is
    // destroyed, so pointers to it must not be kept across further reading.
    objects[number] = std::move(object);
}

// Chooses a parser by the first byte that can start an object and passes over bytes that can't.
// The caller owns the result. Null stands for the null keyword, for malformed input and for the
// end of the data alike.
PDFObject *AITranslator::ParseObject()
{
    while (pos < length) {
        const uchar c = uchar(data[pos]);
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
            ++pos;
            continue;
        }
        switch (c) {
        case '(':
            ++pos;
            return ParseLiteralString();
        // ParseInteger switches to ParseReal when it meets a dot, so "-.5" is handled here too.
        case '+': case '-': case '.':
            return ParseInteger();
        case '/': {
            ++pos;
            QByteArray name;
            ReadNameToken(name);
            return new PDFObject_Name(name);
        }
        case '<':
            ++pos;
            if (pos < length && data[pos] == '<') {
                ++pos;
                return ParseDictionary();
            }
            return ParseHexString();
        case '[':
            ++pos;
            return ParseArray();
        case 'e':
            // Stands for an empty body: in "5 0 obj endobj" the object becomes 0 and pos stays on
            // the "e", so ReadIndirectObject can still find endobj. Callers that loop must advance
            // pos themselves.
            return new PDFObject_Int(0);
        case 'f':
            // The clamp keeps pos within the data: with four bytes left, pos + 5 is cut back to
            // length.
            pos = qMin(length, pos + (length - pos >= 4 ? 5 : 1));
            return new PDFObject_Bool(false);
        case 't': {
            if (length - pos < 4) {
                pos = length;
                return nullptr;
            }
            const bool isTrue = std::memcmp(data + pos, "true", 4) == 0;
            pos += 4;
            return isTrue ? new PDFObject_Bool(true) : nullptr;
        }
        case 'n':
            if (length - pos >= 4 && std::memcmp(data + pos + 1, "ull", 3) == 0) {
                pos += 4;
                return nullptr;
            }
            ++pos;
            continue;
        default:
            break;
        }
        if (c >= '0' && c <= '9') {
            // Look ahead for the byte that tells an integer, a real and a reference apart.
            // A scan that found its deciding byte past this start is reused: every byte
            // between was passed over then and would be again.
            char decider = 0;
            qint64 at = pos;
            // In a long array of numbers the deciding byte may be the closing bracket; without
            // this reuse, each number would scan to it again and the cost would grow with the
            // square of the length.
            if (lookStart >= 0 && pos >= lookStart && pos < lookEnd) {
                decider = lookByte;
                at = lookEnd;
            } else {
                while (at < length) {
                    const char b = data[at];
                    if (b == '(' || b == '/' || b == '>' || b == ']' || b == '.' || b == 'R') {
                        decider = b;
                        break;
                    }
                    ++at;
                }
                lookStart = pos;
                lookEnd = at;
                lookByte = decider;
            }
            if (at >= length)
                return nullptr;
            // The dot may belong to a later number. In "[0 0 612.5 792]" the first three values
            // become reals and 792 an integer, so readers of number arrays must accept both kinds.
            if (decider == '.')
                return ParseReal();
            if (decider == 'R') {
                // A reference has two runs of space before its R. In "[1 2 3 0 R]" the count is
                // over two from 1 and from 2, which become integers, and exactly two from 3, which
                // starts the reference "3 0 R".
                int runs = 0;
                bool inRun = false;
                for (qint64 i = pos; i < at && runs <= 2; ++i) {
                    const bool sp = IsPdfSpace(uchar(data[i]));
                    if (sp && !inRun)
                        ++runs;
                    inRun = sp;
                }
                if (runs <= 2)
                    return ParseReference();
            }
            return ParseInteger();
        }
        ++pos;
    }
    return nullptr;
}

void AITranslator::ReadNameToken(QByteArray &out)
{
    const qint64 start = pos;
    while (pos < length && !IsDelimiter(uchar(data[pos])))
        ++pos;
    const int n = int(pos - start);
    if (const QByteArray *common = n > 0 ? CommonName(data + start, n) : nullptr)
        out = *common;
    else
        out = QByteArray(data + start, n);
}

// Finds the end of the token before moving pos, so ParseReal can start again from the first byte.
// The token must be followed by a delimiter; running into the end of the data gives null.
PDFObject *AITranslator::ParseInteger()
{
    qint64 end = pos;
    while (end < length && !IsDelimiter(uchar(data[end]))) {
        if (data[end] == '.')
            return ParseReal();
        ++end;
    }
    if (end >= length)
        return nullptr;
    // Unsigned arithmetic makes too large a number wrap instead of overflowing a signed type:
    // 4294967297 becomes 1. The sign is applied last, by subtracting from zero.
    quint32 value = 0;
    bool negative = false;
    for (; pos < end; ++pos) {
        const char b = data[pos];
        if (b == '-')
            negative = true;
        else if (b >= '0' && b <= '9')
            value = value * 10u + quint32(b - '0');
    }
    return new PDFObject_Int(qint32(negative ? 0u - value : value));
}

// Accepts only digits, signs and dots up to a delimiter. Any other byte, or a token toFloat
// refuses such as "1.2.3", gives null.
PDFObject *AITranslator::ParseReal()
{
    const qint64 start = pos;
    while (pos < length) {
        const char b = data[pos];
        if (IsDelimiter(uchar(b))) {
            bool ok = false;
            const float v = QByteArray(data + start, int(pos - start)).toFloat(&ok);
            return ok ? new PDFObject_Real(v) : nullptr;
        }
        if (!(b == '+' || b == '-' || b == '.' || (b >= '0' && b <= '9')))
            return nullptr;
        ++pos;
    }
    return nullptr;
}

PDFObject *AITranslator::ParseReference()
{
    // As written nearly always: two numbers of a few digits, single runs of space, the R.
    {
        // Works on a copy of the position, so the general reader below can start from the same
        // byte when this form doesn't fit.
        qint64 at = pos;
        qint32 numbers[2] = {0, 0};
        bool plain = true;
        for (qint32 &number : numbers) {
            const qint64 digits = at;
            while (at < length && data[at] >= '0' && data[at] <= '9' && at - digits < 9)
                number = number * 10 + (data[at++] - '0');
            const qint64 spaces = at;
            while (at < length && IsPdfSpace(uchar(data[at])))
                ++at;
            plain = plain && at > digits && spaces > digits && at > spaces;
        }
        if (plain && at < length && data[at] == 'R') {
            pos = at + 1;
            return new PDFObject_Reference(numbers[0], numbers[1]);
        }
    }
    // Takes what the quick form refuses, such as the ten digits of "0000000012 0 R". Each run of
    // space is reduced to one, so the split puts the number first and the generation second; a
    // part that is missing or no number counts as 0.
    QByteArray text;
    bool inRun = false;
    while (pos < length) {
        const char b = data[pos++];
        if (IsPdfSpace(uchar(b))) {
            if (!inRun)
                text.append(' ');
            inRun = true;
            continue;
        }
        inRun = false;
        text.append(b);
        if (b == 'R') {
            const QList<QByteArray> parts = text.split(' ');
            return new PDFObject_Reference(parts.value(0).toInt(), parts.value(1).toInt());
        }
    }
    return nullptr;
}

// Starts just after the opening parenthesis. Balanced inner pairs are part of the text, so
// "(a(b)c)" yields "a(b)c"; depth tells the closing parenthesis of the string from an inner one.
// Data that ends first gives null.
PDFObject *AITranslator::ParseLiteralString()
{
    QByteArray out;
    int depth = 0;
    while (pos < length) {
        const char b = data[pos++];
        if (b == '(') {
            ++depth;
            out.append(b);
        } else if (b == ')') {
            if (depth == 0)
                return new PDFObject_String(out);
            --depth;
            out.append(b);
        } else if (b == '\\') {
            if (pos >= length)
                return nullptr;
            const char e = data[pos++];
            switch (e) {
            case '(': case ')': case '\\': case '/': out.append(e); break;
            case 'b': out.append('\b'); break;
            case 'f': out.append('\f'); break;
            case 'n': out.append('\n'); break;
            case 'r': out.append('\r'); break;
            case 't': out.append('\t'); break;
            default:
                if (e >= '0' && e <= '9') {
                    if (length - pos < 2)
                        return nullptr;
                    // Reads three octal digits: \101 is 64 + 0 + 1 = 65, the letter A. Values
                    // above a byte wrap, so \501 is 321 and also gives 65; adding 256 before the
                    // second remainder keeps a negative sum in range.
                    const int v = (e - '0') * 64 + (data[pos] - '0') * 8 + (data[pos + 1] - '0');
                    pos += 2;
                    out.append(char(((v % 256) + 256) % 256));
                }
                break;
            }
        } else {
            out.append(b);
        }
    }
    return nullptr;
}

PDFObject *AITranslator::ParseHexString()
{
    QByteArray out;
    auto hex = [](char c) { return PdfHexValue(uchar(c)); };
    while (pos < length) {
        const char b = data[pos++];
        if (b == '>')
            return new PDFObject_String(out);
        const int high = hex(b);
        if (high < 0)
            continue;
        if (pos >= length)
            return nullptr;
        const char next = data[pos++];
        // A last digit without a partner is taken as the high half with a low half of 0: "<901FA>"
        // gives the bytes 90, 1F and A0.
        if (next == '>') {
            out.append(char(high * 16));
            return new PDFObject_String(out);
        }
        const int low = hex(next);
        if (low >= 0)
            out.append(char(high * 16 + low));
    }
    return nullptr;
}

namespace {

// Counts the structures the parser is inside.
struct NestingScope
{
    // Holds a reference to the parser's own counter. The destructor lowers it on each way out, so
    // early returns can't leave the count too high.
    explicit NestingScope(int &n) : depth(n) { ++depth; }
    ~NestingScope() { --depth; }
    int &depth;
};

} // namespace

void AITranslator::SkipSpace()
{
    while (pos < length && IsPdfSpace(uchar(data[pos])))
        ++pos;
}

// Expects the caller's NestingScope to have counted the current level already. The limit itself is
// still allowed; one level more fails. This bounds the recursion between ParseObject, ParseArray
// and ParseDictionary, and so the stack it uses.
bool AITranslator::TooDeep()
{
    if (nesting <= kPdfMaxObjectNesting)
        return false;
    Fail(QCoreApplication::translate("PDF_Import", "The file nests its objects more than %1 deep.")
             .arg(kPdfMaxObjectNesting));
    // Moving to the end makes the loops of all enclosing arrays and dictionaries stop, so the
    // recursion unwinds without parsing further.
    pos = length;
    return true;
}

// Null items are kept, so "[null 5]" has two items and 5 stays at index 1; readers must test items
// before use. An array that is not closed is freed and gives null.
PDFObject *AITranslator::ParseArray()
{
    NestingScope scope(nesting);
    if (TooDeep())
        return nullptr;
    auto array = std::make_unique<PDFObject_Array>();
    auto skip = [&]() { SkipSpace(); };
    skip();
    while (pos < length) {
        if (data[pos] == ']') {
            ++pos;
            return array.release();
        }
        const qint64 before = pos;
        std::unique_ptr<PDFObject> item(ParseObject());
        if (pos == before)
            ++pos; // the "e" placeholder consumes nothing
        // Space must go before the loop tests for the bracket. ParseObject passes over "]" as an
        // unknown byte, so for "[1 ]" it would otherwise run on and take an object from beyond the
        // array.
        skip();
        array->items.push_back(std::move(item));
    }
    return nullptr;
}

// Returns a stream instead of a dictionary when the stream keyword follows, so callers must check
// kind. If the data ends before the closing ">>", the entries read so far are returned.
PDFObject *AITranslator::ParseDictionary()
{
    NestingScope scope(nesting);
    if (TooDeep())
        return nullptr;
    auto dict = std::make_unique<PDFObject_Dictionary>();
    auto skip = [&]() { SkipSpace(); };
    skip();
    while (pos < length) {
        if (data[pos] == '>' && pos + 1 < length && data[pos + 1] == '>') {
            pos += 2;
            break;
        }
        QByteArray key;
        // The byte is consumed whether or not it is a slash, so each pass moves forward even when
        // ParseObject consumes nothing.
        if (data[pos++] == '/') {
            ReadNameToken(key);
            skip();
        }
        std::unique_ptr<PDFObject> value(ParseObject());
        skip();
        // A repeated key keeps its last value. A null value leaves an entry that holds a null
        // pointer.
        dict->entries[key] = std::move(value);
    }
    skip();
    if (length - pos >= 6 && std::memcmp(data + pos, "stream", 6) == 0)
        return ParseStream(dict.release());
    return dict.release();
}

// Takes ownership of the dictionary at once, so it is freed on each failing return. Starts on the
// stream keyword; ReadLine passes the rest of that line and leaves pos on the first data byte.
PDFObject *AITranslator::ParseStream(PDFObject_Dictionary *rawDict)
{
    std::unique_ptr<PDFObject_Dictionary> dict(rawDict);
    QByteArray line;
    ReadLine(line);
    qint64 len = -1;
    bool haveLength = false;
    if (PDFObject *l = dict->Value("Length")) {
        if (l->kind == PDFObject::Kind_Int) {
            len = static_cast<PDFObject_Int *>(l)->value;
            haveLength = true;
        } else if (l->kind == PDFObject::Kind_Reference) {
            // Finds the length only if that object was stored earlier in the scan. If it comes
            // later in the file, the length counts as unknown and the search for endstream
            // decides.
            const auto it = objects.find(static_cast<PDFObject_Reference *>(l)->number);
            if (it != objects.end() && it->second && it->second->kind == PDFObject::Kind_Int) {
                len = static_cast<PDFObject_Int *>(it->second.get())->value;
                haveLength = true;
            }
        }
    }
    // A negative length, or one that runs past the data, is healed by the search below.
    bool accepted = false;
    if (haveLength && len >= 0 && len <= length - pos) {
        // A stream that ends within the last nine bytes leaves no room for the check below, so its
        // length is accepted here and the closing test at the end decides.
        if (pos + len >= length - 9) {
            accepted = true;
        } else {
            qint64 at = pos + len;
            // Allows up to two line end bytes between the data and the keyword.
            for (int k = 0; k < 2 && at < length && (data[at] == '\r' || data[at] == '\n'); ++k)
                ++at;
            accepted = length - at >= 9 && std::memcmp(data + at, "endstream", 9) == 0;
        }
    }
    if (!accepted) {
        // Wraps the input without copying it. The search uses int positions, hence the cut at
        // INT_MAX.
        const QByteArray all = QByteArray::fromRawData(data, int(qMin<qint64>(length, INT_MAX)));
        const qint64 found = all.indexOf("endstream", int(pos));
        if (found >= 0 && found < length - 9) {
            // One line end byte before the keyword is not counted as data: with pos at 100, an LF
            // at 150 and endstream at 151, the length is 51 - 1 = 50.
            len = found - pos;
            if (found > pos && (data[found - 1] == '\r' || data[found - 1] == '\n'))
                --len;
        } else if (!haveLength || len < 0) {
            len = 0;
        }
    }
    auto stream = std::make_unique<PDFObject_Stream>(std::move(dict));
    if (len >= 0 && len <= length - pos) {
        // With viewInput the stream points into the input buffer, which must then outlive it;
        // otherwise the bytes are copied.
        stream->data = viewInput ? QByteArray::fromRawData(data + pos, int(len))
                                 : QByteArray(data + pos, int(len));
        pos += len;
    }
    SkipSpace();
    const qint64 start = pos;
    while (pos < length && !IsPdfSpace(uchar(data[pos])))
        ++pos;
    // The closing word must be exactly endstream, ended by space or the end of the data. This also
    // rejects a stream whose length stayed unusable, since pos has then not moved past its data.
    if (pos - start != 9 || std::memcmp(data + start, "endstream", 9) != 0)
        return nullptr;
    // Object streams are expanded at once; all other streams are decoded when first read.
    return stream.release();
}

// The decoded bytes open with pairs of object number and offset, and offsets count from First.
// With First 10 and the head "11 0 12 5 ", object 11 starts at byte 10 and object 12 at byte 15.
bool AITranslator::ReadObjectStream(PDFObject_Stream *stream)
{
    const PDFObject *firstObject = stream->dict->Value("First");
    if (!firstObject || firstObject->kind != PDFObject::Kind_Int)
        return false;
    const qint64 first = static_cast<const PDFObject_Int *>(firstObject)->value;
    const QByteArray &bytes = StreamData(stream);
    if (first < 0 || first > bytes.size())
        return false;
    const QList<QByteArray> tokens = bytes.left(int(first)).simplified().split(' ');
    // An empty head is refused here as well, because splitting it gives a single empty token, an
    // odd count.
    if (tokens.size() % 2 != 0 || tokens.size() / 2 > kPdfMaxObjectStreamEntries)
        return false;
    // A separate parser has its own position and its own remembered look-ahead, so the scan of the
    // file is undisturbed. It reads directly from the stream's bytes, which must not change during
    // the loop.
    AITranslator parser;
    parser.data = bytes.constData();
    parser.length = bytes.size();
    for (int i = 0; i + 1 < tokens.size(); i += 2) {
        const qint64 offset = tokens[i + 1].toLongLong();
        if (offset < 0 || first + offset > parser.length)
            return false;
        parser.pos = first + offset;
        std::unique_ptr<PDFObject> object(parser.ParseObject());
        if (!object)
            return false;
        // Goes into the table of the outer translator, not of the local parser. Objects stored
        // before a later entry fails remain there.
        StoreObject(tokens[i].toInt(), std::move(object));
    }
    return true;
}

void AITranslator::FailTooLarge()
{
    Fail(QCoreApplication::translate("PDF_Import",
                                     "The file unpacks to more bytes than an import may hold."));
}

// Streams share one budget of decoded bytes, so many modest streams can exhaust it as one huge
// stream can. The reference returned is to the stream's own data and lasts no longer than the
// stream.
const QByteArray &AITranslator::StreamData(PDFObject_Stream *stream)
{
    if (!stream->decodeTried) {
        if (decodeBudget <= 0) {
            FailTooLarge();
            // Marked as tried so that later calls return the emptied data without reporting the
            // failure again.
            stream->decodeTried = true;
            stream->data.clear();
            return stream->data;
        }
        // The cap is the smaller of the limit for one stream and what is left of the shared
        // budget.
        stream->Decode(qMin(kPdfMaxDecodedBytes, decodeBudget));
        decodeBudget -= stream->data.size();
        if (stream->tooLarge)
            FailTooLarge();
    }
    return stream->data;
}

// Follows one step only: a reference stored as an object is returned as it is, so references that
// point at each other can't cause a loop. The table keeps ownership of what it returns, and an
// unknown number gives null.
PDFObject *AITranslator::Resolve(PDFObject *object) const
{
    if (object && object->kind == PDFObject::Kind_Reference) {
        const auto it = objects.find(static_cast<PDFObject_Reference *>(object)->number);
        return it == objects.end() ? nullptr : it->second.get();
    }
    return object;
}

// A result that isn't null has exactly the kind asked for, so the caller may cast it to the
// matching type. An integer is not converted when a real is wanted, or the reverse; the mismatch
// gives null, just as a missing key does.
PDFObject *AITranslator::GetDictEntry(const PDFObject_Dictionary *dict, const QByteArray &key,
                                      qint32 kind) const
{
    if (!dict)
        return nullptr;
    PDFObject *value = dict->Value(key);
    if (!value)
        return nullptr;
    if (value->kind == PDFObject::Kind_Reference) {
        PDFObject *resolved = Resolve(value);
        if (!resolved) {
            PdfDebug("PDF dict can't find reference "
                     + QByteArray::number(static_cast<PDFObject_Reference *>(value)->number)
                     + " looking for " + key);
            return nullptr;
        }
        value = resolved;
    }
    return value->kind == kind ? value : nullptr;
}

// Checks the table entry by entry and returns the first match, still owned by the table. Streams
// are not considered, even if their own dictionary would match, because their kind differs.
PDFObject_Dictionary *AITranslator::FindDictionaryByName(const QByteArray &key,
                                                         const QByteArray &name) const
{
    for (const auto &entry : objects) {
        PDFObject *o = entry.second.get();
        if (o && o->kind == PDFObject::Kind_Dictionary
            && static_cast<PDFObject_Dictionary *>(o)->HasNameValue(key, name))
            return static_cast<PDFObject_Dictionary *>(o);
    }
    return nullptr;
}
