// The art library dock inside the real window: created at start-up, following the
// preferences, the selection, the language and changed files, and pasting into the design.
#include "core/device/DeviceProfile.h"
#include "core/document/ArtLibrary.h"
#include "core/prefs/PrefsAppLink.h"
#include "geometry/raster/JobThumbnail.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/canvas/EditWindow.h"
#include "ui/library/ArtBrowser.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/ServicesController.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ArtLibraryController.h"
#include "ui/mainwindow/PrefsController.h"

#include <QDateTime>
#include <QDockWidget>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Has an empty library file ready on disk and the window's art dock at hand. The file is not
// opened until a test calls OpenLibrary, so a test can look at the dock before any library is
// loaded.
struct ArtWindowRig : CommandRig
{
    ArtWindowRig()
    {
        // Open libraries are shared by the whole program and not held by the window, so any left
        // open by another test are dropped before this one begins.
        ArtLibrary::UnloadAll();
        dock = window->Host().ArtLibraries().Browser();
        // Answers the request for a name without a dialog, so each graphic imported through the
        // dock is called Square.
        dock->askName = [](const QString &, const QString &, int, QString &name) {
            name = QStringLiteral("Square");
            return true;
        };
        library = folder + QStringLiteral("/Shapes.kxart");
        // A temporary object is enough to write the empty file. It is gone when the constructor
        // ends, and the dock has to load the library from disk.
        ArtLibrary lib;
        lib.CreateFile(library);
    }
    // Leaves no library open for the next test. The body runs before the base rig is taken down,
    // so the window still exists at this point.
    ~ArtWindowRig() { ArtLibrary::UnloadAll(); }
    void OpenLibrary()
    {
        // The second path names a file that is not there. It must be skipped without keeping the
        // first from opening, so one row is expected.
        prefs.ArtLibraries = QStringList{library, folder + QStringLiteral("/gone.kxart")};
        window->Host().Preferences().LoadPreferences(true);
        // A failed assertion here leaves this helper but not the test that called it; the test
        // goes on from its next line.
        ASSERT_EQ(dock->twLibs->topLevelItemCount(), 1);
        // Selecting the row makes the library the dock's current one, whose content the tests then
        // work on.
        dock->twLibs->topLevelItem(0)->setSelected(true);
    }
    ArtBrowser *dock = nullptr;
    QString library;
};

} // namespace

TEST(ArtLibraryWindow, DockIsMadeAtStartAndFollowsTheDevice)
{
    ArtWindowRig rig;
    ASSERT_NE(rig.dock, nullptr);
    EXPECT_EQ(rig.dock->objectName(), QStringLiteral("ArtBrowser"));
    EXPECT_EQ(rig.dock->parent(), rig.window.get());
    EXPECT_EQ(rig.window->dockWidgetArea(rig.dock), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(rig.dock->isVisible());

    // Registered under its dock-state key: a device that keeps it shown shows it.
    DeviceProfile device;
    device.Name = QStringLiteral("Art test device");
    device.SetBool("DockState_ArtBrowser", true);
    // The link keeps a pointer to a device that lives on this test's stack, so it is cleared again
    // before the test ends.
    PrefsAppLink::SetCurrentDevice(&device);
    rig.window->Host().Devices().UpdateDeviceUi(&device, QString(), false);
    EXPECT_TRUE(rig.dock->isVisible());
    device.SetBool("DockState_ArtBrowser", false);
    rig.window->Host().Devices().UpdateDeviceUi(&device, QString(), false);
    EXPECT_FALSE(rig.dock->isVisible());
    rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
    PrefsAppLink::SetCurrentDevice(nullptr);

    // Reset to Default Layout puts it back on the left, docked and hidden.
    rig.dock->setFloating(true);
    rig.dock->show();
    rig.window->Form().actionReset_to_Default_Layout->trigger();
    EXPECT_FALSE(rig.dock->isFloating());
    EXPECT_FALSE(rig.dock->isVisible());
    EXPECT_EQ(rig.window->dockWidgetArea(rig.dock), Qt::LeftDockWidgetArea);

    // A language change retranslates it.
    rig.dock->pbAddToProject->setText(QStringLiteral("x"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(rig.window.get(), &change);
    EXPECT_EQ(rig.dock->pbAddToProject->text(), QStringLiteral("Add Graphic to Project"));
}

TEST(ArtLibraryWindow, LibrariesComeFromAndGoBackToThePreferences)
{
    ArtWindowRig rig;
    rig.OpenLibrary();
    // The path that could not be opened is not in this list, although the preferences named it.
    EXPECT_EQ(ArtLibrary::OpenPaths(), QStringList{rig.library});
    // Emptied so that the path found afterwards must come from the open libraries and not from
    // what was there before. The missing file does not come back.
    rig.prefs.ArtLibraries.clear();
    EXPECT_TRUE(rig.window->Host().Preferences().StoreWindowPreferences());
    EXPECT_EQ(rig.prefs.ArtLibraries, QStringList{rig.library});
}

TEST(ArtLibraryWindow, SelectionGoesInAndGraphicsComeOutAsOneUndoStep)
{
    ArtWindowRig rig;
    rig.OpenLibrary();
    // A library is open but no shape is selected, so there is nothing to import yet.
    EXPECT_FALSE(rig.dock->pbImportFromProject->isEnabled());
    PathShape *square = rig.Square(10, 10, 20);
    rig.window->Host().Services().SetSelection({square});
    ASSERT_TRUE(rig.dock->pbImportFromProject->isEnabled());
    QTest::mouseClick(rig.dock->pbImportFromProject, Qt::LeftButton);
    ArtLibrary *lib = rig.dock->CurrentLibrary();
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(lib->EntryCount(), 1);
    // The entry takes its width from the imported shape, 20 here.
    EXPECT_FLOAT_EQ(lib->EntryAt(0)->width, 20.0f);
    EXPECT_EQ(rig.Shapes(), 1); // the design keeps its square

    // Add Graphic to Project: a copy centred on the canvas view, one undo step.
    rig.window->Host().Services().SetSelection({});
    // The row is made both selected and current, so it is the chosen graphic whichever of the two
    // the button goes by.
    rig.dock->lwContent->item(0)->setSelected(true);
    rig.dock->lwContent->setCurrentRow(0);
    QTest::mouseClick(rig.dock->pbAddToProject, Qt::LeftButton);
    ASSERT_EQ(rig.Shapes(), 2);
    Shape *added = TopLevelShapes().last();
    // The middle of the canvas widget is converted to design coordinates, so the expected place
    // follows the current view and is not a fixed number.
    const Point2 centre = rig.window->Host().Canvas().ScreenToWorld(rig.window->Host().Canvas().rect().center());
    EXPECT_NEAR(added->Bounds().Centre().x, centre.x, 0.01);
    EXPECT_NEAR(added->Bounds().Centre().y, centre.y, 0.01);
    EXPECT_NEAR(added->Bounds().width, 20.0f, 1e-3);
    rig.window->Host().Edits().on_actionUndo_triggered();
    EXPECT_EQ(rig.Shapes(), 1);

    // Rows dragged out of the dock paste like the clipboard does.
    const QModelIndex row = rig.dock->lwContent->model()->index(0, 0);
    // The model hands over the new data object to its caller, so the test holds it in a
    // unique_ptr.
    std::unique_ptr<QMimeData> data(rig.dock->lwContent->model()->mimeData({row}));
    ASSERT_TRUE(rig.window->Host().Edits().PasteMimeData(*data, false, false));
    EXPECT_EQ(rig.Shapes(), 2);
    // The square was imported with its left edge at x 10 and comes back there, unlike the button,
    // which centres the copy on the view.
    EXPECT_NEAR(TopLevelShapes().last()->Bounds().x, 10.0f, 1e-3); // in place
}

TEST(ArtLibraryWindow, ActivationReadsChangedLibrariesAgain)
{
    ArtWindowRig rig;
    rig.OpenLibrary();
    // The library starts empty, so a row seen after the activation must come from the file as it
    // was changed in between.
    ASSERT_EQ(rig.dock->lwContent->count(), 0);
    {
        // A second object for the same file plays another program that edits it. The dock's own
        // copy knows nothing of the change. The block also closes the file before the window is
        // activated.
        ArtLibrary other;
        ASSERT_TRUE(other.Load(rig.library));
        std::unique_ptr<Shape> square(CommandRig::Poly({Point2(0, 0), Point2(5, 0), Point2(5, 5)}, true));
        square->cutSetting = CutSettingForLayer(0, false);
        ASSERT_TRUE(other.AddEntry({square.get()}, QStringLiteral("From elsewhere"), RenderProjectThumbnail));
        ASSERT_TRUE(other.Save());
        QFile f(rig.library);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The modification time is pushed five seconds ahead, because the save may come so soon
        // after the load that the two times would not differ.
        f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers the event before it returns, so the list can be checked on the next line
    // without waiting.
    QCoreApplication::sendEvent(rig.window.get(), &activate);
    ASSERT_EQ(rig.dock->lwContent->count(), 1);
    EXPECT_EQ(rig.dock->lwContent->item(0)->text(), QStringLiteral("From elsewhere"));
}
