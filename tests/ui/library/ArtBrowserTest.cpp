/*
 * Runs the art library dock by itself, with each outside link replaced by a hook: file dialogs,
 * name prompts, questions, the design's selection and pasting. A test queues its answers in
 * chosen, names, gYes and gThreeWay, works the dock's buttons, lists or drops, and then compares
 * the rows shown with the library file read afresh from a temporary folder. The list of open
 * libraries, the question handlers and the current layer tables are global, so SetUp and TearDown
 * reset them around each test.
 */
#include "core/base/DisplayUnits.h"
#include "core/document/ArtLibrary.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/AskThreeWay.h"
#include "core/platform/AskYesNo.h"
#include "core/projectio/ShapesDocument.h"
#include "core/shapes/RectShape.h"
#include "geometry/raster/JobThumbnail.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"
#include "ui/library/ArtBrowser.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The question handlers are free functions and cannot reach the fixture, so their script and their
// record are globals that SetUp resets.
QStringList gAsked;
bool gYes = true;
bool RecordQuestion(const QString &title, const QString &text, bool, bool)
{
    // Title and text are joined, so one comparison covers both. Error messages arrive here too,
    // not just questions.
    gAsked << title + QStringLiteral(": ") + text;
    return gYes;
}
QList<int> gThreeWay;
// Records the three button texts in order and returns the next queued answer, where 0, 1 and 2
// stand for a, b and c. With nothing queued the answer is 0.
int RecordThreeWay(const QString &title, const QString &, const QString &a, const QString &b, const QString &c, int)
{
    gAsked << title + QStringLiteral(" [") + a + QLatin1Char('/') + b + QLatin1Char('/') + c + QLatin1Char(']');
    return gThreeWay.isEmpty() ? 0 : gThreeWay.takeFirst();
}

// Drag events reach the dock only inside a real drag; the test hands them over directly.
class DropDock : public ArtBrowser
{
public:
    using ArtBrowser::dragMoveEvent;
    using ArtBrowser::dropEvent;
};

// The dock on its own, with a project and a selection of the test's, scripted dialogs and
// answers; libraries live in a temporary folder.
class ArtBrowserTest : public ::testing::Test
{
protected:
    // The layer tables, the empty library list and the handlers are in place before the dock is
    // made, and the hooks are set before a test can touch it.
    void SetUp() override
    {
        tables.Build();
        tables.currentLayerIndex = 0;
        LayerTables::SetCurrent(&tables);
        // Open libraries are kept in a static list, so one left by another test would show up
        // here.
        ArtLibrary::UnloadAll();
        gAsked.clear();
        gYes = true;
        gThreeWay.clear();
        SetAskYesNoHandler(RecordQuestion);
        SetAskThreeWayHandler(RecordThreeWay);
        dock = std::make_unique<DropDock>();
        dock->resize(710, 562);
        dock->show();
        // Read at each call, so a test can change selection at any time after this.
        dock->selectedShapes = [this] { return selection; };
        // Keeps the document instead of pasting it and reports success.
        dock->pasteDocument = [this](const QByteArray &doc) {
            pasted << doc;
            return true;
        };
        // Only the base name matters: Coaster is what the dock offers as the name of a new
        // graphic.
        dock->projectPath = [] { return QStringLiteral("/designs/Coaster.kxpt"); };
        dock->chooseFiles = [this](const QString &caption, const QStringList &, const QString &, FileDialogMode,
                                   const QString &) {
            dialogs << caption;
            return chosen;
        };
        // name arrives holding the dock's suggestion, which is recorded before the queued name
        // replaces it. Without a queued name the prompt counts as cancelled. The length limit of
        // 52 is checked at each prompt.
        dock->askName = [this](const QString &title, const QString &, int maximum, QString &name) {
            dialogs << title + QStringLiteral(": ") + name;
            EXPECT_EQ(maximum, 52);
            if (names.isEmpty())
                return false;
            name = names.takeFirst();
            return true;
        };
        // Whatever the path, a file loads as a 20 x 10 rectangle, so the imported files need not
        // exist.
        dock->loadFileAsShape = [this](const QString &) { return static_cast<Shape *>(Rect(20, 10)); };
        // Reports no key as held, so the state of the real keyboard during a run cannot sway a
        // result.
        dock->keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
    }
    void TearDown() override
    {
        // The dock goes first: its hooks capture this fixture, and it shows libraries that the
        // next call closes.
        dock.reset();
        ArtLibrary::UnloadAll();
        SetAskThreeWayHandler(nullptr);
        SetAskYesNoHandler(nullptr);
        LayerTables::SetCurrent(nullptr);
    }
    // Takes full sizes and stores halves, so Rect(30, 20) has a halfWidth of 15. The caller owns
    // the result. The layer tables must be current, since the layer is looked up through them.
    RectShape *Rect(float w, float h)
    {
        auto *r = new RectShape;
        r->cutSetting = CutSettingForLayer(0, false);
        r->halfWidth = w / 2;
        r->halfHeight = h / 2;
        return r;
    }
    QString File(const QString &name) const { return dir.filePath(name); }
    // A library file with one rectangle entry per name, opened and selected in the dock.
    ArtLibrary *Open(const QString &file, const QStringList &entries)
    {
        // This instance only writes the file. The library the dock gets is opened from disk
        // afterwards, so tests work on what was really saved.
        ArtLibrary lib;
        EXPECT_TRUE(lib.CreateFile(File(file)));
        float w = 10;
        for (const QString &n : entries) {
            // The rectangle is freed at the end of each round, so the entry has to keep its own
            // data. Widths grow by 10 per entry, which gives the entries different sizes.
            std::unique_ptr<Shape> r(Rect(w, w));
            EXPECT_TRUE(lib.AddEntry({r.get()}, n, RenderProjectThumbnail));
            w += 10;
        }
        EXPECT_TRUE(lib.Save());
        // Adds the file to the open libraries; FindByFile then gives the instance that the list
        // holds.
        EXPECT_TRUE(ArtLibrary::Create(File(file)));
        ArtLibrary *opened = ArtLibrary::FindByFile(File(file));
        EXPECT_TRUE(dock->AddLibraryItem(opened, true));
        return opened;
    }
    QStringList OnDisk(const QString &file) const
    {
        // A fresh instance reads the file, so the names show what was saved and not what the dock
        // has in memory.
        ArtLibrary lib;
        EXPECT_TRUE(lib.Load(File(file)));
        QStringList out;
        for (int i = 0; i < lib.EntryCount(); ++i)
            out << lib.EntryAt(i)->name;
        return out;
    }
    // The search hides rows without removing them; shownOnly leaves the hidden ones out.
    QStringList Rows(bool shownOnly = false) const
    {
        QStringList out;
        for (int i = 0; i < dock->lwContent->count(); ++i)
            if (!shownOnly || !dock->lwContent->item(i)->isHidden())
                out << dock->lwContent->item(i)->text();
        return out;
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        dock->lwContent->clearSelection();
        // NoUpdate moves the current row without selecting it, so the selection is exactly the
        // rows given. The list must not be empty, since its first element is read here.
        dock->lwContent->setCurrentRow(*rows.begin(), QItemSelectionModel::NoUpdate);
        for (int r : rows)
            dock->lwContent->item(r)->setSelected(true);
    }
    void Drop(const QStringList &files, QWidget *over)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        // The position has to be in the dock's coordinates, because the dock itself gets the event
        // and works out from the position which list lies under it.
        const QPoint at = over->mapTo(dock.get(), over->rect().center());
        // The move comes before the drop, as in a real drag, and has to be accepted as a copy even
        // where the drop will then do nothing.
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dock->dragMoveEvent(&move);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dock->dropEvent(&drop);
    }

    // Declared first and so destroyed last: the folder is removed after everything that might
    // still use files in it.
    QTemporaryDir dir;
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    LayerTables tables;
    std::unique_ptr<DropDock> dock;
    QVector<Shape *> selection;
    QList<QByteArray> pasted;
    QStringList chosen;
    QStringList dialogs;
    QStringList names;
};

} // namespace

TEST_F(ArtBrowserTest, FormStartsAsDescribedAndRetranslates)
{
    EXPECT_EQ(dock->objectName(), QStringLiteral("ArtBrowser"));
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Art Library"));
    EXPECT_TRUE(dock->acceptDrops());
    EXPECT_EQ(dock->leSearch->placeholderText(), QStringLiteral("Search..."));
    EXPECT_EQ(dock->lblIconSize->text(), QStringLiteral("128 x 128"));
    EXPECT_EQ(dock->lwContent->iconSize(), QSize(64, 64));
    EXPECT_EQ(dock->lwContent->viewMode(), QListView::IconMode);
    // These buttons need a library, a graphic or a design selection, and at the start there is
    // none.
    for (QPushButton *b : {dock->pbUnloadLibrary, dock->pbAddToProject, dock->pbImportFromFile,
                           dock->pbImportFromProject, dock->pbDeleteGraphic, dock->pbDeleteLibrary})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(dock->pbNewLibrary->isEnabled());
    EXPECT_TRUE(dock->pbLoadLibrary->isEnabled());
    EXPECT_TRUE(dock->pbDeleteLibrary->isHidden());

    // Slider position and icon size in pixels. The three points fit a doubling every two steps: 16
    // at 0, 64 at 4 and 256 at 8. Neighbouring values differ because a slider emits nothing when
    // its value stays the same.
    const std::pair<int, int> sizes[] = {{0, 16}, {8, 256}, {4, 64}};
    for (const auto &s : sizes) {
        dock->hsIconSize->setValue(s.first);
        EXPECT_EQ(dock->lblIconSize->text(), QStringLiteral("%1 x %1").arg(s.second));
        EXPECT_EQ(dock->lwContent->iconSize(), QSize(s.second, s.second));
    }
    // Spoils two texts first, so that Retranslate has something to put back.
    dock->pbAddToProject->setText(QStringLiteral("x"));
    dock->groupBox_2->setTitle(QStringLiteral("x"));
    dock->Retranslate();
    EXPECT_EQ(dock->pbAddToProject->text(), QStringLiteral("Add Graphic to Project"));
    EXPECT_EQ(dock->groupBox_2->title(), QStringLiteral("Graphic"));
    EXPECT_EQ(dock->lblIconSize->text(), QStringLiteral("128 x 128"));
}


TEST_F(ArtBrowserTest, NewLibraryThenGraphicsFromTheDesign)
{
    chosen = QStringList{File("Shapes.kxart")};
    QTest::mouseClick(dock->pbNewLibrary, Qt::LeftButton);
    EXPECT_EQ(dialogs, QStringList{"Create new Library"});
    // The file is written as soon as the library is created, and an empty one is these eight
    // bytes.
    EXPECT_EQ(kxtest::ReadFileBytes(File("Shapes.kxart")), QByteArray::fromHex("0000000800000000"));
    EXPECT_EQ(prefs.LastArtLibraryPath, dir.path());
    ASSERT_EQ(dock->twLibs->topLevelItemCount(), 1);
    // The tree shows the file name without its suffix and keeps the full path for the tooltip.
    EXPECT_EQ(dock->twLibs->topLevelItem(0)->text(0), QStringLiteral("Shapes"));
    EXPECT_EQ(dock->twLibs->topLevelItem(0)->toolTip(0), File("Shapes.kxart"));
    ASSERT_NE(dock->CurrentLibrary(), nullptr);
    EXPECT_TRUE(dock->pbUnloadLibrary->isEnabled());
    EXPECT_TRUE(dock->pbImportFromFile->isEnabled());
    // The same path again changes nothing.
    QTest::mouseClick(dock->pbNewLibrary, Qt::LeftButton);
    EXPECT_EQ(ArtLibrary::Count(), 1);
    EXPECT_EQ(dock->twLibs->topLevelItemCount(), 1);

    // The design's selection becomes a graphic named after the project file.
    std::unique_ptr<Shape> a(Rect(30, 20)), b(Rect(10, 10));
    selection = {a.get(), b.get()};
    // The button starts disabled, and this call is how the dock learns that the design has
    // something to import.
    dock->EnableProjectImport(true);
    ASSERT_TRUE(dock->pbImportFromProject->isEnabled());
    names = QStringList{"Coaster"};
    QTest::mouseClick(dock->pbImportFromProject, Qt::LeftButton);
    EXPECT_EQ(dialogs.last(), QStringLiteral("Enter a name for your graphic: Coaster"));
    EXPECT_EQ(OnDisk("Shapes.kxart"), QStringList{"Coaster"});
    EXPECT_EQ(Rows(), QStringList{"Coaster"});
    // Both shapes make one graphic. The size is that of their common bounds, so the 10 x 10
    // rectangle inside the 30 x 20 one adds nothing.
    EXPECT_TRUE(dock->lwContent->item(0)->toolTip().contains(QStringLiteral("Coaster - 30.00 x 20.00")));

    // The same name: replaced on Yes, kept on No.
    std::unique_ptr<Shape> c(Rect(50, 5));
    selection = {c.get()};
    gYes = false;
    // Names are compared without regard to case, so this one collides with Coaster.
    names = QStringList{"coaster"};
    dock->on_pbImportFromProject_clicked();
    EXPECT_TRUE(gAsked.last().startsWith(QStringLiteral("Entry already exists")));
    // Still 30 wide, so the 50 wide rectangle was not taken after the No.
    EXPECT_FLOAT_EQ(dock->CurrentLibrary()->EntryAt(0)->width, 30.0f);
    gYes = true;
    names = QStringList{"coaster"};
    dock->on_pbImportFromProject_clicked();
    // A replacement takes the new spelling along with the new shape, and there is still one entry.
    EXPECT_EQ(OnDisk("Shapes.kxart"), QStringList{"coaster"});
    EXPECT_EQ(Rows(), QStringList{"coaster"});
    ArtLibrary read;
    ASSERT_TRUE(read.Load(File("Shapes.kxart")));
    EXPECT_FLOAT_EQ(read.EntryAt(0)->width, 50.0f);

    // Nothing selected in the design: the addition fails and says so.
    selection.clear();
    // A name is queued so that the prompt succeeds and the failure comes from the empty selection,
    // not from a cancelled prompt.
    names = QStringList{"Empty"};
    dock->on_pbImportFromProject_clicked();
    EXPECT_EQ(gAsked.last(),
              QStringLiteral("Could not update library: The selected shapes could not be added to your Art Library"));

    // A graphic goes into the design as its document, by button and by double click.
    SelectRows({0});
    ASSERT_TRUE(dock->pbAddToProject->isEnabled());
    EXPECT_EQ(dock->lblGraphicInfo->text(), QStringLiteral("coaster - 50mm x 5mm"));
    QTest::mouseClick(dock->pbAddToProject, Qt::LeftButton);
    ASSERT_EQ(pasted.size(), 1);
    // Reads the pasted document back into shapes to show that it is complete and keeps the size of
    // 50.
    Project into;
    std::vector<Shape *> shapes;
    ASSERT_TRUE(TakeShapesFromDocument(pasted[0], into, shapes));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(shapes[0]->Bounds().width, 50.0f, 1e-3);
    // Nothing else here frees the shapes, so they are handed to the project.
    for (Shape *s : shapes)
        into.AddShape(s, false);
    // An icon view lays out its items with a delay; this does it now, so that the cell's rectangle
    // is right.
    dock->lwContent->doItemsLayout();
    const QRect cell = dock->lwContent->visualItemRect(dock->lwContent->item(0));
    // An item view accepts a double click only on the item that was pressed before, so the press
    // is sent first. Both go to the viewport, the part of the list that receives the mouse.
    QTest::mousePress(dock->lwContent->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(dock->lwContent->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(pasted.size(), 2);
}

TEST_F(ArtBrowserTest, DeletingAsksUnlessControlIsHeldAndRemovesExactlyTheSelected)
{
    Open("five.kxart", {"A", "B", "C", "D", "E"});
    ASSERT_EQ(Rows(), (QStringList{"A", "B", "C", "D", "E"}));
    SelectRows({0});
    gYes = false;
    QTest::mouseClick(dock->pbDeleteGraphic, Qt::LeftButton);
    // With one graphic selected the question names it; with several it uses the general wording
    // checked further down.
    EXPECT_EQ(gAsked.last(), QStringLiteral("Delete Graphic?: Are you sure you want to delete 'A' from the library?"));
    EXPECT_EQ(OnDisk("five.kxart").size(), 5);

    gYes = true;
    // The gap between the rows matters. Once B at row 1 is gone, D stands at row 2 and not 3, so
    // removing by the old numbers from the top would take the wrong entries.
    SelectRows({1, 3, 4});
    QTest::mouseClick(dock->pbDeleteGraphic, Qt::LeftButton);
    EXPECT_EQ(gAsked.last(),
              QStringLiteral("Delete Graphic?: Are you sure you want to delete the selected graphics from the library?"));
    EXPECT_EQ(OnDisk("five.kxart"), (QStringList{"A", "C"}));
    EXPECT_EQ(Rows(), (QStringList{"A", "C"}));

    // Control+Delete on the list deletes without a question.
    gAsked.clear();
    // Row 1 is C by now, so A is what remains.
    SelectRows({1});
    dock->lwContent->setFocus();
    QTest::keyClick(dock->lwContent, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(gAsked.isEmpty());
    EXPECT_EQ(OnDisk("five.kxart"), QStringList{"A"});
}

TEST_F(ArtBrowserTest, SearchFiltersLibrariesAndGraphics)
{
    // Opened out of order on purpose: the tree sorts by name, so sea comes before sky although it
    // was opened last.
    Open("empty.kxart", {});
    Open("sky.kxart", {"Big Star", "Moon"});
    Open("sea.kxart", {"Fish"});
    ASSERT_EQ(dock->twLibs->topLevelItemCount(), 3);
    auto shownLibraries = [this] {
        QStringList out;
        for (int i = 0; i < dock->twLibs->topLevelItemCount(); ++i)
            if (!dock->twLibs->topLevelItem(i)->isHidden())
                out << dock->twLibs->topLevelItem(i)->text(0);
        return out;
    };
    EXPECT_EQ(shownLibraries(), (QStringList{"empty", "sea", "sky"}));
    // Open selects the library it adds, which leaves sea selected. The selection moves to sky, row
    // 2 of the sorted tree, so that its graphics fill the list.
    dock->twLibs->clearSelection();
    dock->twLibs->topLevelItem(2)->setSelected(true);
    // Capitals find Big Star, so the search ignores case. A library stays visible if one of its
    // graphics matches, and the empty one drops out as well.
    QTest::keyClicks(dock->leSearch, QStringLiteral("STAR"));
    EXPECT_EQ(shownLibraries(), QStringList{"sky"});
    EXPECT_EQ(Rows(true), QStringList{"Big Star"});
    // Moon is still in the list, merely hidden, so clearing the search can show it again without
    // reading the library.
    EXPECT_EQ(Rows(), (QStringList{"Big Star", "Moon"}));
    dock->leSearch->clear();
    EXPECT_EQ(shownLibraries(), (QStringList{"empty", "sea", "sky"}));
    EXPECT_EQ(Rows(true), (QStringList{"Big Star", "Moon"}));
}

TEST_F(ArtBrowserTest, ImportedFilesSettleNameConflictsAndRenameFromTheMenu)
{
    Open("lib.kxart", {"Logo"});
    // The base name of the file becomes the name of the graphic, so this one meets the Logo
    // already there.
    chosen = QStringList{QStringLiteral("/art/Logo.svg")};
    gThreeWay = {0}; // skip
    QTest::mouseClick(dock->pbImportFromFile, Qt::LeftButton);
    EXPECT_EQ(dialogs.last(), QStringLiteral("Import Files"));
    EXPECT_EQ(prefs.LastImportPath, QStringLiteral("/art"));
    // The order of the buttons gives the answers their meaning: 0 skips, 1 renames and 2 replaces.
    EXPECT_EQ(gAsked.last(), QStringLiteral("Name already in use [Skip/Rename/Replace]"));
    EXPECT_EQ(OnDisk("lib.kxart"), QStringList{"Logo"});

    gThreeWay = {1}; // rename
    names = QStringList{"Logo 2"};
    // Calls the import directly, without the file dialog; the button's click ends in the same name
    // check.
    dock->ImportFiles({QStringLiteral("/art/Logo.svg")});
    EXPECT_EQ(dialogs.last(), QStringLiteral("Enter new name: Logo"));
    EXPECT_EQ(OnDisk("lib.kxart"), (QStringList{"Logo", "Logo 2"}));
    EXPECT_EQ(Rows(), (QStringList{"Logo", "Logo 2"}));

    gThreeWay = {2}; // replace
    // Two files but one queued answer: Badge is a new name and goes in without a question, while
    // Logo is replaced.
    dock->ImportFiles({QStringLiteral("/art/Logo.svg"), QStringLiteral("/art/Badge.dxf")});
    EXPECT_EQ(OnDisk("lib.kxart"), (QStringList{"Badge", "Logo", "Logo 2"}));
    EXPECT_EQ(Rows(), (QStringList{"Badge", "Logo", "Logo 2"}));
    // Entry 1 is Logo in sorted order. It was 10 wide when the library was made, and the imported
    // file gives 20.
    EXPECT_FLOAT_EQ(dock->CurrentLibrary()->EntryAt(1)->width, 20.0f);

    // Rename from the context menu: a case-only change is taken as in use and does nothing.
    std::unique_ptr<Shape> s(Rect(1, 1));
    selection = {s.get()};
    QStringList menuTexts;
    QString pick = QStringLiteral("Rename");
    // Stands in for showing the menu, which would wait for the user. It writes down the entries,
    // marking disabled ones, and triggers the one whose text equals pick.
    dock->runMenu = [&](QMenu &menu, const QPoint &) {
        menuTexts.clear();
        for (QAction *a : menu.actions()) {
            menuTexts << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
            if (a->text() == pick)
                a->trigger();
        }
    };
    // The menu acts on the selected row, and row 0 is Badge.
    SelectRows({0});
    names = QStringList{"BADGE"};
    dock->on_lwContent_customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(menuTexts, (QStringList{"Add Selection to Library", "Rename", "-", "Delete"}));
    EXPECT_EQ(OnDisk("lib.kxart"), (QStringList{"Badge", "Logo", "Logo 2"}));
    SelectRows({0});
    names = QStringList{"Zed"};
    dock->on_lwContent_customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(OnDisk("lib.kxart"), (QStringList{"Logo", "Logo 2", "Zed"}));
    EXPECT_EQ(Rows(), (QStringList{"Logo", "Logo 2", "Zed"}));
    // The renamed graphic sorts to the end, and the current row follows it from 0 to 2.
    EXPECT_EQ(dock->lwContent->currentRow(), 2);
    // With no graphic and no design selection the menu keeps its entries but disables them all.
    dock->lwContent->clearSelection();
    selection.clear();
    dock->on_lwContent_customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(menuTexts, (QStringList{"Add Selection to Library (off)", "Rename (off)", "-", "Delete (off)"}));
}

TEST_F(ArtBrowserTest, LibrariesLoadDropUnloadAndComeFromThePreferences)
{
    {
        // The inner block ends both instances before the dock opens the files.
        ArtLibrary a, b;
        ASSERT_TRUE(a.CreateFile(File("Leaf 10.kxart")));
        ASSERT_TRUE(b.CreateFile(File("Leaf 2.kxart")));
    }
    QFile bad(File("bad.kxart"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray::fromHex("0000ffff00000003"));
    bad.close();

    chosen = QStringList{File("Leaf 10.kxart"), File("bad.kxart"), File("missing.kxart")};
    QTest::mouseClick(dock->pbLoadLibrary, Qt::LeftButton);
    EXPECT_EQ(dialogs.last(), QStringLiteral("Open Art Library"));
    EXPECT_EQ(ArtLibrary::OpenPaths(), QStringList{File("Leaf 10.kxart")});
    // The damaged file is refused with a message; the missing one passes silently.
    ASSERT_EQ(gAsked.size(), 1);
    EXPECT_TRUE(gAsked[0].startsWith(QStringLiteral("Could not open art library: ")));
    EXPECT_TRUE(gAsked[0].contains(File("bad.kxart")));
    // A refused file must be left exactly as it was, byte for byte.
    EXPECT_EQ(kxtest::ReadFileBytes(File("bad.kxart")), QByteArray::fromHex("0000ffff00000003"));

    // A library dropped on the content list is not imported; on the tree it opens, in order.
    Drop({File("Leaf 2.kxart")}, dock->lwContent);
    EXPECT_EQ(ArtLibrary::Count(), 1);
    Drop({File("Leaf 2.kxart")}, dock->twLibs);
    // Numbers in names sort by value: 2 comes before 10, where a plain text comparison would put
    // 10 first.
    EXPECT_EQ(ArtLibrary::OpenPaths(), (QStringList{File("Leaf 2.kxart"), File("Leaf 10.kxart")}));
    ASSERT_EQ(dock->twLibs->topLevelItemCount(), 2);
    EXPECT_EQ(dock->twLibs->topLevelItem(0)->text(0), QStringLiteral("Leaf 2"));
    // The dropped library is also selected, so the unload button below closes Leaf 2.
    EXPECT_EQ(dock->CurrentLibrary(), ArtLibrary::At(0));

    QTest::mouseClick(dock->pbUnloadLibrary, Qt::LeftButton);
    EXPECT_EQ(ArtLibrary::OpenPaths(), QStringList{File("Leaf 10.kxart")});
    EXPECT_EQ(dock->twLibs->topLevelItemCount(), 1);

    // Leaf 10 is still open, Leaf 2 was just unloaded and the third file does not exist. The
    // reload must end with the two real ones, each open once, and without a message box for the
    // tree to wait on.
    prefs.ArtLibraries = QStringList{File("Leaf 2.kxart"), File("gone.kxart"), File("Leaf 10.kxart")};
    dock->ReloadFromPreferences();
    EXPECT_EQ(ArtLibrary::OpenPaths(), (QStringList{File("Leaf 2.kxart"), File("Leaf 10.kxart")}));
    EXPECT_EQ(dock->twLibs->topLevelItemCount(), 2);
    // A reload selects nothing, and without a selection there is no current library.
    EXPECT_TRUE(dock->twLibs->selectedItems().isEmpty());
    EXPECT_EQ(dock->CurrentLibrary(), nullptr);
}

// A drag out of the content list carries rows; the document of the first row that reads.
TEST_F(ArtBrowserTest, DraggedRowsGiveTheirDocument)
{
    Open("lib.kxart", {"One", "Two"});
    const QModelIndex second = dock->lwContent->model()->index(1, 0);
    // mimeData gives the caller a new object, so the test has to free it.
    std::unique_ptr<QMimeData> data(dock->lwContent->model()->mimeData({second}));
    ASSERT_TRUE(data);
    QByteArray doc, expected;
    ASSERT_TRUE(dock->ShapesFromDragData(*data, doc));
    // Row 1 of the list is entry 1 of the library, so both ways have to give the same bytes.
    ASSERT_TRUE(dock->CurrentLibrary()->ReadEntryData(1, expected));
    EXPECT_EQ(doc, expected);
    QMimeData junk;
    // The right format name, but six bytes are too few for one whole item, so reading has to fail
    // cleanly instead of using a partial row.
    junk.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray::fromHex("00000007ffff"));
    EXPECT_FALSE(dock->ShapesFromDragData(junk, doc));
    QMimeData none;
    EXPECT_FALSE(dock->ShapesFromDragData(none, doc));
}
