// Copy, Cut and Paste through the system clipboard in one window: the document is written
// when asked for and is the one of copy time; the window's own paste takes the copies as a
// paste of that document would give them; what copies cannot stand for is written at once.
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/projectio/ShapesDocument.h"
#include "core/projectio/ShapesDocumentIoSnapshot.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoStack.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ShapesClipboardData.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cmath>

namespace {

const QString kMime = QString::fromLatin1(kShapeListMimeType);

// A ring of n vertices, its floats partly in ranges that 8 digits do not give back.
PathShape *Ring(int layer, float cx, float cy, float radius, int n = 30)
{
    auto *path = new PathShape;
    for (int k = 0; k < n; ++k) {
        const float a = float(2 * M_PI) * k / n;
        Vert v;
        v.pos = Point2(cx + radius * std::cos(a), cy + radius * std::sin(a));
        v.out = v.in = Point2(1.0f, 0.0f);
        path->verts.append(v);
        path->prims.append(Prim{PRIM_LINE, k, (k + 1) % n});
    }
    path->cutSetting = CutSettingForLayer(layer, false);
    return path;
}

// Rings and a group of them, all of them the selection.
QVector<Shape *> AddDesign(Project &project)
{
    for (int i = 0; i < 12; ++i)
        project.AddShape(Ring(i % 3, 1000.5f + i * 2.1f, 100.25f + i * 1.7f, 0.9f), true);
    auto *group = new GroupShape;
    group->cutSetting = CutSettingForLayer(0, false);
    group->AddChild(Ring(1, 12.3f, 13.4f, 1.1f), false);
    group->AddChild(Ring(2, 500.0f, 300.0f, 2.0f), false);
    project.AddShape(group, true);
    return TopLevelShapes();
}

// The whole document as written, and every shape's bounds.
QByteArray DocumentNow()
{
    QVector<Shape *> all = TopLevelShapes();
    QByteArray text = WriteShapesDocumentBytes(*CurrentProject(), std::vector<Shape *>(all.begin(), all.end()));
    for (Shape *s : all) {
        const Rect2 &b = s->Bounds();
        text += QByteArray::number(double(b.x), 'g', 9) + ' ' + QByteArray::number(double(b.y), 'g', 9) + ' '
                + QByteArray::number(double(b.width), 'g', 9) + ' ' + QByteArray::number(double(b.height), 'g', 9);
    }
    return text;
}

const ShapesClipboardData *OwnData()
{
    return dynamic_cast<const ShapesClipboardData *>(QApplication::clipboard()->mimeData());
}

} // namespace

// The clipboard holds the window's own data, which writes the document of copy time when
// read after the originals were edited and deleted; a paste of it gives the document, the
// undo step and the selection that a paste of those bytes from elsewhere gives.
TEST(ClipboardSnapshot, CopyPastesAsItsDocumentWouldAndWritesItWhenAsked)
{
    WindowRig rig;
    rig.prefs.UseSystemClipboard = true;
    const QVector<Shape *> selection = AddDesign(*CurrentProject());
    rig.window->Host().Core().SetSelection(selection);
    const QByteArray eager = WriteShapesDocumentBytes(*CurrentProject(), std::vector<Shape *>(selection.begin(), selection.end()));
    rig.window->Form().actionCopy->trigger();
    const ShapesClipboardData *own = OwnData();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->formats(), QStringList{kMime});
    EXPECT_TRUE(rig.window->Form().actionPaste->isEnabled());

    const QByteArray before = DocumentNow();
    rig.window->Form().actionPaste_in_place->trigger();
    const QByteArray afterSnapshot = DocumentNow();
    const QString undoName = ProgramUndoStack().UndoName();
    const int selected = rig.window->Host().Core().Selection().Shapes().size();
    rig.window->Form().actionUndo->trigger();
    ASSERT_EQ(DocumentNow(), before);

    auto *bytes = new QMimeData;
    bytes->setData(kMime, eager);
    QApplication::clipboard()->setMimeData(bytes);
    rig.window->Form().actionPaste_in_place->trigger();
    EXPECT_TRUE(DocumentNow() == afterSnapshot);
    EXPECT_EQ(ProgramUndoStack().UndoName(), undoName);
    EXPECT_EQ(rig.window->Host().Core().Selection().Shapes().size(), selected);
    EXPECT_EQ(selected, selection.size());
    rig.window->Form().actionUndo->trigger();

    // Copied again, then the originals moved and half of them deleted: the bytes stay.
    rig.window->Host().Core().SetSelection(selection);
    rig.window->Form().actionCopy->trigger();
    ASSERT_TRUE(OwnData());
    selection[0]->Translate(Point2(3, 4));
    rig.window->Host().Core().SetSelection(selection.mid(0, 6));
    rig.window->Form().actionDelete->trigger();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data(kMime) == eager);
    EXPECT_TRUE(OwnData()->Snapshot()->HasBytes());
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
}

// Cut leaves the document of the cut shapes on the clipboard and takes them away in one
// step; its paste brings them back where they were.
TEST(ClipboardSnapshot, CutKeepsTheDocumentAndPastesItBack)
{
    WindowRig rig;
    rig.prefs.UseSystemClipboard = true;
    const QVector<Shape *> selection = AddDesign(*CurrentProject());
    const QByteArray before = DocumentNow();
    const QVector<Shape *> cut = selection.mid(4);
    rig.window->Host().Core().SetSelection(cut);
    const QByteArray eager = WriteShapesDocumentBytes(*CurrentProject(), std::vector<Shape *>(cut.begin(), cut.end()));
    rig.window->Form().actionCut->trigger();
    ASSERT_TRUE(OwnData());
    EXPECT_EQ(TopLevelShapes().size(), 4);
    rig.window->Form().actionPaste_in_place->trigger();
    EXPECT_EQ(TopLevelShapes().size(), selection.size());
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data(kMime) == eager);
    rig.window->Form().actionUndo->trigger();
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(DocumentNow(), before);
}

// A paste after its undo leaves the undone paste's copies for after the frame that shows
// it, and a cut the copies of the copy before: that frame draws while they still live, and
// they are gone once it is on screen. A new design with some still waiting takes them along.
TEST(ClipboardSnapshot, ShapesAnEditLetsGoOfGoOnceItsFrameIsOnScreen)
{
    WindowRig rig;
    rig.prefs.UseSystemClipboard = true;
    QWidget &canvas = *rig.window->Form().ewEdit;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.window.get()));
    const QVector<Shape *> selection = AddDesign(*CurrentProject());
    rig.window->Host().Core().SetSelection(selection);
    rig.window->Form().actionCopy->trigger();
    QCoreApplication::processEvents();
    const int document = Shape::liveCount;
    rig.window->Form().actionPaste_in_place->trigger();
    const int copies = Shape::liveCount - document;
    ASSERT_EQ(copies, 15); // 13 shapes, one a group of two
    rig.window->Form().actionUndo->trigger();
    QCoreApplication::processEvents();

    struct PaintWatch : QObject
    {
        int liveAtPaint = -1;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && liveAtPaint < 0)
                liveAtPaint = Shape::liveCount;
            return false;
        }
    } watch;
    canvas.installEventFilter(&watch);
    rig.window->Form().actionPaste_in_place->trigger();
    EXPECT_EQ(Shape::liveCount, document + 2 * copies);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shape::liveCount == document + copies; }));
    EXPECT_EQ(watch.liveAtPaint, document + 2 * copies);
    EXPECT_EQ(TopLevelShapes().size(), 2 * selection.size());
    EXPECT_FALSE(ProgramUndoStack().CanRedo());

    // So are the copies of the copy before a cut: the cut's frame draws while they live.
    watch.liveAtPaint = -1;
    const int beforeCut = Shape::liveCount;
    rig.window->Form().actionCut->trigger();
    EXPECT_EQ(Shape::liveCount, beforeCut + copies);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shape::liveCount == beforeCut; }));
    EXPECT_EQ(watch.liveAtPaint, beforeCut + copies);
    canvas.removeEventFilter(&watch);
    rig.window->Form().actionUndo->trigger();

    rig.window->Form().actionUndo->trigger();
    rig.window->Form().actionPaste_in_place->trigger();
    ASSERT_TRUE(ProgramUndoStack().HasDiscarded());
    rig.answer = WindowFileChoice::AnswerDiscard;
    rig.window->Form().action_New->trigger();
    EXPECT_FALSE(ProgramUndoStack().HasDiscarded());
    EXPECT_EQ(rig.Shapes(), 0);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
}

// A selection whose document carries more than its shapes (a text, a shape inside a group, a
// design in the "kxpt2" form) is written at once, into plain clipboard data, and pasted from
// its bytes as before.
TEST(ClipboardSnapshot, WhatCopiesCannotStandForIsWrittenAtOnce)
{
    WindowRig rig;
    rig.prefs.UseSystemClipboard = true;
    Project &project = *CurrentProject();
    const QVector<Shape *> design = AddDesign(project);
    auto *text = new TextShape;
    text->text = QStringLiteral("A");
    text->cutSetting = CutSettingForLayer(0, false);
    project.AddShape(text, true);
    auto *group = static_cast<GroupShape *>(design.last());
    const struct
    {
        const char *what;
        QVector<Shape *> selection;
        int formatVersion;
    } cases[] = {
        {"a text among paths", {design[0], text}, 0},
        {"a shape inside a group", {group->FirstChild()}, 0},
        {"the kxpt2 form", {design[1]}, 1},
    };
    for (const auto &c : cases) {
        project.FormatVersion = c.formatVersion;
        rig.window->Host().Core().SetSelection(c.selection);
        const QByteArray eager =
            WriteShapesDocumentBytes(project, std::vector<Shape *>(c.selection.begin(), c.selection.end()));
        rig.window->Form().actionCopy->trigger();
        EXPECT_FALSE(OwnData()) << c.what;
        const QMimeData *data = QApplication::clipboard()->mimeData();
        ASSERT_TRUE(data) << c.what;
        EXPECT_TRUE(data->data(kMime) == eager) << c.what;
        const int shapes = TopLevelShapes().size();
        rig.window->Form().actionPaste_in_place->trigger();
        EXPECT_EQ(TopLevelShapes().size(), shapes + c.selection.size()) << c.what;
        rig.window->Form().actionUndo->trigger();
    }
    project.FormatVersion = 0;
}

// The panels that a paste's or a duplicate's notices refresh read the selection of before the
// step: the bounds they are given are the ones a walk over its shapes finds.
TEST(ClipboardSnapshot, NoticesOfAPasteGiveTheSelectionsBoundsAsTheyAre)
{
    WindowRig rig;
    rig.prefs.UseSystemClipboard = true;
    const QVector<Shape *> design = AddDesign(*CurrentProject());
    const QVector<Shape *> copied = design.mid(0, 5), selected = design.mid(5);
    struct Reader : QObject
    {
        const ShapeList *selection = nullptr;
        int reads = 0, wrong = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (int(event->type()) != LE_ShapesChanged)
                return false;
            Rect2 given, walked;
            const bool found = selection->Bounds(given);
            ++reads;
            wrong += found != ShapesBounds(selection->Shapes(), walked) || !(given == walked);
            return false;
        }
    } reader;
    reader.selection = &rig.window->Host().Core().Selection();
    Ui_MainWindow &form = rig.window->Form();
    const struct
    {
        const char *what;
        QAction *action;
        bool bytes; // the clipboard holds a document's bytes, not the window's copy
    } cases[] = {
        {"paste in place", form.actionPaste_in_place, false},
        {"paste at the cursor", form.actionPaste, false},
        {"paste in place of bytes", form.actionPaste_in_place, true},
        {"duplicate", form.actionDuplicate, false},
    };
    rig.window->installEventFilter(&reader);
    for (const auto &c : cases) {
        rig.window->Host().Core().SetSelection(copied);
        form.actionCopy->trigger();
        if (c.bytes) {
            auto *data = new QMimeData;
            data->setData(kMime, WriteShapesDocumentBytes(*CurrentProject(),
                                                          std::vector<Shape *>(copied.begin(), copied.end())));
            QApplication::clipboard()->setMimeData(data);
        }
        rig.window->Host().Core().SetSelection(selected);
        Rect2 bounds;
        ASSERT_TRUE(reader.selection->Bounds(bounds)) << c.what;
        reader.reads = reader.wrong = 0;
        c.action->trigger();
        EXPECT_GT(reader.reads, 0) << c.what;
        EXPECT_EQ(reader.wrong, 0) << c.what;
        EXPECT_EQ(TopLevelShapes().size(), design.size() + (c.action == form.actionDuplicate ? selected : copied).size())
            << c.what;
        form.actionUndo->trigger();
    }
    rig.window->removeEventFilter(&reader);
}
