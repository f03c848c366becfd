// Action states for a table of selections, without a window.
#include "core/document/CutSetting.h"
#include "core/document/MainWindowCore.h"
#include "core/document/LayerTables.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/TextShape.h"
#include "core/base/LaserEvent.h"
#include "core/undo/UndoScale.h"
#include "core/undo/UndoSelectionBounds.h"
#include "ui/mainwindow/SelectionAnalysis.h"

#include <gtest/gtest.h>

#include <QMap>

#include <memory>
#include <vector>

namespace {

// Makes the shapes for the tests and keeps them alive, so that selections can hold plain pointers.
// Shapes made with own set to false belong to nobody until a group takes them; keeping them here
// as well would give them two owners.
struct Kit
{
    // Owned by the kit unless it goes into a group.
    PathShape *Square(float x, bool own = true)
    {
        auto *p = own ? Own(new PathShape) : new PathShape;
        // For x = 20 the corners are (20, 0), (30, 0), (30, 10) and (20, 10).
        for (const Point2 &c : {Point2(x, 0), Point2(x + 10, 0), Point2(x + 10, 10), Point2(x, 10)}) {
            Vert v;
            v.pos = c;
            p->verts.append(v);
        }
        // Prims name their ends by index in verts. The modulo leads the fourth line from vert 3
        // back to vert 0, which is what closes the path.
        for (int i = 0; i < 4; ++i)
            p->prims.append(Prim{PRIM_LINE, i, (i + 1) % 4});
        return p;
    }
    PathShape *Line(float y, bool own = true)
    {
        auto *p = own ? Own(new PathShape) : new PathShape;
        p->AddLine(Point2(0, y), Point2(10, y));
        return p;
    }
    // A locked square, two squares of array A and one of array B.
    struct Squares
    {
        PathShape *locked, *inA1, *inA2, *inB;
    };
    Squares LockedAndArrayed()
    {
        // The initialisers run from left to right, so locked stands at x = 0 and the others at 20,
        // 40 and 60.
        Squares s{Square(0), Square(20), Square(40), Square(60)};
        s.locked->SetLocked(true);
        // Only the link from the shape to its array is set; the arrays are not told of their
        // sources.
        s.inA1->arrayUser = s.inA2->arrayUser = &arrayA;
        s.inB->arrayUser = &arrayB;
        return s;
    }
    // One cubic from (0, 0) to (10, 0) whose handles stand `bulge` off the chord.
    PathShape *Cubic(float bulge)
    {
        auto *p = Own(new PathShape);
        Vert a, b;
        a.pos = Point2(0, 0);
        a.out = Point2(3, bulge);
        b.pos = Point2(10, 0);
        b.in = Point2(7, bulge);
        p->verts.append(a);
        p->verts.append(b);
        // Halfway along, the curve is 3/4 of the bulge away from its chord: 0.15 for a bulge of
        // 0.2, which the tests expect to count as straight, and 3.75 for a bulge of 5, which they
        // expect to count as bent.
        p->prims.append(Prim{PRIM_CUBIC, 0, 1});
        return p;
    }
    // Two lines that are not joined, in one path.
    PathShape *TwoRuns()
    {
        auto *p = Own(new PathShape);
        // The lines share no end point, so the path falls into two open runs.
        p->AddLine(Point2(0, 0), Point2(10, 0));
        p->AddLine(Point2(0, 5), Point2(10, 5));
        return p;
    }
    // n squares and every lineEvery-th a line, some locked, every askEvery-th with its
    // closed state asked already, each a source of array when one is given; the shapes of
    // mix spread among them.
    QVector<Shape *> Many(int n, ArrayShape *array, const QVector<Shape *> &mix, int lineEvery = 5,
                          int askEvery = 3)
    {
        QVector<Shape *> out;
        for (int i = 0; i < n; ++i) {
            // Shape 0 is a line whatever lineEvery is. With n and lineEvery both 40000 it is the
            // only one; with lineEvery 20000 shape 20000 is a second.
            PathShape *p = i % lineEvery == 0 ? Line(float(i)) : Square(float(i));
            // Locks shapes 11, 22, 33 and so on, and leaves shape 0 unlocked.
            p->SetLocked(i % 11 == 0 && i > 0);
            p->arrayUser = array;
            // The result is not used; the call is made so that the path has worked out its closed
            // state before the selection is analysed.
            if (i % askEvery == 0)
                p->IsClosed();
            out.append(p);
            // With n = 40000 and 9 shapes in mix the distance is 4444, so they follow shapes 0,
            // 4444 and so on up to 35552. Shape 39996 is a multiple too, but its quotient 9 is
            // past the end of mix, which the last condition catches. mix must not hold more shapes
            // than n, or the distance would be 0.
            if (!mix.isEmpty() && i % (n / mix.size()) == 0 && i / (n / mix.size()) < mix.size())
                out.append(mix[i / (n / mix.size())]);
        }
        return out;
    }
    BitmapShape *Bitmap() { return Own(new BitmapShape); }
    TextShape *Text() { return Own(new TextShape); }
    // Returns the pointer in its own type, while the list stores it as a Shape. It stays valid as
    // long as the kit does.
    template <class T> T *Own(T *shape)
    {
        shapes.emplace_back(shape);
        return shape;
    }
    // The body runs before the members are destroyed, so the kept shapes have let go of their
    // arrays by the time shapes or arrays go.
    ~Kit()
    {
        for (auto &s : shapes)
            s->arrayUser = nullptr;
    }
    // Declared before shapes, and therefore destroyed after them.
    ArrayShape arrayA, arrayB;
    std::vector<std::unique_ptr<Shape>> shapes;
};

// Takes a selection the whole way from summary to action states and returns them by action name.
// Pasting is always offered as possible, so a disabled paste action comes from the other inputs.
QMap<QString, bool> States(const QVector<Shape *> &selection, bool toolReady = true)
{
    SelectionSummary summary;
    AnalyseSelection(selection, summary);
    ActionInputs inputs;
    inputs.toolReady = toolReady;
    inputs.canPaste = true;
    // Worked out from the shapes themselves, as it is passed beside the summary and not as part of
    // it.
    inputs.oneWithGaps = OneShapeWithGaps(selection);
    QMap<QString, bool> out;
    for (const ActionState &s : SelectionActionStates(summary, inputs))
        out.insert(QLatin1String(s.name), s.enabled);
    return out;
}

} // namespace

TEST(SelectionAnalysis, ActionStatesForATableOfSelections)
{
    Kit kit;
    const Kit::Squares sq = kit.LockedAndArrayed();
    PathShape *locked = sq.locked, *inA1 = sq.inA1, *inA2 = sq.inA2, *inB = sq.inB;
    // A row names only the actions that matter for its selection. Some rows work as pairs: two
    // squares allow a union and three do not, while distributing is the other way round.
    const struct
    {
        const char *name;
        QVector<Shape *> selection;
        // False in one row, which repeats the two squares: editing actions go off, but copying and
        // locking stay available.
        bool toolReady;
        std::vector<std::pair<const char *, bool>> expect;
    } cases[] = {
        {"nothing", {}, true,
         {{"actionCopy", false}, {"actionDelete", false}, {"actionPaste", true},
          {"actionFrame_Selection", true}, {"actionLock_Selected_Shapes", false}}},
        {"a locked shape", {locked}, true,
         {{"actionCopy", true}, {"actionDelete", true}, {"actionUnlock_Selected_Shapes", true},
          {"actionLock_Selected_Shapes", false}, {"actionFlip_Horizontal", false},
          {"actionRotate_90_Clockwise", false}, {"actionMove_to_Page_Center", false},
          {"actionDock_Left", false}, {"xyPosition", false}, {"xySize", false},
          {"actionMove_Laser_to_Selection_Center", true}}},
        {"two squares", {kit.Square(0), kit.Square(20)}, true,
         {{"actionUnion", true}, {"actionSubtract", true}, {"actionIntersection", true},
          {"actionGroup", true}, {"actionAlign_Left", true}, {"actionDistribute_Vertically", false},
          {"actionWeld_Shapes", true}, {"actionCut_Shapes", true}, {"xyPosition", true}}},
        {"a square and a bitmap", {kit.Square(0), kit.Bitmap()}, true,
         {{"actionUnion", false}, {"actionAdjust_Image", false}, {"actionConvert_to_Bitmap", true},
          {"actionRefresh_Image", false}}},
        {"a bitmap", {kit.Bitmap()}, true,
         {{"actionAdjust_Image", true}, {"actionTrace_Image", true}, {"actionOffset", false},
          {"actionConvert_to_Bitmap", false}, {"actionRefresh_Image", true}}},
        {"three squares", {kit.Square(0), kit.Square(20), kit.Square(40)}, true,
         {{"actionDistribute_Vertically", true}, {"actionUnion", false}}},
        {"tool busy", {kit.Square(0), kit.Square(20)}, false,
         {{"actionDuplicate", false}, {"actionDelete", false}, {"actionPaste", false},
          {"actionAlign_Left", false}, {"actionCopy", true}, {"actionLock_Selected_Shapes", true}}},
        {"one array", {inA1, inA2}, true, {{"actionGroup", true}}},
        {"two arrays", {inA1, inB}, true, {{"actionGroup", false}}},
        {"open lines", {kit.Line(0), kit.Line(5)}, true,
         {{"actionAuto_Join_selected_shapes", true}, {"actionClose_Path", true},
          {"actionMirror_Across_Line", true}, {"actionUnion", false}}},
        {"a line last", {kit.Square(0), kit.Line(5)}, true,
         {{"actionMirror_Across_Line", true}, {"actionAuto_Join_selected_shapes", false}}},
        {"a straight curve last", {kit.Square(0), kit.Cubic(0.2f)}, true, {{"actionMirror_Across_Line", true}}},
        {"a bent curve last", {kit.Square(0), kit.Cubic(5)}, true, {{"actionMirror_Across_Line", false}}},
        {"a text and a square", {kit.Text(), kit.Square(0)}, true,
         {{"actionApply_Path_to_Text", true}, {"actionConvert_to_Path", true}}},
        {"a path of two runs", {kit.TwoRuns()}, true, {{"actionWeld_Shapes", true}}},
        {"a closed shape", {kit.Square(0)}, true,
         {{"actionWeld_Shapes", false}, {"actionSelect_Contained_Shapes", true}, {"actionSet_First_Target_Position", true},
          {"actionBreak_apart", true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, bool> states = States(c.selection, c.toolReady);
        for (const auto &e : c.expect) {
            // QMap::value gives false for a missing key, so without this check a misspelt action
            // expected to be off would pass.
            ASSERT_TRUE(states.contains(QLatin1String(e.first))) << e.first;
            EXPECT_EQ(states.value(QLatin1String(e.first)), e.second) << e.first;
        }
    }
}

namespace {

// Writes a summary as one string, a digit for each flag and then the two counts, so that a single
// comparison covers it and a mismatch shows by its position. A field of SelectionSummary that is
// not listed here can differ without any test noticing.
QString Described(const SelectionSummary &s)
{
    const bool flags[] = {s.anySelected, s.severalSelected, s.twoSelected, s.threeOrMore,
                          s.lastIsLine, s.lastIsStraightCurve, s.sameArray, s.noneMovable,
                          s.anyLocked, s.anyUnlocked, s.anyBitmap, s.anyUnlockedGroup,
                          s.anyConvertible, s.anyNonBitmap, s.noGroupOrBitmap, s.allBitmaps,
                          s.severalOpenPaths, s.anyOpenPath, s.textAndPath, s.lastHasOutline,
                          s.allWeldable, s.twoClosed, s.lastClosedOfSeveral, s.oneClosedShape};
    QString out;
    for (bool f : flags)
        out += f ? QLatin1Char('1') : QLatin1Char('0');
    return out + QStringLiteral(" movable %1 arrays %2").arg(s.movableCount).arg(s.arrayCount);
}

// The summary of the facts gathered as the list takes selection, and the analysis's own walk
// of it once they are dropped, are the same.
void ExpectGatheredMatchesWalked(ShapeList &list, const QVector<Shape *> &selection)
{
    list.SetShapesWithFacts(selection);
    // Without facts both analyses would walk the shapes and agree trivially, so the comparison
    // needs this to hold.
    ASSERT_NE(list.Facts(), nullptr);
    SelectionSummary gathered, walked;
    AnalyseSelection(list.Shapes(), gathered);
    // From here the same list, with the same shapes in the same order, has to be walked.
    list.DropFacts();
    ASSERT_EQ(list.Facts(), nullptr);
    AnalyseSelection(list.Shapes(), walked);
    // GoogleTest prints std::string as readable text, hence the conversion.
    EXPECT_EQ(Described(gathered).toStdString(), Described(walked).toStdString());
}

} // namespace

// The facts the selection's walk gathers give the summary the analysis's own walk finds; once
// the change is announced, or the list changes, the analysis walks the shapes again.
TEST(SelectionAnalysis, FactsGatheredWithTheSelectionMatchTheAnalysisOfItsShapes)
{
    Kit kit;
    const Kit::Squares sq = kit.LockedAndArrayed();
    PathShape *locked = sq.locked, *inA1 = sq.inA1, *inA2 = sq.inA2, *inB = sq.inB;
    TextShape *onPath = kit.Text();
    onPath->editFlags |= Shape::Edit_HasLinked;
    auto *group = kit.Own(new GroupShape);
    // Made with own set to false, as the group becomes the owner of the square.
    group->AddChild(kit.Square(0, false), false);
    auto *lockedGroup = kit.Own(new GroupShape);
    lockedGroup->AddChild(kit.Line(2, false), false);
    lockedGroup->SetLocked(true);
    PathShape *lockedLine = kit.Line(7);
    lockedLine->SetLocked(true);
    // Array links are tried with the unlinked shape first and last, and with two arrays
    // interleaved, because an answer about a shared array must not depend on which shape comes
    // first.
    const struct
    {
        const char *name;
        QVector<Shape *> selection;
    } cases[] = {
        {"a locked shape", {locked}},
        {"two squares", {kit.Square(0), kit.Square(20)}},
        {"a square and a bitmap", {kit.Square(0), kit.Bitmap()}},
        {"bitmaps", {kit.Bitmap(), kit.Bitmap(), kit.Bitmap()}},
        {"one array", {inA1, inA2}},
        {"an array and none", {inA1, kit.Square(80)}},
        {"none and an array", {kit.Square(80), inA1}},
        {"two arrays", {inA1, inB, inA2}},
        {"open lines, one locked", {kit.Line(0), lockedLine, kit.Line(5)}},
        {"a text on a path and texts", {onPath, kit.Text(), kit.Text()}},
        {"groups", {group, lockedGroup, kit.Square(0)}},
        {"a path of two runs", {kit.TwoRuns()}},
        {"everything", {locked, inA1, onPath, group, lockedGroup, kit.Bitmap(), kit.Line(1),
                        kit.Cubic(5), kit.Text()}},
        // Lists long enough to be taken in threads: paths whose closed state is known and
        // paths for which it is worked out, among the other kinds.
        {"a long list of one array", kit.Many(40000, &kit.arrayA, {})},
        {"a long list of paths", kit.Many(40000, nullptr, {})},
        {"a long list of squares and one line, all asked", kit.Many(40000, nullptr, {}, 40000, 1)},
        {"a long list of squares and two lines, all asked", kit.Many(40000, nullptr, {}, 20000, 1)},
        {"a long mixed list", kit.Many(40000, nullptr, {locked, inA1, onPath, group, lockedGroup,
                                                         kit.Bitmap(), kit.Text(), lockedLine, inB})},
    };
    MainWindowCore core; // after the kit: it lets go of the shapes first
    // The current core is a plain pointer to a local object, so it is set back to null at the end
    // of the test, before the core goes.
    MainWindowCore::SetCurrent(&core);
    ShapeList &list = core.Selection();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectGatheredMatchesWalked(list, c.selection);
    }

    PathShape *free = kit.Square(100);
    list.SetShapesWithFacts({free, kit.Square(120)});
    // Facts describe the list as it was when set. Adding a shape has to drop them, or the summary
    // would be one shape short.
    list.Add(kit.Square(140));
    EXPECT_EQ(list.Facts(), nullptr) << "a list changed since";
    list.SetShapes({free});
    EXPECT_EQ(list.Facts(), nullptr) << "set without them";
    core.SetSelection({free});
    EXPECT_EQ(list.Facts(), nullptr) << "announced";
    // Locked after the selection was announced. Had facts been kept, the analysis would still call
    // the shape unlocked; as it is the only one selected, nothing is left to move.
    free->SetLocked(true);
    SelectionSummary after;
    AnalyseSelection(list.Shapes(), after);
    EXPECT_TRUE(after.anyLocked);
    EXPECT_TRUE(after.noneMovable);
    // Emptied while the kit still holds the shapes.
    list.Clear();
    MainWindowCore::SetCurrent(nullptr);
}

// Selections large enough for the analysis to walk them in threads, the other kinds of
// shape among the paths in every part of the walk or alone in a late one.
TEST(SelectionAnalysis, AWalkInThreadsFindsWhatTheSelectionsOwnWalkGathered)
{
    Kit kit;
    constexpr int Many = 24000;
    // Makes new shapes on each call, so locking or linking those of one list leaves the other
    // lists untouched.
    auto squares = [&](int count) {
        QVector<Shape *> out;
        for (int i = 0; i < count; ++i)
            out.append(kit.Square(float(i)));
        return out;
    };
    QVector<Shape *> mixed;
    // 3000 rounds of 8 shapes give 24000 in all, with each kind coming back every 8 places.
    for (int i = 0; i < Many / 8; ++i) {
        const Kit::Squares sq = kit.LockedAndArrayed();
        TextShape *onPath = kit.Text();
        onPath->editFlags |= Shape::Edit_HasLinked;
        auto *group = kit.Own(new GroupShape);
        group->AddChild(kit.Square(0, false), false);
        mixed << sq.locked << sq.inA1 << sq.inB << onPath << group << kit.Bitmap() << kit.Line(1)
              << kit.Text();
    }
    QVector<Shape *> lateBitmap = squares(Many);
    // Stands at index 24000, after all the squares, so whatever part of the walk comes last has to
    // report it.
    lateBitmap.append(kit.Bitmap());
    QVector<Shape *> lateLocked = squares(Many);
    // Index 23995: a single lock near the end has to reach the result even though everything
    // before it is unlocked.
    lateLocked[Many - 5]->SetLocked(true);
    QVector<Shape *> allLocked = squares(Many);
    for (Shape *s : allLocked)
        s->SetLocked(true);
    QVector<Shape *> lines, oneArray = squares(Many);
    for (int i = 0; i < Many; ++i)
        lines.append(kit.Line(float(i)));
    lines[3]->SetLocked(true);
    for (Shape *s : oneArray)
        s->arrayUser = &kit.arrayA;
    // Copies the pointers, not the shapes, so both lists hold the same linked squares. The one
    // added has no array, and this last shape alone must turn the answer about a shared array.
    QVector<Shape *> arrayButLast = oneArray;
    arrayButLast.append(kit.Square(-20));
    const struct
    {
        const char *name;
        QVector<Shape *> selection;
    } cases[] = {
        {"every kind throughout", mixed},
        {"squares and a bitmap last", lateBitmap},
        {"squares, one locked late", lateLocked},
        {"locked squares", allLocked},
        {"open lines, one locked", lines},
        {"one array", oneArray},
        {"one array and a square last", arrayButLast},
    };
    MainWindowCore core; // after the kit: it lets go of the shapes first
    MainWindowCore::SetCurrent(&core);
    ShapeList &list = core.Selection();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectGatheredMatchesWalked(list, c.selection);
    }
    list.Clear();
    MainWindowCore::SetCurrent(nullptr);
}

TEST(SelectionAnalysis, ClosedTreesAndCounts)
{
    Kit kit;
    auto *group = kit.Own(new GroupShape);
    group->AddChild(kit.Square(0, false), false);
    group->AddChild(kit.Square(20, false), false);
    EXPECT_TRUE(IsClosedShapeTree(group));
    auto *mixed = kit.Own(new GroupShape);
    mixed->AddChild(kit.Square(0, false), false);
    // One open child is enough to make the whole tree count as not closed.
    mixed->AddChild(kit.Line(3, false), false);
    EXPECT_FALSE(IsClosedShapeTree(mixed));

    SelectionSummary s;
    // A leftover value, to show that the analysis starts the summary afresh and does not add to
    // what it is given.
    s.arrayCount = 7;
    AnalyseSelection({}, s);
    EXPECT_EQ(s.arrayCount, 0);
    // Holds for an empty selection too, where there is nothing that could be moved. The flag for a
    // shared array, in contrast, stays false.
    EXPECT_TRUE(s.noneMovable);
    EXPECT_FALSE(s.sameArray);
    AnalyseSelection({group, kit.Square(40)}, s);
    // A group whose children are all closed counts as one closed shape beside the square.
    EXPECT_TRUE(s.twoClosed);
    EXPECT_TRUE(s.anyUnlockedGroup);
    EXPECT_FALSE(s.noGroupOrBitmap);
    // The group counts once; counting its two squares would give 3.
    EXPECT_EQ(s.movableCount, 2);
}

namespace {

// Reads the selection's summary as a flip's notice reaches the window.
class NoticeReader : public QObject
{
public:
    // Keeps a reference to the list, so the list has to outlive the reader. In the test below the
    // core is declared first for that reason.
    explicit NoticeReader(const ShapeList &read) : list(read) {}
    // The summary has to be taken while the notice is being delivered, since the facts noted with
    // the step are gone once it has been handled. Other events, and this one afterwards, go on to
    // QObject.
    bool event(QEvent *e) override
    {
        if (LaserEvent *laser = LaserEvent::From(e))
            if (laser->Code() == LE_ShapePropertiesChanged) {
                stepFacts = StepFacts(list.Shapes()) != nullptr;
                AnalyseSelection(list.Shapes(), summary);
                ++notices;
            }
        return QObject::event(e);
    }
    const ShapeList &list;
    SelectionSummary summary;
    bool stepFacts = false;
    // A later notice overwrites the summary, so the test uses the count to know that it reads the
    // one it means.
    int notices = 0;
};

} // namespace

// A flip of a long selection of paths notes the selection's facts with its steps in threads:
// the readers of its notice get from them the summary that the analysis's own walk finds,
// and where some shape is not a path it can speak for, they walk as before.
TEST(SelectionAnalysis, FactsNotedByAFlipMatchTheAnalysisOfItsShapes)
{
    Kit kit;
    LayerTables tables;
    tables.Build();
    CutSetting *layer = tables.CutSettingForLayer(0, false);
    BitmapShape *lockedBitmap = kit.Bitmap();
    lockedBitmap->SetLocked(true);
    const struct
    {
        const char *name;
        QVector<Shape *> selection;
        // Whether the flip is expected to note facts. It does when the closed state of every path
        // was asked beforehand (the last argument of Many is 1); with 3 only every third path was
        // asked, and a single bitmap is enough to prevent it too.
        bool noted;
    } cases[] = {
        {"squares and lines, some locked", kit.Many(30000, nullptr, {}, 5, 1), true},
        {"squares only", kit.Many(30000, nullptr, {}, 30000, 1), true},
        {"closed state not known of some", kit.Many(30000, nullptr, {}, 5, 3), false},
        {"a locked bitmap among them", kit.Many(30000, nullptr, {lockedBitmap}, 5, 1), false},
    };
    MainWindowCore core; // after the kit: it lets go of the shapes first
    MainWindowCore::SetCurrent(&core);
    NoticeReader reader(core.Selection());
    // Set before the flip, as the notice goes out while the step is being constructed.
    SetLaserEventTarget(&reader);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the paths a layer; a bitmap in the list is left as it is.
        for (Shape *s : c.selection)
            if (s->Type() == Shape::Type_Path)
                s->cutSetting = layer;
        core.SetSelection(c.selection);
        // Reset after the selection is set, so a notice from that is not counted with the flip's.
        reader.notices = 0;
        // The constructor performs the flip. Scaling x by -1 about x = 50 takes a point at 20 to
        // 80 and leaves y unchanged.
        UndoScaleShapes flip(core.Selection().Shapes(), -1.0f, 1.0f, Point2(50.0f, 5.0f));
        // With no notice the reader would still hold the summary of the row before.
        ASSERT_EQ(reader.notices, 1);
        EXPECT_EQ(reader.stepFacts, c.noted);
        EXPECT_EQ(StepFacts(core.Selection().Shapes()), nullptr) << "dropped after the notice";
        // Without the facts this analysis walks the shapes, which gives the result that the
        // reader's summary must match, whether or not facts were noted.
        SelectionSummary walked;
        AnalyseSelection(core.Selection().Shapes(), walked);
        EXPECT_EQ(Described(reader.summary).toStdString(), Described(walked).toStdString());
        flip.Undo();
    }
    // The reader is a local object, so it must stop being the target before it goes out of scope.
    SetLaserEventTarget(nullptr);
    core.Selection().Clear();
    MainWindowCore::SetCurrent(nullptr);
}

TEST(SelectionAnalysis, CropPathNeedsABitmapWithoutMaskAndAClosedShapeOnALineOrToolLayer)
{
    Kit kit;
    LayerTables tables;
    tables.Build();
    // Three layers that differ in the type of their primary setting: the rows expect a closed
    // shape on the first two to be usable for cropping, and one on the scan layer not to be.
    CutSetting *line = tables.CutSettingForLayer(0, false);
    line->Primary().type = CutType_Cut;
    CutSetting *tool = tables.CutSettingForLayer(1, false);
    tool->Primary().type = CutType_Tool;
    CutSetting *fill = tables.CutSettingForLayer(2, false);
    fill->Primary().type = CutType_Scan;
    // Returns the shape so that a row can set its layer in place.
    auto on = [](Shape *s, CutSetting *cut) {
        s->cutSetting = cut;
        return s;
    };
    BitmapShape *bitmap = kit.Bitmap();
    BitmapShape *masked = kit.Bitmap();
    Shape *mask = on(kit.Square(50), line);
    // The link alone makes this bitmap count as cropped, and rows with it are refused.
    masked->mask = mask;
    // The second child is always an open line, so closed decides whether the group has a closed
    // shape at all. One is enough, but a and b must be the same layer: line with tool is refused
    // although either would do alone.
    auto group = [&](CutSetting *a, CutSetting *b, bool closed) {
        auto *g = kit.Own(new GroupShape);
        g->AddChild(on(closed ? kit.Square(0, false) : kit.Line(0, false), a), false);
        g->AddChild(on(kit.Line(5, false), b), false);
        return g;
    };
    struct Case
    {
        const char *what;
        QVector<Shape *> selection;
        bool canCrop;
    };
    // The bitmap is tried first and last, because the order of the two shapes must not matter.
    const Case cases[] = {
        {"square on a line layer, bitmap first", {bitmap, on(kit.Square(0), line)}, true},
        {"square on a line layer, bitmap last", {on(kit.Square(0), line), bitmap}, true},
        {"square on a tool layer", {bitmap, on(kit.Square(0), tool)}, true},
        {"square on a fill layer", {bitmap, on(kit.Square(0), fill)}, false},
        {"open line", {bitmap, on(kit.Line(0), line)}, false},
        {"bitmap already cropped", {masked, on(kit.Square(0), line)}, false},
        {"two bitmaps", {bitmap, masked}, false},
        {"bitmap alone", {bitmap}, false},
        {"three shapes", {bitmap, on(kit.Square(0), line), on(kit.Square(20), line)}, false},
        {"group on one layer with a closed shape", {bitmap, group(line, line, true)}, true},
        {"group on two layers", {bitmap, group(line, tool, true)}, false},
        {"group without a closed shape", {bitmap, group(line, line, false)}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanApplyCropPath(c.selection), c.canCrop) << c.what;

    // The kit owns both the bitmap and its mask, so the link is undone before either is destroyed.
    masked->mask = nullptr;
}
