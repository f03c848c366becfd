/*
 * Expands variable text in its several forms: serial numbers, CSV fields, cut setting codes, and
 * the display text and QR payload that depend on a switch. The record table, the current record,
 * the speed unit and the switch are globals, so a test that changes them puts them back at its
 * end. The checks are EXPECT rather than ASSERT, so those last lines run even after a failed
 * check.
 */
#include "core/base/DisplayUnits.h"
#include "core/base/GlobalFlags.h"
#include "core/document/CutSetting.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/TextShape.h"
#include "core/shapes/VariableTextData.h"

#include <gtest/gtest.h>

TEST(VariableText, SerialFormats)
{
    struct Case { const char *format; int value; const char *expected; };
    // The number of places sets the width: 12345 in "dd" keeps only 45. A leading 0 asks for
    // padding, so 7 gives 007 with "0ddd" but 7 with "ddd". Places split by other text, as in
    // "d-d", give the error text, and a format without places comes back as it is.
    const Case cases[] = {
        {"0ddd", 7, "007"},     {"ddd", 7, "7"},         {"00d", 7, "07"},
        {"dd", 12345, "45"},    {"h", 255, "ff"},        {"H", 255, "FF"},
        {"'SN-'0dddd", 42, "SN-0042"}, {"d-d", 1, "bad serial format"},
        {"", 5, ""},            {"''d", 3, "'3"},        {"x0", 1, "x0"},
        {"'open", 1, "open"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextShape::FormatSerial(QString::fromLatin1(c.format), c.value),
                  QString::fromLatin1(c.expected))
            << c.format;
}

TEST(VariableText, CsvFields)
{
    VariableTextData &data = VariableTextData::Global();
    const auto saved = data.rows;
    data.rows = {{QStringLiteral("A"), QStringLiteral("B")}};
    struct Case { const char *pattern; int record; const char *expected; };
    // A missing field or record gives nothing, a field number too large to read gives "---", a
    // doubled percent sign gives one, and a lone one is dropped.
    const Case cases[] = {
        {"%1and%%", 0, "Band%"}, {"50%x", 0, "50x"}, {"%0", 0, "A"},
        {"%7", 0, ""}, {"%0", 3, ""}, {"%0", -1, ""}, {"%99999999999", 0, "---"},
        {"end%", 0, "end"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextShape::FormatCsvFields(QString::fromLatin1(c.pattern), c.record),
                  QString::fromLatin1(c.expected))
            << c.pattern;
    EXPECT_EQ(data.Field(0, 1), QStringLiteral("B"));
    EXPECT_EQ(data.Field(0, -1), QString());
    data.rows = saved;
}

TEST(VariableText, CutSettingCodes)
{
    CutSetting cut;
    cut.Primary().speed = 100.0f;
    cut.Primary().frequency = 20000;
    cut.Primary().numPasses = 3;
    cut.name = QStringLiteral("Cut A");
    TextShape t;
    t.cutSetting = &cut;
    const float savedScale = SpeedUnitScale;
    SpeedUnitScale = 1.0f;
    // The capital code adds the unit and the small one leaves it out. Quotes keep a letter from
    // being read as a code, and 20000 is shown as 20.0 in kHz.
    EXPECT_EQ(t.ExpandVariableText(QStringLiteral("S")),
              QStringLiteral("100 ") + SpeedUnitLabel);
    EXPECT_EQ(t.ExpandVariableText(QStringLiteral("s")), QStringLiteral("100"));
    EXPECT_EQ(t.ExpandVariableText(QStringLiteral("K")), QStringLiteral("20.0 kHz"));
    EXPECT_EQ(t.ExpandVariableText(QStringLiteral("k/n/c/'S'")), QStringLiteral("20.0/3/Cut A/S"));
    SpeedUnitScale = savedScale;
    // The setting is a local that the text only points to, so the pointer is cleared before both
    // go.
    t.cutSetting = nullptr;
}

TEST(VariableText, DisplayTextFollowsTheSwitch)
{
    VariableTextData &data = VariableTextData::Global();
    TextShape t;
    t.SetText(QStringLiteral("0ddd"));
    t.variableKind = 3;
    t.variableOffset = 2;
    data.current = 5;
    EvaluateVariableText = false;
    EXPECT_EQ(t.DisplayText(), QStringLiteral("0ddd"));
    EvaluateVariableText = true;
    // Current record 5 plus offset 2 gives 7, padded to three places.
    EXPECT_EQ(t.DisplayText(), QStringLiteral("007"));
    t.variableKind = 1;
    t.SetText(QStringLiteral("yyyy"));
    // The year depends on the day of the run, so only its length is checked.
    EXPECT_EQ(t.DisplayText().size(), 4);
    t.variableKind = 0;
    t.SetText(QStringLiteral("abc"));
    t.forceCase = true;
    EXPECT_EQ(t.DisplayText(), QStringLiteral("ABC"));
    EvaluateVariableText = false;
    data.current = 0;
}

TEST(VariableText, QrPayloadTakesTheRecordFields)
{
    VariableTextData &data = VariableTextData::Global();
    const auto saved = data.rows;
    data.rows = {{QStringLiteral("r0")}, {QStringLiteral("zwölf")}};
    data.current = 0;
    QrCodeShape qr;
    qr.payload = QByteArray("id=%0");
    qr.variableOffset = 1;
    EvaluateVariableText = true;
    EXPECT_EQ(qr.ExpandedPayload(), QByteArray("id=%0")); // not variable
    qr.variable = true;
    // Offset 1 on record 0 picks the second row. Its ö takes two bytes in UTF-8, so a payload in
    // another encoding would differ.
    EXPECT_EQ(qr.ExpandedPayload(), QStringLiteral("id=zwölf").toUtf8());
    EvaluateVariableText = false;
    EXPECT_EQ(qr.ExpandedPayload(), QByteArray("id=%0"));
    data.rows = saved;
}
