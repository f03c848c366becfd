// Expressions and units typed into the numeric edit bar of the real window, checked by the
// size the selected shape reaches in the document.
#include "core/base/DisplayUnits.h"
#include "core/geometry/Rect2.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoStack.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"
#include "ui/mainwindow/EditController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace {

// 50 x 20 mm.
const char kBarSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<path d=\"M10 10 L60 10 L60 30 L10 30 Z\" fill=\"none\" stroke=\"#ff0000\"/></svg>";

// Each test builds a rig of its own and so starts with the imported 50 x 20 mm bar selected and an
// empty undo history. Type() drives the field as the keyboard would, and ShapeWidth() reads the
// outcome from the document, so the field and the shape are checked apart.
struct TypingRig : WindowRig
{
    TypingRig()
    {
        EXPECT_TRUE(window->Host().Edits().ImportFile(Write("bar.svg", kBarSvg), Point2(100, 100), true, false))
            << gNotices.join('\n').toStdString();
        window->Form().actionSelect_All->trigger();
        // With the aspect unlocked, a typed width changes the width alone and leaves the height
        // out of it.
        window->Form().actionLock_Aspect->setChecked(false);
        window->Host().EditBar().EditOriginWidget()->SetOrigin(0, 2);
        // Emptied last, after the import, so that the step counts read later come from typed edits
        // only.
        ProgramUndoStack().Clear();
    }
    ~TypingRig()
    {
        // The display unit belongs to the program, not to the window, and would carry over into
        // the next test. SwitchUnits() toggles, so it may run only when a test ended in inches;
        // the window still exists here because the base class is destroyed after this body.
        if (!DisplayUnitsMetricDistance())
            window->Host().EditBar().SwitchUnits();
    }
    QNumEntry *Width() const { return window->Host().EditBar().SizeControl()->FirstEntry(); }
    // Replaces the width field's text by typing and presses Enter.
    void Type(const QString &text)
    {
        QNumEntry *field = Width();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // Only the nested brackets of the bad input test come this way: 10000 + 1 + 10000 = 20001
        // characters.
        if (text.size() > 100) {
            // Long text is pasted (Ctrl+V): key by key would only make the test slow.
            QApplication::clipboard()->setText(text);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(field, text);
        }
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Measured in millimetres whatever unit the field shows: typing 2 while in inches reads 50.8
    // here.
    float ShapeWidth() const { return ShapesBounds(window->Host().Core().Selection().Shapes()).width; }
};

} // namespace

TEST(NumberTyping, ExpressionsAndSuffixesInTheWidthSetTheShapesWidth)
{
    TypingRig rig;
    ASSERT_NEAR(rig.ShapeWidth(), 50, 1e-3);
    const struct
    {
        const char *typed;
        float width;
    } cases[] = {{"25.4mm", 25.4f}, {"2*(3+4)", 14.0f}, {"1in", 25.4f}, {"3cm + 2mm", 32.0f},
                 {"2*pi*10", 62.8319f}, {"80", 80.0f}};
    // The cases run on one shape, each starting from the width the last one left. No two
    // neighbours share a width (14 lies between the two 25.4 cases), so each entry is a real
    // change.
    for (const auto &c : cases) {
        rig.Type(QString::fromLatin1(c.typed));
        EXPECT_NEAR(rig.ShapeWidth(), c.width, 1e-3) << c.typed;
        EXPECT_TRUE(rig.Width()->IsValid()) << c.typed;
        EXPECT_NEAR(rig.Width()->Value(), c.width, 1e-3) << c.typed << ": the field shows the new width";
    }
    // One undo step for each of the six cases.
    EXPECT_EQ(ProgramUndoStack().undoList.count, 6);
}

TEST(NumberTyping, BadInputLeavesTheShapeAndShowsTheError)
{
    TypingRig rig;
    rig.Type(QStringLiteral("40"));
    ASSERT_NEAR(rig.ShapeWidth(), 40, 1e-3);
    const int steps = ProgramUndoStack().undoList.count;
    // The brackets balance and the value would be 1, yet the field has to refuse this depth and
    // survive it.
    const QString nested = QString(10000, QLatin1Char('(')) + QLatin1Char('1') + QString(10000, QLatin1Char(')'));
    // "%" is the remainder operator: "10 + 5%" lacks its right operand.
    for (const QString &bad : {QStringLiteral("10 + 5%"), QStringLiteral("2**"), QStringLiteral("1/0"), nested,
                               QStringLiteral("10MM"), QStringLiteral("1e400")}) {
        // Each refused text is typed over the one before, with no good value in between. "10MM"
        // differs from an accepted suffix only in its capitals, and 1e400 is beyond the range of a
        // double, which ends near 1.8e308.
        rig.Type(bad);
        // The message is cut to 12 characters, or a failure would print all the brackets.
        EXPECT_NEAR(rig.ShapeWidth(), 40, 1e-3) << bad.left(12).toStdString();
        EXPECT_EQ(ProgramUndoStack().undoList.count, steps);
        EXPECT_FALSE(rig.Width()->IsValid());
        EXPECT_EQ(rig.Width()->text(), bad) << "kept for mending";
        EXPECT_EQ(rig.Width()->toolTip(), rig.Width()->ErrorText());
        EXPECT_FALSE(rig.Width()->ErrorText().isEmpty());
    }
    // Mending it takes the value and clears the error.
    rig.Type(QStringLiteral("10 + 5%3"));
    // The remainder binds tighter than the plus: 5 % 3 = 2 and 10 + 2 = 12. Worked from left to
    // right it would be 15 % 3 = 0.
    EXPECT_NEAR(rig.ShapeWidth(), 12, 1e-3);
    EXPECT_TRUE(rig.Width()->ErrorText().isEmpty());
}

TEST(NumberTyping, UnitChangesBetweenMillimetresAndInches)
{
    TypingRig rig;
    rig.window->Host().EditBar().SwitchUnits();
    ASSERT_FALSE(DisplayUnitsMetricDistance());
    EXPECT_EQ(rig.Width()->Units(), 1);
    // Inches are shown with four decimals, 50 / 25.4 giving 1.9685; millimetres are shown with
    // three, as the 35.400 further down.
    EXPECT_EQ(rig.Width()->text(), QString::number(50 / 25.4, 'f', 4));
    // A bare number counts in the unit shown, so 2 means 2 in = 50.8 mm.
    rig.Type(QStringLiteral("2"));
    EXPECT_NEAR(rig.ShapeWidth(), 50.8, 1e-3);
    // A suffix overrides the shown unit: 25.4 mm is stored as such and the field then shows it as
    // one inch.
    rig.Type(QStringLiteral("25.4mm"));
    EXPECT_NEAR(rig.ShapeWidth(), 25.4, 1e-3);
    EXPECT_EQ(rig.Width()->text(), QStringLiteral("1.0000"));
    // A foot is 304.8 mm, and a quarter of it 76.2 mm.
    rig.Type(QStringLiteral("1ft/4"));
    EXPECT_NEAR(rig.ShapeWidth(), 76.2, 1e-3);
    // Terms of different units are converted before they are added: 25.4 + 10 = 35.4 mm.
    rig.Type(QStringLiteral("1in+1cm"));
    EXPECT_NEAR(rig.ShapeWidth(), 35.4, 1e-3);

    rig.window->Host().EditBar().SwitchUnits();
    ASSERT_TRUE(DisplayUnitsMetricDistance());
    EXPECT_EQ(rig.Width()->Units(), 0);
    EXPECT_EQ(rig.Width()->text(), QStringLiteral("35.400"));
    rig.Type(QStringLiteral("1in"));
    EXPECT_NEAR(rig.ShapeWidth(), 25.4, 1e-3);
}

TEST(NumberTyping, ShiftTabFromTheWidthGoesBackToTheYPosition)
{
    TypingRig rig;
    // Qt gives keyboard focus only within the active window, so hasFocus() would fail below
    // without this.
    QApplication::setActiveWindow(rig.window.get());
    rig.Width()->setFocus();
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still held.
    QTest::keyClick(rig.Width(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(rig.window->Host().EditBar().PositionControl()->SecondEntry()->hasFocus());
    rig.window->Host().EditBar().ScaleControl()->FirstEntry()->setFocus();
    QTest::keyClick(rig.window->Host().EditBar().ScaleControl()->FirstEntry(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(rig.window->Host().EditBar().SizeControl()->SecondEntry()->hasFocus());
}

TEST(NumberTyping, TheNumberEntryTestActionOpensThePageChooser)
{
    TypingRig rig;
    QString shown;
    // Queued before the action is triggered, because trigger() does not return until the modal
    // dialog closes. The timer fires in the dialog's own event loop, notes its name and closes it;
    // if no dialog came up, the name stays empty and the comparison fails.
    QTimer::singleShot(0, [&shown] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = dialog->objectName();
            dialog->reject();
        }
    });
    rig.window->Form().actionTest_QNumEntry->trigger();
    EXPECT_EQ(shown, QStringLiteral("NumericEntryDialog"));
}
