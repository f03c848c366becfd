// The controller file list and the target file name prompt, on a Vantorex 3 that is the
// G-code emulator's console on a pseudo-terminal.
#include "tests/ui/machine/MachineRig.h"
#include "CoreGui/laser/TargetFilenamePrompt.h"
#include "core/platform/AskYesNo.h"
#include "tests/laser/dsp/DspTestLinks.h"
#include "tests/support/emulator/DspEmulatorProcess.h"
#include "laser/vantorex/Protocol_Vantorex.h"
#include "ui/machine/GetTargetFilenameDialog.h"
#include "ui/machine/LaserFilesWidget.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace machinetest;

namespace {

// Drives the controller file list and the file name prompt, and judges them by what the emulator
// logged as well as by the widgets. FileRig starts the emulated controller with three stored jobs,
// makes it the current one in App() and shows the panel; Console() then reads the log and Names()
// the list. The list has to be refreshed before rows can be selected. One test works the name
// dialog without a controller, and the last uses a Ruida emulator, which addresses files by
// position. The App() pointers and the handlers are global, so they are cleared before the objects
// behind them go.
struct FileRig : VantorexRig
{
    FileRig()
        : VantorexRig({QStringLiteral("--file"), QStringLiteral("/jobs/ALPHA.gcode=G0"),
                       QStringLiteral("--file"), QStringLiteral("/jobs/BETA.gcode=G1"),
                       QStringLiteral("--file"), QStringLiteral("/jobs/GAMMA.gcode=G2")})
    {
        // The panel is never handed a controller directly, so the current one has to be in App()
        // before the panel is shown.
        App().CurrentProtocol = &v3;
        App().CurrentDeviceProfile = &profile;
        panel.show();
    }
    ~FileRig()
    {
        // Runs before the panel and the base are destroyed, so no global still points at them
        // afterwards. It also covers a test that an ASSERT ended early.
        SetTargetFilenamePromptHandler(nullptr);
        App().CurrentProtocol = nullptr;
        App().CurrentDeviceProfile = nullptr;
    }
    // The two groups are joined one after the other, so positions in the result give the order of
    // lines within one group only, not between a command and a "FILE" line.
    QStringList Console() { return Log("C ") + Log("FILE "); }
    // Column 1 holds the name; column 0 holds the position, counted from 1.
    QStringList Names()
    {
        QStringList out;
        for (int i = 0; i < panel.twFiles->topLevelItemCount(); ++i)
            out << panel.twFiles->topLevelItem(i)->text(1);
        return out;
    }
    // Clears first, so exactly the given rows end up selected. Rows count from 0 and must exist,
    // because topLevelItem() returns null for others.
    void Select(const QList<int> &rows)
    {
        panel.twFiles->clearSelection();
        for (int r : rows)
            panel.twFiles->topLevelItem(r)->setSelected(true);
    }

    LaserFilesWidget panel;
};

} // namespace

TEST(FileList, ListsRunsByTheListedNameAndEnablesByTheSelection)
{
    FileRig rig;
    ASSERT_TRUE(rig.v3.IsConnected());
    rig.panel.UpdateRunButton();
    EXPECT_EQ(rig.panel.pbRun->text(), QStringLiteral("Queue"));
    QTest::mouseClick(rig.panel.pbRefresh, Qt::LeftButton);
    // Names are listed without folder and extension: "/jobs/ALPHA.gcode" shows as "ALPHA".
    ASSERT_EQ(rig.Names(), QStringList({"ALPHA", "BETA", "GAMMA"}));
    EXPECT_EQ(rig.panel.twFiles->topLevelItem(2)->text(0), QStringLiteral("3"));
    EXPECT_FALSE(rig.panel.pbDownload->isVisible());

    // Deleting accepts several rows, while running needs exactly one.
    rig.Select({0, 2});
    EXPECT_TRUE(rig.panel.pbDelete->isEnabled());
    EXPECT_FALSE(rig.panel.pbRun->isEnabled());
    rig.Select({1});
    EXPECT_TRUE(rig.panel.pbRun->isEnabled());
    EXPECT_FALSE(rig.panel.pbCalcTime->isEnabled()); // this controller computes no run time
    QTest::mouseClick(rig.panel.pbRun, Qt::LeftButton);
    // To run the file, the listed name "BETA" has to become the full stored path again.
    EXPECT_TRUE(rig.Console().contains(QStringLiteral("C M23 /jobs/BETA.gcode")))
        << rig.Console().join('\n').toStdString();
}

TEST(FileList, DeleteAsksWithNoAsTheDefaultAndShiftDeletesHighestFirst)
{
    FileRig rig;
    ASSERT_TRUE(rig.v3.IsConnected());
    rig.panel.RefreshList();
    ASSERT_EQ(rig.Names().size(), 3);
    rig.Select({0, 2});
    {
        ModalCatcher boxes;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QString informative;
        // Set before the click, because the checks right after the click already need what it
        // records. An ASSERT in here leaves only the lambda, not the test.
        boxes.onModal = [&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_TRUE(box);
            defaultButton = box->standardButton(box->defaultButton());
            informative = box->informativeText();
            QTest::keyClick(box, Qt::Key_Return); // takes the default
        };
        QTest::mouseClick(rig.panel.pbDelete, Qt::LeftButton);
        EXPECT_EQ(boxes.titles, QStringList({QStringLiteral("Delete file(s)?")}));
        EXPECT_EQ(defaultButton, QMessageBox::Cancel);
        EXPECT_EQ(informative, QStringLiteral("Are you sure you want to delete the selected files?"));
    }
    // Neither the list nor the log may show a deletion after the default answer.
    EXPECT_EQ(rig.Names().size(), 3);
    for (const QString &l : rig.Console())
        EXPECT_FALSE(l.startsWith(QLatin1String("C rm"))) << l.toStdString();

    // Shift skips the question. The catcher is out of scope by now, so nothing would answer a box
    // here.
    QTest::mouseClick(rig.panel.pbDelete, Qt::LeftButton, Qt::ShiftModifier);
    const QStringList console = rig.Console();
    // indexOf() gives -1 for a missing line. Once gamma is known to be found, alpha being greater
    // proves both that it was sent and that it came second, so the higher row went first.
    const int gamma = console.indexOf(QStringLiteral("C rm /jobs/GAMMA.gcode"));
    const int alpha = console.indexOf(QStringLiteral("C rm /jobs/ALPHA.gcode"));
    ASSERT_GE(gamma, 0) << console.join('\n').toStdString();
    EXPECT_GT(alpha, gamma);
    EXPECT_EQ(rig.Names(), QStringList({"BETA"}));
}

TEST(FileList, UploadAsksForThePlainNameTheJobIsStoredUnder)
{
    FileRig rig;
    ASSERT_TRUE(rig.v3.IsConnected());
    // Makes the prompt use the real dialog with the panel as parent. The rig's destructor removes
    // the handler before the panel is destroyed.
    InstallTargetFilenameDialog(&rig.panel);
    // The data is six bytes long including the line end, which is the 6 in the "FILE" line
    // expected below.
    rig.panel.SetUploadHandler([&rig] { rig.v3.UploadJob(QByteArrayLiteral("G0 X1\n"), 1, 0); });
    ModalCatcher dialogs;
    // Both start as true, so the test fails if the dialog never appears and the lambda never runs.
    bool okForPath = true, okForLineEnd = true;
    dialogs.onModal = [&](QWidget *w) {
        auto *d = qobject_cast<GetTargetFilenameDialog *>(w);
        ASSERT_TRUE(d);
        QPushButton *ok = d->buttonBox->button(QDialogButtonBox::Ok);
        EXPECT_FALSE(d->defaultOverwrite->isEnabled());
        EXPECT_EQ(d->defaultOverwrite->toolTip(), TargetFilenameOverwriteTip());
        EXPECT_EQ(d->leEdit->selectedText(), d->leEdit->text()); // typing replaces it
        QTest::keyClicks(d->leEdit, QStringLiteral("../OTHER"));
        // The button state is only noted here and checked after the upload, so the dialog can go
        // on to a valid name and close.
        okForPath = ok->isEnabled();
        // A line edit takes no line break from the keyboard, so the text is set directly, and OK
        // has to refuse it.
        d->leEdit->setText(QStringLiteral("A\nB"));
        okForLineEnd = ok->isEnabled();
        d->leEdit->setText(QStringLiteral("NEWJOB"));
        QTest::mouseClick(ok, Qt::LeftButton);
    };
    QTest::mouseClick(rig.panel.pbUpload, Qt::LeftButton);
    EXPECT_EQ(dialogs.titles, QStringList({QStringLiteral("Enter a name for the target file")}));
    EXPECT_FALSE(okForPath);
    EXPECT_FALSE(okForLineEnd);
    EXPECT_TRUE(rig.Console().contains(QStringLiteral("FILE /jobs/NEWJOB.gcode 6")))
        << rig.Console().join('\n').toStdString();
    // The list shows the new file without a refresh by the test, so the upload button has to
    // update it.
    EXPECT_TRUE(rig.Names().contains(QStringLiteral("NEWJOB")));
}

TEST(TargetFilenameDialog, CutsAtTheMaximumKeepsLatin1AndCancelKeepsTheCallersValues)
{
    GetTargetFilenameDialog dialog;
    dialog.Setup(QStringLiteral("Name"), QStringLiteral("File: "), "JOB", 8, true, true);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Name"));
    EXPECT_EQ(dialog.lblLabel->text(), QStringLiteral("File: "));
    EXPECT_TRUE(dialog.defaultOverwrite->isEnabled());
    // Eleven characters are typed against a maximum of 8, so the last three are dropped.
    QTest::keyClicks(dialog.leEdit, QStringLiteral("ABCDEFGHIJK"));
    EXPECT_EQ(dialog.leEdit->text(), QStringLiteral("ABCDEFGH"));
    // Three characters: "Z", an e with acute accent and the euro sign. The name is stored as
    // Latin-1, one byte each: the accented letter becomes \xe9, and the euro sign, which Latin-1
    // lacks, becomes "?".
    dialog.leEdit->setText(QString::fromUtf8("Z\xc3\xa9\xe2\x82\xac"));
    dialog.defaultOverwrite->setChecked(false);
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.nameBytes, QByteArray("Z\xe9?"));
    EXPECT_FALSE(dialog.overwrite);

    // Through the prompt: Cancel leaves the caller's name and flag.
    GetTargetFilenameDialog parent;
    InstallTargetFilenameDialog(&parent);
    // No onModal is set, so the dialog is closed without being accepted and the prompt returns
    // false.
    ModalCatcher dialogs;
    QByteArray name = "KEEP";
    bool overwrite = true;
    EXPECT_FALSE(PromptTargetFilename(nullptr, QStringLiteral("T"), QStringLiteral("L"), 8, name,
                                      overwrite, true));
    EXPECT_EQ(dialogs.titles, QStringList({QStringLiteral("T")}));
    EXPECT_EQ(name, QByteArray("KEEP"));
    EXPECT_TRUE(overwrite);
    // No rig cleans up in this test, and the handler was installed with a local dialog as parent,
    // so it has to go before that dialog does.
    SetTargetFilenamePromptHandler(nullptr);
}

// A Ruida addresses its files by position: a position that no longer holds the listed file
// is not run or deleted.
TEST(FileList, PositionThatNoLongerHoldsTheListedFileIsNotUsed)
{
    QStringList args = dsptest::RuidaRegisters(0x6500);
    // Done before the files are appended, so only register arguments can be changed.
    args.replaceInStrings(QStringLiteral("0400=6"), QStringLiteral("0400=0"));
    for (const char *f : {"A=1000", "B=2000", "C=3000"})
        args << QStringLiteral("--file") << QLatin1String(f);
    // Declared before the link, so the emulator outlives the connection to it.
    kxtest::DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0], args);
    ASSERT_TRUE(emulator.Ready());
    dsptest::RuidaOnUdp r(emulator.Port());
    ASSERT_TRUE(r.ruida.Connect());
    App().CurrentProtocol = &r.ruida;
    auto lines = [&emulator](const char *prefix) {
        QStringList out;
        for (const QString &l : emulator.LogLines())
            if (l.startsWith(QLatin1String(prefix)))
                out << l;
        return out;
    };
    LaserFilesWidget panel;
    panel.show();
    panel.RefreshList();
    ASSERT_EQ(panel.twFiles->topLevelItemCount(), 3);
    panel.twFiles->topLevelItem(2)->setSelected(true); // "C", third as listed
    EXPECT_TRUE(panel.pbCalcTime->isEnabled());
    // The row index counts from 0 and the controller's positions from 1, so row 2 is run as "RUN
    // 3".
    QTest::mouseClick(panel.pbRun, Qt::LeftButton);
    EXPECT_EQ(lines("RUN"), QStringList({QStringLiteral("RUN 3")}));

    // Someone removes "A" at the machine: "C" now sits at the second place.
    ASSERT_TRUE(r.ruida.DeleteFileByIndex(0));
    QStringList notices;
    // The handler below captures nothing, so it reaches the local list through a static pointer.
    // The handler is removed before the list goes out of scope.
    static QStringList *sink;
    sink = &notices;
    SetAskYesNoHandler([](const QString &title, const QString &, bool, bool) {
        *sink << title;
        // Answers yes to everything, so a run or deletion that stays away was stopped by the
        // position check and not by the answer.
        return true;
    });
    // The panel still shows three rows with "C" third, but the controller now holds only "B" and
    // "C", so the third position is gone.
    QTest::mouseClick(panel.pbRun, Qt::LeftButton);
    QTest::mouseClick(panel.pbDelete, Qt::LeftButton, Qt::ShiftModifier);
    SetAskYesNoHandler(nullptr);
    EXPECT_EQ(lines("RUN").size(), 1);
    // This one deletion is the test's own DeleteFileByIndex(0) above; the panel's click added
    // none.
    EXPECT_EQ(lines("DELETE"), QStringList({QStringLiteral("DELETE 1 1")}));
    // One notice comes from the run and one from the deletion.
    EXPECT_EQ(notices, QStringList({QStringLiteral("File list changed"), QStringLiteral("File list changed")}));
    // The refresh after the refused deletion shows what the controller holds now.
    ASSERT_EQ(panel.twFiles->topLevelItemCount(), 2);
    EXPECT_EQ(panel.twFiles->topLevelItem(1)->text(1), QStringLiteral("C"));
    // The link is local to this test, so the global pointer is cleared before it is destroyed.
    App().CurrentProtocol = nullptr;
}
