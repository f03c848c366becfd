/*
 * Checks the readers and writers for elements that keep their content in a Value attribute, and
 * the comparison of version strings. The readers work on single elements and a target with a
 * preset value, which has to survive a failed read. The writers' output is compared as text, then
 * cut short and passed to the child loop.
 */
#include "core/document/VersionStamp.h"
#include "core/document/XmlValues.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Runs read on the first element of xml; returns its result.
template <class T, class Read>
bool ReadFirst(const QString &xml, T &target, Read read)
{
    // A new stream reader stands before the root element, so it has to step onto it before the
    // attributes can be read.
    QXmlStreamReader r(xml);
    r.readNextStartElement();
    return read(r, target);
}

} // namespace

TEST(XmlValues, TypedReaders)
{
    struct Case { const char *xml; bool intOk; int i; bool floatOk; float f; bool boolOk; bool b; };
    // Neither value occurs as a result in the table, so finding it afterwards proves that a failed
    // read left the target alone. A bool has no spare value; it starts as true.
    const int keepI = -9;
    const float keepF = -9.5f;
    const Case cases[] = {
        {"<k Value=\"0\"/>", true, 0, true, 0.0f, true, false},
        {"<k Value=\"5\"/>", true, 5, true, 5.0f, true, true},
        {"<k Value=\"-12\"/>", true, -12, true, -12.0f, true, true},
        {"<k Value=\"2.5e3\"/>", false, keepI, true, 2500.0f, false, true},
        {"<k Value=\"True\"/>", false, keepI, false, keepF, false, true},
        {"<k Value=\"\"/>", false, keepI, false, keepF, false, true},
        {"<k Value=\"99999999999\"/>", false, keepI, true, 99999999999.0f, false, true},
        {"<k Other=\"1\" Value=\"3\"/>", false, keepI, false, keepF, false, true},
        {"<k/>", false, keepI, false, keepF, false, true},
        {"<k Value=\"1,5\"/>", false, keepI, false, keepF, false, true},
    };
    for (const Case &c : cases) {
        // The targets are set again for each row, so a value read from one row cannot pass as the
        // kept value of the next.
        int i = keepI;
        float f = keepF;
        bool b = true;
        EXPECT_EQ(ReadFirst(c.xml, i, XmlReadValueInt), c.intOk) << c.xml;
        EXPECT_EQ(i, c.i) << c.xml;
        EXPECT_EQ(ReadFirst(c.xml, f, XmlReadValueFloat), c.floatOk) << c.xml;
        EXPECT_FLOAT_EQ(f, c.f) << c.xml;
        EXPECT_EQ(ReadFirst(c.xml, b, XmlReadValueBool), c.boolOk) << c.xml;
        EXPECT_EQ(b, c.b) << c.xml;
    }
    QString s = "old";
    // An empty Value is valid for a string, although the number and bool readers refuse it.
    EXPECT_TRUE(ReadFirst("<k Value=\"\"/>", s, XmlReadValueString));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(ReadFirst("<k Value=\"a &amp; b\"/>", s, XmlReadValueString));
    EXPECT_EQ(s, "a & b");
    // Attribute names are case-sensitive, so value is not taken for Value.
    EXPECT_FALSE(ReadFirst("<k value=\"x\"/>", s, XmlReadValueString));
}

TEST(XmlValues, WritersGiveWhatReadersTake)
{
    // Without a second argument six significant digits are kept: 1234567 becomes 1.23457e+06.
    EXPECT_EQ(FormatFloatG(1234567), "1.23457e+06");
    EXPECT_EQ(FormatFloatG(0.00001), "1e-05");
    EXPECT_EQ(FormatFloatG(3), "3");
    EXPECT_EQ(FormatFloatG(double(0.1f)), "0.1");
    // As a double, 0.1f is about 0.1000000015; eight digits round this to 0.10000000 and the
    // trailing zeros are dropped.
    EXPECT_EQ(FormatFloatG(double(0.1f), 8), "0.1");
    EXPECT_EQ(FormatFloatG(1.0 / 3.0, 8), "0.33333333");

    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement("r");
    XmlWriteValueInt(w, "i", -4);
    XmlWriteValueBool(w, "b", true);
    XmlWriteValueFloat(w, "f", 2.5f);
    XmlWriteValue(w, "s", "<\"x\">");
    w.writeEndElement();
    EXPECT_EQ(out, "<r><i Value=\"-4\"/><b Value=\"1\"/><f Value=\"2.5\"/>"
                   "<s Value=\"&lt;&quot;x&quot;&gt;\"/></r>");

    // The child loop passes content and unknown elements, and stops at a truncation.
    QXmlStreamReader r(out.left(out.size() - 4) + "<x><y/>text</x>"); // no root end
    r.readNextStartElement();
    QStringList seen;
    // The callback takes just the name and reads no further, so the loop itself has to pass over
    // the content of x; y is not reported.
    XmlForEachChild(r, [&seen](QXmlStreamReader &c) { seen << c.name().toString(); });
    EXPECT_EQ(seen, (QStringList{"i", "b", "f", "s", "x"}));
    EXPECT_TRUE(r.hasError());
}

TEST(VersionStamp, ComparesThreeNumericParts)
{
    // Parts are compared as numbers, so 0.10.0 is above 0.9.17 because 10 > 9. A string without
    // exactly three numeric parts gives false, even 1.6, while the leading zero in 1.6.03 is
    // accepted.
    struct Case { const char *version; bool atLeast; };
    const Case cases[] = {
        {"0.9.16", false}, {"0.9.17", true}, {"1.0.0", true},  {"0.10.0", true},
        {"1.6", false},    {"", false},      {"0.9.x", false}, {"1.6.03", true},
        {"0.9.17.1", false}, {"0..17", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsVersionAtLeast(c.version, "0.9.17"), c.atLeast) << c.version;
    // The required version needs three parts as well.
    EXPECT_FALSE(IsVersionAtLeast("0.9.17", "0.9"));
}
