#include "app/CrashMessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

struct SeenBox
{
    bool found = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QList<QAbstractButton *> buttons;
    bool okIsDefault = false;
    bool hasParent = true;
    Qt::WindowFlags flags;
};

// Answers the next modal message box and records what it showed.
void ReadAndCloseNextBox(SeenBox &seen)
{
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return ReadAndCloseNextBox(seen);
        seen.found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->buttons();
        seen.okIsDefault = static_cast<QAbstractButton *>(box->defaultButton()) == box->button(QMessageBox::Ok);
        seen.hasParent = box->parentWidget() != nullptr;
        seen.flags = box->windowFlags();
        box->button(QMessageBox::Ok)->click();
    });
}

TEST(CrashMessageBox, PlainModalBoxWithOneOkButton)
{
    const struct
    {
        const char *format, *argument;
        QString text;
    } cases[] = {
        {"KerfXpert has crashed.\n\n", nullptr, QStringLiteral("KerfXpert has crashed.\n\n")},
        {"Signal %s caught", "SIGSEGV", QStringLiteral("Signal SIGSEGV caught")},
        {"100% \xC3\xA9", nullptr, QStringLiteral("100% é")},
    };
    for (const auto &c : cases) {
        SeenBox seen;
        ReadAndCloseNextBox(seen);
        ShowCrashMessage("Crash", c.format, c.argument);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, QStringLiteral("Crash"));
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        EXPECT_EQ(seen.buttons.size(), 1);
        EXPECT_TRUE(seen.okIsDefault);
        EXPECT_FALSE(seen.hasParent);
        EXPECT_TRUE(seen.flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
        EXPECT_EQ(seen.flags & Qt::WindowType_Mask, Qt::Dialog);
    }
}

} // namespace
