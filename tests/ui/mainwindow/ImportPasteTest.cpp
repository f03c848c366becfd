// Import and paste through the window: several files, their placement and grouping, the
// project question, the bitmap export filters, and each clipboard format's undo step.
#include "core/platform/AskThreeWay.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoStack.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>

namespace {

// Two squares apart, as one drawing.
const char kTwoSquaresSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<path d=\"M10 10 L30 10 L30 30 L10 30 Z\" fill=\"none\" stroke=\"#ff0000\"/>"
    "<path d=\"M60 60 L90 60 L90 90 L60 90 Z\" fill=\"none\" stroke=\"#ff0000\"/></svg>";

// The world point in the middle of the canvas as it is now; panning the view changes the result.
Point2 ViewCentre(MainWindow &w)
{
    return w.Host().Canvas().ScreenToWorld(w.Host().Canvas().rect().center());
}

// The rectangle around all the shapes. It starts from the first shape's bounds, so that nothing
// but the shapes counts, and therefore needs a list that is not empty.
Rect2 BoundsOf(const QVector<Shape *> &shapes)
{
    Rect2 r = shapes.value(0)->Bounds();
    for (Shape *s : shapes)
        Rect2::Unite(r, s->Bounds());
    return r;
}

TEST(Import, SeveralChosenFilesEachBecomeAStepAtTheViewCentre)
{
    WindowRig rig;
    // The base names matter: each file's undo step is named after them.
    const QStringList files{rig.Write("first.svg", kSquareSvg), rig.Write("second.svg", kSquareSvg),
                            rig.Write("third.svg", kTwoSquaresSvg)};
    QString caption;
    // Answers in place of the file dialog and keeps the caption it was asked with.
    rig.window->Host().FileChoice().chooseFiles = [&](const QString &c, const QStringList &, int &, const QString &) {
        caption = c;
        return files;
    };
    rig.window->Host().Canvas().View().PanByPixels(120, -40); // the view is not on the work area's centre
    rig.window->Form().actionImport->trigger();
    EXPECT_EQ(caption, "Import a file");
    EXPECT_EQ(rig.prefs.LastImportPath, rig.folder);
    EXPECT_EQ(rig.Shapes(), 4); // "Group imported files" is off: the drawing comes in as its two shapes
    QStringList steps;
    // Undoes everything and notes the step names, newest first. The count should go from 4 to 2, 1
    // and 0, as the third file brought two shapes. A step that changes no count ends the loop, and
    // the list compared below shows it.
    while (ProgramUndoStack().CanUndo()) {
        steps << ProgramUndoStack().UndoName();
        const int before = rig.Shapes();
        ProgramUndoStack().Undo();
        if (rig.Shapes() == before)
            break;
    }
    EXPECT_EQ(steps, (QStringList{"Import third", "Import second", "Import first"}));
    // One redo brings back the first file alone, so its single square can be compared with the
    // centre of the view.
    ProgramUndoStack().Redo();
    ASSERT_EQ(rig.Shapes(), 1);
    const Point2 centre = TopLevelShapes().first()->Bounds().Centre();
    EXPECT_NEAR(centre.x, ViewCentre(*rig.window).x, 0.01);
    EXPECT_NEAR(centre.y, ViewCentre(*rig.window).y, 0.01);
    // The hook refers to local variables, so it is taken out before they go.
    rig.window->Host().FileChoice().chooseFiles = nullptr;
}

TEST(Import, GroupAndSelectPreferencesAndShiftKeepsTheFilesCoordinates)
{
    WindowRig rig;
    // Each case calls NewProject while the shapes of the one before are still there; this answer
    // lets them be dropped.
    rig.answer = WindowFileChoice::AnswerDiscard;
    const QString two = rig.Write("two.svg", kTwoSquaresSvg);
    const QString one = rig.Write("one.svg", kSquareSvg);
    // topLevel counts what lies directly in the project: a group counts as one, whatever it holds.
    struct Case
    {
        bool group, select;
        const char *file;
        int topLevel;
        bool topIsGroup;
    } cases[] = {
        {true, true, "two", 1, true},    // kept as one group
        {false, true, "two", 2, false},  // ungrouped
        {false, false, "two", 2, false},
        {true, false, "one", 1, false},  // a group of one is its one shape
    };
    for (const Case &c : cases) {
        rig.window->Host().Files().NewProject();
        rig.prefs.GroupImportedShapes = c.group;
        rig.prefs.SelectImportedShapes = c.select;
        ASSERT_TRUE(rig.window->Host().Edits().ImportFile(QLatin1String(c.file) == QLatin1String("two") ? two : one,
                                                  Point2(100, 100), true, false));
        const QVector<Shape *> top = TopLevelShapes();
        ASSERT_EQ(top.size(), c.topLevel) << c.group << c.select << c.file;
        EXPECT_EQ(top.first()->IsGroup(), c.topIsGroup) << c.group << c.select << c.file;
        // Either exactly the imported top-level shapes are selected or nothing is.
        EXPECT_EQ(rig.window->Host().Core().Selection().Shapes(), c.select ? top : QVector<Shape *>())
            << c.group << c.select << c.file;
        // One step takes the whole import back.
        ProgramUndoStack().Undo();
        EXPECT_EQ(rig.Shapes(), 0);
        ProgramUndoStack().Redo();
        EXPECT_EQ(TopLevelShapes().size(), c.topLevel);
    }

    // Shift held: where the file put it.
    rig.window->Host().Files().NewProject();
    QString error;
    // Reads the file without placing it, which gives the position the file itself asks for. The
    // result is not part of the project, so the test owns it.
    std::unique_ptr<Shape> asRead(rig.window->Host().Edits().ReadImportFile(two, *CurrentProject(), &error));
    ASSERT_TRUE(asRead) << error.toStdString();
    // Makes Shift look held for the one import. The live keyboard state is put back right after
    // it, so that later imports are placed normally.
    rig.window->Host().keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(two, Point2(150, 150), true, false));
    rig.window->Host().keyboardModifiers = [] { return QApplication::keyboardModifiers(); };
    const Rect2 kept = BoundsOf(TopLevelShapes());
    EXPECT_NEAR(kept.Centre().x, asRead->Bounds().Centre().x, 0.01);
    EXPECT_NEAR(kept.Centre().y, asRead->Bounds().Centre().y, 0.01);
    // Shows that the point passed in was ignored: an import centred there would have its middle at
    // 150.
    EXPECT_GT(std::abs(kept.Centre().x - 150), 1.0f);
}

int gThreeWayAnswer = 0;
QStringList gThreeWay;
// Notes each question as three entries: title, text, and the buttons joined by bars with the
// default index put straight after them. The answer is the index of a button.
int RecordThreeWay(const QString &title, const QString &text, const QString &first, const QString &second,
                   const QString &third, int defaultIndex)
{
    gThreeWay << title << text << first + "|" + second + "|" + third + QString::number(defaultIndex);
    return gThreeWayAnswer;
}

TEST(Import, AnOldProjectFileIntoAnEmptyDesignAsksWhetherToOpenIt)
{
    WindowRig rig;
    rig.answer = WindowFileChoice::AnswerDiscard;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const QString project = rig.folder + "/old.kxpt";
    // The saved project holds one shape, which is what Open and Import should each bring in below.
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(project));
    SetAskThreeWayHandler(RecordThreeWay);
    struct Case
    {
        int answer;
        int shapes;
        bool opened;
    } cases[] = {{1, 0, false}, {2, 1, false}, {0, 1, true}}; // Cancel, Import, Open
    for (const Case &c : cases) {
        // Starts each case from an empty design, since the question is asked only then.
        rig.window->Host().Files().NewProject();
        gThreeWay.clear();
        gThreeWayAnswer = c.answer;
        // True for Cancel as well: declining the question does not count as a failed import.
        EXPECT_TRUE(rig.window->Host().Edits().ImportFile(project, Point2(100, 100), true, false));
        // Three entries make exactly one question.
        ASSERT_EQ(gThreeWay.size(), 3);
        EXPECT_EQ(gThreeWay[0], "Import KerfXpert Project?");
        EXPECT_TRUE(gThreeWay[1].startsWith("You are about to import the vectors from another KerfXpert project into your\n"
                                            "empty project."))
            << gThreeWay[1].toStdString();
        EXPECT_EQ(gThreeWay[2], "&Open|Cancel|&Import0");
        EXPECT_EQ(rig.Shapes(), c.shapes) << c.answer;
        // Open and Import both end with one shape; the project's file path tells them apart.
        EXPECT_EQ(CurrentProject()->filePath == project, c.opened) << c.answer;
    }
    // Into a design that has shapes, and from opening: no question.
    gThreeWay.clear();
    // The last case opened the project, so the design has a shape at this point.
    EXPECT_TRUE(rig.window->Host().Edits().ImportFile(project, Point2(100, 100), true, false));
    rig.window->Host().Files().NewProject();
    // The design is empty again, so here it is the flags for opening that keep the question away.
    EXPECT_TRUE(rig.window->Host().Edits().ImportFile(project, Point2(100, 100), false, true));
    EXPECT_TRUE(gThreeWay.isEmpty());
    SetAskThreeWayHandler(nullptr);
}

TEST(Import, TextOnAPathComesInFollowingItsPathAndKeepsItThroughSaveAndUndo)
{
    WindowRig rig;
    const char svg[] =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
        "<defs><path id=\"arc\" d=\"M10 60 Q50 10 90 60\"/></defs>"
        "<text font-size=\"8\" fill=\"#ff0000\"><textPath xlink:href=\"#arc\">Along</textPath></text></svg>";
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("along.svg", svg), Point2(100, 100), true, false));
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join("\n").toStdString();
    // Looks inside groups too, so it finds the text whether or not the import was grouped. Gives
    // the first one in order, or null.
    auto findText = []() -> TextShape * {
        for (Shape *s : TopLevelShapes())
            for (Shape *leaf : s->Type() == Shape::Type_Group ? static_cast<GroupShape *>(s)->CollectLeaves()
                                                               : std::vector<Shape *>{s})
                if (leaf->Type() == Shape::Type_Text)
                    return static_cast<TextShape *>(leaf);
        return nullptr;
    };
    TextShape *text = findText();
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->FollowsPath());
    // The link has to hold both ways: the project leads from the text to its path, and the path
    // names the text as its owner.
    EXPECT_EQ(CurrentProject()->LinkedShape(text), text->followedPath);
    EXPECT_EQ(text->followedPath->owner, text);
    const Rect2 placed = text->Bounds();
    // The letters follow the arc: the middle ones stand higher than the first and last.
    EXPECT_GT(placed.height, 10.0f);

    const QString project = rig.folder + "/along.kxpt";
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(project));
    ASSERT_TRUE(rig.window->Host().Files().OpenProject(project, false, false));
    // Opening replaces the project's shapes, so the text is looked up again; the old pointer is
    // not used any more.
    TextShape *reopened = findText();
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->FollowsPath());
    EXPECT_NEAR(reopened->Bounds().x, placed.x, 1e-3f);
    EXPECT_NEAR(reopened->Bounds().height, placed.height, 1e-3f);

    rig.window->Host().Files().NewProject();
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("along.svg", svg), Point2(100, 100), true, false));
    ASSERT_GT(rig.Shapes(), 0);
    ProgramUndoStack().Undo();
    EXPECT_EQ(rig.Shapes(), 0);
    // The undo has to take the link away along with the shapes, or the project would still tie
    // together a text and a path that are gone.
    EXPECT_EQ(CurrentProject()->LinkCount(), 0);
}

TEST(Export, ASingleBitmapOffersImageFiltersAndIsWrittenAsAnImage)
{
    WindowRig rig;
    // Sides of different length, so that a picture written with width and height swapped would
    // fail the size check.
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    const QString png = rig.folder + "/dot.png";
    ASSERT_TRUE(picture.save(png));
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(png, Point2(100, 100), true, false));
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(50, 50), true, false));
    QStringList offered;
    QString target;
    rig.window->Host().FileChoice().chooseFile = [&](const QString &, const QStringList &filters, int &index, const QString &,
                                        const QString &, bool) {
        offered = filters;
        // Picks PNG by its place in the list. In the first export it is not offered, and the index
        // becomes -1.
        index = filters.indexOf("PNG file (*.png)");
        return target;
    };
    // Both shapes: vector formats only.
    rig.window->Host().Core().SetSelection({});
    target = rig.folder + "/both";
    rig.window->Form().actionExport->trigger();
    EXPECT_FALSE(offered.contains("PNG file (*.png)"));
    // The bitmap alone: the image filters, and a name without suffix takes the filter's.
    QVector<Shape *> bitmaps;
    for (Shape *s : TopLevelShapes())
        if (s->Type() == Shape::Type_Bitmap)
            bitmaps << s;
    ASSERT_EQ(bitmaps.size(), 1);
    rig.window->Host().Core().SetSelection(bitmaps);
    target = rig.folder + "/out";
    rig.window->Form().actionExport->trigger();
    // The image filters come last in the list, after whatever else is offered.
    EXPECT_EQ(offered.mid(offered.size() - 3), (QStringList{"PNG file (*.png)", "JPG file (*.jpg)", "BMP file (*.bmp)"}));
    const QImage written(rig.folder + "/out.png");
    ASSERT_FALSE(written.isNull());
    // Written with the picture's own 8 by 4 pixels.
    EXPECT_EQ(written.size(), picture.size());
    EXPECT_EQ(rig.prefs.LastExportType, "PNG file (*.png)");
    rig.window->Host().FileChoice().chooseFile = nullptr;
}

// One clipboard content and what it should become. The data is made by a function because the
// clipboard takes ownership of the object it is given, so each case builds its own when it is
// needed.
struct PasteCase
{
    const char *what;
    std::function<QMimeData *()> data;
    QString undoName; // empty: nothing pasted
    // The type of the first top-level shape after pasting.
    int type;
};

TEST(Paste, EachClipboardFormatBecomesItsOwnNamedStep)
{
    WindowRig rig;
    rig.prefs.UseSystemClipboard = true;
    const QByteArray svg = kSquareSvg;
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Text counts as a drawing only if it really is SVG: a bare svg tag, or one without the
    // namespace, is pasted as plain text. Where an image and SVG text are both there, the SVG
    // wins.
    const PasteCase cases[] = {
        {"svg data", [&] { auto *d = new QMimeData; d->setData("image/svg+xml", svg); return d; }, "Paste SVG",
         Shape::Type_Group},
        {"svg as text", [&] { auto *d = new QMimeData; d->setText(QString::fromUtf8(svg)); return d; }, "Paste SVG",
         Shape::Type_Group},
        {"svg tag without attributes", [] { auto *d = new QMimeData; d->setText("<svg>hi"); return d; }, "Paste Text",
         Shape::Type_Text},
        {"svg without its namespace",
         [] { auto *d = new QMimeData; d->setText("<svg width=\"1\"><rect/></svg>"); return d; }, "Paste Text",
         Shape::Type_Text},
        {"image", [&] { auto *d = new QMimeData; d->setImageData(image); return d; }, "Paste Bitmap",
         Shape::Type_Bitmap},
        {"image and svg text",
         [&] { auto *d = new QMimeData; d->setImageData(image); d->setText(QString::fromUtf8(svg)); return d; },
         "Paste SVG", Shape::Type_Group},
    };
    for (const PasteCase &c : cases) {
        rig.answer = WindowFileChoice::AnswerDiscard;
        rig.window->Host().Files().NewProject();
        gNotices.clear();
        QApplication::clipboard()->setMimeData(c.data());
        // The action must be brought up to date with the new clipboard first, because triggering a
        // disabled action does nothing.
        rig.window->Host().Edits().UpdateClipboardActions();
        rig.window->Form().actionPaste->trigger();
        EXPECT_TRUE(gNotices.isEmpty()) << c.what << ": " << gNotices.join('\n').toStdString();
        ASSERT_EQ(rig.Shapes() > 0, !c.undoName.isEmpty()) << c.what;
        // The newest step carries the name of the format that was used, so a wrong choice among
        // several formats shows here.
        EXPECT_EQ(ProgramUndoStack().UndoName(), c.undoName) << c.what;
        EXPECT_EQ(TopLevelShapes().first()->Type(), c.type) << c.what;
    }
}

TEST(Paste, IllustratorClipboardDataIsImported)
{
    WindowRig rig;
    rig.prefs.UseSystemClipboard = true;
    auto *d = new QMimeData;
    // A minimal drawing under the format's clipboard name: one open path of two lines, stroked.
    d->setData("ADOBE AI3", "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n%%BoundingBox: 0 0 300 300\n"
                            "%%EndComments\n0 0 m 100 0 l 100 50 l S\n");
    QApplication::clipboard()->setMimeData(d);
    rig.window->Host().Edits().UpdateClipboardActions();
    EXPECT_TRUE(rig.window->Form().actionPaste->isEnabled());
    rig.window->Form().actionPaste->trigger();
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    EXPECT_GT(rig.Shapes(), 0);
    EXPECT_EQ(ProgramUndoStack().UndoName(), "Paste AI");
}

TEST(Paste, InTheTextToolTheClipboardTextGoesIntoTheTextBeingTyped)
{
    WindowRig rig;
    rig.prefs.UseSystemClipboard = true;
    rig.window->Form().actionEditText->trigger();
    ASSERT_EQ(rig.window->Host().Tools().ToolMode(), 6);
    EditWindow &canvas = rig.window->Host().Canvas();
    // The click starts a text at that point, and the typed letters go into it, which makes one
    // shape. The text is still being edited when the paste comes.
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, canvas.rect().center());
    QTest::keyClicks(&canvas, "Ab");
    ASSERT_EQ(rig.Shapes(), 1);
    QApplication::clipboard()->setText("cd");
    rig.window->Host().Edits().UpdateClipboardActions();
    rig.window->Form().actionPaste->trigger();
    ASSERT_EQ(rig.Shapes(), 1); // no second shape
    // The clipboard text goes in where typing stopped: "Ab" and "cd" give "Abcd". The cast relies
    // on the only shape being the text typed above.
    EXPECT_EQ(static_cast<TextShape *>(TopLevelShapes().first())->text, "Abcd");
}

} // namespace
