// The hotkey editor on the real main window's actions, driven with mouse and key events.
#include "core/platform/Folders.h"
#include "tests/support/widgets/DialogScript.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/settings/ActionRegistry.h"
#include "ui/settings/HotKeyEditor.h"
#include "ui/settings/QKeySequenceEditCustom.h"
#include "ui/mainwindow/SettingsController.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Chord = std::pair<Qt::Key, Qt::KeyboardModifiers>;

// Parsed as portable text, so "Ctrl+N" means the same keys on any platform and in any language.
QKeySequence Keys(const char *text)
{
    return QKeySequence(QString::fromLatin1(text), QKeySequence::PortableText);
}

// The editor shows keys in the platform's own notation, so expected row and status texts are built
// through this instead of being written out.
QString Native(const char *text)
{
    return Keys(text).toString(QKeySequence::NativeText);
}

QString HotkeysFile()
{
    return SettingsFolder() + QStringLiteral("/hotkeys.json");
}

bool gAnswerYes = false;
int gQuestions = 0;
// Stands in for the message boxes. A question is counted and gets gAnswerYes; a plain notice
// returns true and leaves the count alone.
bool AnswerQuestion(const QString &, const QString &, bool question, bool)
{
    gQuestions += question ? 1 : 0;
    return question ? gAnswerYes : true;
}

using dialogscript::AnswerFileDialog;

// The editor on a real main window. `rig` is declared before `editor`, so the window exists before
// the constructor body runs and outlives the editor.
struct EditorRig
{
    EditorRig()
    {
        // A file left by an earlier run would spoil the checks that nothing is written before OK
        // or after Cancel.
        QFile::remove(HotkeysFile());
        SetAskYesNoHandler(AnswerQuestion);
        gAnswerYes = false;
        gQuestions = 0;
        // The editor works on the window's own shortcut registry, the same one the tests query
        // with FindByShortcut.
        editor = std::make_unique<HotKeyEditor>(rig.window->Host().Settings().Shortcuts(), rig.window.get());
        editor->show();
        Activate();
    }
    // The main window may take the activation back once its first showing is handled.
    void Activate()
    {
        if (editor->isActiveWindow())
            return;
        editor->activateWindow();
        QApplication::setActiveWindow(editor.get());
        // Activation arrives through the event loop, so it is waited for; keys sent earlier could
        // miss the field.
        EXPECT_TRUE(QTest::qWaitFor([this] { return editor->isActiveWindow(); }));
    }
    ~EditorRig()
    {
        // The editor goes while its own question handler is still installed, and before the
        // hotkeys file is removed, so nothing it does on closing outlives the test.
        editor.reset();
        SetAskYesNoHandler(RecordNotice);
        QFile::remove(HotkeysFile());
    }

    Ui_HotKeyEditor &ui() { return editor->Form(); }
    Ui_MainWindow &form() { return rig.window->Form(); }

    // Finds a category by the name stored in its item, not by the text shown: "menu_File" is
    // listed as "File Menu". Null if there is none.
    QListWidgetItem *Category(const QString &name)
    {
        for (int i = 0; i < ui().lwCategories->count(); ++i)
            if (ui().lwCategories->item(i)->data(Qt::UserRole).toString() == name)
                return ui().lwCategories->item(i);
        return nullptr;
    }
    // Finds a command by the action name stored in column 0. Only commands listed at the moment
    // are found, so null also tells that a category or a search leaves the command out.
    QTreeWidgetItem *Row(const QString &actionName)
    {
        QTreeWidget *tree = ui().twCommands;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == actionName)
                return tree->topLevelItem(i);
        return nullptr;
    }
    void Click(QListWidgetItem *item)
    {
        QListWidget *list = ui().lwCategories;
        list->scrollToItem(item);
        // Item views take mouse events on their viewport, and visualItemRect is in viewport
        // coordinates. Scrolling first brings the item into the part that can be clicked.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // Clicks the command's row in its menu's category.
    QTreeWidgetItem *Select(const QString &category, const QString &actionName)
    {
        Click(Category(category));
        QTreeWidgetItem *row = Row(actionName);
        // EXPECT and a separate return, because an ASSERT can't be used in a function that returns
        // a value.
        EXPECT_NE(row, nullptr) << actionName.toStdString();
        if (!row)
            return nullptr;
        QTreeWidget *tree = ui().twCommands;
        tree->scrollToItem(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
        return row;
    }
    // Types chords into the key field as the user would and waits until it finishes.
    void Type(const std::vector<Chord> &chords)
    {
        QKeySequenceEditCustom *field = ui().ksEditKey;
        Activate();
        QTest::mouseClick(field, Qt::LeftButton);
        // The green background shows that the field is taking keys. The search box test looks for
        // its absence.
        EXPECT_TRUE(field->LineEdit()->styleSheet().contains(QLatin1String("#c0ffc0")));
        // Set up before the first key, so that no signal goes unrecorded.
        QSignalSpy finished(field, &QKeySequenceEdit::editingFinished);
        for (const Chord &c : chords)
            QTest::keyClick(field, c.first, c.second);
        // The field finishes a second after the last key is let go.
        EXPECT_TRUE(finished.wait(3000));
    }
    QString Status() const { return editor->Form().lblStatus->text(); }

    WindowRig rig;
    std::unique_ptr<HotKeyEditor> editor;
};

TEST(HotKeyEditor, TheWindowsCommandRunsItModally)
{
    WindowRig rig;
    bool shown = false;
    // Triggering the command blocks until the dialog closes, so the checks run from a timer inside
    // the dialog's own event loop. It polls every 10 ms until the modal editor is there, then
    // stops itself before pressing Cancel.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&shown, timer] {
        if (auto *d = qobject_cast<HotKeyEditor *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            shown = true;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Hotkey Editor"));
            EXPECT_GT(d->Form().lwCategories->count(), 3);
            d->Form().buttonBox->button(QDialogButtonBox::Cancel)->click();
        }
    });
    timer->start(10);
    rig.window->Form().actionEdit_Hotkeys->trigger();
    // Reached only after the dialog has closed; the flag proves that it was the hotkey editor that
    // opened.
    EXPECT_TRUE(shown);
    EXPECT_FALSE(QFile::exists(HotkeysFile()));
}

TEST(HotKeyEditor, TypedShortcutsAreCheckedAppliedAndSavedOnOk)
{
    EditorRig r;
    QAction *newAction = r.form().action_New;
    ASSERT_NE(r.Category(QStringLiteral("menu_File")), nullptr);
    EXPECT_EQ(r.Category(QStringLiteral("menu_File"))->text(), QStringLiteral("File Menu"));
    EXPECT_FALSE(r.ui().ksEditKey->isEnabled());
    QTreeWidgetItem *row = r.Select(QStringLiteral("menu_File"), QStringLiteral("action_New"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(r.editor->CurrentAction(), newAction);
    EXPECT_TRUE(r.ui().ksEditKey->isEnabled());
    EXPECT_EQ(r.ui().ksEditKey->keySequence(), Keys("Ctrl+N"));

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The cases run in order on one action and build on each other. F5 is accepted first, so the
    // four refusals after it still expect F5, and typing F5 again is refused as used by New, the
    // very action being edited.
    const struct
    {
        std::vector<Chord> chords;
        QString status; // empty: accepted
        // The action's shortcut after the case: the new chord if accepted, the one before if
        // refused.
        const char *result;
    } cases[] = {
        {{{Qt::Key_F5, none}}, QString(), "F5"},
        {{{Qt::Key_A, Qt::ShiftModifier}}, Native("Shift+A") + QStringLiteral(" uses an un-modified character key"), "F5"},
        {{{Qt::Key_F1, none}}, Native("F1") + QStringLiteral(" uses an un-modified character key"), "F5"},
        {{{Qt::Key_K, Qt::ControlModifier}, {Qt::Key_F6, none}}, Native("Ctrl+K, F6") + QStringLiteral(" uses an un-modified character key"), "F5"},
        {{{Qt::Key_O, Qt::ControlModifier}}, Native("Ctrl+O") + QStringLiteral(" is already used by Open"), "F5"},
        {{{Qt::Key_F5, none}}, Native("F5") + QStringLiteral(" is already used by New"), "F5"},
        {{{Qt::Key_Print, none}}, QString(), "Print"},
        {{{Qt::Key_K, Qt::ControlModifier | Qt::AltModifier}}, QString(), "Ctrl+Alt+K"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        // Cleared so that a message from the case before can't be mistaken for this one's; an
        // accepted chord must leave the label empty.
        r.ui().lblStatus->clear();
        r.Type(c.chords);
        EXPECT_EQ(r.Status(), c.status);
        EXPECT_EQ(newAction->shortcut(), Keys(c.result));
        EXPECT_EQ(row->text(1), Native(c.result));
        // A refusal empties the field although the action keeps its old key.
        if (!c.status.isEmpty()) {
            EXPECT_TRUE(r.ui().ksEditKey->keySequence().isEmpty());
        }
    }
    // The registry has to follow the action: the last accepted chord leads to New, and the default
    // it gave up leads to nothing.
    EXPECT_EQ(r.rig.window->Host().Settings().Shortcuts().FindByShortcut(Keys("Ctrl+Alt+K")), newAction);
    EXPECT_EQ(r.rig.window->Host().Settings().Shortcuts().FindByShortcut(Keys("Ctrl+N")), nullptr);
    EXPECT_FALSE(QFile::exists(HotkeysFile())) << "written before OK";

    r.ui().buttonBox->button(QDialogButtonBox::Ok)->click();
    const QJsonObject saved = QJsonDocument::fromJson(kxtest::ReadFileBytes(HotkeysFile())).object();
    // Only the changed action is saved, with its final key. F5 and Print, held on the way, leave
    // no trace.
    EXPECT_EQ(saved, (QJsonObject{{QStringLiteral("action_New"), QStringLiteral("Ctrl+Alt+K")}}));
    EXPECT_EQ(newAction->shortcut(), Keys("Ctrl+Alt+K"));
}

// One long session in a single editor; each step starts from the keys the step before left, so the
// order matters.
TEST(HotKeyEditor, ClearResetSearchExportImportAndCancel)
{
    EditorRig r;
    QAction *open = r.form().action_Open;
    QAction *save = r.form().action_Save;
    QTreeWidgetItem *row = r.Select(QStringLiteral("menu_File"), QStringLiteral("action_Open"));
    ASSERT_NE(row, nullptr);
    // Clear works on the selected command and takes effect on the action and its row at once.
    QTest::mouseClick(r.ui().pbClear, Qt::LeftButton);
    EXPECT_TRUE(open->shortcut().isEmpty());
    EXPECT_TRUE(row->text(1).isEmpty());
    r.Select(QStringLiteral("menu_File"), QStringLiteral("action_Save"));
    r.Type({{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier}});
    ASSERT_EQ(save->shortcut(), Keys("Ctrl+Shift+K"));
    // A click elsewhere takes the focus from the key field, which must then stop showing that it
    // takes keys.
    QTest::mouseClick(r.ui().leSearch, Qt::LeftButton);
    EXPECT_FALSE(r.ui().ksEditKey->LineEdit()->styleSheet().contains(QLatin1String("#c0ffc0")));

    // Export: the differences from the defaults, as hotkeys.json would hold them.
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("kxhk"));
    AnswerFileDialog(folder + QStringLiteral("/mine"));
    QTest::mouseClick(r.ui().pbExport, Qt::LeftButton);
    const QString exported = folder + QStringLiteral("/mine.kxhk");
    const QJsonObject written = QJsonDocument::fromJson(kxtest::ReadFileBytes(exported)).object();
    // A cleared shortcut is written as an empty string. Leaving it out would make it look like an
    // unchanged default, and the import below could not clear Ctrl+O again.
    EXPECT_EQ(written, (QJsonObject{{QStringLiteral("action_Open"), QString()},
                                    {QStringLiteral("action_Save"), QStringLiteral("Ctrl+Shift+K")}}));

    // Reset all: No changes nothing, Yes brings back every default and refills the lists.
    QTest::mouseClick(r.ui().pbResetAll, Qt::LeftButton);
    // The question was asked once and answered No, so Open still has no key.
    EXPECT_EQ(gQuestions, 1);
    EXPECT_TRUE(open->shortcut().isEmpty());
    gAnswerYes = true;
    QTest::mouseClick(r.ui().pbResetAll, Qt::LeftButton);
    EXPECT_EQ(open->shortcut(), Keys("Ctrl+O"));
    EXPECT_EQ(save->shortcut(), Keys("Ctrl+S"));
    // Refilling drops the selection and goes back to the first category. The row fetched at the
    // start is not used after this.
    EXPECT_FALSE(r.ui().ksEditKey->isEnabled());
    EXPECT_EQ(r.ui().lwCategories->currentRow(), 0);
    EXPECT_EQ(r.editor->CurrentAction(), nullptr);
    QTest::mouseClick(r.ui().pbClear, Qt::LeftButton); // nothing selected: nothing cleared
    EXPECT_EQ(save->shortcut(), Keys("Ctrl+S"));

    // Import puts the exported keys back over the current ones.
    AnswerFileDialog(exported);
    QTest::mouseClick(r.ui().pbImport, Qt::LeftButton);
    // Both exported differences come back over the defaults: the empty key clears Ctrl+O, and Save
    // gets its typed chord.
    EXPECT_TRUE(open->shortcut().isEmpty());
    EXPECT_EQ(save->shortcut(), Keys("Ctrl+Shift+K"));
    EXPECT_EQ(r.rig.window->Host().Settings().Shortcuts().FindByShortcut(Keys("Ctrl+Shift+K")), save);
    // A file that is not JSON changes nothing and says so.
    const QString broken = folder + QStringLiteral("/broken.kxhk");
    // Cut off after the colon, so parsing fails although the file names a real action.
    kxtest::WriteFileBytes(broken, "{\"action_Save\": ");
    AnswerFileDialog(broken);
    QTest::mouseClick(r.ui().pbImport, Qt::LeftButton);
    EXPECT_EQ(save->shortcut(), Keys("Ctrl+Shift+K"));
    EXPECT_TRUE(r.Status().contains(QLatin1String("broken.kxhk"))) << r.Status().toStdString();

    // Search lists matches from every category; clicking a category leaves them alone.
    QTest::keyClicks(r.ui().leSearch, QStringLiteral("PREFS"));
    EXPECT_NE(r.Row(QStringLiteral("actionImport_Prefs")), nullptr);
    EXPECT_NE(r.Row(QStringLiteral("actionExport_Prefs")), nullptr);
    EXPECT_EQ(r.Row(QStringLiteral("action_Open")), nullptr);
    // Kept to show that the click on a category neither adds nor removes rows while a search is
    // active.
    const int found = r.ui().twCommands->topLevelItemCount();
    r.Click(r.Category(QStringLiteral("menu_File")));
    EXPECT_EQ(r.ui().twCommands->topLevelItemCount(), found);
    EXPECT_EQ(r.Row(QStringLiteral("action_Open")), nullptr);
    r.ui().leSearch->clear();
    // With the search gone, the category clicked during it takes effect, so Open is listed again.
    EXPECT_NE(r.Row(QStringLiteral("action_Open")), nullptr);

    // Cancel: the keys the actions had when the editor opened, and no file.
    r.ui().buttonBox->button(QDialogButtonBox::Cancel)->click();
    // Clearing, typing, resetting and importing all changed the live actions, so Cancel has to put
    // the keys back itself, in the registry as well.
    EXPECT_EQ(open->shortcut(), Keys("Ctrl+O"));
    EXPECT_EQ(save->shortcut(), Keys("Ctrl+S"));
    EXPECT_EQ(r.rig.window->Host().Settings().Shortcuts().FindByShortcut(Keys("Ctrl+S")), save);
    EXPECT_EQ(r.rig.window->Host().Settings().Shortcuts().FindByShortcut(Keys("Ctrl+Shift+K")), nullptr);
    EXPECT_FALSE(QFile::exists(HotkeysFile()));
}

} // namespace

// Every category name shows whole in the list, the longest toolbar's included.
TEST(HotKeyEditor, CategoryNamesAreNotCutOff)
{
    EditorRig r;
    QListWidget *list = r.ui().lwCategories;
    // Lets the pending layout happen, so that the widths measured are the final ones.
    QApplication::processEvents();
    const QFontMetrics metrics(list->font());
    // Guards the loop: without the longest name in the list, the width checks would prove little.
    bool longSeen = false;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        longSeen = longSeen || item->text() == QStringLiteral("Arrange (long) Toolbar");
        const QRect cell = list->visualItemRect(item);
        // The text must end inside the visible width: a name 150 px wide in a cell starting at 0
        // needs a viewport of at least 150 px.
        EXPECT_LE(cell.left() + metrics.horizontalAdvance(item->text()), list->viewport()->width())
            << item->text().toStdString();
    }
    EXPECT_TRUE(longSeen);
}
