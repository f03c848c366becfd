/*
 * Drives the cut library dock and its merge dialog through their real buttons and fields, then
 * checks the library, the tree, the layer settings and the files on disk. Questions and file
 * dialogs never reach the screen: plain functions and lambdas answer them from variables a test
 * sets beforehand, and record what was asked. The fixture installs its own objects as the
 * program's current ones before the dock is built and takes them away after it is destroyed. Unit
 * settings and the working directory are process-wide too, so the tests that change them put them
 * back.
 */
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutLibrary.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/undo/UndoStack.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/library/CutLibraryMergeWidget.h"
#include "ui/library/CutLibraryWidget.h"
#include "ui/widgets/NumericFields.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Questions of both kinds land here in the order asked, as "title: text". An empty list therefore
// proves that nothing was asked. SetUp resets it together with the two answers, since globals
// outlive a fixture.
QStringList gAsked;
bool gAnswer = false;
bool RecordQuestion(const QString &title, const QString &text, bool, bool)
{
    gAsked << title + QStringLiteral(": ") + text;
    return gAnswer;
}
bool gConfirmOk = true;
bool RecordConfirm(const QString &title, const QString &text, const QString &other, bool)
{
    // The label of the extra button is added in brackets, so a test can check which alternative
    // was offered, such as "[Unlink Library]".
    gAsked << title + QStringLiteral(": ") + text + QStringLiteral(" [") + other + QStringLiteral("]");
    return gConfirmOk;
}

// Stands in as the target for the program's laser events and keeps their codes in order of
// arrival, so a test can check both which were sent and their sequence.
class EventCounter : public QObject
{
public:
    QList<int> codes;
    bool event(QEvent *e) override
    {
        // Laser events are recorded and reported as handled; other events, such as Qt's own, go on
        // to the base class.
        if (LaserEvent *le = LaserEvent::From(e)) {
            codes << le->Code();
            return true;
        }
        return QObject::event(e);
    }
};

// Builds a setting from the two values the tests compare. The speed doubles as a fingerprint:
// after a link or merge it shows which entry the setting came from.
CutSetting Setting(int type, float speed)
{
    CutSetting s;
    s.Primary().type = type;
    s.Primary().speed = speed;
    return s;
}

// The current library, layer tables, project, preferences and device of the test's own, a
// folder for library files, and scripted answers to every question and file dialog.
class CutLibraryDockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The library, tables, handlers and event target are in place before the dock is
        // constructed, so neither its constructor nor its first show can meet those of an earlier
        // test.
        CutLibrary::SetCurrent(&library);
        tables.Build();
        tables.currentLayerIndex = 0;
        LayerTables::SetCurrent(&tables);
        gAsked.clear();
        gAnswer = false;
        gConfirmOk = true;
        SetAskYesNoHandler(RecordQuestion);
        SetAskConfirmHandler(RecordConfirm);
        savedTarget = LaserEventTarget();
        SetLaserEventTarget(&events);
        savedDevice = PrefsAppLink::CurrentDevice();
        // Tests start with no device; one that needs a device sets it itself.
        PrefsAppLink::SetCurrentDevice(nullptr);
        ProgramUndoStack().Clear();
        dock = std::make_unique<CutLibraryWidget>();
        dock->resize(420, 520);
        dock->show();
        // The lambda reads the member at call time, so a test can assign the layer after the dock
        // exists. Until then it is null, meaning no layer is selected.
        dock->selectedLayer = [this] { return layer; };
        // Returns whatever path the test last put in chosen; an empty one plays a cancelled
        // dialog. The caption is kept to show which dialog was opened, and that one was opened at
        // all.
        dock->chooseFile = [this](const QString &caption, const QString &, FileDialogMode, const QString &) {
            dialogs << caption;
            return chosen;
        };
    }
    void TearDown() override
    {
        // The dock goes first, while the library, tables and handlers it was built with are still
        // installed. Left to the member's own destructor, it would die after they had been unset.
        dock.reset();
        ProgramUndoStack().Clear();
        PrefsAppLink::SetCurrentDevice(savedDevice);
        SetLaserEventTarget(savedTarget);
        SetAskConfirmHandler(nullptr);
        SetAskYesNoHandler(nullptr);
        LayerTables::SetCurrent(nullptr);
        CutLibrary::SetCurrent(nullptr);
    }
    QString File(const QString &name) const { return dir.filePath(name); }
    // Saves a throwaway library filled by the callback and returns its path, leaving the current
    // library untouched. The check is an EXPECT because gtest's ASSERT macros need a function
    // returning void.
    QString WriteLibrary(const QString &name, const std::function<void(CutLibrary &)> &fill)
    {
        CutLibrary lib;
        fill(lib);
        const QString path = File(name);
        EXPECT_TRUE(lib.Save(path));
        return path;
    }
    QStringList ChoiceTexts() const
    {
        QStringList out;
        for (int i = 0; i < dock->cmbLibraryChoice->count(); ++i)
            out << dock->cmbLibraryChoice->itemText(i);
        return out;
    }
    // Texts of the tree, depth-first, indented by level.
    QStringList Tree() const
    {
        QStringList out;
        // A std::function rather than auto, because the lambda calls itself by name. Two spaces
        // are added per level: a material has none, its thickness group two, an entry four.
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
            out << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < dock->twCuts->topLevelItemCount(); ++i)
            walk(dock->twCuts->topLevelItem(i), 0);
        return out;
    }
    // Makes the entry the sole selected one, as the dock's buttons act on the selection. A failed
    // ASSERT leaves just this helper, not the calling test.
    void Select(const CutLibraryEntry *entry)
    {
        dock->twCuts->clearSelection();
        QTreeWidgetItem *item = dock->FindEntryItem(entry);
        ASSERT_NE(item, nullptr);
        item->setSelected(true);
    }

    // Members are built in this order and destroyed in reverse, so each scope object must follow
    // the object it points to.
    QTemporaryDir dir;
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    Project project;
    kxtest::ScopedProject projectScope{&project};
    CutLibrary library;
    LayerTables tables;
    EventCounter events;
    QObject *savedTarget = nullptr;
    DeviceProfile *savedDevice = nullptr;
    std::unique_ptr<CutLibraryWidget> dock;
    CutSetting *layer = nullptr;
    QString chosen;
    QStringList dialogs;
};

} // namespace

TEST(CutLibraryTexts, ThicknessGroupsAndFileNames)
{
    const int saved = DisplayUnitIndex;
    SetDisplayUnits(0);
    EXPECT_EQ(CutLibraryWidget::ThicknessGroupText(3.0f, {}), QStringLiteral("3.00mm"));
    EXPECT_EQ(CutLibraryWidget::ThicknessGroupText(-1.0f, {}), QStringLiteral("(no thickness)"));
    EXPECT_EQ(CutLibraryWidget::ThicknessGroupText(-1.0f, "Engrave"), QStringLiteral("Engrave"));
    SetDisplayUnits(2);
    // Covers both spellings in inches: 3.175 / 25.4 = 0.125 gives the fraction 1/8, while 38.1 /
    // 25.4 = 1.5 is written as 1.5000 and 3 / 25.4 as 0.1181.
    const std::pair<float, const char *> inches[] = {
        {3.175f, "1/8 in"}, {12.7f, "1/2 in"}, {25.4f, "1 in"}, {38.1f, "1.5000 in"}, {3.0f, "0.1181 in"}};
    for (const auto &c : inches)
        EXPECT_EQ(CutLibraryWidget::ThicknessGroupText(c.first, {}), QString::fromUtf8(c.second)) << c.first;
    SetDisplayUnits(saved);

    // The suffix is recognised in either case and left as typed. A different suffix is not
    // replaced but followed by the right one, so cuts.xml becomes cuts.xml.ckx.
    const std::pair<const char *, const char *> names[] = {
        {"/x/cuts", "/x/cuts.ckx"}, {"/x/cuts.CKX", "/x/cuts.CKX"}, {"/x/cuts.xml", "/x/cuts.xml.ckx"}};
    for (const auto &c : names)
        EXPECT_EQ(CutLibraryWidget::LibraryFileName(c.first), QString::fromUtf8(c.second));
}

TEST_F(CutLibraryDockTest, LibraryListMarksMissingFilesAndFollowsTheCurrentLibrary)
{
    dock->UpdateLibraryList();
    EXPECT_EQ(ChoiceTexts(), QStringList{"<No Library>"});
    EXPECT_FALSE(dock->pbRename->isEnabled());
    EXPECT_FALSE(dock->pbUnload->isEnabled());

    const QString wood = WriteLibrary("wood.ckx", [](CutLibrary &l) {
        l.SetName("Wood");
        l.AddEntry("Birch", 3.0f, "Cut", {}, Setting(CutType_Cut, 10), false);
    });
    // Only the path is made here; the file does not exist yet, which gives the missing case. It
    // comes second in the preferences yet first in the expected list, so the list does not follow
    // the preferences' order.
    const QString gone = File("acrylic.ckx");
    prefs.MaterialLibraries = QStringList{wood, gone};
    dock->UpdateLibraryList();
    EXPECT_EQ(ChoiceTexts(), (QStringList{"<No Library>", "(File Missing) acrylic", "Wood"}));

    // The file now exists, and asking for the combo box's context menu is enough to refresh the
    // list. This library has no name set, so its file name without suffix is shown, and it sorts
    // after "Wood" because capitals come before small letters.
    WriteLibrary("acrylic.ckx", [](CutLibrary &l) { l.AddEntry("Acrylic", 3.0f, "Cut", {}, Setting(0, 1), false); });
    emit dock->cmbLibraryChoice->customContextMenuRequested(QPoint());
    EXPECT_EQ(ChoiceTexts(), (QStringList{"<No Library>", "Wood", "acrylic"}));

    dock->cmbLibraryChoice->setCurrentIndex(1); // Wood
    EXPECT_EQ(library.Path(), wood);
    EXPECT_EQ(library.EntryCount(), 1);
    EXPECT_TRUE(dock->pbUnload->isEnabled());
    EXPECT_EQ(Tree(), (QStringList{"Birch", "  3.00mm", "    Cut"}));

    // A failed load says so, names the file and keeps the current library.
    QFile::remove(gone);
    // The file exists and is well-formed XML, but its root element is not a library's. This
    // reaches the load failure rather than the missing-file case.
    QFile bad(gone);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<KerfXpertProject/>");
    bad.close();
    dock->LoadLibrary(gone);
    ASSERT_EQ(gAsked.size(), 1);
    EXPECT_TRUE(gAsked[0].startsWith("Library load failed: The library failed to load (" + gone + ")"));
    EXPECT_TRUE(gAsked[0].endsWith("[Unlink Library]"));
    EXPECT_EQ(library.Path(), wood);
    EXPECT_EQ(library.EntryCount(), 1);
}

TEST_F(CutLibraryDockTest, TreeOrderAndSaveNaming)
{
    // Entries are added out of order so that the tree must sort them. Expected are materials by
    // case-sensitive name ("MDF" before "acrylic"), groups without a thickness ahead of the
    // numeric ones, thicknesses ascending, and entries by description within a group.
    library.AddEntry("acrylic", 3.0f, "Cut", {}, Setting(CutType_Cut, 1), false);
    library.AddEntry("MDF", 6.0f, "Score", {}, Setting(CutType_Cut, 1), false);
    library.AddEntry("MDF", 3.0f, "Cut", {}, Setting(CutType_Cut, 1), false);
    library.AddEntry("MDF", 3.0f, "Anneal", {}, Setting(CutType_Scan, 1), false);
    library.AddEntry("MDF", -1.0f, "Etch", "Surface", Setting(CutType_Scan, 1), false);
    library.AddEntry("MDF", -1.0f, "Mark", {}, Setting(CutType_Image, 1), false);
    dock->FillEntryTree(false);
    EXPECT_EQ(Tree(), (QStringList{"MDF", "  (no thickness)", "    Mark", "  Surface", "    Etch", "  3.00mm",
                                   "    Anneal", "    Cut", "  6.00mm", "    Score", "acrylic", "  3.00mm", "    Cut"}));

    // Save with no file asks for one and completes the suffix.
    chosen = File("mine");
    ASSERT_TRUE(dock->SaveLibrary(false));
    EXPECT_EQ(dialogs, QStringList{"Save Cut Library"});
    EXPECT_EQ(library.Path(), File("mine.ckx")); // without a device too
    EXPECT_TRUE(QFile::exists(File("mine.ckx")));
    EXPECT_FALSE(library.IsModified());

    // A save that can't be written says so and returns false.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Where "C:/..." is a relative path, it resolves against the temporary folder just made
    // current. A plain file named "C:" then stands where a directory is needed, so the save fails.
    // Both spellings are blocked because file names may be case-sensitive.
    for (const char *name : {"C:", "c:"}) {
        QFile block(File(name));
        ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    }
    gAsked.clear();
    chosen = QStringLiteral("C:/Program Files/lib.ckx");
    EXPECT_FALSE(dock->SaveLibrary(true));
    // The same folder in small letters gets the general message, so the protected-folder wording
    // depends on the exact case of the path.
    chosen = QStringLiteral("c:/program files/lib.ckx");
    EXPECT_FALSE(dock->SaveLibrary(true));
    // Restored before the ASSERT below can leave the test, and before the temporary folder is
    // removed.
    QDir::setCurrent(saved);
    ASSERT_EQ(gAsked.size(), 2);
    EXPECT_TRUE(gAsked[0].startsWith("Library save failed: The library failed to save, because you are trying to save to a protected folder."));
    EXPECT_TRUE(gAsked[1].startsWith("Library save failed: The library failed to save\n"));
    // A failed save must not move the library to the new path, or the next plain save would go to
    // the wrong place.
    EXPECT_EQ(library.Path(), File("mine.ckx"));
}

TEST_F(CutLibraryDockTest, ChoosingAnotherLibraryWhileModifiedSavesFirst)
{
    const QString wood = WriteLibrary("wood.ckx", [](CutLibrary &l) { l.AddEntry("Birch", 3.0f, "Cut", {}, Setting(0, 1), false); });
    prefs.MaterialLibraries = QStringList{wood};
    dock->UpdateLibraryList();
    // With no path, the library can be saved only by asking for a file, so cancelling that dialog
    // has to stop the switch. The combo box returns to index 0 and Oak stays loaded.
    library.AddEntry("Oak", 3.0f, "Cut", {}, Setting(0, 1), false); // modified, no file
    chosen.clear(); // the save dialog is cancelled
    dock->cmbLibraryChoice->setCurrentIndex(1);
    EXPECT_EQ(dialogs, QStringList{"Save Cut Library"});
    EXPECT_EQ(dock->cmbLibraryChoice->currentIndex(), 0);
    EXPECT_EQ(library.EntryCount(), 1);
    EXPECT_EQ(library.EntryById(1)->material, QStringLiteral("Oak"));
}

TEST_F(CutLibraryDockTest, UnloadOffersRemovalOnlyForUnusedFiles)
{
    DeviceProfile me, other;
    prefs.DeviceList = {&me, &other};
    PrefsAppLink::SetCurrentDevice(&me);
    const QString shared = WriteLibrary("shared.ckx", [](CutLibrary &l) { l.AddEntry("A", 1.0f, "Cut", {}, Setting(0, 1), false); });
    const QString own = WriteLibrary("own.ckx", [](CutLibrary &l) { l.AddEntry("B", 1.0f, "Cut", {}, Setting(0, 1), false); });
    // The second device still remembers this file, so unloading it from the first asks nothing and
    // keeps it in the list of known libraries. Only the first device's path and the loaded entries
    // are cleared.
    other.LastDevLibraryPath = shared;
    dock->LoadLibrary(shared);
    EXPECT_EQ(me.LastDevLibraryPath, shared);
    EXPECT_TRUE(prefs.MaterialLibraries.contains(shared));
    QTest::mouseClick(dock->pbUnload, Qt::LeftButton);
    EXPECT_TRUE(gAsked.isEmpty());
    EXPECT_TRUE(me.LastDevLibraryPath.isEmpty());
    EXPECT_EQ(library.EntryCount(), 0);
    EXPECT_TRUE(prefs.MaterialLibraries.contains(shared));

    // No other device uses this file, so its unload asks whether to drop it from the list. The
    // answer is tried both ways, with a fresh load in between so that the second click has a
    // library to unload.
    dock->LoadLibrary(own);
    gAnswer = false;
    QTest::mouseClick(dock->pbUnload, Qt::LeftButton);
    ASSERT_EQ(gAsked.size(), 1);
    EXPECT_TRUE(gAsked[0].startsWith("Unload Material Library: "));
    EXPECT_TRUE(prefs.MaterialLibraries.contains(own));
    dock->LoadLibrary(own);
    gAnswer = true;
    QTest::mouseClick(dock->pbUnload, Qt::LeftButton);
    EXPECT_FALSE(prefs.MaterialLibraries.contains(own));
    // The list holds pointers to two local objects that end with this function, while the
    // preferences live on in the fixture.
    prefs.DeviceList.clear();
}

TEST_F(CutLibraryDockTest, LinkAndAssignAreOneUndoStepEach)
{
    layer = CutSettingForLayer(0, false);
    layer->Primary().speed = 50;
    // Differs from the entry's 3 mm so that the change of material height is visible. Linking sets
    // speed, link path and height together, and a single undo must restore all three: 50, empty
    // and 1.
    project.materialHeight = 1.0f;
    CutLibraryEntry *birch = library.AddEntry("Birch Ply", 3.0f, "Cut through", {}, Setting(CutType_Cut, 12), false);
    CutLibraryEntry *etch = library.AddEntry("Acrylic", -1.0f, "Light etch", "Engrave", Setting(CutType_Scan, 300), false);
    dock->FillEntryTree(true);
    Select(birch);
    EXPECT_TRUE(dock->pbCreate->isEnabled());
    ASSERT_TRUE(dock->pbLink->isEnabled());
    QTest::mouseClick(dock->pbLink, Qt::LeftButton);
    EXPECT_EQ(layer->LinkPath, QStringLiteral("Birch Ply/3.0000/Cut through"));
    EXPECT_FLOAT_EQ(layer->Primary().speed, 12.0f);
    EXPECT_FLOAT_EQ(project.materialHeight, 3.0f);
    ProgramUndoStack().Undo();
    EXPECT_FLOAT_EQ(layer->Primary().speed, 50.0f);
    EXPECT_TRUE(layer->LinkPath.isEmpty());
    EXPECT_FLOAT_EQ(project.materialHeight, 1.0f);
    EXPECT_FALSE(ProgramUndoStack().CanUndo());

    // Assigning copies the setting but leaves the link path empty. This entry's thickness is -1,
    // meaning none, so the material height stays at 1; its title takes the place of the thickness
    // in the link path.
    Select(etch);
    QTest::mouseClick(dock->pbAssign, Qt::LeftButton);
    EXPECT_EQ(ProgramUndoStack().UndoName(), QStringLiteral("Change cut settings"));
    EXPECT_TRUE(layer->LinkPath.isEmpty());
    EXPECT_EQ(layer->Primary().type, CutType_Scan);
    EXPECT_FLOAT_EQ(project.materialHeight, 1.0f);
    EXPECT_EQ(etch->LinkPath(), QStringLiteral("Acrylic/Engrave/Light etch"));

    // An image entry goes to no vector layer.
    CutLibraryEntry *photo = library.AddEntry("Slate", -1.0f, "Photo", {}, Setting(CutType_Image, 100), false);
    // Adds just this entry to the tree already shown, so that Select can find its item.
    dock->AddEntryItem(photo, false, true);
    Select(photo);
    EXPECT_FALSE(dock->pbAssign->isEnabled());
    // Called directly, past the disabled button, to show that the method itself refuses the image
    // entry and leaves the layer a scan.
    dock->ApplyEntryToLayer(true);
    EXPECT_EQ(layer->Primary().type, CutType_Scan);
}

TEST_F(CutLibraryDockTest, CreateDuplicateEditAndDelete)
{
    chosen = File("lib.ckx");
    // Having a path lets the later changes be written without a file dialog.
    library.SetPath(chosen);
    layer = CutSettingForLayer(1, false);
    layer->Primary().type = CutType_Scan;
    LaserEvent layerChosen(LE_CutListChanged); // as the main window forwards it
    QCoreApplication::sendEvent(dock.get(), &layerChosen);
    ASSERT_TRUE(dock->pbCreate->isEnabled());
    QTest::mouseClick(dock->pbCreate, Qt::LeftButton);
    EXPECT_EQ(dock->swPanes->currentWidget(), dock->pgEdit);
    // For a scan layer the page opens with no thickness ticked and the title field usable instead.
    EXPECT_TRUE(dock->cbNoThickness->isChecked());
    EXPECT_TRUE(dock->leNoThickTitle->isEnabled());
    QTest::mouseClick(dock->cbNoThickness, Qt::LeftButton); // give it a thickness after all
    dock->neThickness->setValue(3.0);
    // The blanks are there to be trimmed: the link path below starts with "Birch/".
    dock->leMaterial->setText(" Birch ");
    // A one-character description raises a question on OK. Answering yes returns to the page, and
    // no entry is created.
    dock->leDescription->setText("C");
    gAnswer = true; // go back and fill it in
    QTest::mouseClick(dock->pbOK, Qt::LeftButton);
    EXPECT_EQ(dock->swPanes->currentWidget(), dock->pgEdit);
    EXPECT_EQ(library.EntryCount(), 0);
    dock->leDescription->setText("Cut through");
    // A thickness that does not evaluate keeps the page open, its field saying why.
    dock->neThickness->setFocus();
    dock->neThickness->selectAll();
    // An unfinished sum. Return in the description field acts as OK, and must be refused while the
    // thickness is invalid.
    QTest::keyClicks(dock->neThickness, "3mm+");
    QTest::keyClick(dock->leDescription, Qt::Key_Return);
    EXPECT_EQ(dock->swPanes->currentWidget(), dock->pgEdit);
    EXPECT_EQ(library.EntryCount(), 0);
    EXPECT_FALSE(dock->neThickness->IsValid());
    EXPECT_FALSE(dock->neThickness->ErrorText().isEmpty());
    dock->neThickness->selectAll();
    // The field evaluates the expression: 1.5 * 2 = 3, which the link path shows as 3.0000.
    QTest::keyClicks(dock->neThickness, "1.5*2");
    QTest::keyClick(dock->leDescription, Qt::Key_Return);
    EXPECT_EQ(dock->swPanes->currentWidget(), dock->pgButtons);
    ASSERT_EQ(library.EntryCount(), 1);
    CutLibraryEntry *entry = library.EntryById(1);
    EXPECT_EQ(entry->LinkPath(), QStringLiteral("Birch/3.0000/Cut through"));
    EXPECT_EQ(entry->setting.Primary().type, CutType_Scan);
    EXPECT_FALSE(library.IsModified()); // written to its file
    // A separate library reads the file back, so the check does not rely on the modified flag
    // alone.
    CutLibrary onDisk;
    ASSERT_TRUE(onDisk.Load(chosen));
    EXPECT_EQ(onDisk.EntryCount(), 1);

    // A lock blocks deletion but not duplication, and the copy starts unlocked. It is also
    // selected and opened for editing its description, since it differs from the source just by
    // "_copy".
    entry->locked = true;
    dock->FillEntryTree(true);
    Select(entry);
    EXPECT_FALSE(dock->pbDelete->isEnabled());
    QTest::mouseClick(dock->pbDuplicate, Qt::LeftButton);
    ASSERT_EQ(library.EntryCount(), 2);
    CutLibraryEntry *copy = library.EntryById(2);
    EXPECT_EQ(copy->desc, QStringLiteral("Cut through_copy"));
    EXPECT_FALSE(copy->locked);
    EXPECT_EQ(dock->SelectedEntry(), copy);
    EXPECT_EQ(dock->Mode(), CutLibraryWidget::Edit_Description);
    EXPECT_EQ(dock->leDescription->text(), QStringLiteral("Cut through_copy"));

    // Editing the description re-files the entry; a layer linked to it keeps its link.
    CutSetting *linked = CutSettingForLayer(2, false);
    linked->Primary().type = CutType_Scan;
    linked->LinkPath = copy->LinkPath();
    ASSERT_TRUE(linked->ResolveLibraryLink());
    dock->leDescription->setText("Fast");
    QTest::mouseClick(dock->pbOK, Qt::LeftButton);
    EXPECT_EQ(library.FindEntry("Birch/3.0000/Fast"), copy);
    EXPECT_EQ(linked->LinkPath, QStringLiteral("Birch/3.0000/Fast"));
    EXPECT_TRUE(linked->ResolveLibraryLink());
    EXPECT_EQ(Tree(), (QStringList{"Birch", "  3.00mm", "    Cut through", "    Fast"}));

    // Delete: a declined question deletes nothing but still tells the window.
    Select(copy);
    // Drops what earlier steps sent, so the list holds the codes of this click alone.
    events.codes.clear();
    gAnswer = false;
    QTest::mouseClick(dock->pbDelete, Qt::LeftButton);
    EXPECT_EQ(library.EntryCount(), 2);
    EXPECT_EQ(events.codes, (QList<int>{LE_ShapesChanged, LE_LayersInUseChanged}));
    gAsked.clear();
    // Shift skips the question. The scripted answer is still no, so a question would have kept the
    // entry as well as showing up in the list.
    QTest::mouseClick(dock->pbDelete, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(gAsked.isEmpty());
    EXPECT_EQ(library.EntryCount(), 1);
    entry->locked = false;
    Select(entry);
    gAnswer = true;
    QTest::mouseClick(dock->pbDelete, Qt::LeftButton);
    EXPECT_EQ(library.EntryCount(), 0);
    EXPECT_TRUE(Tree().isEmpty()); // the empty group and material went too
}

TEST_F(CutLibraryDockTest, MergeRulesMarksAndFailedSave)
{
    auto fillMine = [](CutLibrary &l) {
        l.AddEntry("Birch", 3.0f, "Cut", {}, Setting(CutType_Cut, 10), false);
        l.AddEntry("Oak", 3.0f, "Cut", {}, Setting(CutType_Cut, 20), false);
        l.AddEntry("Pine", 3.0f, "Cut", {}, Setting(CutType_Cut, 1), true);
        // Takes the name that renaming the incoming Birch would try first, which forces a numbered
        // one.
        l.AddEntry("Birch_New", 3.0f, "Cut", {}, Setting(CutType_Cut, 5), false); // the rename's first choice
    };
    const QString mine = WriteLibrary("mine.ckx", fillMine);
    const QString theirs = WriteLibrary("theirs.ckx", [](CutLibrary &l) {
        l.AddEntry("Birch", 3.0f, "Cut", {}, Setting(CutType_Cut, 99), false); // differs
        l.AddEntry("Oak", 3.0f, "Cut", {}, Setting(CutType_Cut, 20), false);   // same
        l.AddEntry("Pine", 3.0f, "Cut", {}, Setting(CutType_Cut, 2), true);    // both locked
        l.AddEntry("Cork", 2.0f, "Cut", {}, Setting(CutType_Cut, 1), false);   // new only
    });
    // Turns entry pointers into link paths, so marks can be looked up by text and the copy does
    // not depend on the entries of a result that the next Merge replaces.
    auto marks = [](const CutLibraryMerge &m) {
        QMap<QString, int> out;
        for (auto it = m.Marks().constBegin(); it != m.Marks().constEnd(); ++it)
            out.insert(it.key()->LinkPath(), it.value());
        return out;
    };

    CutLibraryMerge self;
    // A library merged with itself has no conflicts: all four entries count as the user's own,
    // even under KeepNew and even the locked Pine.
    ASSERT_TRUE(self.Open(mine, mine));
    self.Merge(CutLibraryMerge::KeepNew);
    for (int mark : marks(self))
        EXPECT_EQ(mark, CutLibraryMerge::FromYours);
    EXPECT_EQ(self.Result()->EntryCount(), 4);

    CutLibraryMerge m;
    EXPECT_FALSE(m.Open(File("none.ckx"), theirs));
    ASSERT_TRUE(m.Open(mine, theirs));
    m.Merge(CutLibraryMerge::KeepOriginal);
    QMap<QString, int> got = marks(m);
    // The four marks cover the four cases: settings that differ, an entry found only in the new
    // library, equal settings, and entries locked on both sides.
    EXPECT_EQ(got.value("Birch/3.0000/Cut"), 5);
    EXPECT_EQ(got.value("Cork/2.0000/Cut"), 2);
    EXPECT_EQ(got.value("Oak/3.0000/Cut"), 1);
    EXPECT_EQ(got.value("Pine/3.0000/Cut"), 6); // both locked: the new one under every rule
    EXPECT_FLOAT_EQ(m.Result()->FindEntry("Birch/3.0000/Cut")->setting.Primary().speed, 10.0f);

    // Each merge starts from the two opened libraries, not from the previous result. KeepOriginal
    // had just dropped the incoming Birch at speed 99, yet here it is back, as Birch_New2, beside
    // the original.
    m.Merge(CutLibraryMerge::RenameNew);
    got = marks(m);
    EXPECT_EQ(got.value("Birch/3.0000/Cut"), 1);
    EXPECT_EQ(got.value("Birch_New2/3.0000/Cut"), 10); // "Birch_New" was taken
    EXPECT_EQ(got.value("Birch_New/3.0000/Cut"), 1);
    EXPECT_FLOAT_EQ(m.Result()->FindEntry("Birch_New2/3.0000/Cut")->setting.Primary().speed, 99.0f);
    m.Merge(CutLibraryMerge::RenameOriginal);
    EXPECT_EQ(marks(m).value("Birch_Orig/3.0000/Cut"), 9);

    // The dialog: colours, a rule change re-merges at once, and the save.
    const int savedUnits = DisplayUnitIndex;
    // The dialog's item texts carry the unit, so the searches below need millimetres.
    SetDisplayUnits(0);
    CutLibraryMergeWidget dialog;
    ASSERT_TRUE(dialog.Open(mine, theirs));
    dialog.DoMerge();
    auto background = [&](const QString &text) {
        const auto items = dialog.twLibrary->findItems(text, Qt::MatchExactly);
        // Black means the text was not found; none of the expected colours is black, so a missing
        // item fails the comparison instead of crashing on an empty list.
        return items.isEmpty() ? QColor(Qt::black) : items.first()->background(0).color();
    };
    EXPECT_EQ(background("Birch > 3.0000mm > Cut"), QColor(255, 192, 192));
    EXPECT_EQ(background("Cork > 2.0000mm > Cut"), QColor(224, 255, 224));
    EXPECT_EQ(dialog.twLibrary->findItems("Cork > 2.0000mm > Cut", Qt::MatchExactly).first()->toolTip(0),
              QStringLiteral("This is a material from the new library"));
    // The click alone must redo the merge: DoMerge is not called again, yet the colour changes.
    QTest::mouseClick(dialog.rbKeepOriginal, Qt::LeftButton);
    EXPECT_EQ(background("Birch > 3.0000mm > Cut"), QColor(192, 255, 192));
    SetDisplayUnits(savedUnits);

    // Merging from the dock: a save that fails is reported and the library stays.
    ASSERT_TRUE(library.Load(mine));
    const int before = library.EntryCount();
    // A plain file used below as if it were a folder, so "blocker/merged.ckx" cannot be created.
    QFile blocker(File("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    int step = 0;
    dock->chooseFile = [&](const QString &, const QString &, FileDialogMode, const QString &) {
        // The first dialog picks the library to merge in, and any later one the file to save to.
        return ++step == 1 ? theirs : File("blocker/merged.ckx");
    };
    // Queued before the click, because the merge dialog runs inside it and would otherwise wait
    // for a user. The visibility test skips the dialog object declared above, which is of the same
    // class but was not shown.
    QTimer::singleShot(50, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<CutLibraryMergeWidget *>(w); d && d->isVisible())
                d->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    gAsked.clear();
    QTest::mouseClick(dock->pbMerge, Qt::LeftButton);
    ASSERT_EQ(gAsked.size(), 1);
    EXPECT_TRUE(gAsked[0].startsWith("Library save failed: "));
    // The merged result must not replace the loaded library until it has been saved, so entry
    // count and path are as before.
    EXPECT_EQ(library.EntryCount(), before);
    EXPECT_EQ(library.Path(), mine);
}
