// Delete with locked shapes and a busy tool, the feeder's status mark, and the job build's
// progress dialog around its pre-flight question, all on the real window.
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/projectio/ShapesDocument.h"
#include "core/state/AppState.h"
#include "core/undo/UndoStack.h"
#include "jobs/CutPlan.h"
#include "laser/VendorGCodeProtocols.h"
#include "laser/dsp/DspProtocols.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "tests/ui/mainwindow/DeviceTypeRig.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/UITool.h"
#include "ui/machine/FeederOptions.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/EditController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QDialogButtonBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <utility>
#include <vector>

namespace {

// The tests drive the window's own actions and job gate, then read the results from the project,
// the recorded notices, the status line and the dialogs. Those that need a device use this rig to
// make one current before anything else; the delete tests do without. Questions and modal dialogs
// are answered by hooks that must be in place before the action or build that raises them.
struct DeviceRig : DeviceTypeRig
{
    bool Choose(const char *type)
    {
        // A 300 x 300 field leaves room for the square that the job test places at (100, 100).
        return MakeCurrent(type, [](DeviceProfile &d) { d.Width = d.Height = 300; });
    }
};

// Compared as a whole with the recorded notice, so a change of wording or line breaks has to be
// made here too.
const char kNote[] = "Locked shapes: Some shapes in your selection are locked.\nTo delete, select the shapes, "
                     "right-click, choose 'Unlock Selected Shapes'\nThen you can delete them as usual.";

TEST(DeleteCommand, LockedShapesStayAndAreExplainedOnce)
{
    WindowRig rig;
    for (const Point2 &at : {Point2(50, 50), Point2(150, 50), Point2(50, 150)})
        ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), at, true, false));
    QVector<Shape *> shapes = TopLevelShapes();
    ASSERT_EQ(shapes.size(), 3);
    shapes[0]->SetLocked(true);
    // One locked and one free shape are selected and the third is left out: only the free one
    // goes, 3 - 1 = 2.
    rig.window->Host().Core().SetSelection(shapes.mid(0, 2));
    // The list is global, so anything noted during the setup is dropped first.
    gNotices.clear();
    rig.window->Form().actionDelete->trigger();
    EXPECT_EQ(rig.Shapes(), 2); // the locked one stays
    EXPECT_EQ(gNotices, QStringList{kNote});
    // The first notice leaves this preference off, which keeps the second delete silent.
    EXPECT_FALSE(rig.prefs.ShowLockedShapesWarning);

    // Once only.
    gNotices.clear();
    // Now the locked shape and the remaining free one are selected; again only the free one goes.
    rig.window->Host().Core().SetSelection(TopLevelShapes());
    rig.window->Form().actionDelete->trigger();
    EXPECT_EQ(rig.Shapes(), 1);
    EXPECT_TRUE(gNotices.isEmpty());
}

TEST(DeleteCommand, DoesNothingWhileTheSelectionToolDragsAndSaysWhy)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    Shape *shape = TopLevelShapes().first();
    rig.window->Host().Core().SetSelection({shape});
    EditWindow &canvas = rig.window->Host().Canvas();
    const QPoint on = canvas.WorldToScreen(shape->Bounds().Centre()).toPoint();
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, on);
    // Without a busy tool the cases below would prove nothing.
    ASSERT_TRUE(canvas.Tool() && canvas.Tool()->IsBusy());
    const struct
    {
        QAction *action;
        const char *said;
    } cases[] = {
        {rig.window->Form().actionDelete, "Finish or cancel the current tool before Delete"},
        {rig.window->Form().actionCut, "Finish or cancel the current tool before Cut"},
    };
    for (const auto &c : cases) {
        // Emptied for each case, so that shapes copied earlier are not taken for the work of this
        // Cut.
        QApplication::clipboard()->clear();
        c.action->trigger();
        EXPECT_EQ(rig.Shapes(), 1) << c.said;
        EXPECT_EQ(rig.window->Host().Status().StatusLabel().text(), QLatin1String(c.said));
        // The clipboard may give no data object at all, hence the null test below.
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        EXPECT_FALSE(copied && copied->hasFormat(QLatin1String(kShapeListMimeType)))
            << "nothing is copied by a Cut that does not run";
    }
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, on);
    // The press and release may have changed the selection, so it is set again. The same action
    // now works, which shows that only the busy tool held it back.
    rig.window->Host().Core().SetSelection({shape});
    rig.window->Form().actionDelete->trigger();
    EXPECT_EQ(rig.Shapes(), 0);
}

TEST(FeederMark, FollowsTheFeederOptionsAtOnce)
{
    DeviceRig rig;
    ASSERT_TRUE(rig.Choose("Ruida"));
    ASSERT_TRUE(App().CurrentProtocol->SupportsFeeder());
    LaserStatus *status = rig.window->Form().lsLaserStatus;
    ASSERT_FALSE(status->Text().contains("(Auto Feed)"));
    for (const bool on : {true, false}) {
        // Registered in each pass, as it serves just the next dialog. Feeding is switched on first
        // and off second, so both changes of the mark are seen.
        kxtest::OnNextModalDialog<FeederOptions>([on](FeederOptions *d) {
            d->cbEnableFeeding->setChecked(on);
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        rig.window->Form().actionFeeder_Setup->trigger();
        // No events are processed between the trigger and this check: the mark has to be right
        // when the action returns.
        EXPECT_EQ(status->Text().contains("(Auto Feed)"), on) << status->Text().toStdString();
    }
}

TEST(JobBuild, ThePreflightQuestionIsAskedWithTheProgressDialogOutOfTheWay)
{
    DeviceRig rig;
    ASSERT_TRUE(rig.Choose("GRBL"));
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    // A lead-in of no length: the build asks whether to go on. The layer is the program's
    // own: it gets its lead-in back before the window stores the layers as it closes, so
    // that later windows of this process build without the question.
    struct LeadIns
    {
        // Runs before the window goes, since the object is declared after the rig, and also when
        // an ASSERT leaves the test early. If two shapes share a layer, the second entry holds the
        // changed values and the first the real ones; going backwards writes the real ones last.
        ~LeadIns()
        {
            for (auto k = kept.rbegin(); k != kept.rend(); ++k) { // the first value of a shared layer last
                k->first->Primary().leadIn = k->second.leadIn;
                k->first->Primary().leadLength = k->second.leadLength;
            }
        }
        std::vector<std::pair<CutSetting *, SubLayer>> kept;
    } restore;
    for (Shape *s : TopLevelShapes()) {
        ASSERT_TRUE(s->cutSetting);
        // The copy is taken before the two values below are changed.
        restore.kept.emplace_back(s->cutSetting, s->cutSetting->Primary());
        s->cutSetting->Primary().leadIn = true;
        s->cutSetting->Primary().leadLength = 0.0f;
    }
    JobGate &gate = rig.window->Host().Job().Jobs();
    QString asked;
    // -1 stands for a question that was never asked, as opposed to 0 for one asked with no dialog
    // present.
    int dialogs = -1;
    bool hidden = false;
    gate.askChoice = [&](const QString &title, const QString &, const QStringList &) {
        asked = title;
        const QList<QProgressDialog *> found = rig.window->findChildren<QProgressDialog *>();
        dialogs = found.size();
        // A missing dialog must not count as a hidden one, so the list has to hold something.
        hidden = !found.isEmpty() && !found.first()->isVisible();
        return 0; // Yes: build on
    };
    // Called after the hook is set and before the run; the title checked below shows that the hook
    // is still the one in use.
    rig.window->Host().Job().FillJobGate();
    CutPlan plan;
    EXPECT_TRUE(gate.Run(JobGate::PlanOnly, &plan)) << gate.lastError.toStdString();
    EXPECT_EQ(asked, "Troubleshooting");
    EXPECT_EQ(dialogs, 1); // the build's own progress dialog
    EXPECT_TRUE(hidden);
    // The search finds hidden children too, so an empty list means that the dialog was destroyed
    // and not just closed.
    EXPECT_TRUE(rig.window->findChildren<QProgressDialog *>().isEmpty()); // gone with the build
}

} // namespace
