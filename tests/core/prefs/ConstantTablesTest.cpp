/*
 * Pins the fixed texts, style sheets, dash patterns, colours and laser type maps that
 * ConstantTables.h supplies. The tests call plain functions and compare their results with
 * literals, so they share no state and need no order. Lookups are also tried just outside their
 * known range, where the answer must be -1.
 */
#include "core/prefs/ConstantTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ConstantTables, Texts)
{
    // acos(0) is half of pi, so the doubled value must match Pi exactly, with no tolerance.
    EXPECT_EQ(Pi, 2.0 * std::acos(0.0));
    EXPECT_EQ(DefaultProfileKey(), QStringLiteral("**default**"));
    EXPECT_EQ(DefaultProfileName(), QStringLiteral("Default"));
    EXPECT_EQ(DefaultProfileIcon(), QStringLiteral("profile_logo"));
    EXPECT_EQ(ShowAtStartKey(), QStringLiteral("**ShowAtStart**"));
    // The prefix is an opening group, an opening character class and a backslash, followed
    // directly by the 52 template letters. Splitting it at index 3 checks both parts.
    EXPECT_EQ(TemplatePatternPrefix().left(3), QStringLiteral("([\\"));
    EXPECT_EQ(TemplatePatternPrefix().mid(3), TemplateLetters());
    EXPECT_EQ(TemplateLetters().size(), 52);
    EXPECT_EQ(TemplateNumberChars(), QStringLiteral("-+.0123456789"));
    EXPECT_EQ(TemplateNameChars(), QStringLiteral("_abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(BundleManifestTextKeys(),
              QStringList({"action", "name", "filename", "source", "group", "icon", "link-name", "link-filename"}));
    EXPECT_EQ(BundleManifestNumberKeys(), QStringList({"size"}));
}

TEST(ConstantTables, MainStyleSheetLinesAndFontScaleVariant)
{
    const QString sheet = MainStyleSheet();
    ASSERT_TRUE(sheet.endsWith(QLatin1Char('\n')));
    // The final newline is cut off first; otherwise split would add an empty entry and the count
    // would be 21 instead of 20.
    const QStringList lines = sheet.left(sheet.size() - 1).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines.at(0), QStringLiteral("QCheckBox{ min-height: 1.25em; }"));
    EXPECT_EQ(lines.at(3), QStringLiteral("QCheckBox::indicator:unchecked { image: url(:/res/icons/switch-off-128-r.png); } "));
    EXPECT_EQ(lines.at(14), QStringLiteral("QDockWidget::title { "));
    EXPECT_EQ(lines.at(17), QStringLiteral("background:  qlineargradient(x1:0, y1:0, x2:1, y2:0, stop: 0 rgb(0,0,0), "
                                           "stop: 0.6 rgb(190,50,50), stop: 1 rgb(220,120,50) ); "));
    EXPECT_EQ(lines.at(19), QStringLiteral("} "));
    // A lost brace in one of the joined lines would show up here as unequal counts.
    EXPECT_EQ(sheet.count(QLatin1Char('{')), sheet.count(QLatin1Char('}')));

    // The first size goes to widgets and the status bar, the second to menus, and both rules are
    // appended after the unchanged sheet.
    EXPECT_EQ(MainStyleSheetWithFontSizes(13, 15),
              sheet + QStringLiteral("QWidget, QStatusBar {font-size: 13px}\nQMenu {font-size: 15px}"));
    EXPECT_TRUE(KeyEditFocusStyle().startsWith(QStringLiteral("QLineEdit { background: #c0ffc0; ")));
    EXPECT_EQ(KeyEditNormalStyle(),
              QStringLiteral("QLineEdit { outline, border-color: #404040; border-width: 2px; padding: 1px; }"));
}

TEST(ConstantTables, DashPatternChoice)
{
    EXPECT_EQ(DashContrast(), QVector<double>({20, 20}));
    // Mode 5 gives a dash of 3 and a gap of 1, while modes 0 and 4 give 7.5 and 2.5. A set bit
    // appends four more entries as long as the gap, so {3, 1} becomes {3, 1, 1, 1, 1, 1}.
    const struct
    {
        int mode;
        bool bit;
        QVector<double> dash;
    } cases[] = {
        {5, false, {3, 1}},
        {5, true, {3, 1, 1, 1, 1, 1}},
        {0, false, {7.5, 2.5}},
        {4, true, {7.5, 2.5, 2.5, 2.5, 2.5, 2.5}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarkedOutlineDash(c.mode, c.bit), c.dash) << c.mode << c.bit;
    EXPECT_EQ(DashToolLayer(), MarkedOutlineDash(5, false));

    // Hue and saturation are equal in both calls; the outline turns from white to black between
    // value 80 and value 81.
    EXPECT_EQ(ContrastOutlineColor(QColor::fromHsv(0, 255, 80)), QColor(Qt::white));
    EXPECT_EQ(ContrastOutlineColor(QColor::fromHsv(0, 255, 81)), QColor(Qt::black));
}

TEST(ConstantTables, GalvoTables)
{
    EXPECT_EQ(GalvoLaserTypeNames().value(2), QStringLiteral("UV/YAG"));
    EXPECT_EQ(GalvoLaserTypeNames().size(), 4);
    // The size matters because value() returns false for an absent key, so a lost entry above 3
    // would pass the loop below.
    ASSERT_EQ(GalvoFiberTypeSupported().size(), 14);
    EXPECT_EQ(GalvoFiberTypeSupported().keys().last(), 13);
    for (int t = 0; t < 14; ++t)
        EXPECT_EQ(GalvoFiberTypeSupported().value(t), t <= 3) << t;
    ASSERT_EQ(GalvoFiberSourceNames().size(), 14);
    EXPECT_EQ(GalvoFiberSourceNames().value(0), QStringLiteral("RAYCUS"));
    EXPECT_EQ(GalvoFiberSourceNames().value(4), QStringLiteral("QUANTEL_M20HF"));
    EXPECT_EQ(GalvoFiberSourceNames().value(13), QStringLiteral("Orion Laser"));

    // The mapping is not one to one: types 1 and 2 both give 2. Numbers without an entry, here 5
    // and -1, give -1.
    const int laser[][2] = {{0, 0}, {1, 2}, {2, 2}, {3, 1}, {4, 3}, {5, -1}, {-1, -1}};
    for (const auto &c : laser)
        EXPECT_EQ(EzcadLaserType(c[0]), c[1]) << c[0];
    // The order differs between the two numberings, for example 2 becomes 0 and 0 becomes 2, so
    // the value can't be passed through unchanged.
    const int fiber[][2] = {{2, 0}, {7, 1}, {0, 2}, {1, 3}, {3, 4}, {6, 7}, {8, 8}, {13, 13}, {14, -1}, {-1, -1}};
    for (const auto &c : fiber)
        EXPECT_EQ(EzcadFiberType(c[0]), c[1]) << c[0];
    EXPECT_EQ(EzcadFiberTypeMap().size(), 14);
    EXPECT_EQ(UnsupportedLaserTypeText().arg(4), QStringLiteral("Laser type 4 is not currently supported.<br/>"));
}

} // namespace
