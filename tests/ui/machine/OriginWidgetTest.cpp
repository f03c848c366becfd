// The nine-point origin picker driven by clicks.
#include "ui/widgets/NumericFields.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Looks the button up by its object name, which makes those names part of what these tests rely
// on. The result is null when no such child exists.
QRadioButton *Button(OriginWidget &w, const char *name)
{
    return w.findChild<QRadioButton *>(QLatin1String(name));
}

} // namespace

TEST(OriginPicker, StartsBottomLeftAndEveryClickReports)
{
    OriginWidget w;
    w.show();
    int h = -1, v = -1;
    w.GetOrigin(h, v);
    // h counts columns from the left and v rows from the top, both 0 to 2, so (0, 2) is bottom
    // left.
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(Button(w, "rb_BL")->isChecked());

    QSignalSpy spy(&w, &OriginWidget::originChanged);
    // rb_MM comes twice on purpose: clicking the point that is already checked must report again.
    const struct
    {
        const char *name;
        int h, v;
    } clicks[] = {{"rb_MM", 1, 1}, {"rb_MM", 1, 1}, {"rb_UR", 2, 0}, {"rb_BM", 1, 2}, {"rb_ML", 0, 1}};
    for (const auto &c : clicks) {
        QRadioButton *b = Button(w, c.name);
        ASSERT_NE(b, nullptr) << c.name;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        ASSERT_FALSE(spy.isEmpty()) << c.name;
        // Taking the record out leaves the spy empty after a single report, so the check in the
        // next round needs a fresh signal.
        const QList<QVariant> args = spy.takeLast();
        EXPECT_EQ(args.value(0).toInt(), c.h) << c.name;
        EXPECT_EQ(args.value(1).toInt(), c.v) << c.name;
        EXPECT_TRUE(b->isChecked());
    }
}

TEST(OriginPicker, SetOriginChecksWithoutSignalAndKeepsOutOfRangeValues)
{
    OriginWidget w;
    QSignalSpy spy(&w, &OriginWidget::originChanged);
    w.SetOrigin(2, 0);
    EXPECT_TRUE(Button(w, "rb_UR")->isChecked());
    int h = -1, v = -1;
    w.GetOrigin(h, v);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 0);
    // Column 3 lies outside 0 to 2. It is kept as given and read back unchanged, while no button
    // is left checked.
    w.SetOrigin(3, 1);
    w.GetOrigin(h, v);
    EXPECT_EQ(h, 3);
    for (QRadioButton *b : w.findChildren<QRadioButton *>())
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_TRUE(spy.isEmpty());

    w.SetCompact();
    EXPECT_TRUE(w.findChild<QGroupBox *>(QStringLiteral("grpOrigin"))->title().isEmpty());
    EXPECT_EQ(w.frameShape(), QFrame::NoFrame);
}
