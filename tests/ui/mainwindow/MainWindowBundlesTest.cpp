// The bundle commands of the real window, and bundle files opened through it.
#include "WindowRig.h"

#include "core/bundle/ZipActionModel.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/Folders.h"
#include "core/prefs/PrefsAppLink.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "ui/bundles/BundleExportDialog.h"
#include "ui/bundles/BundleImportDialog.h"
#include "ui/mainwindow/BundleController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/FileController.h"

#include <QAction>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Runs the export and import commands of a real window without a person at the dialogs. Each rig
// starts from emptied settings and documents folders and puts a hook in place of the bundle
// dialog's run, which records what was shown and then accepts or rejects it. The tests trigger a
// menu action or open a bundle file, then compare the recorded dialogs, the preferences and the
// current project with what they held before.
QString PlainBundle()
{
    return QDir::cleanPath(QString::fromUtf8(KX_TEST_DATA_DIR) + "/../../../core/bundle/data/plain.kxzip");
}

QString AbsurdBundle()
{
    return QDir::cleanPath(QString::fromUtf8(KX_TEST_DATA_DIR) + "/../../../core/bundle/data/absurd.kxzip");
}

struct BundleWindowRig : WindowRig
{
    // The base rig is built first, so the window already exists when the folders are emptied.
    // Removal takes the settings folder itself away too, hence the mkpath that follows.
    BundleWindowRig()
    {
        QDir(SettingsFolder()).removeRecursively();
        QDir(DocumentsFolder() + "/KerfXpert").removeRecursively();
        QDir().mkpath(SettingsFolder());
        // The hook shows the dialog and closes it in the same call, so no modal loop waits for a
        // click.
        window->Host().Bundles().runBundleDialog = [this](QDialog &dialog) {
            ++runs;
            dialog.show();
            titles << dialog.windowTitle();
            // Export dialogs fail this cast and add no rows. The sum runs over all import dialogs
            // of one rig, so a count is for a single import only while one has been shown.
            if (auto *import = qobject_cast<BundleImportDialog *>(&dialog))
                rows += import->Model().rowCount();
            accept ? dialog.accept() : dialog.reject();
        };
    }
    int runs = 0;
    int rows = 0;
    // Dialogs are rejected until a test sets this.
    bool accept = false;
    QStringList titles;
};

} // namespace

TEST(MainWindowBundles, ExportActionsOpenTheirDialogs)
{
    BundleWindowRig rig;
    Ui_MainWindow &form = rig.window->Form();
    form.actionExport_Bundle->trigger();
    form.actionExport_Vendor_Bundle->trigger();
    EXPECT_EQ(rig.titles, QStringList({"Export Bundle", "Export Vendor Bundle"}));
}

TEST(MainWindowBundles, ImportActionAndOpeningABundleFile)
{
    BundleWindowRig rig;
    QString chosen;
    // Captured by reference, so assigning chosen later changes what the next trigger gets.
    rig.window->Host().Bundles().chooseBundleToImport = [&chosen] { return chosen; };
    rig.window->Form().actionImport_Bundle->trigger();
    EXPECT_EQ(rig.runs, 0); // cancelled file choice

    chosen = PlainBundle();
    rig.window->Form().actionImport_Bundle->trigger();
    EXPECT_EQ(rig.titles, QStringList({"Bundle Import"}));
    EXPECT_EQ(rig.rows, 4);

    // Opening a bundle imports it and leaves the project alone.
    Project *before = CurrentProject();
    // The upper-case extension checks that a bundle is recognised whatever the case of its name.
    const QString upper = rig.folder + "/SETTINGS.KXZIP";
    QFile::copy(PlainBundle(), upper);
    rig.accept = true;
    EXPECT_TRUE(rig.window->Host().Files().OpenProject(upper, true, true));
    // One run from the rejected import above and one from this accepted one; the cancelled choice
    // added none.
    EXPECT_EQ(rig.runs, 2);
    EXPECT_EQ(CurrentProject(), before);
    EXPECT_EQ(rig.saveQuestions, 0);
    // The import went through the window: shortcuts, preferences and the library list.
    EXPECT_EQ(rig.window->Form().actionUndo->shortcut(), QKeySequence("Ctrl+Alt+Z"));
    EXPECT_EQ(rig.prefs.DefaultFontName, "Courier");
    EXPECT_TRUE(rig.prefs.MaterialLibraries.contains(DocumentsFolder() + "/KerfXpert/MaterialLibraries/Wood.ckx"));
}

// A bundle whose devices hold values the device settings would refuse, opened over a modified
// project: the refused devices are named with their values, none becomes the current device,
// and the project and its auto-save copy stay.
TEST(MainWindowBundles, DevicesWithRefusedValuesAreNamedAndTheProjectStays)
{
    BundleWindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    rig.window->Host().AutoSaves().AutoSave();
    const QString copy = rig.window->Host().AutoSaves().AutoSavePath();
    // Without this check, finding the copy missing at the end would not show that the import
    // removed it.
    ASSERT_TRUE(QFile::exists(copy));
    Project *design = CurrentProject();
    const int devices = rig.prefs.DeviceList.size();
    // An empty string stands for no current device, so the comparison below works in that case
    // too.
    const QString current = PrefsAppLink::CurrentDevice() ? PrefsAppLink::CurrentDevice()->GUID : QString();
    // The sound device is left out here: an imported device becomes the current one.
    rig.window->Host().Bundles().runBundleDialog = [&rig](QDialog &dialog) {
        // This hook replaces the rig's: it accepts whatever rig.accept says and leaves titles and
        // rows untouched.
        ++rig.runs;
        auto &import = static_cast<BundleImportDialog &>(dialog);
        import.Model().Root().FindFirst("filename", QStringLiteral("FINE123456.kxdev"))->Set("checked", false);
        dialog.show();
        dialog.accept();
    };
    gNotices.clear();
    rig.chosen = AbsurdBundle();
    rig.window->Form().action_Open->trigger();
    EXPECT_EQ(rig.runs, 1);
    const QString notices = gNotices.join('\n');
    // Every bad value of a device is expected in one message, not just the first. The width is the
    // largest float, and -5 and -9600 fall below their lower bounds of 10 and 9600.
    EXPECT_TRUE(notices.contains("Wide laser: Width 3.402823e+38 is outside 10 to 15000; Height -5 is outside "
                                 "10 to 15000; BaudRate -9600 is outside 9600 to 2000000"))
        << notices.toStdString();
    EXPECT_TRUE(notices.contains("Long laser: the device file is larger than 1.0 MB")) << notices.toStdString();
    // With the sound device unchecked, an unchanged count means no refused device got into the
    // list.
    EXPECT_EQ(rig.prefs.DeviceList.size(), devices);
    EXPECT_EQ(PrefsAppLink::CurrentDevice() ? PrefsAppLink::CurrentDevice()->GUID : QString(), current);
    EXPECT_EQ(CurrentProject(), design);
    EXPECT_TRUE(CurrentProject()->modified);
    EXPECT_EQ(rig.Shapes(), 1);
    EXPECT_TRUE(QFile::exists(copy));
}
