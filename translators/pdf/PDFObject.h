#pragma once

#include <QByteArray>
#include <QtGlobal>

#include "translators/pdf/PdfLimits.h"

#include <map>
#include <memory>
#include <vector>

// The objects of a PDF file. The PDF null object has no class: it is a null pointer.
class PDFObject
{
public:
    enum Kind : qint32 {
        Kind_Bool = 0,
        Kind_Int = 1,
        Kind_Real = 2,
        Kind_String = 3,
        Kind_Name = 4,
        Kind_Array = 5,
        Kind_Dictionary = 6,
        Kind_Stream = 7,
        Kind_Reference = 9
    };
    explicit PDFObject(qint32 k) : kind(k) {}
    virtual ~PDFObject();
    PDFObject(const PDFObject &) = delete;
    PDFObject &operator=(const PDFObject &) = delete;

    qint32 kind;
};

class PDFObject_Bool : public PDFObject
{
public:
    explicit PDFObject_Bool(bool v) : PDFObject(Kind_Bool), value(v ? 1 : 0) {}
    quint8 value;
};

class PDFObject_Int : public PDFObject
{
public:
    explicit PDFObject_Int(qint32 v) : PDFObject(Kind_Int), value(v) {}
    qint32 value;
};

class PDFObject_Real : public PDFObject
{
public:
    explicit PDFObject_Real(float v) : PDFObject(Kind_Real), value(v) {}
    float value;
};

class PDFObject_String : public PDFObject
{
public:
    explicit PDFObject_String(const QByteArray &v) : PDFObject(Kind_String), value(v) {}
    QByteArray value;
};

class PDFObject_Name : public PDFObject
{
public:
    explicit PDFObject_Name(const QByteArray &v) : PDFObject(Kind_Name), value(v) {}
    QByteArray value;
};

class PDFObject_Array : public PDFObject
{
public:
    PDFObject_Array() : PDFObject(Kind_Array) {}
    std::vector<std::unique_ptr<PDFObject>> items; // an element may be null
};

class PDFObject_Dictionary : public PDFObject
{
public:
    PDFObject_Dictionary() : PDFObject(Kind_Dictionary) {}
    // The entry as stored (not resolved), null when missing or null.
    PDFObject *Value(const QByteArray &key) const;
    bool Has(const QByteArray &key) const { return entries.count(key) != 0; }
    bool HasNameValue(const QByteArray &key, const QByteArray &name) const;
    std::map<QByteArray, std::unique_ptr<PDFObject>> entries; // a value may be null
};

class PDFObject_Stream : public PDFObject
{
public:
    explicit PDFObject_Stream(std::unique_ptr<PDFObject_Dictionary> d)
        : PDFObject(Kind_Stream), dict(std::move(d))
    {
    }
    // Applies the filter chain to the data once (at the first call), each filter's output
    // limited to `limit` bytes; true when every filter succeeded.
    bool Decode(qint64 limit = kPdfMaxDecodedBytes);
    // The data after the filters: decoded when first asked for.
    const QByteArray &Data(qint64 limit = kPdfMaxDecodedBytes)
    {
        if (!decodeTried)
            Decode(limit);
        return data;
    }

    std::unique_ptr<PDFObject_Dictionary> dict;
    QByteArray data;
    quint8 decoded = 0;
    bool decodeTried = false;
    bool tooLarge = false; // a filter's output passed the limit
};

class PDFObject_Reference : public PDFObject
{
public:
    PDFObject_Reference(qint32 n, qint32 g) : PDFObject(Kind_Reference), number(n), generation(g)
    {
    }
    qint32 number;
    qint32 generation;
};

// --- decoders; each fails once its output would pass the limit ---

// zlib data (with its header); a stream cut off keeps what was inflated. Empty on failure.
// `capped`, when given, tells whether the limit made the decoder fail.
bool InflateBytes(const char *bytes, qint64 length, QByteArray &out,
                  qint64 limit = kPdfMaxDecodedBytes, bool *capped = nullptr);
// Zstandard frames, decoded in one pass; false on an error, a cut-off frame or no output.
bool ZStdDecompress(const QByteArray &input, QByteArray &out,
                    qint64 limit = kPdfMaxDecodedBytes, bool *capped = nullptr);
// The ASCII hexadecimal and base-85 filters.
QByteArray DecodeAsciiHex(const QByteArray &data);
// Base-85 fails (ok false, empty result) past the limit; the others cannot grow their input.
QByteArray DecodeAscii85(const QByteArray &data, bool *ok = nullptr,
                         qint64 limit = kPdfMaxDecodedBytes);
// Appends the count - 1 most significant bytes of the value, most significant first.
void AppendBigEndianBytes(quint32 value, int count, QByteArray &out);

// LZW of the PDF filter (early change).
class LzwDecoder
{
public:
    LzwDecoder() = default;
    bool Decode(const char *bytes, qint64 length, QByteArray &out,
                qint64 maxBytes = kPdfMaxDecodedBytes, bool *capped = nullptr);
    void Reset();

private:
    const uchar *input = nullptr;
    qint64 size = 0;
    qint64 position = 0;
    quint8 bitsHeld = 0;
    quint8 width = 9;
    quint32 buffer = 0;
    quint8 maxWidth = 12;
    qint32 limit = 4096;
    std::vector<QByteArray> table;
};
