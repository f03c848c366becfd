// The three-answer message box, answered by key presses.
#include "core/platform/AskThreeWay.h"
#include "ui/mainwindow/ThreeWayBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the box and presses key in it once it is up.
int Answer(int defaultIndex, Qt::Key key, QMessageBox **seen = nullptr)
{
    // The box has no parent, so this pointer is its only owner and deletes it when the function
    // returns.
    std::unique_ptr<QMessageBox> box(MakeThreeWayBox(nullptr, QStringLiteral("Alarm"),
                                                     QStringLiteral("The controller reported an alarm."),
                                                     QStringLiteral("Reset"), QStringLiteral("Ignore"),
                                                     QStringLiteral("Help"), defaultIndex));
    // The box is gone once Answer() has returned, so the caller must not follow this pointer.
    // Passing it also switches on the checks below that no button is the default.
    if (seen)
        *seen = box.get();
    // Queued before the box runs, because RunThreeWayBox() returns only when the box is closed;
    // the timer fires inside the box's own event loop. The captured locals outlive that run.
    QTimer::singleShot(0, [&] {
        if (seen) {
            EXPECT_EQ(box->defaultButton(), nullptr);
        }
        for (QAbstractButton *b : box->buttons())
            if (seen) {
                EXPECT_FALSE(static_cast<QPushButton *>(b)->isDefault());
            }
        QTest::keyClick(box.get(), key);
        // Without this a key that chooses nothing would leave the box open and the test would
        // hang.
        if (box->isVisible()) // the key chose nothing
            box->reject();
    });
    return RunThreeWayBox(*box);
}

} // namespace

TEST(ThreeWayBox, ButtonsInOrderWithTheirRoles)
{
    std::unique_ptr<QMessageBox> box(MakeThreeWayBox(nullptr, QStringLiteral("t"), QStringLiteral("x"),
                                                     QStringLiteral("A"), QStringLiteral("B"),
                                                     QStringLiteral("C"), 0));
    const QList<QAbstractButton *> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 3);
    QStringList roles;
    for (QAbstractButton *b : buttons)
        roles << b->text() + QLatin1Char(':') + QString::number(box->buttonRole(b));
    // Sorted so that the comparison does not hang on the order in which buttons() lists them.
    roles.sort();
    EXPECT_EQ(roles, (QStringList{QStringLiteral("A:%1").arg(QMessageBox::AcceptRole),
                                  QStringLiteral("B:%1").arg(QMessageBox::RejectRole),
                                  QStringLiteral("C:%1").arg(QMessageBox::ActionRole)}));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_GE(box->minimumWidth(), 500);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("A"));
}

TEST(ThreeWayBox, EnterTakesTheDefaultAndEscapeTheSecond)
{
    EXPECT_EQ(Answer(2, Qt::Key_Return), 2);
    EXPECT_EQ(Answer(0, Qt::Key_Return), 0);
    // Escape goes to the button with the reject role, index 1, although the default here is 0.
    EXPECT_EQ(Answer(0, Qt::Key_Escape), 1);
    QMessageBox *box = nullptr;
    // Index 5 matches none of the buttons 0 to 2, so Return chooses nothing and Answer() rejects
    // the box, which counts as the second answer.
    EXPECT_EQ(Answer(5, Qt::Key_Return, &box), 1) << "no default: nothing chosen, closed";
}

// With no handler set no box is run: a default from 0 to 2 is returned as it is, and 7, which
// names no button, gives 1, the same answer as closing the box.
TEST(ThreeWayBox, WithoutAHandlerTheDefaultAnswers)
{
    SetAskThreeWayHandler(nullptr);
    EXPECT_EQ(AskThreeWay(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b"),
                          QStringLiteral("c"), 2),
              2);
    EXPECT_EQ(AskThreeWay(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b"),
                          QStringLiteral("c"), 7),
              1);
}
