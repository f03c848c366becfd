// The window's services: the clipboard choice, nesting through the page, the one modeless
// dialog, the tool time-out and the SHX fonts.
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/ToolController.h"
#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/platform/DesktopServices.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/ShapesDocument.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "core/document/LayerTables.h"
#include "core/undo/UndoAddShapes.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/state/AppState.h"
#include "core/undo/UndoStack.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "translators/svg/Nester.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/DialogHostController.h"
#include "ui/mainwindow/NestController.h"
#include "ui/mainwindow/ServicesController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/widgets/NumericFields.h"
#include "ui/widgets/QDragTreeWidget.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/HelpController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

// Follows one shape through copy, edit, paste and undo with the window's own clipboard, while a
// foreign text on the system's clipboard serves as a marker that must survive untouched.
TEST(MainWindowServices, InternalClipboardKeepsCopiesWhenTheSystemClipboardIsNotUsed)
{
    WindowRig rig;
    rig.prefs.UseSystemClipboard = false;
    QApplication::clipboard()->setText(QStringLiteral("someone else's text"));
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const Ui_MainWindow &f = rig.window->Form();
    rig.window->Host().Core().SetSelection({});
    // The preference was changed directly, which tells no action about it, so Paste has to be
    // brought up to date by hand.
    rig.window->Host().Edits().UpdateClipboardActions();
    // The system clipboard's text does not count: the internal one is empty.
    EXPECT_FALSE(f.actionPaste->isEnabled());
    rig.window->Form().actionSelect_All->trigger();
    const int shapes = TopLevelShapes().size();
    rig.window->Form().actionCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("someone else's text"));
    ASSERT_EQ(rig.window->Host().Edits().InternalClipboard().size(), 1);
    EXPECT_TRUE(f.actionPaste->isEnabled());
    // The copy does not follow later edits of the original.
    Shape *original = rig.window->Host().Core().Selection().Shapes()[0];
    // Taken before the original moves. If the clipboard held the original instead of a copy, the
    // pasted shape would lie 30 further right than this.
    const Rect2 copied = rig.window->Host().Edits().InternalClipboard()[0]->Bounds();
    original->Translate(Point2(30, 0));
    // Pasting twice shows that a paste does not use the clipboard up. Each is a step of its own:
    // two come, one undo leaves one.
    rig.window->Form().actionPaste_in_place->trigger();
    rig.window->Form().actionPaste_in_place->trigger();
    EXPECT_EQ(TopLevelShapes().size(), shapes + 2);
    const QVector<Shape *> all = TopLevelShapes();
    EXPECT_NEAR(all.last()->Bounds().x, copied.x, 1e-3);
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(TopLevelShapes().size(), shapes + 1);
}

// A second copy of a large selection replaces the first on the system's clipboard; bytes of
// the first still held elsewhere stay whole while the clipboard lets its own go.
TEST(MainWindowServices, CopyingAgainReplacesALargeClipboardDocument)
{
    // Builds a document of over a megabyte, copies all of it, then copies a smaller part. The two
    // differ in their number of shapes, 40 and 30, so it is plain which one the clipboard holds.
    WindowRig rig;
    rig.prefs.UseSystemClipboard = true;
    Project *project = CurrentProject();
    ASSERT_TRUE(project);
    for (int i = 0; i < 40; ++i) {
        auto *path = new PathShape;
        for (int k = 0; k < 1000; ++k) {
            Vert v;
            // Each path fills a narrow strip of its own: path 2 runs from x 20 to 26 and from y 0
            // to 9.99.
            v.pos = Point2(float(i * 10 + k % 7), float(k) * 0.01f);
            v.out = v.in = Point2(1.0f, 0.0f);
            path->verts.append(v);
            // The remainder closes the outline: the last line, k = 999, runs back to vertex 0, so
            // there are as many lines as vertices.
            path->prims.append(Prim{PRIM_LINE, k, (k + 1) % 1000});
        }
        path->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(path, true);
    }
    QVector<Shape *> all = TopLevelShapes();
    ASSERT_EQ(all.size(), 40);
    const QString mime = QString::fromLatin1(kShapeListMimeType);
    rig.window->Host().Core().SetSelection(all);
    rig.window->Form().actionCopy->trigger();
    const QByteArray first = QApplication::clipboard()->mimeData()->data(mime);
    ASSERT_GT(first.size(), 1 << 20);
    // Built from pointer and length to force bytes of its own. A plain assignment would share the
    // buffer with first, and comparing the two later would prove nothing.
    const QByteArray firstCopy(first.constData(), first.size());
    rig.window->Host().Core().SetSelection(all.mid(0, 30));
    rig.window->Form().actionCopy->trigger();
    // Work handed to the global pool by the copies must be over before the clipboard and the first
    // bytes are looked at again.
    QThreadPool::globalInstance()->waitForDone();
    const QByteArray second = QApplication::clipboard()->mimeData()->data(mime);
    // The blank after the tag's name keeps longer names that begin the same way out of the count.
    EXPECT_EQ(second.count("<Shape "), 30);
    EXPECT_TRUE(first == firstCopy);
    EXPECT_EQ(first.count("<Shape "), 40);
    rig.window->Form().actionPaste_in_place->trigger();
    // 40 shapes were there and 30 come from the second copy; had the first still been on the
    // clipboard, there would be 80.
    EXPECT_EQ(TopLevelShapes().size(), 70);
}

TEST(MainWindowServices, NestingHandsTheFileToThePageAndMovesTheShapesInOneStep)
{
    WindowRig rig;
    QList<QUrl> opened;
    // The opener is set for the whole program, so the one before it is kept and put back right
    // after the action.
    const DesktopOpener previous = SetDesktopOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const QVector<Shape *> before = TopLevelShapes();
    ASSERT_EQ(before.size(), 1);
    const Rect2 was = before[0]->Bounds();
    QString written;
    // Plays the user and the web page: reads the file the window has just written, shifts its
    // content and hands back the path of the result. An empty path comes back if the file cannot
    // be read.
    rig.window->Host().Nesting().chooseNestedFile = [&](const QString &folder) {
        written = QDir(folder).filePath("KerfXpertNest.svg");
        QFile in(written);
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        QByteArray svg = in.readAll();
        // The service moves the part 10 mm right.
        const int root = svg.indexOf('>', svg.indexOf("<svg"));
        svg.insert(root + 1, "<g transform=\"translate(10,0)\">");
        // The closing tag is looked up after the first insertion, which has already moved it.
        svg.insert(svg.lastIndexOf("</svg>"), "</g>");
        const QString placed = rig.folder + QStringLiteral("/placed.svg");
        // The file is closed when the lambda returns, so everything is written by the time the
        // window reads it.
        QFile out(placed);
        out.open(QIODevice::WriteOnly);
        out.write(svg);
        return placed;
    };
    // Nothing is selected, yet the action must still nest the one shape there is.
    rig.window->Host().Core().SetSelection({});
    rig.window->Form().actionNest_Selected->trigger();
    SetDesktopOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], NestingPageUrl());
    EXPECT_EQ(QApplication::clipboard()->text(), QDir::toNativeSeparators(written));
    EXPECT_TRUE(gNotices.join('\n').contains("Waiting for nesting..."));
    EXPECT_FALSE(QFile::exists(written));
    // Looked at through the pointer taken before nesting: the shape itself has moved and was not
    // swapped for one read from the file.
    EXPECT_NEAR(before[0]->Bounds().x, was.x + 10, 1e-3);
    EXPECT_EQ(ProgramUndoStack().UndoName(), QStringLiteral("Nest Shapes"));
    rig.window->Form().actionUndo->trigger();
    EXPECT_NEAR(before[0]->Bounds().x, was.x, 1e-3);
}

TEST(MainWindowServices, AModelessDialogDisablesTheRestOfTheWindowUntilItFinishes)
{
    WindowRig rig;
    // Collects the widgets that are off at this moment. A plain "all enabled" at the end would be
    // wrong, because some are already off with nothing selected; so the sets before and after are
    // compared.
    auto disabled = [&] {
        QSet<QWidget *> out;
        for (QWidget *w : rig.window->findChildren<QWidget *>())
            if (!w->isEnabled())
                out.insert(w);
        return out;
    };
    const QSet<QWidget *> before = disabled();
    auto *dialog = new QDialog(rig.window.get());
    auto *button = new QPushButton(dialog);
    QWidget *canvas = &rig.window->Host().Canvas();
    int closedWith = -1;
    // The list names what stays usable beside the dialog, here the canvas. The callback receives
    // the dialog's result.
    rig.window->Host().Dialogs().ShowModelessDialog(dialog, {canvas}, [&](int result) { closedWith = result; });
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(canvas->isEnabled());
    EXPECT_FALSE(rig.window->Host().EditBar().EditOriginWidget()->isEnabled());
    EXPECT_FALSE(rig.window->menuBar()->isEnabled());
    QPointer<QDialog> watch(dialog);
    // 3 is neither QDialog's Accepted (1) nor its Rejected (0), so the callback must have been
    // given the real result and not a yes or no.
    dialog->done(3);
    EXPECT_EQ(closedWith, 3);
    EXPECT_EQ(rig.window->Host().Dialogs().ModelessDialog(), nullptr);
    // A deleteLater() waits for the event loop, which does not run here, so the pending deletions
    // are sent by hand. The window has let go of its pointer before that, as the check above
    // shows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    // Back as it was: what the selection keeps disabled stays so, the rest is usable.
    EXPECT_EQ(disabled(), before);
}

TEST(MainWindowServices, PositionLaserToolTimesOutAndToolButtonsFollowTheMode)
{
    WindowRig rig;
    const Ui_MainWindow &f = rig.window->Form();
    // Mode 7 sets a time-out of 15000. Leaving for another mode has to bring it back to 0, or it
    // would run on under a tool it was not meant for. One tool button is checked at a time, so the
    // old one is looked at too.
    rig.window->Host().Tools().SetToolMode(7);
    EXPECT_EQ(rig.window->Host().Tools().PositionLaserTimeout(), 15000);
    EXPECT_TRUE(f.actionPosition_Laser->isChecked());
    EXPECT_FALSE(f.actionSelect->isChecked());
    rig.window->Host().Tools().SetToolMode(3);
    EXPECT_EQ(rig.window->Host().Tools().PositionLaserTimeout(), 0);
    EXPECT_TRUE(f.actionRectangle->isChecked());
    EXPECT_FALSE(f.actionPosition_Laser->isChecked());
}

TEST(MainWindowServices, SelectionServiceAndShxFolderCheck)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    // Goes in through the service and is read back from the core; Copy being enabled shows that
    // the actions have heard of the new selection as well.
    rig.window->Host().Services().SetSelection(TopLevelShapes());
    EXPECT_EQ(rig.window->Host().Core().Selection().Count(), 1);
    EXPECT_TRUE(rig.window->Form().actionCopy->isEnabled());

    // Counts the application's announcements of changed fonts. Both reloads must send one, the one
    // with the missing folder included, so that font lists also drop what is gone.
    QSignalSpy fonts(qApp, &QGuiApplication::fontDatabaseChanged);
    rig.prefs.SHXPath = rig.folder + QStringLiteral("/no such folder");
    rig.window->Host().Services().ReloadShxFontList();
    EXPECT_TRUE(rig.window->Host().Services().ShxFolderMissing());
    rig.prefs.SHXPath = rig.folder;
    rig.window->Host().Services().ReloadShxFontList();
    EXPECT_FALSE(rig.window->Host().Services().ShxFolderMissing());
    EXPECT_EQ(fonts.count(), 2);
}

namespace {

// A G-code machine that is busy streaming until told otherwise.
class StreamingProtocol : public Protocol
{
public:
    // The overrides up to GenerateCuts do nothing and mostly report failure, so nothing is sent or
    // moved; they exist because the class could not be created without them.
    void SetConnection(Connection *) override {}
    bool Connect() override { return true; }
    QString GetName() override { return QStringLiteral("Streaming test"); }
    bool GetPosition(float &, float &, float &, float &) override { return false; }
    bool MoveX(float, float, float, bool) override { return false; }
    bool MoveY(float, float, float, bool) override { return false; }
    bool MoveZ(float, float, float, bool) override { return false; }
    QString GetJobFileType() override { return QString(); }
    QStringList GetJobFileExtensions() override { return {}; }
    bool Home(float) override { return false; }
    int SendJob(const QByteArray &, bool, bool) override { return 0; }
    bool GenerateCuts(CutPlan *, const JobOptions &, QByteArray &, bool) override { return false; }
    bool IsGCodeProtocol() override { return true; }
    // Read afresh at each call, so a test ends the streaming by clearing the field.
    bool IsBusy() override { return busy; }
    bool busy = true;
};

} // namespace

TEST(MainWindowServices, ClosingWhileAJobStreamsAsksFirstAndNoKeepsTheWindow)
{
    WindowRig rig;
    // The application takes a bare pointer to this local object, so the former protocol is put
    // back at the end, before the object goes.
    StreamingProtocol protocol;
    Protocol *previous = App().CurrentProtocol;
    App().CurrentProtocol = &protocol;
    EXPECT_FALSE(rig.window->close()); // the recorded question answers No, its default
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices[0].startsWith("Confirm Close: You are currently streaming"));
    EXPECT_TRUE(rig.window->isVisible());
    protocol.busy = false;
    // The same window is closed again, now idle: it goes without a question, which is why the
    // count of notices stays at one.
    EXPECT_TRUE(rig.window->close());
    EXPECT_EQ(gNotices.size(), 1);
    App().CurrentProtocol = previous;
}

TEST(MainWindowServices, SavedProjectsCarryAThumbnailOfTheDesign)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    // The same design is saved in both formats. The name ending in x is read as JSON, the other as
    // XML; each holds the picture as Base64 text of a PNG.
    for (const char *name : {"thumb.kxpt2", "thumb.kxptx"}) {
        SCOPED_TRACE(name);
        const QString path = rig.folder + "/" + name;
        ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(path));
        const QByteArray file = kxtest::ReadFileBytes(path);
        QByteArray source;
        if (QByteArray(name).endsWith("x")) {
            // A missing step in this chain gives an empty object and no error, so a file without a
            // thumbnail fails only when the image is loaded below.
            const QJsonObject thumb = QJsonDocument::fromJson(file).object().value("Project").toObject().value("Thumbnail").toObject();
            source = thumb.value("Source").toString().toLatin1();
        } else {
            QDomDocument doc;
            ASSERT_TRUE(doc.setContent(file));
            source = doc.elementsByTagName("Thumbnail").item(0).toElement().attribute("Source").toLatin1();
        }
        QImage image;
        ASSERT_TRUE(image.loadFromData(QByteArray::fromBase64(source), "PNG"));
        EXPECT_EQ(image.size(), QSize(256, 256));
        // The square's outline is drawn on the white ground.
        int dark = 0;
        // Each comparison adds 1 for a pixel darker than mid-grey.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        // 256 is one full row of the picture, so a single line straight across would not be enough
        // to pass.
        EXPECT_GT(dark, 256);
    }
}

TEST(MainWindowServices, OpeningAProjectWithNotesToShowCallsTheNotesDialog)
{
    WindowRig rig;
    int shown = 0;
    // Takes the dialog's place and counts the calls, so opening does not wait for anybody.
    rig.window->Host().Help().ShowNotesDialog = [&] { ++shown; };
    CurrentProject()->SetNotes(QStringLiteral("Use 3 mm birch"));
    CurrentProject()->SetShowOnLoad(1);
    const QString path = rig.folder + "/notes.kxpt2";
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(path));
    ASSERT_TRUE(rig.window->Host().Files().OpenProject(path, true, true));
    EXPECT_EQ(shown, 1);
    // The project is asked for again after opening, since a pointer taken earlier might name the
    // one that was open before.
    EXPECT_EQ(CurrentProject()->notes, QStringLiteral("Use 3 mm birch"));
    ASSERT_TRUE(rig.window->Host().Files().OpenProject(path, false, false)); // a restore shows no notes
    EXPECT_EQ(shown, 1);
}

TEST(MainWindowServices, UnitsButtonSwitchesToInchesAndTheOriginShowsTheAnchorInThem)
{
    WindowRig rig;
    // The unit is one setting for the whole program; the test needs it at 0, millimetres, and
    // leaves it there at the end.
    ASSERT_EQ(DisplayUnitIndex, 0);
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    rig.window->Form().actionSelect_All->trigger();
    const Rect2 bounds = ShapesBounds(rig.window->Host().Core().Selection().Shapes());
    QTest::mouseClick(rig.window->Host().EditBar().DisplayUnitsButton(), Qt::LeftButton);
    EXPECT_EQ(DisplayUnitIndex, 0); // the switch comes a moment later
    // Runs the event loop until the value arrives or the time is up. A plain comparison here would
    // come too early.
    QTRY_COMPARE(DisplayUnitIndex, 4);
    EXPECT_EQ(rig.window->Host().EditBar().DisplayUnitsButton()->text(), "in");
    EXPECT_EQ(rig.prefs.Units(), 4);
    // The shape keeps its size in millimetres and only the display is converted: a width of 50.8
    // would show as 2.
    EXPECT_NEAR(rig.window->Host().EditBar().SizeControl()->FirstEntry()->value(), bounds.width / 25.4, 1e-3);
    // The left edge as the anchor: its x in inches.
    rig.window->Host().EditBar().EditOriginWidget()->SetOrigin(0, 1);
    // The slot is called by hand after the widget was set, so the position entry is worked out for
    // the new anchor.
    rig.window->Host().EditBar().on_EditOriginChanged(0, 1);
    EXPECT_NEAR(rig.window->Host().EditBar().PositionControl()->FirstEntry()->value(), bounds.x / 25.4, 1e-3);
    // Called directly, the switch happens at once, unlike the click above, so nothing has to be
    // waited for.
    rig.window->Host().EditBar().SwitchUnits();
    EXPECT_EQ(DisplayUnitIndex, 0);
    EXPECT_EQ(rig.window->Host().EditBar().DisplayUnitsButton()->text(), "mm");
    EXPECT_NEAR(rig.window->Host().EditBar().SizeControl()->FirstEntry()->value(), bounds.width, 1e-3);
}

TEST(MainWindowServices, SelectLayerVectorsNeedsALayerRow)
{
    WindowRig rig;
    QTreeWidget *list = rig.window->Form().tvCutSettings;
    QAction *action = rig.window->Form().actionSelect_layer_vectors;
    // The rows are made by hand, so the action depends on the list's selection alone and not on
    // layers of a project. The new row belongs to the list.
    list->clear();
    auto *row = new QTreeWidgetItem(list, QStringList{"C00"});
    list->clearSelection();
    EXPECT_FALSE(action->isEnabled());
    row->setSelected(true);
    EXPECT_TRUE(action->isEnabled());
    list->clearSelection();
    EXPECT_FALSE(action->isEnabled());
}

TEST(MainWindowServices, OffsetWithoutTheDialogUsesTheStoredSettingsAsOneStep)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    rig.window->Form().actionSelect_All->trigger();
    const QVector<Shape *> sources = rig.window->Host().Core().Selection().Shapes();
    const Rect2 was = ShapesBounds(sources);

    rig.prefs.OffsetDirection = 2; // both ways
    rig.prefs.OffsetDistance = 2.0f;
    // Selecting the output is what lets the test find the new shapes through the selection further
    // down.
    rig.prefs.OffsetSelectOutput = true;
    rig.prefs.OffsetDeleteOriginals = true;
    rig.window->Host().Core().SetSelection(sources);
    const int before = TopLevelShapes().size();
    ASSERT_TRUE(rig.window->Host().Tools().FinalizeOffset());
    EXPECT_EQ(ProgramUndoStack().UndoName(), "Offset shapes");
    // The originals went, the two rings came and are selected.
    const QVector<Shape *> made = rig.window->Host().Core().Selection().Shapes();
    ASSERT_EQ(made.size(), 2);
    // One original goes and two rings come: with one shape before, two remain. The inner ring is
    // made first.
    EXPECT_EQ(TopLevelShapes().size(), before - 1 + 2);
    const Rect2 inner = made[0]->Bounds(), outer = made[1]->Bounds();
    // The distance of 2 applies on both sides, so a ring is 4 narrower or 4 wider than the
    // original.
    EXPECT_NEAR(inner.width, was.width - 4, 0.05);
    EXPECT_NEAR(outer.width, was.width + 4, 0.05);
    // A single undo must both remove the rings and bring the original back, or the count would not
    // match.
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(TopLevelShapes().size(), before);
    // Nothing selected: nothing made, nothing recorded.
    rig.window->Host().Core().SetSelection({});
    const QString last = ProgramUndoStack().UndoName();
    EXPECT_FALSE(rig.window->Host().Tools().FinalizeOffset());
    EXPECT_EQ(ProgramUndoStack().UndoName(), last);
}

TEST(MainWindowServices, FilletRadiusEntryLivesInTheBooleanBarAndWorksOnlyWithTheFilletTool)
{
    WindowRig rig;
    QNumEntry *radius = rig.window->Host().Tools().FilletRadiusEntry();
    ASSERT_NE(radius, nullptr);
    QToolBar *bar = rig.window->Form().tbBoolTools;
    // Shown as the bar's last entry (a short window may fold it into the bar's overflow).
    QAction *entry = bar->actions().value(bar->actions().size() - 1);
    ASSERT_EQ(bar->widgetForAction(entry), radius);
    EXPECT_FALSE(entry->isVisible());
    EXPECT_FALSE(radius->isEnabled());
    EXPECT_FLOAT_EQ(rig.window->Host().Tools().FilletRadius(), 10.0f);
    // The entry's visibility belongs to its action in the bar and its being enabled to the widget;
    // both must follow the mode, here and on the way back.
    rig.window->Host().Tools().SetToolMode(8);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(radius->isEnabled());
    radius->setValue(3.5);
    EXPECT_FLOAT_EQ(rig.window->Host().Tools().FilletRadius(), 3.5f);
    rig.window->Host().Tools().SetToolMode(1);
    EXPECT_FALSE(entry->isVisible());
    EXPECT_FALSE(radius->isEnabled());
}

TEST(MainWindowServices, ATraceLandsOnItsTurnedBitmapAndCanTakeTheBitmapAlongInOneStep)
{
    WindowRig rig;
    auto *bitmap = new BitmapShape;
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(bitmap->SetImage(image, false, false, false));
    // 20 by 10 mm: pixels twice as wide as tall; turned a quarter and moved.
    bitmap->halfWidth = 10.0f;
    bitmap->halfHeight = 5.0f;
    // The first two numbers say where the local x axis goes and the next two where y goes,
    // followed by the shift: x becomes 50 - y, and y becomes 60 + x.
    bitmap->SetXForm(XForm(0, 1, -1, 0, 50, 60));
    bitmap->cutSetting = CurrentCutSetting(true);
    // The bitmap joins the project through an undo step, as an import would bring it.
    ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{bitmap}, QStringLiteral("Add"), nullptr));
    // The image's corners in design space, by hand: local (x, y) -> (50 - y, 60 + x).
    const XForm placed = ToolController::TracedShapesTransform(*bitmap);
    const struct
    {
        // Pixel (0, 0) is the local corner (-10, -5), so it lands at 50 + 5 = 55 and 60 - 10 = 50.
        // Pixel (100, 0) is local (10, -5) and lands at 55 and 70.
        Point2 pixel, design;
    } corners[] = {{{0, 0}, {55, 50}}, {{100, 0}, {55, 70}}, {{0, 100}, {45, 50}}, {{100, 100}, {45, 70}}};
    for (const auto &c : corners) {
        const Point2 p = placed.Map(c.pixel);
        EXPECT_NEAR(p.x, c.design.x, 1e-4) << c.pixel.x << "," << c.pixel.y;
        EXPECT_NEAR(p.y, c.design.y, 1e-4) << c.pixel.x << "," << c.pixel.y;
    }
    auto *traced = new PathShape;
    // Drawn in pixels along the image's top edge. After the commit it runs from (55, 50) to (55,
    // 70), hence the group's height of 20.
    traced->AddLine(Point2(0, 0), Point2(100, 0));
    const int before = TopLevelShapes().size();
    ASSERT_TRUE(rig.window->Host().Tools().CommitTrace(bitmap, {traced}, true));
    EXPECT_EQ(ProgramUndoStack().UndoName(), "Trace Bitmap");
    const QVector<Shape *> after = TopLevelShapes();
    EXPECT_EQ(after.size(), before); // the bitmap went, the group came
    EXPECT_FALSE(after.contains(bitmap));
    ASSERT_EQ(rig.window->Host().Core().Selection().Count(), 1);
    Shape *group = rig.window->Host().Core().Selection().Shapes()[0];
    EXPECT_TRUE(group->IsGroup());
    // The trace gets the layer for vectors, while the bitmap was given the one for images.
    EXPECT_EQ(traced->cutSetting, CurrentCutSetting(false));
    const Rect2 b = group->Bounds();
    EXPECT_NEAR(b.x, 55.0f, 1e-3);
    EXPECT_NEAR(b.y, 50.0f, 1e-3);
    EXPECT_NEAR(b.height, 20.0f, 1e-3);
    rig.window->Form().actionUndo->trigger();
    EXPECT_TRUE(TopLevelShapes().contains(bitmap));
    EXPECT_FALSE(TopLevelShapes().contains(group));
    // A trace without any shapes is refused even when the bitmap was to go along with it.
    EXPECT_FALSE(rig.window->Host().Tools().CommitTrace(bitmap, {}, true));
}

TEST(MainWindowServices, AnAcceptedImageAdjustmentIsOneStepOfWhatChanged)
{
    WindowRig rig;
    auto *bitmap = new BitmapShape;
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(bitmap->SetImage(image, false, false, false));
    bitmap->cutSetting = CurrentCutSetting(true);
    ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{bitmap}, QStringLiteral("Add"), nullptr));
    CutSetting *layer = bitmap->cutSetting;
    const QString added = ProgramUndoStack().UndoName();

    // Starts from the bitmap's present values, so committing them unchanged must find nothing to
    // do.
    ImageAdjustment a = ToolController::ImageAdjustmentOf(*bitmap);
    EXPECT_FALSE(rig.window->Host().Tools().CommitImageAdjustment(bitmap, a));
    EXPECT_EQ(ProgramUndoStack().UndoName(), added); // an empty step is dropped

    const float dpi = layer->dpi;
    a.contrast += 20.0f;
    ASSERT_TRUE(rig.window->Host().Tools().CommitImageAdjustment(bitmap, a));
    float contrast = 0.0f;
    // Property 4 is where the contrast is read back from the bitmap itself.
    bitmap->GetFloatProperty(4, contrast);
    EXPECT_NEAR(contrast, a.contrast, 1e-3);
    EXPECT_FLOAT_EQ(layer->dpi, dpi); // the layer untouched

    const int mode = layer->ditherMode;
    // Picks a mode other than the present one whatever that is, so the commit has a change to
    // make. The contrast is already in place, which leaves the mode as this step's only change.
    a.imageMode = mode == 0 ? 1 : 0;
    ASSERT_TRUE(rig.window->Host().Tools().CommitImageAdjustment(bitmap, a));
    EXPECT_EQ(layer->ditherMode, a.imageMode);
    // The steps come back in reverse order: the layer's mode first, then the bitmap's contrast, 20
    // below what was committed.
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(layer->ditherMode, mode);
    rig.window->Form().actionUndo->trigger();
    bitmap->GetFloatProperty(4, contrast);
    EXPECT_NEAR(contrast, a.contrast - 20.0f, 1e-3);
}

TEST(MainWindowServices, StartingMovesLooseBackupFilesIntoLegacy)
{
    const QString backup = BackupFolder();
    // The backup folder is shared with other tests; an old.kxprefs left in legacy from before
    // would let the check pass without a move.
    QDir(backup + QStringLiteral("/legacy")).removeRecursively();
    QDir().mkpath(backup);
    QFile loose(backup + QStringLiteral("/old.kxprefs"));
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.write("old");
    // Closed before the window starts, so the content is on disk and no open handle stands in the
    // way of moving the file.
    loose.close();

    // Making the window is the whole action under test. The file must be gone from the old place
    // and present in the new, which tells a move from a copy.
    WindowRig rig;
    EXPECT_FALSE(QFile::exists(backup + QStringLiteral("/old.kxprefs")));
    EXPECT_TRUE(QFile::exists(backup + QStringLiteral("/legacy/old.kxprefs")));
    EXPECT_TRUE(QFileInfo(backup + QStringLiteral("/prefs")).isDir());
    EXPECT_TRUE(QFileInfo(backup + QStringLiteral("/machine_settings")).isDir());
    QDir(backup + QStringLiteral("/legacy")).removeRecursively();
}
