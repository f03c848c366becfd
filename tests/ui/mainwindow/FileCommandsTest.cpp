// The File menu on the real window: what Open, Import, drops and pastes make of images and
// other files, the save forms and their failures, auto-save timing and reopened fonts.
#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/FileDialogRequest.h"
#include "core/platform/Folders.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoStack.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "tests/support/TestSupport.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/widgets/QKXFontComboBox.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/widgets/NumericFields.h"
#include "ui/widgets/QDeviceComboBox.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/StatusTickController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QMimeData>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonArray>
#include <QComboBox>
#include <QTest>
#include <QUrl>

namespace {

// A small photo-like image written as the given format.
QString WriteImage(WindowRig &rig, const QString &name, const char *format)
{
    // The format has no alpha channel, so the same picture can be written as PNG and as JPEG.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    image.setDotsPerMeterX(3937); // 100 dpi: 40 px = 10.16 mm
    image.setDotsPerMeterY(3937);
    const QString path = rig.folder + QLatin1Char('/') + name;
    // A function that returns a value cannot use ASSERT; a failed write is recorded here and the
    // path is returned all the same.
    EXPECT_TRUE(image.save(path, format));
    return path;
}

// Counts the top level only: a bitmap inside a group would not be found.
int Bitmaps()
{
    int n = 0;
    for (Shape *s : TopLevelShapes())
        n += s->Type() == Shape::Type_Bitmap ? 1 : 0;
    return n;
}

} // namespace

TEST(FileCommands, OpenImportDropAndPasteOfAnImageEachMakeABitmap)
{
    WindowRig rig;
    const QString png = WriteImage(rig, "photo.png", "PNG");
    // The capital extension checks that the file kind is recognised whatever its case.
    const QString jpg = WriteImage(rig, "photo.JPG", "JPG");

    // Open: a new project holding the picture.
    rig.chosen = png;
    rig.window->Form().action_Open->trigger();
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    ASSERT_EQ(rig.Shapes(), 1);
    EXPECT_EQ(Bitmaps(), 1);
    auto *bitmap = static_cast<BitmapShape *>(TopLevelShapes().first());
    // The width must come from the file's own resolution: 40 px at 100 dpi is 10.16 mm, while an
    // assumed 96 dpi would give 10.58 mm and miss the tolerance.
    EXPECT_NEAR(bitmap->Bounds().width, 10.16, 0.05);

    // Import adds one more as an undo step.
    rig.chosen = jpg;
    rig.window->Form().actionImport->trigger();
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    EXPECT_EQ(Bitmaps(), 2);
    EXPECT_TRUE(ProgramUndoStack().CanUndo());

    // A drop, centred where it falls.
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(png)});
    rig.window->Host().Files().OpenUrls(drop, Point2(150, 90));
    EXPECT_EQ(Bitmaps(), 3);
    // The drop leaves just the new picture selected, which is how the next line finds it.
    ASSERT_EQ(rig.window->Host().Core().Selection().Count(), 1);
    // The centre is meant, not a corner: a left edge at 150 would put the centre of this 10.16 mm
    // picture at about 155.08.
    EXPECT_NEAR(rig.window->Host().Core().Selection().Shapes()[0]->Bounds().Centre().x, 150, 0.01);

    // A copied picture: Paste is offered and pastes it.
    Prefs::Singleton()->UseSystemClipboard = true;
    // The clipboard takes ownership of the data, so it is made with new and not deleted here; the
    // dropped data above stays the test's own and lives on the stack.
    auto *data = new QMimeData;
    data->setImageData(QImage(png));
    QApplication::clipboard()->setMimeData(data);
    // Called directly, so that the state of Paste is up to date without waiting for the
    // clipboard's change signal.
    rig.window->Host().Edits().UpdateClipboardActions();
    EXPECT_TRUE(rig.window->Form().actionPaste->isEnabled());
    rig.window->Form().actionPaste->trigger();
    EXPECT_EQ(Bitmaps(), 4);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
}

TEST(FileCommands, TiffPicturesOfEachKindImportAsBitmapsOfTheirFirstPage)
{
    // Written by libtiff's tools (data/make_tiff_fixtures.sh): 40 by 20 pixels at 100 dpi.
    WindowRig rig;
    // All files go into the same project, so the count of bitmaps grows by one with each.
    int expected = 0;
    for (const char *name : {"picture_grey8.tif", "picture_rgb.tif", "picture_grey16.tif",
                             "picture_pages.tif"}) {
        rig.chosen = QStringLiteral(KX_TEST_DATA_DIR "/") + QLatin1String(name);
        rig.window->Form().actionImport->trigger();
        EXPECT_TRUE(gNotices.isEmpty()) << name << ": " << gNotices.join('\n').toStdString();
        // Emptied on each pass so that a notice about one file is not blamed on the next.
        gNotices.clear();
        // ASSERT_EQ evaluates its arguments once, so the expected count rises by exactly one per
        // file.
        ASSERT_EQ(Bitmaps(), ++expected) << name;
        ASSERT_EQ(rig.window->Host().Core().Selection().Count(), 1) << name;
        auto *bitmap = static_cast<BitmapShape *>(rig.window->Host().Core().Selection().Shapes()[0]);
        ASSERT_EQ(bitmap->Type(), Shape::Type_Bitmap) << name;
        EXPECT_NEAR(bitmap->Bounds().width, 10.16, 0.05) << name;
        EXPECT_NEAR(bitmap->Bounds().height, 5.08, 0.05) << name;
        // The first page, not the 8 by 8 second one; a grey ramp keeps its direction.
        ASSERT_TRUE(bitmap->sourceImage) << name;
        EXPECT_EQ(bitmap->sourceImage->size(), QSize(40, 20)) << name;
        if (QLatin1String(name).contains(QLatin1String("grey"))) {
            // The ramp runs from dark at the left to light at the right. On an even ramp from 0 to
            // 255, column 2 is about 13 and column 37 about 242, far more than 100 apart; an
            // inverted picture would swap them and fail.
            EXPECT_LT(qGray(bitmap->sourceImage->pixel(2, 10)) + 100,
                      qGray(bitmap->sourceImage->pixel(37, 10)))
                << name;
        }
    }
}

TEST(FileCommands, AnUnreadableImageOrAnUnknownDropSaysWhyAndKeepsTheProject)
{
    WindowRig rig;
    // Gives the project a shape that a failed import or open could lose, and leaves it with
    // unsaved work.
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const int before = rig.Shapes();
    // The extension is a known one and only the content is wrong, so the failure comes from
    // reading the picture and not from looking up the file type.
    const QString broken = rig.Write("broken.png", "this is not a picture");
    rig.chosen = broken;
    rig.window->Form().actionImport->trigger();
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices.first().contains("broken.png")) << gNotices.first().toStdString();
    EXPECT_EQ(rig.Shapes(), before);

    // Opening it leaves the project as it was.
    gNotices.clear();
    // The unsaved work is given up in the answer, and still the shapes must stay: the project may
    // be replaced only once the new file has proved readable.
    rig.answer = WindowFileChoice::AnswerDiscard;
    rig.window->Form().action_Open->trigger();
    EXPECT_EQ(gNotices.size(), 1);
    EXPECT_EQ(rig.Shapes(), before);

    gNotices.clear();
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(rig.Write("notes.xyz", "x"))});
    rig.window->Host().Files().OpenUrls(drop, Point2(0, 0));
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices.first().startsWith("Open failed: KerfXpert doesn't recognize the extension xyz\nin filename: "))
        << gNotices.first().toStdString();
    EXPECT_EQ(rig.Shapes(), before);
}

// A device file dropped on the window, or pasted as a file, joins the device list, becomes
// the chosen device and is told once; a second copy is renamed and says so.
TEST(FileCommands, ADroppedOrPastedDeviceFileIsImportedAndChosen)
{
    // The chosen device brings its own work area; later tests get theirs back.
    kxtest::KeepWorkArea keepArea;
    WindowRig rig;
    // The checks look for DisplayName, so it is made different from Name; a mix-up of the two
    // would show.
    const QJsonObject device{{"Name", "GRBL"}, {"Type", "None"}, {"DisplayName", "Shop Laser"}};
    const QString path = rig.Write("shop.kxdev", QJsonDocument(QJsonObject{{"DeviceList", QJsonArray{device}}}).toJson());
    auto *devices = rig.window->Form().cbDeviceList;

    gNotices.clear();
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(path)});
    rig.window->Host().Files().OpenUrls(drop, Point2(0, 0));
    // Lets queued work run before the notices are counted, since the import need not be finished
    // when the drop returns.
    QCoreApplication::processEvents();
    ASSERT_EQ(gNotices.size(), 1) << gNotices.join('\n').toStdString();
    EXPECT_TRUE(gNotices.first().startsWith("Device Profile Imported: ")) << gNotices.first().toStdString();
    EXPECT_TRUE(gNotices.first().contains("\"Shop Laser\"")) << gNotices.first().toStdString();
    EXPECT_EQ(devices->currentText(), QStringLiteral("Shop Laser"));

    // The same file pasted: a copy under a new name, chosen, with the rename noted.
    gNotices.clear();
    Prefs::Singleton()->UseSystemClipboard = true;
    auto *data = new QMimeData;
    // The clipboard holds the file's address, not its content, as it does after copying in a file
    // manager.
    data->setUrls({QUrl::fromLocalFile(path)});
    QApplication::clipboard()->setMimeData(data);
    rig.window->Host().Edits().UpdateClipboardActions();
    rig.window->Form().actionPaste->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(gNotices.size(), 1) << gNotices.join('\n').toStdString();
    EXPECT_TRUE(gNotices.first().contains("already exists")) << gNotices.first().toStdString();
    EXPECT_NE(devices->currentText(), QStringLiteral("Shop Laser"));
    // Together with the line before: the name must be altered, but only by something added after
    // the original.
    EXPECT_TRUE(devices->currentText().startsWith(QStringLiteral("Shop Laser"))) << devices->currentText().toStdString();
    // The pasted copy is an entry of its own; replacing the first device would leave one.
    EXPECT_EQ(Prefs::Singleton()->DeviceList.size(), 2);

    // A file that holds no device says so and changes nothing.
    gNotices.clear();
    QMimeData bad;
    // Valid JSON without a device list, so it is the missing device that is reported and not a
    // parse error.
    bad.setUrls({QUrl::fromLocalFile(rig.Write("empty.kxdev", "{}"))});
    rig.window->Host().Files().OpenUrls(bad, Point2(0, 0));
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices.first().startsWith("Load Device Profile: No device could be read")) << gNotices.first().toStdString();
    EXPECT_EQ(Prefs::Singleton()->DeviceList.size(), 2);
}

// Bytes that are no Ruida job are refused through Import with their reason first, and the
// project keeps what it had.
TEST(FileCommands, ImportsThatAreRefusedSayWhy)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const int before = rig.Shapes();
    // Each row is a file name, its bytes and the full text of the first notice expected, so a
    // further refused file needs only a row.
    const struct {
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"noise.rd",
         QByteArray::fromHex("a54dca182530bb1d6d132cded6237b2ed91e3f721fcb1971174494d6493c9d5c34"
                             "60be31201e69fedaa0eee8b9997f5c"),
         QStringLiteral("Ruida import: This is not a Ruida job file: it does not begin with a "
                        "job's start record.")},
    };
    for (const auto &c : cases) {
        gNotices.clear();
        rig.chosen = rig.Write(QString::fromLatin1(c.name), c.bytes);
        rig.window->Form().actionImport->trigger();
        // Asserted before first(), which must not be called on an empty list. Further notices may
        // follow; only the first has to be the reason.
        ASSERT_FALSE(gNotices.isEmpty()) << c.name;
        EXPECT_EQ(gNotices.first(), c.reason) << c.name;
        EXPECT_EQ(rig.Shapes(), before) << c.name;
    }
}

TEST(FileCommands, OpenAsksAboutUnsavedWorkOnce)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    rig.chosen = rig.Write("other.svg", kSquareSvg);
    // The import above left unsaved work, so Open asks, and this is the answer the rig gives.
    rig.answer = WindowFileChoice::AnswerDiscard;
    rig.window->Form().action_Open->trigger();
    EXPECT_EQ(rig.saveQuestions, 1);
    // Opening a drawing names the new project after it, in the same folder and with the project
    // extension: other.svg becomes other.kxpt2. Nothing is overwritten at the drawing's own path.
    EXPECT_EQ(CurrentProject()->filePath, rig.folder + "/other.kxpt2");
    // Cancel keeps the project.
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.chosen, Point2(100, 100), true, false));
    rig.answer = WindowFileChoice::AnswerCancel;
    // Reset so that the count below belongs to the second Open alone.
    rig.saveQuestions = 0;
    const int before = rig.Shapes();
    rig.window->Form().action_Open->trigger();
    EXPECT_EQ(rig.saveQuestions, 1);
    EXPECT_EQ(rig.Shapes(), before);
}

TEST(FileCommands, SaveAsOffersEachFormAndWritesTheOneItsNameSays)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    // The dialog completes the name as the real one does.
    QStringList offered;
    // Captured by reference in the chooser below, so each pass of the loop can type another name
    // without replacing the chooser.
    QString typed;
    rig.window->Host().FileChoice().chooseFile = [&](const QString &, const QStringList &filters, int &index, const QString &,
                                 const QString &, bool save) {
        offered = filters;
        QStringList paths{typed};
        // The index is passed by reference, so completing the name may also settle which form is
        // written.
        CompleteSavedFileName(paths, save ? SaveFile : OpenFile, filters, index, QString());
        return paths.first();
    };
    // The first bytes tell the forms apart: JSON begins with a brace, both others with an XML
    // declaration. A name that chose the wrong writer would fail here even though a file was
    // saved.
    const struct
    {
        const char *name;
        const char *start; // the file's first bytes
    } cases[] = {{"plan.kxptx", "{"}, {"plan.kxpt2", "<?xml"}, {"old.kxpt", "<?xml"}};
    for (const auto &c : cases) {
        typed = rig.folder + "/" + c.name;
        // True asks for a name even when the project already has one; from the second pass on it
        // has.
        ASSERT_TRUE(rig.window->Host().Files().SaveProject(true)) << c.name;
        EXPECT_EQ(CurrentProject()->filePath, typed);
        EXPECT_TRUE(kxtest::ReadFileBytes(typed).trimmed().startsWith(c.start)) << c.name;
        // An extension that is already complete must not get a second one, as in plan.kxptx.kxpt2.
        EXPECT_FALSE(QFile::exists(typed + ".kxpt2")) << c.name;
    }
    EXPECT_EQ(offered.size(), 3);
    // The JSON form opens again with its shapes.
    rig.window->Host().Files().NewProject();
    // The project was emptied just before, so the shapes counted next can only have come from the
    // file.
    ASSERT_TRUE(rig.window->Host().Files().OpenProject(rig.folder + "/plan.kxptx", true, false));
    EXPECT_GE(rig.Shapes(), 1);
}

// In a fresh home without a documents folder, Save Project opens in the documents folder,
// made for it, or in the home folder where none can be made; never at the root.
TEST(FileCommands, SaveProjectInAFreshHomeOpensInItsDocumentsFolder)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    rig.window->Host().FileChoice().chooseFile = nullptr; // the program's own dialog
    // The test catches a QFileDialog by its type, so neither an external program nor the system's
    // own dialog may take its place.
    rig.prefs.UseExternalFileDialog = false;
    rig.prefs.BypassSystemDialogs = true;
    // A remembered project folder would be a starting place of its own and hide the one under
    // test.
    rig.prefs.LastProjectPath.clear();
    // The home folder is the test's while it runs, the sandbox's again after.
    struct HomeScope
    {
        // Runs on every way out of the test, including an ASSERT that returns early, so later
        // tests never see the temporary home.
        ~HomeScope() { qputenv("HOME", before); }
        const QByteArray before = qgetenv("HOME");
    } homeScope;
    // In the first case Documents does not exist and can be made. In the second a plain file holds
    // that name, so no folder can be made and the dialog has to start in the home folder itself.
    const struct
    {
        bool documentsIsAFile;
        const char *start; // below the home folder
    } cases[] = {{false, "/Documents"}, {true, ""}};
    for (const auto &c : cases) {
        const QString home = QDir::cleanPath(kxtest::MakeTempFolder(QStringLiteral("newhome")));
        qputenv("HOME", QFile::encodeName(home));
        // The folder must be worked out from HOME at each call; a value kept from the first pass
        // would point into the first temporary home.
        ASSERT_EQ(DocumentsFolder(), home + QStringLiteral("/Documents"));
        if (c.documentsIsAFile)
            kxtest::WriteFileBytes(home + QStringLiteral("/Documents"), "not a folder");
        QString openedAt;
        // Set up before the save, because the dialog is modal: SaveProject does not return until
        // the hook has closed it.
        kxtest::OnNextModalDialog<QFileDialog>([&openedAt](QFileDialog *d) {
            openedAt = d->directory().absolutePath();
            d->reject();
        });
        // Rejecting the dialog counts as cancelling, so the save reports false without writing a
        // project.
        EXPECT_FALSE(rig.window->Host().Files().SaveProject(true));
        // Compared in canonical form because the temporary folder may be reached through a
        // symbolic link. A path that does not exist gives an empty string, so a dialog that never
        // opened fails the check too.
        EXPECT_EQ(QFileInfo(openedAt).canonicalFilePath(),
                  QFileInfo(home + QLatin1String(c.start)).canonicalFilePath())
            << openedAt.toStdString();
        if (!c.documentsIsAFile) {
            // Nothing in the test made this folder, so its presence shows that the program did.
            EXPECT_TRUE(QFileInfo(home + QStringLiteral("/Documents")).isDir());
        }
    }
}

TEST(FileCommands, ASaveThatFailsSaysWhy)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    gNotices.clear();
    // The folder "missing" is never made, so the file cannot be created and the system's own error
    // comes back.
    const QString path = rig.folder + "/missing/plan.kxpt2";
    EXPECT_FALSE(rig.window->Host().Files().SaveProjectAs(path));
    ASSERT_EQ(gNotices.size(), 1);
    const QString box = gNotices.first();
    EXPECT_TRUE(box.contains(path)) << box.toStdString();
    // The system's reason is in the box, not only in the log.
    EXPECT_TRUE(box.contains("No such file or directory", Qt::CaseInsensitive)) << box.toStdString();
    // A failed save must not pass for a good one: the project still counts as changed, and the
    // auto-save timer keeps running to protect the work.
    EXPECT_TRUE(CurrentProject()->modified);
    EXPECT_TRUE(rig.window->Host().AutoSaves().AutoSaveTimerRunning());
}

TEST(FileCommands, AutoSaveCopyComesOneIntervalAfterTheFirstChangeHoweverManyFollow)
{
    WindowRig rig;
    rig.prefs.AutoSaveSeconds = 120;
    // Seconds from a clock the test moves by hand, so minutes pass without waiting. The starting
    // value does not matter, only the differences do.
    qint64 now = 1700000000;
    rig.window->Host().AutoSaves().autoSaveClock = [&now] { return now; };
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const QString project = rig.folder + "/job.kxpt2";
    // Saving clears the change made by the import, so the count starts at the first flip and not
    // before.
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(project));
    // The copy goes next to the project, with _backup added to its base name.
    const QString copy = rig.folder + "/job_backup.kxpt2";
    // A nudge every 50 s: the copy is due 120 s after the first one, and comes then.
    auto nudgeAndTick = [&] {
        rig.window->Form().actionFlip_Horizontal->trigger();
        rig.window->Host().AutoSaves().AutoSaveTick();
    };
    // The flip acts on the selection, so without this the nudges would change nothing and no copy
    // would fall due.
    rig.window->Host().Core().SetSelection({TopLevelShapes().first()});
    nudgeAndTick(); // the first unsaved change, at 0 s
    ASSERT_TRUE(CurrentProject()->modified);
    // Flips at 50 s and 100 s come before the copy is due. If each edit restarted the count, the
    // copy would move to 100 + 120 = 220 s and be missing at 120 s.
    for (int s = 50; s <= 100; s += 50) {
        now += 50;
        nudgeAndTick();
        EXPECT_FALSE(QFile::exists(copy)) << s;
    }
    now += 20; // 120 s after the first change
    rig.window->Host().AutoSaves().AutoSaveTick();
    ASSERT_TRUE(QFile::exists(copy));
    // The next copy counts from this one, edits or not.
    QFile::remove(copy);
    now += 50;
    // Counted from the first copy at 120 s: edits at 170 s and 220 s bring nothing, and the next
    // copy comes at 240 s.
    nudgeAndTick();
    now += 50;
    nudgeAndTick();
    EXPECT_FALSE(QFile::exists(copy));
    now += 20;
    rig.window->Host().AutoSaves().AutoSaveTick();
    EXPECT_TRUE(QFile::exists(copy));
    // A save ends the count: the next change starts a new one.
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(project));
    // More than four intervals pass without a change. If the old count were still running, the
    // very next tick would write a copy.
    now += 500;
    nudgeAndTick();
    // The copy from before was not removed by the test, so this also shows that a proper save
    // takes the outdated backup away.
    EXPECT_FALSE(QFile::exists(copy));
    // One second short of the interval, then exactly on it: the copy is due at 120 s, not after
    // it.
    now += 119;
    rig.window->Host().AutoSaves().AutoSaveTick();
    EXPECT_FALSE(QFile::exists(copy));
    now += 1;
    rig.window->Host().AutoSaves().AutoSaveTick();
    EXPECT_TRUE(QFile::exists(copy));
    // The last flip left the project unsaved, so the question that closing the window may bring is
    // answered in advance.
    rig.answer = WindowFileChoice::AnswerDiscard;
}

TEST(FileCommands, AReopenedProjectFindsTheInstalledFontItsTextsWereSetIn)
{
    WindowRig rig;
    const QString family = QStringLiteral("Liberation Sans");
    // The test needs a font that is really installed, and is skipped rather than failed on a
    // machine without it.
    if (!QFontDatabase().families().contains(family))
        GTEST_SKIP() << "Liberation Sans is not installed";
    QTextOptions *bar = rig.window->Host().EditBar().TextOptions();
    ASSERT_NE(bar, nullptr);
    // New texts take the font shown in the bar, so it is set before any is made.
    bar->SetCurrentFontName(family);
    for (const char *name : {"sign.kxpt2", "sign.kxptx", "sign.kxpt"}) {
        rig.window->Host().Files().NewProject();
        TextShape *text = bar->CreateTextShape();
        text->SetText(QStringLiteral("Open"));
        // The text is built by hand, so it is given a cut setting before it joins the project and
        // is saved.
        text->cutSetting = CurrentCutSetting(false);
        // Pushing the step is what puts the text into the project; nothing else here adds it.
        ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{text}, QStringLiteral("Add"), nullptr));
        const QString path = rig.folder + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(path));
        // Empties the project so that the one shape found after opening was read from the file.
        rig.window->Host().Files().NewProject();
        gNotices.clear();
        ASSERT_TRUE(rig.window->Host().Files().OpenProject(path, true, false)) << name;
        EXPECT_TRUE(gNotices.isEmpty()) << name << ": " << gNotices.join('\n').toStdString();
        ASSERT_EQ(rig.Shapes(), 1);
        auto *reopened = static_cast<TextShape *>(TopLevelShapes().first());
        // Both checks are needed: the text must not be marked as missing its font, and the font it
        // holds must be the named one, not a substitute.
        EXPECT_FALSE(reopened->fontMissing);
        EXPECT_EQ(reopened->font.Font.family().toStdString(), family.toStdString());
        // Selecting the text makes the bar show its font. The caption and the font behind it are
        // then compared separately, as they could disagree.
        rig.window->Host().Core().SetSelection({reopened});
        EXPECT_EQ(bar->fcFont->currentText().toStdString(), family.toStdString()) << name;
        EXPECT_EQ(bar->fcFont->CurrentFont().Font.family().toStdString(), family.toStdString()) << name;
        // A line edit scrolls to keep its cursor in view, so a cursor left at the end would show
        // only the tail of a long name.
        QLineEdit *edit = bar->fcFont->lineEdit();
        // The field is narrower than the name: it shows the name's start.
        EXPECT_EQ(edit->cursorPosition(), 0) << name;
    }
}

TEST(FileCommands, UndoKeysInANumberFieldUndoTheDocumentUnlessTheFieldHasTypingToUndo)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    rig.window->Form().actionSelect_All->trigger();
    // With the aspect unlocked, only the width follows what is typed.
    rig.window->Form().actionLock_Aspect->setChecked(false);
    QNumEntry *width = rig.window->Host().EditBar().SizeControl()->FirstEntry();
    // Measured afresh at each call, so the same line can check the shape after every key.
    auto bounds = [&] { return ShapesBounds(rig.window->Host().Core().Selection().Shapes()); };
    ASSERT_NEAR(bounds().width, 50, 1e-3);
    // Keys reach shortcuts only in the active window.
    QApplication::setActiveWindow(rig.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
    width->setFocus();
    // Typing replaces the selected text; without this the 80 would be added to the digits already
    // there.
    width->selectAll();
    QTest::keyClicks(width, "80");
    // Return enters the value, which resizes the shape as one step of the document's undo.
    QTest::keyClick(width, Qt::Key_Return);
    ASSERT_NEAR(bounds().width, 80, 1e-3);
    // Typing not yet entered: the first Ctrl+Z takes it back, the field keeps the key.
    QTest::keyClicks(width, "7");
    QTest::keyClick(width, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(bounds().width, 80, 1e-3);
    // Nothing left to take back in the field: the document is undone.
    QTest::keyClick(width, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(bounds().width, 50, 1e-3);
    // The field has to follow the document back to 50; otherwise it would show a width the shape
    // no longer has.
    EXPECT_NEAR(width->value(), 50, 1e-3);
    // Redo takes the same way through the field and brings back the 80.
    QTest::keyClick(width, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(bounds().width, 80, 1e-3);
}

namespace {

// A controller running a job that has passed its estimate.
class OverrunProtocol : public Protocol_Dummy
{
public:
    int GetConnectionState() override { return 1; }
    bool IsBusy() override { return true; }
    float GetElapsedSeconds() override { return 300.0f; }
    // With 300 s gone and -148 s left, the estimate was 152 s and the job has overrun it by 148 s.
    float GetRemainingSeconds() override { return -148.0f; }
};

} // namespace

TEST(FileCommands, AJobPastItsEstimateShowsNoNegativeTimeLeft)
{
    WindowRig rig;
    OverrunProtocol protocol;
    // Declared after the protocol, so it is destroyed first and the program does not keep a
    // pointer to an object that is gone.
    kxtest::ScopedProtocol scope(&protocol);
    // Called directly in place of the timer, so the status text can be read at once.
    rig.window->Host().StatusTicks().StatusTick();
    const QString text = rig.window->Form().lsLaserStatus->Text();
    EXPECT_TRUE(text.contains("5:00")) << text.toStdString();
    // No minus sign may appear anywhere in the text: 300 s reads 5:00, and the negative remainder
    // is held at 0:00.
    EXPECT_FALSE(text.contains('-')) << text.toStdString();
    EXPECT_TRUE(text.contains("(0:00)")) << text.toStdString();
}

TEST(FileCommands, TheWindowStartsQuietlyAndItsMenusHoldNoDebuggingOrRawNames)
{
    // A message handler is a plain function pointer, so the lambda cannot capture and writes to a
    // static list. That list outlives the test and is emptied in case the test is repeated.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
    // Held by pointer so that the handler covers just the building of the window, while the window
    // itself lives on for the checks below.
    auto rig = std::make_unique<WindowRig>();
    qInstallMessageHandler(previous);
    // Qt prints this name when a slot called on_... finds no object or signal to match, which
    // happens after a widget was renamed.
    for (const QString &m : messages)
        EXPECT_FALSE(m.contains("connectSlotsByName")) << m.toStdString();

    QStringList shown;
    // A named std::function, because the lambda calls itself for each submenu.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            // A hidden submenu is passed over with all it holds, since the user cannot reach its
            // entries.
            if (!a->isVisible() || a->isSeparator())
                continue;
            if (a->menu())
                walk(a->menu());
            else
                shown << a->text();
        }
    };
    for (QAction *a : rig->window->Form().menuBar->actions())
        if (a->menu())
            walk(a->menu());
    EXPECT_FALSE(shown.contains("PathTree Debug"));
    EXPECT_FALSE(shown.contains("Test QNumEntry"));
    for (const QString &text : shown)
        EXPECT_FALSE(text.contains('_')) << text.toStdString(); // a form name, not a label
    // An entry hidden on this setup is not in the list, so it has to be found only if it is
    // visible; its text is checked either way by the next line.
    EXPECT_TRUE(shown.contains("Save Cut File") || !rig->window->Form().actionSave_cut_file->isVisible());
    EXPECT_EQ(rig->window->Form().actionSave_cut_file->text(), "Save Cut File");

    // The preferences dialogs are spelt right.
    QStringList captions;
    // Records the caption and returns no path, which counts as cancelling, so no preferences are
    // read or written.
    rig->window->Host().FileChoice().chooseFile = [&](const QString &caption, const QStringList &, int &, const QString &,
                                  const QString &, bool) {
        captions << caption;
        return QString();
    };
    rig->window->Form().actionImport_Prefs->trigger();
    rig->window->Form().actionExport_Prefs->trigger();
    EXPECT_EQ(captions, (QStringList{"Import Preferences", "Export Preferences"}));
}

TEST(FileCommands, IllustratorEpsAndPsImportAndOtherPostScriptIsRefusedWithAReason)
{
    WindowRig rig;
    // Both accepted files share this drawing and the AI5_FileFormat line. Only the EPS carries a
    // bounding box, so the PS shows that import works without one.
    const QByteArray body = "%%EndComments\n0 0 m 100 0 l 100 50 l S\n";
    const QString eps = rig.Write("logo.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%AI5_FileFormat 4.0\n"
                                              "%%BoundingBox: 0 0 300 300\n" + body);
    const QString ps = rig.Write("logo.ps", "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n" + body);
    for (const QString &path : {eps, ps}) {
        // Taken anew on each pass, because the shapes of the first file stay in the project.
        const int before = rig.Shapes();
        gNotices.clear();
        rig.chosen = path;
        rig.window->Form().actionImport->trigger();
        EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
        EXPECT_GT(rig.Shapes(), before) << path.toStdString();
    }
    // The first two files have the same drawing and creator but differ in header and extension,
    // and each must get its own reason. The third has no creator line at all.
    const struct
    {
        const char *name;
        const char *bytes;
        const char *says;
    } refused[] = {
        {"cairo.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: cairo\n%%EndComments\n0 0 m 5 5 l S\n",
         "Embedded PostScript"},
        {"printer.ps", "%!PS-Adobe-3.0\n%%Creator: cairo\n%%EndComments\n0 0 m 5 5 l S\n",
         "not written by Illustrator"},
        {"plain.ps", "%!PS\n0 0 moveto 72 0 lineto stroke\nshowpage\n", "not written by Illustrator"},
    };
    for (const auto &r : refused) {
        const int before = rig.Shapes();
        gNotices.clear();
        rig.chosen = rig.Write(r.name, r.bytes);
        rig.window->Form().actionImport->trigger();
        EXPECT_EQ(rig.Shapes(), before) << r.name;
        ASSERT_FALSE(gNotices.isEmpty()) << r.name;
        EXPECT_TRUE(gNotices.first().contains(r.says)) << gNotices.first().toStdString();
    }
}

TEST(FileCommands, OpeningAProjectOverAnotherReportsNoShapesLeftBehind)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square2.svg", kSquareSvg), Point2(50, 50), true, false));
    // Saved first, so that opening it again has no unsaved work to ask about.
    const QString path = rig.folder + "/two.kxpt2";
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(path));
    const int shapes = rig.Shapes();
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
    // The shapes of the project read in its place are not the old project's leftovers.
    const bool opened = rig.window->Host().Files().OpenProject(path, true, false) && rig.window->Host().Files().OpenProject(path, true, false);
    // Put back before the ASSERT, which could otherwise leave the test with the handler still
    // installed.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(opened);
    // The same number as before: the shapes of the replaced project are gone and were not added to
    // those just read.
    EXPECT_EQ(rig.Shapes(), shapes);
    for (const QString &m : messages)
        EXPECT_FALSE(m.contains("Shape count after close")) << m.toStdString();
}
