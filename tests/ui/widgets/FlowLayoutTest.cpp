// The flow layout's rows on real widgets.
#include "ui/widgets/FlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Lays out five fixed-size widgets in a host that is never shown, by calling setGeometry directly,
// and checks positions, sizes and out-of-range indexes.
TEST(FlowLayout, WrapsItemsIntoRowsAndGivesAWideItemARowOfItsOwn)
{
    QWidget host;
    auto *flow = new FlowLayout(5, 10, 4);
    host.setLayout(flow);
    QVector<QWidget *> items;
    for (int width : {60, 60, 60, 300, 60}) {
        auto *w = new QWidget;
        w->setFixedSize(width, 20);
        // The layout is already set on host, so the widget becomes a child of host and is deleted
        // with it.
        flow->addWidget(w);
        items << w;
    }
    ASSERT_EQ(flow->count(), 5);
    flow->setGeometry(QRect(0, 0, 220, 400));
    // 5 + 60 + 10 + 60 + 10 + 60 = 205 fits in 220 - 5; the 300 wide one gets a row alone.
    EXPECT_EQ(items[0]->geometry(), QRect(5, 5, 60, 20));
    EXPECT_EQ(items[1]->geometry(), QRect(75, 5, 60, 20));
    EXPECT_EQ(items[2]->geometry(), QRect(145, 5, 60, 20));
    // Rows are 20 high and 4 apart: 5 + 20 + 4 = 29, then 53.
    EXPECT_EQ(items[3]->geometry(), QRect(5, 29, 300, 20));
    EXPECT_EQ(items[4]->geometry(), QRect(5, 53, 60, 20));
    EXPECT_EQ(flow->heightForWidth(220), 53 + 20 + 5);
    EXPECT_EQ(flow->minimumSize(), QSize(300 + 10, 20 + 10));
    EXPECT_EQ(flow->takeAt(9), nullptr);
    EXPECT_EQ(flow->itemAt(-1), nullptr);
}

} // namespace
