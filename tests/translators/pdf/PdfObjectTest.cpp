#include "tests/translators/pdf/PdfTestSupport.h"

#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Parses one object from the text.
struct Parsed
{
    explicit Parsed(const QByteArray &text) : bytes(text)
    {
        t.data = bytes.constData();
        t.length = bytes.size();
        object.reset(t.ParseObject());
    }
    QByteArray bytes;
    AITranslator t;
    std::unique_ptr<PDFObject> object;

    QByteArray String() const
    {
        return object && object->kind == PDFObject::Kind_String
                   ? static_cast<PDFObject_String *>(object.get())->value
                   : QByteArray("<none>");
    }
    PDFObject_Array *Array() const
    {
        return object && object->kind == PDFObject::Kind_Array
                   ? static_cast<PDFObject_Array *>(object.get())
                   : nullptr;
    }
};

// Reads a whole file's objects.
struct Table
{
    explicit Table(const QByteArray &text) : bytes(text)
    {
        t.data = bytes.constData();
        t.length = bytes.size();
        ok = t.ReadAllObjects();
    }
    PDFObject *At(int n) const
    {
        const auto it = t.Objects().find(n);
        return it == t.Objects().end() ? nullptr : it->second.get();
    }
    QByteArray bytes;
    AITranslator t;
    bool ok = false;
};

// Plain numbers look ahead to the next delimiter: files go on after their last object.
#define kTrailer "trailer\n<< /Root 1 0 R >>\n"

qint32 IntOf(const PDFObject *o)
{
    return o && o->kind == PDFObject::Kind_Int ? static_cast<const PDFObject_Int *>(o)->value
                                               : -999;
}

} // namespace

TEST(PdfObjects, StringsDecodeTheirEscapes)
{
    const struct {
        QByteArray text, bytes;
    } cases[] = {
        {"(a\\(b\\)c)", "a(b)c"},
        {"(x(y)z)", "x(y)z"},
        {"(\\101)", "A"},
        {"(a\\\\b)", "a\\b"},
        {"(a\\\nb)", "ab"},
        {"(\\n\\t\\r)", "\n\t\r"},
        {"<414>", QByteArray("A\x40", 2)},
        {"<41 42>", "AB"},
        {"<4142>", "AB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Parsed(c.text).String(), c.bytes) << c.text.constData();
}

TEST(PdfObjects, CutOffInputGivesNoObjectAndNeverReadsPastTheEnd)
{
    // Each ends inside a construct; run under the sanitizers these catch over-reads.
    for (const char *text : {"(abc", "(\\", "(\\1", "(\\12", "<41", "<4", "[1 2", "t", "tru",
                             "f", "fa", "n", "nu", "1", "12 0", "1.5", "/"}) {
        QByteArray bytes(text);
        Parsed p(bytes);
        EXPECT_LE(p.t.pos, p.t.length) << text;
        if (QByteArray(text) != "/" && QByteArray(text) != "n" && QByteArray(text) != "nu"
            && !QByteArray(text).startsWith('f')) {
            EXPECT_FALSE(p.object) << text;
        }
    }
}

TEST(PdfObjects, NumbersAndReferencesByLookAhead)
{
    Parsed ref("12 0 R ");
    ASSERT_TRUE(ref.object);
    EXPECT_EQ(ref.object->kind, PDFObject::Kind_Reference);
    EXPECT_EQ(static_cast<PDFObject_Reference *>(ref.object.get())->number, 12);

    Parsed mixed("[1 2 0 R]");
    ASSERT_TRUE(mixed.Array());
    ASSERT_EQ(mixed.Array()->items.size(), 2u);
    EXPECT_EQ(IntOf(mixed.Array()->items[0].get()), 1);
    EXPECT_EQ(mixed.Array()->items[1]->kind, PDFObject::Kind_Reference);

    Parsed single("[12 0 R]");
    ASSERT_TRUE(single.Array());
    ASSERT_EQ(single.Array()->items.size(), 1u);
    EXPECT_EQ(single.Array()->items[0]->kind, PDFObject::Kind_Reference);

    // The "." of 612.5 is met before the "]": the first element is a real.
    Parsed box("[0 0 612.5 792]");
    ASSERT_TRUE(box.Array());
    ASSERT_EQ(box.Array()->items.size(), 4u);
    EXPECT_EQ(box.Array()->items[0]->kind, PDFObject::Kind_Real);
    EXPECT_EQ(IntOf(box.Array()->items[3].get()), 792);

    Parsed ints("[1 2 3]");
    ASSERT_TRUE(ints.Array());
    ASSERT_EQ(ints.Array()->items.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(IntOf(ints.Array()->items[size_t(i)].get()), i + 1);

    // Overflowing integers wrap instead of being undefined.
    Parsed big("99999999999]");
    EXPECT_EQ(IntOf(big.object.get()), qint32(quint32(99999999999ULL & 0xffffffffu)));
}

// References as files write them and as they should not: each reads to the numbers the byte
// by byte reading gives, and the reading stops right after the R.
TEST(PdfObjects, ReferencesPlainAndOdd)
{
    const struct {
        const char *text;
        qint32 number, generation;
        int end; // where the reading stops
    } cases[] = {
        {"12 0 R ", 12, 0, 6},
        {"1  0\n\tR]", 1, 0, 7},
        {"123456789 65535 R", 123456789, 65535, 17},
        {"0000000012 0 R", 12, 0, 14},
        {"1234567890 0 R", 1234567890, 0, 14},
        {"9999999999 7 R", 0, 7, 14},
        {"1 5R", 1, 0, 4},
        {"7 R>>", 7, 0, 3},
        {"3\f4\vR", 3, 4, 5},
    };
    for (const auto &c : cases) {
        Parsed p(c.text);
        ASSERT_TRUE(p.object) << c.text;
        ASSERT_EQ(p.object->kind, PDFObject::Kind_Reference) << c.text;
        const auto *ref = static_cast<PDFObject_Reference *>(p.object.get());
        EXPECT_EQ(ref->number, c.number) << c.text;
        EXPECT_EQ(ref->generation, c.generation) << c.text;
        EXPECT_EQ(p.t.pos, c.end) << c.text;
    }
}

// Names, the common ones taken from a table, keep their bytes exactly; near misses too.
TEST(PdfObjects, NamesKeepTheirBytes)
{
    const char *names[] = {"Type", "Typ", "Types", "TYPE", "N", "Nx", "Pages", "Page", "Pag",
                           "FlateDecode", "FlateDecod", "Name#20x", "BitsPerComponent", "First"};
    for (const char *name : names) {
        Parsed p(QByteArray("<< /") + name + " /" + name + " >>");
        ASSERT_TRUE(p.object) << name;
        ASSERT_EQ(p.object->kind, PDFObject::Kind_Dictionary) << name;
        const auto *dict = static_cast<PDFObject_Dictionary *>(p.object.get());
        ASSERT_EQ(dict->entries.size(), 1u) << name;
        EXPECT_EQ(dict->entries.begin()->first, QByteArray(name));
        EXPECT_TRUE(dict->HasNameValue(name, name)) << name;
    }
}

TEST(PdfObjects, LongArraysAreReadInLinearTime)
{
    // Without reusing the look-ahead each number scanned to the "]" (quadratic).
    QByteArray text("[");
    for (int i = 0; i < 200000; ++i)
        text += QByteArray::number(i % 1000) + ' ';
    text += "1 0 R 0.5]";
    Parsed p(text);
    ASSERT_TRUE(p.Array());
    ASSERT_EQ(p.Array()->items.size(), 200000u + 2);
    EXPECT_EQ(IntOf(p.Array()->items[199999].get()), 999);
    EXPECT_EQ(p.Array()->items[200000]->kind, PDFObject::Kind_Reference);
    EXPECT_EQ(p.Array()->items[200001]->kind, PDFObject::Kind_Real);
}

TEST(PdfObjects, NestingIsBounded)
{
    for (const char *open : {"[", "<<"}) {
        QByteArray deep;
        for (int i = 0; i < 100000; ++i)
            deep += open;
        Parsed p(deep);
        EXPECT_FALSE(p.t.Failure().isEmpty()) << open;
    }
    QByteArray fine("<</A ");
    for (int i = 0; i < 100; ++i)
        fine += '[';
    for (int i = 0; i < 100; ++i)
        fine += ']';
    fine += ">>";
    EXPECT_TRUE(Parsed(fine).object);
}

TEST(PdfObjects, ObjectScanFindsObjectsWhereverTheyStand)
{
    Table one("%PDF-1.4\n1 0 obj<</Type/Page>>endobj\n");
    EXPECT_TRUE(one.ok);
    ASSERT_TRUE(one.At(1));
    EXPECT_TRUE(static_cast<PDFObject_Dictionary *>(one.At(1))->HasNameValue("Type", "Page"));

    Table two("%PDF-1.4\n1 0 obj\n5\nendobj 2 0 obj\n7\nendobj\n" kTrailer);
    EXPECT_TRUE(two.ok);
    EXPECT_EQ(IntOf(two.At(1)), 5);
    EXPECT_EQ(IntOf(two.At(2)), 7);

    // An incremental update: the later definition wins.
    Table update("%PDF-1.4\n1 0 obj\n5\nendobj\nxref\ntrailer\n1 0 obj\n6\nendobj\n" kTrailer);
    EXPECT_EQ(IntOf(update.At(1)), 6);

    // The bare "null" as a whole object and a missing endobj make the file unreadable.
    EXPECT_FALSE(Table("%PDF-1.4\n5 0 obj\nnull\nendobj\n").ok);
    EXPECT_FALSE(Table("%PDF-1.4\n5 0 obj\n5\n").ok);
}

// Object headers and their endobj as files write them and as they should not: each object
// lands under the number the line by line reading gives it.
TEST(PdfObjects, HeadersAndEndsPlainAndOdd)
{
    const struct {
        const char *objects;
        int number, value;
    } cases[] = {
        {"1 0 obj\n42\nendobj\n", 1, 42},
        {"1 0 obj\r\n42\r\nendobj\r\n", 1, 42},
        {"1 0 obj\r42\rendobj\r", 1, 42},
        {"1 0 obj 42 endobj\n", 1, 42},
        {"7  0 obj\n42\nendobj\n", 7, 42},
        {"0000000007 0 obj\n42\nendobj\n", 7, 42},
        {"3 12 obj\n42\nendobj \n", 3, 42},
        {"4 0 obj\n42\n  endobj\n", 4, 42},
        {"5 0 obj\n42\nendobj 6 0 obj\n43\nendobj\n", 6, 43},
        {"% 9 0 obj\n5 0 obj\n42\nendobj\n", 5, 42},
        {"9 0 obj\n41\nendobj\n9 0 obj\n42\nendobj\n", 9, 42},
        {"12345678901 0 obj\n42\nendobj\n", 0, 42},
        {"2 0 objx\n41\nendobj\n3 0 obj\n42\nendobj\n", 2, -999},
    };
    for (const auto &c : cases) {
        Table table(QByteArray("%PDF-1.4\n") + c.objects + kTrailer);
        EXPECT_TRUE(table.ok) << c.objects;
        EXPECT_EQ(IntOf(table.At(c.number)), c.value) << c.objects;
    }
    Table dict("%PDF-1.4\n1 0 obj<</A 42>>\nendobj\n2 0 obj <</B 43>>\nendobj\n" kTrailer);
    ASSERT_TRUE(dict.At(1) && dict.At(2));
    EXPECT_EQ(IntOf(static_cast<PDFObject_Dictionary *>(dict.At(1))->Value("A")), 42);
    EXPECT_EQ(IntOf(static_cast<PDFObject_Dictionary *>(dict.At(2))->Value("B")), 43);
    EXPECT_EQ(dict.t.Objects().size(), 2u);
}

TEST(PdfObjects, StreamLengthIsHealed)
{
    const QByteArray payload("0123456789ABCDEFGHIJ");
    const struct {
        QByteArray length;
        QByteArray expected;
    } cases[] = {
        {"20", payload},
        {"10", payload},                  // too short: endstream search
        {"-5", payload},                  // negative
        {"2147483647", payload},          // far past the end
        {"3 0 R", payload},               // an object read later
        {"", payload},                    // none
    };
    for (const auto &c : cases) {
        QByteArray file = "%PDF-1.4\n1 0 obj\n<< " + (c.length.isEmpty() ? QByteArray()
                                                                         : "/Length " + c.length)
                          + " >>\nstream\n" + payload + "\nendstream\nendobj\n3 0 obj\n20\nendobj\n" kTrailer;
        Table t(file);
        ASSERT_TRUE(t.ok) << c.length.constData();
        PDFObject *o = t.At(1);
        ASSERT_TRUE(o && o->kind == PDFObject::Kind_Stream) << c.length.constData();
        EXPECT_EQ(static_cast<PDFObject_Stream *>(o)->Data(), c.expected) << c.length.constData();
    }
    // A CR before "endstream" stays part of the data when CR LF ends it.
    Table crlf("%PDF-1.4\n1 0 obj\n<< >>\nstream\nabc\r\nendstream\nendobj\n");
    EXPECT_EQ(static_cast<PDFObject_Stream *>(crlf.At(1))->Data(), QByteArray("abc\r"));
    // A stream without endstream cannot be read.
    EXPECT_FALSE(Table("%PDF-1.4\n1 0 obj\n<< /Length 3 >>\nstream\nabc\nendobj\n").ok);
}

TEST(PdfObjects, ObjectStreamsExpandInFileOrder)
{
    const QByteArray inner("11 0 12 3 42 (hi)");
    // Object 11 defined plainly before the object stream is replaced by it; object 12
    // defined after it replaces the one inside.
    QByteArray file = "%PDF-1.4\n11 0 obj\n1\nendobj\n5 0 obj\n<< /Type /ObjStm /N 2 /First 9 "
                      "/Length "
                      + QByteArray::number(inner.size()) + " >>\nstream\n" + inner
                      + "\nendstream\nendobj\n12 0 obj\n(later)\nendobj\n";
    Table t(file);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(IntOf(t.At(11)), 42);
    ASSERT_TRUE(t.At(12));
    EXPECT_EQ(static_cast<PDFObject_String *>(t.At(12))->value, QByteArray("later"));

    // A header that lies about its offsets stops the expansion, not the file.
    Table bad("%PDF-1.4\n5 0 obj\n<< /Type /ObjStm /First 4 /Length 8 >>\nstream\n1 99999\n\nendstream\nendobj\n");
    EXPECT_TRUE(bad.ok);
    EXPECT_FALSE(bad.At(1));
}

TEST(PdfObjects, LookupsResolveReferencesAndKinds)
{
    Table t("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Missing 9 0 R >>\nendobj\n"
            "2 0 obj\n<< /Type /Pages /Count 1 >>\nendobj\n");
    PDFObject_Dictionary *catalog = t.t.FindDictionaryByName("Type", "Catalog");
    ASSERT_TRUE(catalog);
    EXPECT_TRUE(t.t.GetDictEntry(catalog, "Pages", PDFObject::Kind_Dictionary));
    EXPECT_FALSE(t.t.GetDictEntry(catalog, "Pages", PDFObject::Kind_Array));
    EXPECT_FALSE(t.t.GetDictEntry(catalog, "Missing", PDFObject::Kind_Dictionary));
    EXPECT_EQ(t.t.Objects().size(), 2u); // a lookup adds nothing
}
