// The window's offset and copy along path commands on the real window: a preview, then one
// named undo step on OK and nothing on Cancel.
#include "ui/mainwindow/ToolController.h"
#include "core/shapes/OffsetBuilder.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/design/CopyAlongPathDialog.h"
#include "ui/design/OffsetDialog.h"
#include "ui/widgets/NumericFields.h"
#include "ui/mainwindow/DialogHostController.h"
#include "ui/mainwindow/FileController.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Clicks a standard button and lets the dialog finish closing. A dialog that deletes itself on
// closing is gone afterwards, so callers must not use such a pointer again.
void Press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which),
                      Qt::LeftButton);
    QApplication::processEvents();
    // processEvents does not by itself carry out deleteLater at this level, so the deferred
    // deletes are sent explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens the dialog through the window's action and returns the modeless dialog now showing, or
// null if none opened or it is of another type. Callers must check for null.
OffsetDialog *OpenOffset(CommandRig &rig)
{
    rig.window->findChild<QAction *>(QStringLiteral("actionOffset"))->trigger();
    auto *dialog = qobject_cast<OffsetDialog *>(rig.window->Host().Dialogs().ModelessDialog());
    if (dialog)
        QTest::qWait(30); // the first preview runs on a timer
    return dialog;
}

} // namespace

TEST(ShapeToolDialogs, OffsetPreviewThenOkIsOneStepAndCancelChangesNothing)
{
    CommandRig rig;
    Shape *square = rig.Square(10, 10, 10);
    rig.Select({square});
    OffsetDialog *dialog = OpenOffset(rig);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 10);
    // The square and one preview: previews are real top-level shapes in the document while the
    // dialog is open.
    EXPECT_EQ(rig.TopLevel().size(), 2); // 5 mm outward
    // Clicks near the left edge, on the indicator. A click in the middle of a wide button could
    // fall outside the part that reacts. The casts give the list one common element type.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(dialog->rbBoth),
                               static_cast<QAbstractButton *>(dialog->cbSelectResult)})
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    // Both directions now give two previews, which are there as soon as the value changes, with no
    // wait for the timer.
    dialog->sbDistance->setValue(2);
    EXPECT_EQ(rig.TopLevel().size(), 3);
    // Previews stay out of the undo history until OK.
    EXPECT_EQ(rig.Steps(), 0);
    Press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 1);
    ASSERT_EQ(rig.Steps(), 1);
    EXPECT_EQ(rig.Newest(), QStringLiteral("Offset shapes"));
    ASSERT_EQ(rig.TopLevel().size(), 3); // the previews gave way to the final shapes
    float widths[2] = {rig.TopLevel()[1]->Bounds().width, rig.TopLevel()[2]->Bounds().width};
    // The order of the two results is left open, so the widths are sorted first: 10 - 2 * 2 = 6
    // inward and 10 + 2 * 2 = 14 outward.
    std::sort(widths, widths + 2);
    EXPECT_NEAR(widths[0], 6, 0.05);
    EXPECT_NEAR(widths[1], 14, 0.05);
    // The results are selected and the source square at index 0 is not.
    EXPECT_EQ(rig.Selected(), rig.TopLevel().mid(1));
    // OK stores the choices in the preferences, which the reopened dialog reads back below.
    EXPECT_EQ(rig.prefs.OffsetDirection, 2);
    EXPECT_FLOAT_EQ(rig.prefs.OffsetDistance, 2);
    rig.Undo();
    EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{square}));

    // Opened again: the last accepted values; cancelled: nothing changes.
    rig.Select({square});
    dialog = OpenOffset(rig);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->rbBoth->isChecked());
    EXPECT_DOUBLE_EQ(dialog->sbDistance->value(), 2);
    // Changes the value without accepting it, so Cancel has both a preview to remove and a
    // distance it must not store.
    dialog->sbDistance->setValue(4);
    Press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{square}));
    EXPECT_EQ(rig.Steps(), 0);
    EXPECT_FLOAT_EQ(rig.prefs.OffsetDistance, 2);
}

TEST(ShapeToolDialogs, CopyAlongPathPreviewThenOkIsOneStepAndCancelChangesNothing)
{
    CommandRig rig;
    // A 2 mm square centred on the origin, which is also where the path starts.
    Shape *object = rig.Square(-1, -1, 2);
    Shape *line = rig.Line({0, 0}, {100, 0});
    // OK comes first and is undone, so the Cancel round meets the same two shapes and an empty
    // history.
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        rig.Select({object, line});
        // Starts at a value no count can give, so the check fails if the dialog never opens.
        int previews = -1;
        rig.window->Host().Tools().runCopyAlongPathDialog = [&](CopyAlongPathDialog &dialog) {
            dialog.show();
            dialog.sbCopies->setValue(5);
            // Counted while the dialog is open, less the object and the line.
            previews = rig.TopLevel().size() - 2;
            // Five copies along 100 mm leave four gaps of 100 / 4 = 25.
            EXPECT_DOUBLE_EQ(dialog.sbSpacing->value(), 25);
            Press(&dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            return dialog.result();
        };
        rig.window->findChild<QAction *>(QStringLiteral("actionCopy_Along_Path"))->trigger();
        // The object itself counts as one of the five, so four shapes are added. That is also why
        // OK leaves six at the top level.
        EXPECT_EQ(previews, 4);
        if (accept) {
            ASSERT_EQ(rig.Steps(), 1);
            EXPECT_EQ(rig.Newest(), QStringLiteral("Copy along path"));
            ASSERT_EQ(rig.TopLevel().size(), 6);
            // The last copy sits on the far end of the path, not one spacing short of it.
            EXPECT_NEAR(rig.TopLevel().last()->Bounds().Centre().x, 100, 1e-3);
            rig.Undo();
        }
        EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{object, line}));
        EXPECT_EQ(rig.Steps(), 0);
    }
}

// A new design while the offset dialog shows its preview: the dialog closes first and takes
// its preview out of the old design, which then goes; nothing is left pointing at it.
TEST(ShapeToolDialogs, ANewDesignClosesTheOffsetDialogBeforeItsPreviewGoes)
{
    CommandRig rig;
    Shape *square = rig.Square(10, 10, 10);
    rig.Select({square});
    // A QPointer turns null when the dialog is destroyed, so the test can ask about it afterwards
    // without touching freed memory.
    QPointer<OffsetDialog> dialog = OpenOffset(rig);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(rig.TopLevel().size(), 2); // the square and its preview
    rig.window->Host().Files().NewProject();
    // Checked before events are processed, so the dialog must be destroyed within NewProject and
    // not by a later deferred delete.
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(rig.window->Host().Dialogs().ModelessDialog(), nullptr);
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 1);
    QApplication::processEvents();
    // Runs whatever deletions are still queued, so that late access to the old design would happen
    // inside this test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rig.TopLevel().isEmpty());
}
