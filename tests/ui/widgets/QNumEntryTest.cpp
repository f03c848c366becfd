// The number field with units and expressions, and the widgets built around it, on real
// widgets driven by key and mouse events.
#include "core/base/LocaleSeparators.h"
#include "ui/widgets/ClickableLabel.h"
#include "ui/widgets/EditGenericNumberDialog.h"
#include "ui/widgets/NumericEntryDialog.h"
#include "ui/widgets/QNumEdit.h"
#include "ui/widgets/QNumEntry.h"
#include "ui/widgets/QXYControl.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Types into real number fields and checks the value, text, error state and signals that follow.
// FieldRig does most of the work: its Type method replaces the text, commits it with Enter and
// returns the field's value, which after bad text is the last good one. Units are passed as
// numbers: 0 is millimetres, 1 is inches and 2 is unit-less. Key input depends on focus, so the
// windows are shown and made active before typing. Listener collects what the composite widgets
// report, and the dialogs are run with a queued button click.
QLineEdit *EditOf(QAbstractSpinBox *box)
{
    return box->findChild<QLineEdit *>();
}

// Makes the protected stepEnabled callable, so a test can ask which arrows are live.
struct Probe : QNumEntry
{
    using QNumEntry::QNumEntry;
    using QNumEntry::stepEnabled;
};

// A field in a shown window, with a second widget to move the focus to.
struct FieldRig
{
    FieldRig()
    {
        auto *layout = new QVBoxLayout(&window);
        // The window owns both widgets as their parent; the raw pointers are valid as long as the
        // rig.
        field = new Probe(&window);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        field->SetValue(0);
        window.show();
        // Qt gives keyboard focus to a widget only in the active window, so this has to come
        // before setFocus.
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }
    // Types the text over the field's text and presses Enter.
    float Type(const QString &text)
    {
        field->setFocus();
        field->selectAll();
        // Clearing is a step of its own: for an empty text no key follows, and the old text would
        // otherwise stay selected and be committed again.
        QTest::keyClick(field, Qt::Key_Backspace);
        if (text.size() > 100) {
            // Long text is pasted (Ctrl+V): key by key would only make the test slow.
            QApplication::clipboard()->setText(text);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(field, text);
        }
        QTest::keyClick(field, Qt::Key_Return);
        return field->Value(true);
    }
    QWidget window;
    Probe *field;
    QLineEdit *other;
};

TEST(QNumEntry, RewritesUnitSuffixesOutsideUnitlessMode)
{
    // A suffix after a number becomes a product with a variable, which the evaluator can then
    // read. Names without a number before them, function names such as asin, and other letter
    // cases stay as typed. In 1'6" the result 1*f6*i runs the two parts together, so that text
    // fails to evaluate in a later test.
    const struct
    {
        const char *typed, *rewritten;
    } cases[] = {
        {"10mm", "10*m"},          {"2 in", "2 *i"},       {"1in+5mm", "1*i+5*m"},
        {"1ft+6in", "1*f+6*i"},    {"1'6\"", "1*f6*i"},     {"sin(30)*10", "sin(30)*10"},
        {"asin(1)+1in", "asin(1)+1*i"}, {"in", "in"},       {"3cm", "3*c"},
        {"MM", "MM"},              {"1In", "1In"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QNumEntry::RewriteUnitSuffixes(QString::fromLatin1(c.typed), 0), QString::fromLatin1(c.rewritten))
            << c.typed;
        // In unit-less mode the text must come back unchanged, suffixes included.
        EXPECT_EQ(QNumEntry::RewriteUnitSuffixes(QString::fromLatin1(c.typed), 2), QString::fromLatin1(c.typed));
    }
}

TEST(QNumEntry, TypedTextEvaluatesInTheFieldsUnit)
{
    FieldRig rig;
    // Each unit has its own range, step and number of decimals; the last argument says which unit
    // the call sets.
    rig.field->SetRange(-1000, 1000, 1, 2, 0);
    rig.field->SetRange(-100, 100, 0.0625f, 4, 1);
    // The result is in the field's unit: 1ft+6in is 304.8 + 152.4 = 457.2 in millimetres, while
    // 3cm in an inch field is 30 / 25.4. Angles are in degrees, so sin(30)*10 is 5. A comma
    // separates expressions and the last one counts, so 1,5 is 5.
    const struct
    {
        int units;
        const char *typed;
        double value;
    } cases[] = {
        {0, "25.4mm", 25.4}, {0, "1in", 25.4}, {0, "2*(3+4)", 14}, {0, "2 in", 50.8},
        {0, "1in+5mm", 30.4}, {0, "1ft+6in", 457.2}, {0, "1'", 304.8}, {0, "3cm", 30},
        {0, "2*i", 50.8}, {0, "sin(30)*10", 5}, {0, "1,5", 5}, {0, "2^-1 + -3", -2.5},
        {1, "1in", 1}, {1, "1ft", 12}, {1, "1'", 12}, {1, "3cm", 30 / 25.4}, {1, "25.4mm", 1},
        {1, "0.5", 0.5},
    };
    for (const auto &c : cases) {
        SetSpinBoxUnits(rig.field, c.units);
        EXPECT_NEAR(rig.Type(QString::fromLatin1(c.typed)), c.value, 1e-4) << c.typed;
        EXPECT_TRUE(rig.field->IsValid()) << c.typed;
        EXPECT_TRUE(rig.field->ErrorText().isEmpty()) << c.typed;
    }
}

TEST(QNumEntry, BadInputKeepsTheLastGoodValueAndShowsWhy)
{
    FieldRig rig;
    rig.field->SetRange(0, 10000, 1, 2, 0);
    rig.field->setToolTip(QStringLiteral("owner's tip"));
    rig.field->SetValue(12.5f);
    // 20001 characters: a valid expression in form, but nested so deeply that the field must
    // refuse it with an error.
    const QString nested = QString(10000, QLatin1Char('(')) + QLatin1Char('1') + QString(10000, QLatin1Char(')'));
    for (const QString &bad : {QStringLiteral("2**"), QStringLiteral("1/0"), QStringLiteral("10 + 5%"),
                               QStringLiteral("abc"), QStringLiteral("5m"), QStringLiteral("MM"),
                               QStringLiteral("In"), QStringLiteral("1'6\""), QStringLiteral(""),
                               QStringLiteral("  "), QStringLiteral("1e999"), QStringLiteral("sqrt(-1)"),
                               QString(5000, QLatin1Char('9')), nested}) {
        // 12.5 was set once before the loop, so it has to survive every round and not just the
        // first.
        EXPECT_FLOAT_EQ(rig.Type(bad), 12.5f) << bad.left(20).toStdString();
        EXPECT_FALSE(rig.field->IsValid());
        EXPECT_EQ(rig.field->text(), bad) << "the typed text stays to be mended";
        EXPECT_FALSE(rig.field->ErrorText().isEmpty());
        EXPECT_EQ(rig.field->toolTip(), rig.field->ErrorText());
        EXPECT_EQ(EditOf(rig.field)->palette().color(QPalette::Text), QColor(Qt::red));
        EXPECT_FLOAT_EQ(float(rig.field->value()), 12.5f);
    }
    // The loop ends on the nested text, so this is the message for that one.
    EXPECT_TRUE(rig.field->ErrorText().contains(QStringLiteral("Not a number")));
    // Leaving the field tells as well as Enter.
    rig.field->setFocus();
    rig.field->selectAll();
    QTest::keyClicks(rig.field, QStringLiteral("3+"));
    // Losing the focus commits the unfinished 3+ without Enter.
    rig.other->setFocus();
    EXPECT_FALSE(rig.field->IsValid());
    EXPECT_EQ(rig.field->toolTip(), rig.field->ErrorText());
    // A good value puts the owner's tip back.
    EXPECT_FLOAT_EQ(rig.Type(QStringLiteral("4")), 4.0f);
    EXPECT_EQ(rig.field->toolTip(), QStringLiteral("owner's tip"));
    EXPECT_NE(EditOf(rig.field)->palette().color(QPalette::Text), QColor(Qt::red));
    rig.Type(QStringLiteral("2**"));
    // Setting a value from the program also clears the error left by the typed text, with no key
    // pressed.
    rig.field->SetValue(7);
    EXPECT_TRUE(rig.field->ErrorText().isEmpty());
    EXPECT_EQ(rig.field->toolTip(), QStringLiteral("owner's tip"));
}

TEST(QNumEntry, ClampsFormatsAndConvertsBetweenUnits)
{
    FieldRig rig;
    rig.field->SetRange(0, 10000, 1, 2, 0);
    EXPECT_FLOAT_EQ(rig.Type(QStringLiteral("20000")), 10000.0f);
    EXPECT_EQ(rig.field->text(), QStringLiteral("10000.00"));
    // Every finite value past the range clamps alike, however far past the float it is kept in.
    for (const char *typed : {"1e20", "1e39", "1e308", "exp(100)", "-1e39", "-1e308"}) {
        const float want = typed[0] == '-' ? 0.0f : 10000.0f;
        EXPECT_FLOAT_EQ(rig.Type(QString::fromLatin1(typed)), want) << typed;
        EXPECT_TRUE(rig.field->IsValid()) << typed;
        EXPECT_TRUE(rig.field->ErrorText().isEmpty()) << typed;
    }
    rig.field->SetValue(25.4f);
    EXPECT_EQ(rig.field->text(), QStringLiteral("25.40"));
    // Switching units converts the value and uses the decimals of the new unit: 25.4 / 25.4 is
    // shown as 1.0000.
    SetSpinBoxUnits(rig.field, 1);
    EXPECT_EQ(rig.field->text(), QStringLiteral("1.0000"));
    EXPECT_NEAR(rig.field->ValueInUnits(0), 25.4, 1e-5);
    SetSpinBoxUnits(rig.field, 0);
    EXPECT_EQ(rig.field->text(), QStringLiteral("25.40"));
    // The field is in millimetres here, so 2 inches are stored as 2 * 25.4 = 50.8.
    rig.field->SetValueInUnits(2, 1);
    EXPECT_NEAR(rig.field->Value(), 50.8, 1e-5);
    EXPECT_NEAR(rig.field->ValueInUnits(1), 2, 1e-6);

    // Unit-less: no suffixes, the variables of the mode before.
    SetSpinBoxUnits(rig.field, 2);
    EXPECT_NEAR(rig.field->Value(), 50.8, 1e-5); // not converted
    // The suffix is not rewritten in this mode, so 10mm is bad input and 50.8 stays. Writing the
    // product out works: i is still 25.4 from the millimetre mode, and 10*i gives 254.
    EXPECT_FLOAT_EQ(rig.Type(QStringLiteral("10mm")), 50.8f);
    EXPECT_FALSE(rig.field->IsValid());
    EXPECT_FLOAT_EQ(rig.Type(QStringLiteral("10*i")), 254.0f);
    // Asking for inches does not convert a unit-less value, so this is 254 and not 10.
    EXPECT_NEAR(rig.field->ValueInUnits(1), 254, 1e-4);
}

TEST(QNumEntry, ArrowsStepWithinTheRangeAndReport)
{
    FieldRig rig;
    rig.field->SetRange(0, 10, 2, 2, 0);
    QSignalSpy finished(rig.field, &QAbstractSpinBox::editingFinished);
    rig.field->SetValue(9);
    // 9 + 2 would be 11, so the step stops at the maximum of 10.
    QTest::keyClick(rig.field, Qt::Key_Up);
    EXPECT_FLOAT_EQ(rig.field->Value(), 10.0f);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(rig.field->stepEnabled() & QAbstractSpinBox::StepUpEnabled);
    // A step at the limit leaves the value alone but still emits editingFinished, so the count
    // goes to 2.
    rig.field->stepBy(1);
    EXPECT_FLOAT_EQ(rig.field->Value(), 10.0f);
    EXPECT_EQ(finished.count(), 2);
    QTest::keyClick(rig.field, Qt::Key_Down);
    EXPECT_FLOAT_EQ(rig.field->Value(), 8.0f);
    // Set on the inner line edit to leave bad text uncommitted. Stepping is then off in both
    // directions, and stepBy neither reports nor replaces the text.
    EditOf(rig.field)->setText(QStringLiteral("2**"));
    EXPECT_EQ(rig.field->stepEnabled(), QAbstractSpinBox::StepNone);
    const int before = finished.count();
    rig.field->stepBy(1);
    EXPECT_EQ(finished.count(), before);
    EXPECT_EQ(rig.field->text(), QStringLiteral("2**"));
}

TEST(QNumEntry, ShiftTabGoesToItsTargetAndEditingKeysStayInTheField)
{
    FieldRig rig;
    rig.field->SetBackTabTarget(rig.other);
    rig.field->setFocus();
    QTest::keyClick(rig.field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(rig.other->hasFocus());

    // Delete edits the text and never fires the window's Delete; Ctrl shortcuts still work.
    QAction del(&rig.window), save(&rig.window);
    del.setShortcut(QKeySequence(Qt::Key_Delete));
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    rig.window.addAction(&del);
    rig.window.addAction(&save);
    QSignalSpy deleted(&del, &QAction::triggered), saved(&save, &QAction::triggered);
    rig.field->SetValue(123);
    rig.field->setFocus();
    QTest::keyClick(rig.field, Qt::Key_Home);
    // The cursor is at the start of 123.00, so Delete removes the 1. The action's count shows that
    // the field kept the key from the window's shortcut.
    QTest::keyClick(rig.field, Qt::Key_Delete);
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_EQ(rig.field->text(), QStringLiteral("23.00"));
    QTest::keyClicks(rig.field, QStringLiteral("m"));
    QTest::keyClick(rig.field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1);
}

TEST(QNumEntry, LocaleSeparatorsAreReadAsPointAndComma)
{
    FieldRig rig;
    rig.field->SetRange(0, 100, 1, 2, 0);
    // The separators are shared state outside the field. EXPECT does not leave the test on
    // failure, so Reset below is reached and later tests read a point and a comma again.
    LocaleSeparators::Set(QLatin1Char(','), QLatin1Char('.'));
    EXPECT_FLOAT_EQ(rig.Type(QStringLiteral("1,5mm")), 1.5f);
    LocaleSeparators::Reset();
    // The same characters now hold a separator between expressions, so the result is 5 and not
    // 1.5.
    EXPECT_FLOAT_EQ(rig.Type(QStringLiteral("1,5")), 5.0f);
}

// Declared before the widgets in the tests, so it outlives them while they hold its pointer.
struct Listener : QXYControlChange, QNumEditChange
{
    void OnXYChanged(QXYControl *, bool isX, float value) override { got.push_back({isX, value}); }
    void OnNumEditChanged(QNumEdit *, float value) override { turns.push_back(value); }
    std::vector<std::pair<bool, float>> got;
    std::vector<float> turns;
};

TEST(QXYControl, ReportsTypedValuesInMillimetres)
{
    Listener listener;
    QXYControl xy(&listener, nullptr);
    xy.SetRange(-1000, 1000, 1, 3, 0);
    xy.SetRange(-40, 40, 0.0625f, 4, 1);
    xy.SetValues(10, 20, 0);
    xy.show();
    QApplication::setActiveWindow(&xy);
    auto type = [](QNumEntry *entry, const QString &text) {
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, text);
        QTest::keyClick(entry, Qt::Key_Return);
    };
    type(xy.FirstEntry(), QStringLiteral("1in"));
    ASSERT_EQ(listener.got.size(), 1u);
    EXPECT_TRUE(listener.got[0].first);
    EXPECT_NEAR(listener.got[0].second, 25.4, 1e-5);

    xy.SetUnits(1);
    EXPECT_EQ(xy.findChild<QLabel *>(QStringLiteral("lblXPostfix"))->text(), QStringLiteral("in"));
    // 20 mm / 25.4 = 0.7874 inches, shown with the four decimals of the inch range.
    EXPECT_EQ(xy.SecondEntry()->text(), QStringLiteral("0.7874"));
    type(xy.SecondEntry(), QStringLiteral("1"));
    ASSERT_EQ(listener.got.size(), 2u);
    EXPECT_FALSE(listener.got[1].first);
    // The field shows inches, but the listener still gets millimetres: 1 * 25.4.
    EXPECT_NEAR(listener.got[1].second, 25.4, 1e-5);

    // A text that does not evaluate is not reported; the field shows why.
    type(xy.SecondEntry(), QStringLiteral("2**"));
    EXPECT_EQ(listener.got.size(), 2u);
    EXPECT_FALSE(xy.SecondEntry()->IsValid());

    // Clicking the postfix focuses its field with the text selected.
    xy.FirstEntry()->setFocus();
    QTest::mouseClick(xy.findChild<ClickableLabel *>(QStringLiteral("lblYPostfix")), Qt::LeftButton);
    EXPECT_TRUE(xy.SecondEntry()->hasFocus());
    EXPECT_EQ(EditOf(xy.SecondEntry())->selectedText(), xy.SecondEntry()->text());
    QSignalSpy clicked(xy.findChild<ClickableLabel *>(QStringLiteral("lblX")), &ClickableLabel::clicked);
    // A right click on the label must not count as a click.
    QTest::mouseClick(xy.findChild<ClickableLabel *>(QStringLiteral("lblX")), Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);

    // Without a listener nothing is reported, and nothing breaks.
    QXYControl alone;
    alone.SetValues(1, 2, 0);
    alone.show();
    type(alone.FirstEntry(), QStringLiteral("5"));
    EXPECT_FLOAT_EQ(alone.FirstEntry()->Value(), 5.0f);
}

TEST(QNumEdit, ReportsWhenTheTextDiffersFromTheProgramsValue)
{
    Listener listener;
    QNumEdit edit(&listener, nullptr);
    edit.SetDecimals(2);
    edit.SetRange(-360, 360);
    edit.SetValue(5);
    edit.show();
    QApplication::setActiveWindow(&edit);
    QDoubleSpinBox *box = edit.SpinBox();
    box->setFocus();
    // The text still matches the 5 set by the program, so Enter reports nothing.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(listener.turns.empty());
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("90"));
    QTest::keyClick(box, Qt::Key_Return);
    // The comparison is with the program's 5 and not with the last value reported, so a second
    // Enter on 90 reports again.
    QTest::keyClick(box, Qt::Key_Return); // again on a typed value
    ASSERT_EQ(listener.turns.size(), 2u);
    EXPECT_FLOAT_EQ(listener.turns[1], 90.0f);
}

TEST(NumberDialogs, PageChooserAndGenericValue)
{
    {
        NumericEntryDialog dialog;
        dialog.SetRange(0, 7);
        dialog.SetValue(3);
        dialog.SetLabel(QStringLiteral("Page number (0 to 7): "));
        // exec blocks, so the click is queued first and runs once the dialog's own event loop
        // starts.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.buttonBox->button(QDialogButtonBox::Ok)->click(); });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(dialog.Accepted());
        EXPECT_EQ(dialog.Value(), 3);
    }
    {
        NumericEntryDialog dialog;
        dialog.SetRange(0, 7);
        dialog.SetValue(5);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.buttonBox->button(QDialogButtonBox::Cancel)->click(); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_FALSE(dialog.Accepted());
        // After Cancel the value is 0 and not the 5 set before, so a caller has to check Accepted
        // first: 0 is also a valid page.
        EXPECT_EQ(dialog.Value(), 0);
    }
    EditGenericNumberDialog generic;
    generic.SetRange(-5, 5);
    // 9 is past the upper limit, so the dialog holds 5.
    generic.SetValue(9);
    EXPECT_FLOAT_EQ(generic.Value(), 5.0f);
    generic.SetValue(1.24f);
    EXPECT_FLOAT_EQ(generic.Value(), 1.2f); // one decimal
}

} // namespace
