// The origin corner widget, the scanning offsets file and the row entry dialog on their own.
#include "tests/ui/devicesettings/DeviceSettingsRig.h"
#include "ui/devicesettings/CornerWidget.h"
#include "ui/devicesettings/ReverseIntervalItemEntry.h"
#include "ui/devicesettings/ScanOffsetFile.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>

#include <cmath>

using namespace devset;

// Checks both directions in each round: a click must show up in GetCorner, and SetCorner must move
// both the reported corner and the checked button. Corners are index pairs of 0 or 2, so the
// starting corner (0, 2) goes with rb_BL.
TEST(CornerWidget, ButtonsAndCallsAgreeOnTheCorner)
{
    CornerWidget w;
    w.show();
    // Neither index can be -1, so a GetCorner that left its outputs untouched would fail the next
    // two checks.
    int h = -1, v = -1;
    w.GetCorner(h, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(w.rb_BL->isChecked());
    struct Case { QRadioButton *button; int h, v; };
    // Each round ends on the opposite corner, so the order decides what a click starts from. After
    // rb_UL (0, 0) the widget is left at (2, 2), which means rb_BR is clicked with its corner
    // already set and must stay checked.
    for (const Case &c : {Case{w.rb_UR, 2, 0}, Case{w.rb_UL, 0, 0}, Case{w.rb_BR, 2, 2}, Case{w.rb_BL, 0, 2}}) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        Click(c.button);
        EXPECT_TRUE(c.button->isChecked());
        w.GetCorner(h, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(v, c.v);
        w.SetCorner(c.h == 0 ? 2 : 0, c.v == 0 ? 2 : 0); // the opposite corner
        w.GetCorner(h, v);
        EXPECT_EQ(h, 2 - c.h);
        EXPECT_FALSE(c.button->isChecked());
    }
    w.SetTitle(QStringLiteral("Origin"));
    EXPECT_EQ(w.grpCorner->title(), QStringLiteral("Origin"));
}

TEST(ScanOffsetFile, WrittenRowsReadBackInOrder)
{
    // The larger speed comes first so that any sorting would show. All the values are exact in
    // binary, which lets the checks below use plain equality after the trip through text.
    const QVector<ReverseInterval> rows{{300.0f, 0.25f, -1.5f}, {100.0f, 0.125f, 0.0f}};
    const QByteArray bytes = ScanOffsetFile::Write(rows);
    EXPECT_TRUE(bytes.contains('\n')); // indented
    // Parsing with Qt directly pins the key names in the file; a round trip alone would still pass
    // if Write and Read changed a name together.
    const QJsonArray list = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("ScanOffsets")).toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject().value(QStringLiteral("Speed")).toDouble(), 300.0);
    QVector<ReverseInterval> back;
    QString error;
    ASSERT_TRUE(ScanOffsetFile::Read(bytes, back, &error)) << error.toStdString();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].Speed, 300.0f);
    EXPECT_EQ(back[0].StartAdjust, -1.5f);
    EXPECT_EQ(back[1].LineShift, 0.125f);
}

// Files from elsewhere: what is taken, what is refused (with a reason) and never half-read.
TEST(ScanOffsetFile, OutsideFilesAreTakenOrRefusedWhole)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool ok;
        QVector<ReverseInterval> rows;
    };
    // This non-zero row is the marker for untouched output: a refused file must leave it in place,
    // while an accepted one must replace it, even with an empty list.
    const QVector<ReverseInterval> kept{{1.0f, 2.0f, 3.0f}};
    // Inheritance runs row by row: the second row {200, 0.3} has no StartAdjust and takes 1 from
    // the row before, while a first row has nothing to inherit and gets 0. In the negative speed
    // case the good first row must not get through either.
    const QVector<Case> cases = {
        {"members in any order, others ignored",
         R"({"Other":1,"ScanOffsets":[{"StartAdjust":0.5,"Note":"x","LineShift":0.1,"Speed":50}]})", true,
         {{50.0f, 0.1f, 0.5f}}},
        {"a missing member takes the previous row's",
         R"({"ScanOffsets":[{"Speed":100,"LineShift":0.2,"StartAdjust":1},{"Speed":200,"LineShift":0.3}]})", true,
         {{100.0f, 0.2f, 1.0f}, {200.0f, 0.3f, 1.0f}}},
        {"elements that are no objects are skipped", R"({"ScanOffsets":[7,"a",{"Speed":10}]})", true,
         {{10.0f, 0.0f, 0.0f}}},
        {"no sorting, no merging", R"({"ScanOffsets":[{"Speed":20},{"Speed":10},{"Speed":10}]})", true,
         {{20.0f, 0, 0}, {10.0f, 0, 0}, {10.0f, 0, 0}}},
        {"an empty list", R"({"ScanOffsets":[]})", true, {}},
        {"empty", "", false, {}},
        {"not JSON", "{\"ScanOffsets\":[", false, {}},
        {"no object", "[1,2]", false, {}},
        {"no key", R"({"Offsets":[]})", false, {}},
        {"no list", R"({"ScanOffsets":{"Speed":1}})", false, {}},
        {"a negative speed", R"({"ScanOffsets":[{"Speed":10},{"Speed":-5}]})", false, {}},
        {"an absurd speed", R"({"ScanOffsets":[{"Speed":1e9}]})", false, {}},
        {"an overflowing number", R"({"ScanOffsets":[{"Speed":1e999}]})", false, {}},
        {"an absurd shift", R"({"ScanOffsets":[{"Speed":100,"LineShift":400}]})", false, {}},
        {"an absurd start", R"({"ScanOffsets":[{"Speed":100,"StartAdjust":-31}]})", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVector<ReverseInterval> rows = kept;
        QString error;
        EXPECT_EQ(ScanOffsetFile::Read(c.bytes, rows, &error), c.ok);
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0].Speed, 1.0f);
            continue;
        }
        // The size must match before the loop indexes c.rows. A failed ASSERT leaves the whole
        // test, so later cases would not run.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            // Values such as 0.1 have no exact binary form and pass through decimal text, hence
            // the comparison with a small float tolerance.
            EXPECT_FLOAT_EQ(rows[i].Speed, c.rows[i].Speed) << i;
            EXPECT_FLOAT_EQ(rows[i].LineShift, c.rows[i].LineShift) << i;
            EXPECT_FLOAT_EQ(rows[i].StartAdjust, c.rows[i].StartAdjust) << i;
        }
    }
    // JSON has no literal for NaN or infinity, so these go straight to the row check. NaN makes
    // every ordered comparison false, so a test of the form "value > limit" would let it through.
    EXPECT_FALSE(ScanOffsetFile::RowPlausible({std::nanf(""), 0, 0}));
    EXPECT_FALSE(ScanOffsetFile::RowPlausible({100, INFINITY, 0}));
    // The result is a zero-based index: the third row, with a start of 99, gives 2.
    EXPECT_EQ(ScanOffsetFile::FirstImplausibleRow({{1, 0, 0}, {2, 0, 0}, {3, 0, 99}}), 2);
}

TEST(ReverseIntervalItemEntry, ShowsDisplayUnitsAndStoresMillimetres)
{
    ScopedUnits inches(2);
    ReverseIntervalItemEntry entry;
    entry.Row = {254.0f, 2.54f, -25.4f};
    // The handler has to be registered before exec(), which blocks until the dialog closes; the
    // click on Ok inside it is what lets the test go on.
    kxtest::OnNextModalDialog<ReverseIntervalItemEntry>([](ReverseIntervalItemEntry *e) {
        EXPECT_NEAR(e->sbSpeed->value(), 10.0, 1e-3);
        EXPECT_NEAR(e->sbLineShift->value(), 0.1, 1e-4);
        EXPECT_EQ(e->lblSpeedUnits->text(), ShortSpeedUnitLabel);
        // Only the shift is edited: 0.2 in display units comes back as 0.2 * 25.4 = 5.08, while
        // speed and start must survive the conversion both ways within the tolerances below.
        e->sbLineShift->setValue(0.2);
        QTest::mouseClick(e->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ASSERT_EQ(entry.exec(), QDialog::Accepted);
    EXPECT_NEAR(entry.Row.Speed, 254.0f, 0.01f);
    EXPECT_NEAR(entry.Row.LineShift, 5.08f, 0.001f);
    EXPECT_NEAR(entry.Row.StartAdjust, -25.4f, 0.01f);
    EXPECT_EQ(entry.windowTitle(), QStringLiteral("Scan Offset Entry"));
}
