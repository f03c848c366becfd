// The program's Yes/No box: the answer each key gives, the icon, the window it stands over,
// and how AskYesNo hands a question with options to its handlers.
#include "core/platform/AskYesNo.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "ui/widgets/YesNoBox.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

// Each case opens a real modal box, presses one key in it and compares the answer. Default and
// Escape answers differ in the Escape and Enter cases where one could be mistaken for the other.
TEST(YesNoBox, KeysAnswerAsTheOptionsSay)
{
    struct Case
    {
        const char *what;
        bool defaultYes;
        bool escapeYes;
        AskYesNoOptions::Icon icon;
        Qt::Key key;
        bool answer;
    } cases[] = {
        {"Escape answers No", false, false, AskYesNoOptions::Icon::None, Qt::Key_Escape, false},
        {"Escape answers Yes when asked", false, true, AskYesNoOptions::Icon::None, Qt::Key_Escape, true},
        {"Enter takes the default No", false, true, AskYesNoOptions::Icon::None, Qt::Key_Return, false},
        {"Enter takes the default Yes", true, false, AskYesNoOptions::Icon::Warning, Qt::Key_Return, true},
        {"Y answers Yes", false, false, AskYesNoOptions::Icon::Warning, Qt::Key_Y, true},
        {"N answers No", true, true, AskYesNoOptions::Icon::Warning, Qt::Key_N, false},
    };
    QDialog owner;
    owner.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AskYesNoOptions options;
        options.escapeYes = c.escapeYes;
        options.icon = c.icon;
        options.parent = &owner;
        // Neither the Question icon nor a null parent is expected by a case, so these values fail
        // the checks if the callback never ran.
        QMessageBox::Icon icon = QMessageBox::Question;
        QWidget *parent = nullptr;
        QStringList buttons;
        // Set up before the box opens, because AskYesNoWithBox returns only once the box is
        // answered. The callback reads the box first, as the key press closes it.
        kxtest::OnNextModalDialog<QMessageBox>([&, key = c.key](QMessageBox *box) {
            icon = box->icon();
            parent = box->parentWidget();
            for (QAbstractButton *b : box->buttons())
                buttons.append(b->text());
            QTest::keyClick(box, key);
        });
        EXPECT_EQ(AskYesNoWithBox(QStringLiteral("Title"), QStringLiteral("Text"), c.defaultYes, options),
                  c.answer);
        EXPECT_EQ(icon, c.icon == AskYesNoOptions::Icon::Warning ? QMessageBox::Warning
                                                                 : QMessageBox::NoIcon);
        EXPECT_EQ(parent, &owner);
        // The order of message box buttons depends on the platform.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));
    }
}

namespace {

// The calls the two handlers below received, in order; static, so a test has to clear it first.
QStringList &Heard()
{
    static QStringList heard;
    return heard;
}

// Answers the opposite of the default, so that its answer cannot be mistaken for the fallback.
bool Plain(const QString &title, const QString &, bool question, bool defaultYes)
{
    Heard().append(QStringLiteral("plain %1 %2 %3").arg(title).arg(question).arg(defaultYes));
    return !defaultYes;
}

bool WithOptions(const QString &title, const QString &, bool defaultYes, const AskYesNoOptions &options)
{
    Heard().append(QStringLiteral("options %1 %2 %3").arg(title).arg(defaultYes).arg(options.escapeYes));
    return true;
}

} // namespace

// With no handler the default comes back, true and then false. The plain handler turns a default
// of false into true, and the options handler goes first even while the plain one is still set.
TEST(YesNoBox, OptionsGoToTheirHandlerElseThePlainOneElseTheDefault)
{
    Heard().clear();
    AskYesNoOptions options;
    options.escapeYes = true;
    EXPECT_TRUE(AskYesNo(QStringLiteral("none"), QString(), true, options));
    EXPECT_FALSE(AskYesNo(QStringLiteral("none"), QString(), false, options));
    SetAskYesNoHandler(Plain);
    EXPECT_TRUE(AskYesNo(QStringLiteral("a"), QString(), false, options));
    SetAskYesNoOptionsHandler(WithOptions);
    EXPECT_TRUE(AskYesNo(QStringLiteral("b"), QString(), false, options));
    // The handlers outlast the test, so both are taken out again for the tests that follow.
    SetAskYesNoOptionsHandler(nullptr);
    SetAskYesNoHandler(nullptr);
    EXPECT_EQ(Heard(), (QStringList{QStringLiteral("plain a 1 0"), QStringLiteral("options b 0 1")}));
}
