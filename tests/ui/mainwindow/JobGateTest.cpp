// The job road without the window: shapes gathered, bounds, discard, generation, output.
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "CoreGui/laser/ProtocolProgress.h"
#include "core/base/ProgressSink.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/VariableTextData.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "jobs/CutPlan.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "tests/CoreGui/laser/GCodeTestShapes.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/mainwindow/GCodeCuts.h"
#include "translators/dsp/RDTranslator.h"
#include "ui/mainwindow/JobGate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Log of what the gate said or asked, in order. Two writers fill it in different shapes: Answer
// appends "title: text", the rig's askConfirm appends the bare title. An expected entry without a
// colon therefore means the question came through askConfirm.
QStringList gAsked;
// GateRig's constructor empties this map and gAsked, so a test has to put its answers in after it
// has made its rig.
QMap<QString, bool> gAnswers; // title -> answer; unlisted questions take their default

// Installed with SetAskYesNoHandler as a plain function, which is why the log and the answers are
// globals and not rig members. A call with question false is a message: it is logged, its title is
// not looked up, and the default goes back to the caller.
bool Answer(const QString &title, const QString &text, bool question, bool defaultYes)
{
    gAsked << title + QStringLiteral(": ") + text;
    if (question && gAnswers.contains(title))
        return gAnswers.value(title);
    return defaultYes;
}

// Matches the title up to its colon, so a longer title that begins with the same words does not
// count. Titles logged by askConfirm have no colon and are not found here; tests compare those
// with gAsked directly.
bool AskedAbout(const QString &title)
{
    for (const QString &a : gAsked)
        if (a.startsWith(title + QLatin1Char(':')))
            return true;
    return false;
}

// A gate wired to an unconnected 300 x 200 mm GRBL device, a project, a selection and preferences
// of its own. The gate holds pointers to the rig's members and its callbacks capture this, so a
// rig must stay where it was made and not be copied or moved.
struct GateRig
{
    GateRig()
    {
        gAsked.clear();
        gAnswers.clear();
        SetAskYesNoHandler(Answer);
        device.Name = QStringLiteral("GRBL");
        device.DisplayName = QStringLiteral("Shop GRBL");
        device.Width = 300;
        device.Height = 200;
        grbl.SetDeviceProfile(&device);
        grbl.LoadDeviceSettings();
        // The layer tables belong to the program, not to the rig: the first rig builds them and
        // later ones find them filled. Whatever a test changes on a layer is still there for the
        // next test, so tests put such changes back themselves.
        if (LayerTables::Current().Table(false).empty())
            LayerTables::Current().Build();
        cut = CutSettingForLayer(0, false);
        kxtest::SetSquareCutLayer(*cut);
        tool = CutSettingForLayer(30, false);
        gate.project = &project;
        gate.selection = &selection;
        gate.protocol = &grbl;
        gate.device = &device;
        gate.prefs = &prefs;
        gate.workSize = Point2(300, 200);
        gate.startFrom = JobGate::AbsoluteCoords;
        gate.jobLogFolder = folder;
        // Takes the place of the confirm dialog and returns confirmOk, which a test may change at
        // any time before the run. The title alone is logged, without its text.
        gate.askConfirm = [this](const QString &title, const QString &, const QString &, bool) {
            gAsked << title;
            return confirmOk;
        };
        // Takes the place of the save dialog. The caption stays empty until the gate asks for a
        // file name, so tests read an empty saveCaption as proof that the run stopped before
        // saving.
        gate.chooseSaveFile = [this](const QString &caption, const QString &filter,
                                     const QString &, const QString &) {
            saveCaption = caption;
            saveFilter = filter;
            return savePath;
        };
    }
    ~GateRig() { SetAskYesNoHandler(nullptr); }

    // Adds a square with its low corner at x, y to the project. Without a layer it goes on the
    // rig's cut layer. The pointer is returned so that a test can look for this very shape in the
    // gate's lists.
    PathShape *Square(float x, float y, float side, CutSetting *layer = nullptr)
    {
        PathShape *p = kxtest::Square(layer ? layer : cut, x, y, side);
        project.AddShape(p, true);
        return p;
    }
    PathShape *Guide(float y)
    {
        auto *p = new PathShape;
        p->AddLine(Point2(-40000, y), Point2(40000, y));
        p->cutSetting = tool;
        project.AddShape(p, true);
        return p;
    }
    // A file that cannot be opened gives an empty array, the same as an empty file, so callers
    // also check that the bytes hold what they expect.
    QByteArray Saved() const
    {
        QFile f(savePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    Project project;
    kxtest::ScopedProject projectScope{&project};
    ShapeList selection{ShapeList::Selection};
    DeviceProfile device;
    Protocol_GRBL grbl;
    CutSetting *cut = nullptr;
    CutSetting *tool = nullptr;
    JobGate gate;
    // Has to stay above savePath, whose initializer reads it: members are initialized in the order
    // of their declaration. The scopes above follow the same rule, each after the object whose
    // address it takes, and so they end before that object does.
    QString folder = kxtest::MakeTempFolder("jobgate");
    QString savePath = folder + QStringLiteral("/job.gc");
    QString saveCaption, saveFilter;
    bool confirmOk = true;
};

} // namespace

// Each case takes away one thing a job needs. With Cut Selected on and nothing selected, the
// user's answer decides whether the option stays on; the run is refused either way, even when the
// option has just been turned off.
TEST(JobGate, RefusesWithTheMessageOfEachMissingPiece)
{
    struct Case
    {
        const char *name;
        bool protocol, shapes, cutSelected, confirmOk;
        QString said;
        bool cutSelectedAfter;
    } cases[] = {
        {"no device", false, true, false, true, QStringLiteral("No device selected: In order to perform this operation, you need to set up and select a device."), false},
        {"nothing to output", true, false, false, true, QStringLiteral("No Layers set to Output: You have no layers in your project set to output."), false},
        {"cut selected, keep it", true, true, true, true, QStringLiteral("Nothing Selected"), true},
        {"cut selected, turn it off", true, true, true, false, QStringLiteral("Nothing Selected"), false},
    };
    for (const Case &c : cases) {
        GateRig rig;
        if (c.shapes)
            rig.Square(10, 10, 20);
        rig.Guide(50); // never output: no help against "No Layers set to Output"
        if (!c.protocol)
            rig.gate.protocol = nullptr;
        rig.gate.cutSelected = c.cutSelected;
        rig.confirmOk = c.confirmOk;
        EXPECT_FALSE(rig.gate.Run(JobGate::SaveJob)) << c.name;
        // The whole list is compared, so a second message after the first refusal fails the case
        // as well.
        EXPECT_EQ(gAsked, QStringList{c.said}) << c.name;
        EXPECT_EQ(rig.gate.cutSelected, c.cutSelectedAfter) << c.name;
        // True in the last case alone, where Cut Selected was on and the confirm was declined. The
        // flag lets a caller tell an option the gate switched off from one that was off before.
        EXPECT_EQ(rig.gate.turnedOffCutSelected, c.cutSelected && !c.confirmOk) << c.name;
        EXPECT_TRUE(rig.saveCaption.isEmpty()) << c.name << ": nothing was offered for saving";
    }
}

TEST(JobGate, SelectedGuideLineAloneIsNothingToOutput)
{
    GateRig rig;
    rig.Square(10, 10, 20);
    // With a shape selected the "Nothing Selected" question does not come up. The run gets as far
    // as looking for output, finds that the guide has none, and gives the layer message although
    // the square on the cut layer could be output.
    rig.selection.Add(rig.Guide(50));
    rig.gate.cutSelected = true;
    EXPECT_FALSE(rig.gate.Run(JobGate::SaveJob));
    EXPECT_EQ(gAsked, QStringList{QStringLiteral("No Layers set to Output: You have no layers in your project set to output.")});
}

TEST(JobGate, GuideLinesStayOutOfTheJobItsFrameAndItsBoundsCheck)
{
    GateRig rig;
    rig.Square(10, 20, 30);
    rig.Square(100, 120, 5, rig.tool); // a frame mark on the tool layer: framed, not cut
    rig.Guide(60);
    auto *vertical = new PathShape;
    vertical->AddLine(Point2(150, -40000), Point2(150, 40000));
    vertical->cutSetting = rig.tool;
    rig.project.AddShape(vertical, true);

    Rect2 placement, frame;
    // The second argument differs between the two calls, yet both must give the same rectangle:
    // the square spans 10 to 40 by 20 to 50 and the mark 100 to 105 by 120 to 125, which together
    // make 10 to 105 by 20 to 125. Either guide would stretch it to 40000.
    ASSERT_TRUE(rig.gate.CollectOutputShapes(placement, true, false));
    ASSERT_TRUE(rig.gate.CollectOutputShapes(frame, false, false));
    for (const Rect2 &r : {placement, frame}) {
        EXPECT_FLOAT_EQ(r.x, 10);
        EXPECT_FLOAT_EQ(r.y, 20);
        EXPECT_FLOAT_EQ(r.Right(), 105);
        EXPECT_FLOAT_EQ(r.y + r.height, 125);
    }

    // With discarding on, a shape outside would be dealt with before the bounds check. Turning it
    // off leaves that check as the one that would speak up if a guide were counted.
    rig.prefs.DiscardOutOfBoundsShapes = false;
    ASSERT_TRUE(rig.gate.Run(JobGate::SaveJob)) << gAsked.join('\n').toStdString();
    EXPECT_FALSE(AskedAbout(QStringLiteral("Cut out of bounds"))) << gAsked.join('\n').toStdString();
    const kxtest::Decoded d = kxtest::DecodeCuts(rig.Saved());
    ASSERT_GT(d.cuts, 0) << rig.Saved().constData();
    // The decoded file ends at 40 by 50, the far corner of the cut square, while the frame above
    // went on to 105 by 125. That is the difference between being framed and being cut.
    EXPECT_NEAR(d.extent.x, 10, 0.01);
    EXPECT_NEAR(d.extent.y, 20, 0.01);
    EXPECT_NEAR(d.extent.Right(), 40, 0.01);
    EXPECT_NEAR(d.extent.y + d.extent.height, 50, 0.01);
}

TEST(JobGate, OverscanPastTheEdgeIsAskedAboutWhateverShapeIsOutputLast)
{
    GateRig rig;
    rig.prefs.DiscardOutOfBoundsShapes = false;
    CutSetting *scan = CutSettingForLayer(1, false);
    scan->Primary().type = CutType_Scan;
    scan->Primary().speed = 100;
    scan->Primary().interval = 0.5f;
    scan->Primary().overscan = true;
    scan->Primary().overscanPercent = 10.0f; // 10 mm past each end at 100 mm/s
    // The smaller priority goes first, so the scan is output before the plain cut. A check that
    // kept the overscan of the last shape alone would see the cut at 100 to 110 and find nothing
    // wrong.
    scan->priority = 0;
    rig.cut->priority = 1;
    // The square ends at 295, inside the 300 mm width, but 10 mm of overscan takes the head to
    // 305.
    rig.Square(285, 10, 10, scan); // inside, its overscan is not
    rig.Square(100, 100, 10);      // cut after the scan: the last output shape
    EXPECT_FALSE(rig.gate.Run(JobGate::SaveJob)); // "No" is the default answer
    EXPECT_TRUE(gAsked.contains(QStringLiteral("Cut out of bounds: Cut might be out of bounds due to overscan settings - Continue anyway?")))
        << gAsked.join('\n').toStdString();
    EXPECT_TRUE(rig.saveCaption.isEmpty());
    // Layer 1 is shared with other tests, so its scan type and overscan are taken off again. The
    // checks above are EXPECT and not ASSERT, so a failing one still reaches these lines.
    scan->Primary().type = CutType_Cut;
    scan->Primary().overscan = false;
}

TEST(JobGate, CutOutOfBoundsAsksAndNoSendsNothing)
{
    for (bool yes : {false, true}) {
        GateRig rig;
        rig.prefs.DiscardOutOfBoundsShapes = false;
        rig.Square(280, 10, 40); // crosses the right edge at 300
        gAnswers[QStringLiteral("Cut out of bounds")] = yes;
        // The square reaches 280 + 40 = 320. The answer to the question becomes the result of the
        // run, and the file exists only after a yes.
        EXPECT_EQ(rig.gate.Run(JobGate::SaveJob), yes);
        EXPECT_TRUE(gAsked.contains(QStringLiteral("Cut out of bounds: Cut might be out of bounds - Continue anyway?")));
        EXPECT_EQ(QFile::exists(rig.savePath), yes);
    }
}

TEST(JobGate, DiscardsShapesOutsideTheWorkAreaWithItsTolerance)
{
    struct Case
    {
        const char *name;
        float x, y, side;
        // kept says whether the shape stays in the list, asked whether the user is told. The two
        // are separate because a shape wholly outside is dropped without a question, while one
        // that crosses the edge is dropped and asked about.
        bool kept, asked;
    } cases[] = {
        {"inside", 10, 10, 20, true, false},
        {"on the edge", 280, 180, 20, true, false},
        {"0.0001 mm outside", 280.0001f, 10, 20, true, false},
        {"0.01 mm outside", 280.01f, 10, 20, false, true},
        {"wholly outside", 400, 10, 20, false, false},
        {"crossing", 290, 10, 20, false, true},
    };
    for (const Case &c : cases) {
        GateRig rig;
        rig.Square(50, 50, 10); // a keeper, so that the job never runs empty
        PathShape *s = rig.Square(c.x, c.y, c.side);
        QVector<Shape *> shapes{rig.project.shapes.head ? static_cast<Shape *>(rig.project.shapes.head) : nullptr, s};
        EXPECT_TRUE(rig.gate.DiscardOutOfBounds(shapes, rig.gate.AllowedArea())) << c.name;
        EXPECT_EQ(shapes.contains(s), c.kept) << c.name;
        EXPECT_EQ(AskedAbout(QStringLiteral("Shapes crossing machine bounds")), c.asked) << c.name;
    }
}

TEST(JobGate, CrossingGroupIsReplacedByItsMembersInsideAndNoStops)
{
    GateRig rig;
    auto *group = new GroupShape;
    PathShape *in = kxtest::Square(rig.cut, 10, 10, 10);
    PathShape *out = kxtest::Square(rig.cut, 295, 10, 10);
    group->AddChild(in, false);
    group->AddChild(out, false);
    rig.project.AddShape(group, true);
    QVector<Shape *> shapes{group};
    EXPECT_TRUE(rig.gate.DiscardOutOfBounds(shapes, rig.gate.AllowedArea()));
    // The group spans 10 to 305 and crosses the edge at 300. It leaves the list as a whole, and
    // the member at 10 to 20 takes its place; the one at 295 to 305 is gone. The unlisted question
    // took its default, yes, so the call returned true.
    EXPECT_EQ(shapes, QVector<Shape *>{in});
    EXPECT_TRUE(AskedAbout(QStringLiteral("Shapes crossing machine bounds")));

    // Cleared so that the check after the run cannot be met by the question the direct call has
    // already logged.
    gAsked.clear();
    gAnswers[QStringLiteral("Shapes crossing machine bounds")] = false;
    EXPECT_FALSE(rig.gate.Run(JobGate::SaveJob));
    EXPECT_TRUE(AskedAbout(QStringLiteral("Shapes crossing machine bounds")));
    EXPECT_TRUE(rig.saveCaption.isEmpty());

    // With the rotary on nothing is dropped along y.
    rig.device.SetBool("rotaryMode", true);
    // The square lies at y 500 to 510, far over the 200 mm height, and x 10 to 20. AllowedArea is
    // asked for again after rotaryMode is set, since a rectangle fetched earlier would still carry
    // the limit along y.
    PathShape *high = rig.Square(10, 500, 10);
    QVector<Shape *> rotary{high};
    EXPECT_TRUE(rig.gate.DiscardOutOfBounds(rotary, rig.gate.AllowedArea()));
    EXPECT_EQ(rotary, QVector<Shape *>{high});
}

// Holds the gate's results for a large project against a plain walk written out here. The expected
// values are worked out from the same shapes the gate sees, so nothing depends on which positions
// the random generator gives; the fixed seed just makes a failure come back the same on the next
// run.
TEST(JobGate, LargeDesignsGetTheBoundsAndDiscardsOfOneShapeAfterAnother)
{
    GateRig rig;
    CutSetting *unframed = CutSettingForLayer(1, false);
    kxtest::SetSquareCutLayer(*unframed);
    unframed->frame = false;
    // Squares (some grouped, some unframed, some crossing or outside the work area), a
    // curved path and, last, a square that grows the bounds again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-20, 320), y(-20, 220);
    for (int i = 0; i < 1500; ++i) {
        // Each ninth square is unframed and each tenth is grouped with a second, 2 mm one, so at i
        // = 0, 90, 180 and so on an unframed square sits in a group with a framed one. Sides run
        // from 3 to 6 mm.
        PathShape *p = kxtest::Square(i % 9 == 0 ? unframed : rig.cut, x(rng), y(rng), 3 + float(i % 4));
        if (i % 10 == 0) {
            auto *group = new GroupShape;
            group->AddChild(p, false);
            group->AddChild(kxtest::Square(rig.cut, x(rng), y(rng), 2), false);
            rig.project.AddShape(group, true);
        } else {
            rig.project.AddShape(p, true);
        }
    }
    auto *curve = new PathShape;
    curve->AddLine(Point2(100, 100), Point2(150, 100));
    curve->cutSetting = rig.cut;
    {
        QVector<Vert> &v = curve->verts.Writable();
        // The line is added first because it makes the two vertices and the primitive that are
        // edited here. With the ends at y 100 and both control points at y 260, the middle of the
        // cubic reaches 100 + 0.75 * 160 = 220, so bounds taken from the end points alone would
        // come out too small.
        v[0].out = Point2(100, 260);
        v[1].in = Point2(150, 260);
        curve->prims.At(0).kind = PRIM_CUBIC;
    }
    rig.project.AddShape(curve, true);
    rig.Square(-60, 250, 5);
    // A rotation makes the bounds in the design differ from those in the output, so mixing up the
    // two spaces shows in the results below.
    XForm::Rotate(rig.gate.outputTransform, 0.3f);

    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside);
        // The gate's walk, one shape after another.
        Rect2 want;
        bool wantAny = false;
        const Rect2 work{0.0f, 0.0f, 300.0f, 200.0f};
        ShapeTreeIterator it(rig.project.shapes);
        for (Shape *s = it.Current(); s; s = it.Next(true) ? it.Current() : nullptr) {
            // Whether a shape is inside is judged here by its own bounds, before the output
            // transform, while the rectangle is gathered after it. The discard further down
            // differs: it compares the transformed bounds with the allowed area. Groups add
            // nothing of their own.
            if (s->IsGroup() || (inside && !Rect2::ContainsRect(work, s->Bounds())))
                continue;
            // Grows want and sets wantAny at the first bounds found; until then want holds nothing
            // of use. That flag is what CollectOutputShapes is expected to return.
            s->AddOutputBounds(rig.gate.outputTransform, want, wantAny, true, false);
        }
        Rect2 got;
        EXPECT_EQ(rig.gate.CollectOutputShapes(got, true, inside), wantAny);
        EXPECT_EQ(got, want);
    }

    QVector<Shape *> shapes;
    ASSERT_TRUE(rig.gate.GatherJobShapes(shapes));
    // Kept in order, the members inside crossing groups after them.
    QVector<Shape *> wantKept;
    QVector<GroupShape *> groups;
    int crossing = 0;
    const Rect2 allowed = rig.gate.AllowedArea();
    for (Shape *s : shapes) {
        Rect2 b;
        bool found = false;
        s->AddOutputBounds(rig.gate.outputTransform, b, found, true, true);
        // Sorts the shapes the way the discard is expected to: inside within 0.0002 mm is kept, a
        // group that is not inside is set aside for its members, and everything else is dropped,
        // including a shape that gave no bounds.
        if (found && Rect2::ContainsRectExpanded(allowed, b, 0.0002f))
            wantKept.append(s);
        else if (found && s->IsGroup())
            groups.append(static_cast<GroupShape *>(s));
    }
    // Run after the first loop, so that the rescued members stand behind all shapes kept whole.
    // The lists are compared element by element and the order counts.
    for (GroupShape *g : groups)
        JobGate::CollectChildrenInside(g, allowed, wantKept, crossing);
    // Guards the comparison itself: if almost nothing were kept, or nothing dropped, equal lists
    // would say little about the discard.
    ASSERT_GT(wantKept.size(), 100);
    ASSERT_LT(wantKept.size(), shapes.size());
    QVector<Shape *> kept = shapes;
    EXPECT_TRUE(rig.gate.DiscardOutOfBounds(kept, allowed));
    EXPECT_TRUE(AskedAbout(QStringLiteral("Shapes crossing machine bounds")));
    EXPECT_EQ(kept, wantKept);

    // The whole road, whose discard reads the rectangles its walk made, plans the paths of
    // the same shapes.
    gAsked.clear();
    // The default answer to this question is no and would end the run before there is a plan to
    // compare.
    gAnswers[QStringLiteral("Cut out of bounds")] = true;
    CutPlan plan;
    ASSERT_TRUE(rig.gate.Run(JobGate::PlanOnly, &plan)) << gAsked.join('\n').toStdString();
    EXPECT_TRUE(AskedAbout(QStringLiteral("Shapes crossing machine bounds")));
    QSet<const Shape *> wantDesigns, planned;
    // The plan is compared by single shapes, so a group that was kept whole is counted by its
    // children. One level is enough, as the groups made above hold plain squares.
    for (const Shape *s : qAsConst(wantKept)) {
        if (!s->IsGroup()) {
            wantDesigns.insert(s);
            continue;
        }
        for (const Shape *c = static_cast<const GroupShape *>(s)->FirstChild(); c;
             c = GroupShape::NextSibling(c))
            wantDesigns.insert(c);
    }
    // sourceOf leads from a shape in the plan back to the design shape it was made from. Sets are
    // compared because several output shapes may come from one design shape, and because the plan
    // may cut them in another order.
    for (const Shape *s : plan.output) {
        const auto design = plan.sourceOf.find(s);
        ASSERT_NE(design, plan.sourceOf.end());
        planned.insert(design->second);
    }
    EXPECT_EQ(planned, wantDesigns);
}

TEST(JobGate, JobThatFailsToBuildSaysWhyAndSendsNothing)
{
    GateRig rig;
    CutSetting *scan = CutSettingForLayer(1, false);
    scan->Primary().type = CutType_Scan;
    scan->Primary().speed = 100;
    scan->Primary().interval = 0.0f; // cannot be engraved
    rig.Square(10, 10, 20, scan);
    EXPECT_FALSE(rig.gate.Run(JobGate::SaveJob));
    ASSERT_FALSE(rig.gate.lastError.isEmpty());
    EXPECT_TRUE(AskedAbout(QStringLiteral("Job not sent"))) << gAsked.join('\n').toStdString();
    EXPECT_TRUE(rig.gate.lastJob.isEmpty());
    EXPECT_TRUE(rig.saveCaption.isEmpty());
    // Layer 1 outlives the rig; left as a scan with interval 0 it would make later jobs that use
    // it fail to build.
    scan->Primary().type = CutType_Cut;
}

TEST(JobGate, SaveOffersTheLastExtensionFirstAndCompletesATypedName)
{
    GateRig rig;
    rig.Square(10, 10, 20);
    rig.project.filePath = rig.folder + QStringLiteral("/Sign.kxpt");
    rig.device.SetString("LastExportExt", QStringLiteral("nc"));
    rig.device.SetString("LastMachineFileExtension", QStringLiteral("GCode (*.gcode)"));
    rig.savePath = rig.folder + QStringLiteral("/typed");
    ASSERT_TRUE(rig.gate.Run(JobGate::SaveJob));
    // The stored "nc" is moved to the front of the list of extensions, and the stored value is
    // used up by it: it reads as empty afterwards.
    EXPECT_TRUE(rig.saveFilter.contains(QStringLiteral("(*.nc *.gc *.g *.gcode *.txt *.ngc)")))
        << rig.saveFilter.toStdString();
    EXPECT_EQ(rig.saveCaption, QStringLiteral("Save ") + rig.grbl.GetJobFileType());
    // Starts out non-empty, so the check below passes only if GetString really wrote an empty
    // value into it.
    QString ext = QStringLiteral("x");
    rig.device.GetString("LastExportExt", ext);
    EXPECT_TRUE(ext.isEmpty());
    // The typed name has no extension and gets .gcode, the one in the stored
    // LastMachineFileExtension, not the nc that headed the filter.
    EXPECT_EQ(rig.gate.lastSavedPath, rig.folder + QStringLiteral("/typed.gcode"));
    EXPECT_EQ(kxtest::ReadFileBytes(rig.gate.lastSavedPath), rig.gate.lastJob);
}

TEST(JobGate, WritesLargeFilesInChunksWithProgress)
{
    // Static because Sink is a local struct, whose methods cannot use the automatic variables of
    // the function around them.
    static QVector<int> values;
    static QStringList labels;
    static int maximum = -1;
    struct Sink : ProgressSink
    {
        void SetValue(int v) override { values << v; }
        void SetLabelText(const QString &t) override { labels << t; }
        bool WasCancelled() const override { return false; }
    };
    SetProtocolProgressFactory([](const QString &label, int max, bool) -> std::unique_ptr<ProgressSink> {
        maximum = max;
        labels << label;
        return std::make_unique<Sink>();
    });
    {
        GateRig rig;
        const QByteArray bytes(1048576, 'G');
        ASSERT_TRUE(rig.gate.WriteJobFile(rig.savePath, bytes));
        EXPECT_EQ(kxtest::ReadFileBytes(rig.savePath), bytes);
        // 1048576 bytes in 4 steps makes 262144 bytes a chunk. The values count the chunks
        // written, and the last one is reported once more at the end, hence 4 twice.
        EXPECT_EQ(maximum, 4);
        EXPECT_EQ(values, (QVector<int>{1, 2, 3, 4, 4}));
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.first(), QStringLiteral("Writing ..."));
        EXPECT_EQ(labels.last(), QStringLiteral("Writing 1 of 1 Mb..."));
        EXPECT_FALSE(rig.gate.WriteJobFile(rig.folder + QStringLiteral("/no/such/dir/job.gc"), bytes));
        EXPECT_TRUE(AskedAbout(QStringLiteral("Save failed")));
    }
    // The factory is the program's, so it is taken out again; otherwise later tests would go on
    // adding to these lists.
    SetProtocolProgressFactory(nullptr);
}

TEST(JobGate, JobsLogStartsWithItsHeaderAndQuotesItsFields)
{
    GateRig rig;
    rig.device.DisplayName = QStringLiteral("Shop, \"big\" GRBL");
    rig.project.filePath = QStringLiteral("/home/me/signs, v2.kxpt");
    rig.gate.AppendJobLog(QString());
    // Two appends to a new log: the first also writes the header, the second finds it there. An
    // empty name leaves the last field empty, so that line ends with a comma.
    rig.gate.AppendJobLog(QStringLiteral("JOB100"));
    const QStringList lines = QString::fromUtf8(kxtest::ReadFileBytes(rig.gate.JobLogPath()))
                                  .split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4); // two lines, the header and the empty rest after the last break
    EXPECT_EQ(lines[0], QStringLiteral("Timestamp,Device,Project,Sent File"));
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d,"));
    EXPECT_TRUE(stamp.match(lines[1]).hasMatch()) << lines[1].toStdString();
    // Both fields contain commas and are put in quotes, and the quotes inside the device name are
    // doubled, as CSV asks. JOB100 needs none and is written bare.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",\"Shop, \"\"big\"\" GRBL\",\"/home/me/signs, v2.kxpt\",")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",JOB100")));
}

TEST(JobGate, IncrementTrailingNumberKeepsTheWidth)
{
    // The number wraps within its own digits, so JOB999 becomes JOB000 and not JOB1000. Text
    // without a number comes back as it was. In "A1B2." the last run of digits counts although a
    // dot follows it, and the earlier 1 stays.
    const char *cases[][2] = {{"JOB099", "JOB100"}, {"JOB999", "JOB000"}, {"x009", "x010"},
                              {"ab99", "ab00"},     {"NAME", "NAME"},     {"", ""},
                              {"A1B2.", "A1B3."}};
    for (const auto &c : cases)
        EXPECT_EQ(JobGate::IncrementTrailingNumber(c[0]), QByteArray(c[1])) << c[0];
}

TEST(JobGate, PrintAndCutAlignsTheTwoTargets)
{
    // The design targets are 100 mm apart along x, so the expected numbers can be read off the
    // marks: 101 mm between them gives a scale of 101 / 100 = 1.01, and marks one above the other
    // give a turn of 90 degrees.
    const Point2 d1(50, 50), d2(150, 50);
    struct Case
    {
        const char *name;
        Point2 m1, m2, offset;
        bool scale;
        float expectScale, expectTurnDegrees;
    } cases[] = {
        {"101 mm apart, scaled", {20, 30}, {121, 30}, {}, true, 1.01f, 0},
        {"101 mm apart, unscaled", {20, 30}, {121, 30}, {}, false, 1.0f, 0},
        {"sheet turned 90 degrees", {200, 20}, {200, 120}, {}, true, 1.0f, 90},
        {"process offset", {20, 30}, {120, 30}, {3, -2}, true, 1.0f, 0},
    };
    for (const Case &c : cases) {
        const XForm xf = JobGate::AlignmentTransform(d1, d2, c.m1, c.m2, c.offset, c.scale);
        const Point2 p1 = xf.Map(d1);
        EXPECT_NEAR(p1.x, c.m1.x + c.offset.x, 1e-3) << c.name;
        EXPECT_NEAR(p1.y, c.m1.y + c.offset.y, 1e-3) << c.name;
        // Mapping a direction leaves the shift out: the length of the result is the scale and its
        // angle is the turn.
        const Point2 dir = xf.MapVector(Point2(1, 0));
        EXPECT_NEAR(std::hypot(dir.x, dir.y), c.expectScale, 1e-5) << c.name;
        EXPECT_NEAR(std::atan2(dir.y, dir.x) * 180.0 / M_PI, c.expectTurnDegrees, 1e-3) << c.name;
        // The second target lands on its mark when scaled (or the marks are as far apart).
        if (c.scale) {
            const Point2 p2 = xf.Map(d2);
            EXPECT_NEAR(p2.x, c.m2.x + c.offset.x, 1e-3) << c.name;
            EXPECT_NEAR(p2.y, c.m2.y + c.offset.y, 1e-3) << c.name;
        }
    }
    const XForm mirror = JobGate::RotaryMirrorTransform(200);
    // Mirrored about the middle of the 200 mm height: 200 - 30 = 170.
    EXPECT_FLOAT_EQ(mirror.Map(Point2(10, 30)).y, 170);
}

TEST(JobGate, PlanOnlyFillsTheCallersPlanWithAnchorAndBounds)
{
    GateRig rig;
    rig.Square(10, 20, 30);
    CutPlan plan;
    ASSERT_TRUE(rig.gate.Run(JobGate::PlanOnly, &plan));
    EXPECT_FALSE(plan.output.empty());
    EXPECT_TRUE(rig.gate.lastJob.isEmpty()) << "a plan-only run encodes nothing";
    EXPECT_FLOAT_EQ(plan.jobBounds.x, 10);
    // The square runs from 10 to 40. The plan belongs to the caller, so it can still be read after
    // the run has returned.
    EXPECT_FLOAT_EQ(plan.jobBounds.width, 30);
}

#include "CoreGui/laser/Connection_Serial_Async.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// The gate on a GRBL device connected to the controller emulator.
struct EmulatedRig : GateRig
{
    EmulatedRig()
    {
        device.HomeOnStartup = false;
        device.Settings[QStringLiteral("EnableDTR")] = true; // ptys: no settle wait
        serial.SetPortOrIds(emu.port());
        grbl.SetConnection(&serial);
        grbl.Connect();
        QElapsedTimer t;
        t.start();
        // Polls for up to 5 s and then goes on either way. A constructor cannot report the
        // failure, so each test asserts IsReady first.
        while (t.elapsed() < 5000 && !grbl.IsReady())
            QThread::msleep(5);
        QThread::msleep(100);
    }
    // The link goes before the protocol (a member of the base): taking it away first ends
    // the streaming thread that may still be using it.
    ~EmulatedRig() { grbl.SetConnection(nullptr); }
    // Waits for up to 10 s. False means that the device was still busy when the time was up.
    bool WaitIdle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && grbl.IsBusy())
            QThread::msleep(5);
        return !grbl.IsBusy();
    }
    // The executed lines that the last frame added, once the log stands still.
    QStringList FrameLines()
    {
        // The emulator's log only grows, so seen marks how much earlier calls have handed out.
        // Entries read "L command | more"; the part before the bar is kept. If no new line turns
        // up within 5 s the result is empty.
        QElapsedTimer t;
        t.start();
        QStringList out;
        int last = -1, still = 0;
        while (t.elapsed() < 5000 && still < 15) {
            out.clear();
            for (const QString &l : emu.LogLines())
                if (l.startsWith(QLatin1String("L ")))
                    out << l.mid(2).section(QLatin1String(" |"), 0, 0);
            // Counts polls in a row with new lines but no further growth. It takes 15 of them, 10
            // ms apart, so a pause of about 150 ms ends the frame; any new line starts the count
            // again.
            still = out.size() > seen && out.size() == last ? still + 1 : 0;
            last = out.size();
            QThread::msleep(10);
        }
        const QStringList added = out.mid(seen);
        seen = out.size();
        return added;
    }
    // Declared before the serial connection, so the emulator is started first and is still there
    // when the connection is destroyed.
    kxtest::GcodeEmulatorProcess emu{QStringLiteral("grbl"), {QStringLiteral("--ms-per-line"), QStringLiteral("0")}};
    Connection_Serial_Async serial;
    int seen = 0;
};

} // namespace

TEST(JobGate, FramesTheOutputAtJogSpeedWithThePowerTheFireSettingsGive)
{
    EmulatedRig rig;
    ASSERT_TRUE(rig.grbl.IsReady());
    // Moves seen past the lines of the connection, so the first case does not take them for its
    // frame.
    rig.FrameLines(); // the start-up exchange
    rig.Square(10, 20, 30);
    rig.Guide(60);
    rig.Square(100, 120, 5, rig.tool); // frame mark on the tool layer
    // On for all cases, so the unlit ones show that this setting alone does not fire the laser;
    // shift or the frame-with-fire control has to come with it.
    rig.device.SetBool("LaserFire_Enable", true);
    struct Case
    {
        const char *name;
        JobGate::FrameControls controls;
        const char *feed;
        bool lit;
    } cases[] = {
        {"jog speed unset", {0.0f, 10.0f, true, false, false}, "F3000", false},
        {"jog speed 20", {20.0f, 10.0f, true, false, false}, "F1200", false},
        {"shift fires", {20.0f, 10.0f, true, false, true}, "F1200", true},
        {"frame with fire", {20.0f, 10.0f, true, true, false}, "F1200", true},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(rig.gate.FrameCurrentJob(c.controls)) << c.name;
        const QString text = rig.FrameLines().join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QLatin1String(c.feed))) << c.name << "\n" << text.toStdString();
        // Absolute coordinates: the head traces the corners of the output, guides left out.
        for (const char *corner : {"X10", "Y20", "X105", "Y125"})
            EXPECT_TRUE(text.contains(QLatin1String(corner))) << c.name << " " << corner << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("40000"))) << c.name;
        // M3 and M4 are the G-code commands that turn the laser on; an unlit frame must contain
        // neither.
        EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral("M[34]"))), c.lit) << c.name << "\n" << text.toStdString();
    }
}

TEST(JobGate, FrameSaysWhyNothingIsFramedExceptInAnEmptyProject)
{
    GateRig rig;
    // An empty project fails without a word. From the guide on there is something in the project,
    // and each refusal gives its reason.
    EXPECT_FALSE(rig.gate.FrameCurrentJob({}));
    EXPECT_TRUE(gAsked.isEmpty());
    rig.Guide(50);
    EXPECT_FALSE(rig.gate.FrameCurrentJob({}));
    EXPECT_EQ(gAsked, QStringList{QStringLiteral("No Layers set to Output: You have no layers in your project set to output.")});
    gAsked.clear();
    rig.Square(10, 10, 10);
    rig.gate.cutSelected = true;
    EXPECT_FALSE(rig.gate.FrameCurrentJob({}));
    // The entry has its text, so it is a plain message and not the confirm that Run shows for the
    // same state: framing does not offer to turn Cut Selected off.
    EXPECT_EQ(gAsked, QStringList{QStringLiteral("Nothing Selected: You have 'Cut Selected Graphics' enabled, but have not selected anything.")});
}

#include "core/document/MainWindowCore.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoStack.h"
#include "laser/galvo/Protocol_JCZFiber.h"

namespace {

// The rig's gate on an unconnected JCZ galvo board with cylinder correction set.
struct GalvoOnRig
{
    // Puts the galvo board and its 110 x 110 mm field in place of the GRBL device. The gate keeps
    // pointers to this object's members, so it has to live as long as the rig's gate is used. The
    // result of the correction setup goes into ok for the test to assert.
    GalvoOnRig(GateRig &rig, bool on, float diameter, float mirrorDistance)
    {
        device.Name = QStringLiteral("JCZFiber");
        galvo.SetDeviceProfile(&device);
        ok = galvo.SetCylinderCorrection(on, 0, diameter, mirrorDistance, true);
        rig.gate.protocol = &galvo;
        rig.gate.device = &device;
        rig.gate.workSize = Point2(110, 110);
    }
    DeviceProfile device;
    Protocol_JCZFiber galvo;
    bool ok = false;
};

} // namespace

TEST(JobGate, ImpossibleCylinderCorrectionAsksAndCanShowTheValidArea)
{
    struct Case
    {
        int choice; // Yes, No, Show Valid Area
        // The codes seen in this test: 0 when the correction is off, 1 when it is impossible but
        // the third argument says not to ask, and 2, 3 and 4 for Yes, No and Show Valid Area.
        int result;
    } cases[] = {{0, 2}, {1, 3}, {2, 4}};
    for (const Case &c : cases) {
        GateRig rig;
        MainWindowCore core;
        core.project = &rig.project;
        core.undoStack = &ProgramUndoStack();
        // Current is program-wide while core lives for one pass of the loop, so it is set back to
        // null at the end of the pass.
        MainWindowCore::SetCurrent(&core);
        GalvoOnRig galvoRig(rig, true, 20.0f, 100.0f);
        ASSERT_TRUE(galvoRig.ok);
        Protocol_JCZFiber &galvo = galvoRig.galvo;
        PathShape *wide = rig.Square(5, 40, 100); // far more than a 20 mm cylinder shows
        QString asked;
        rig.gate.askChoice = [&](const QString &title, const QString &text, const QStringList &buttons) {
            asked = title + QStringLiteral(": ") + text;
            EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Show Valid Area")}));
            return c.choice;
        };
        Rect2 valid;
        EXPECT_EQ(rig.gate.CheckCylinderCorrection({wide}, valid, true, false), c.result);
        EXPECT_TRUE(asked.startsWith(QStringLiteral("Impossible Cylinder Correction: With the given cylinder correction parameters (")))
            << asked.toStdString();
        EXPECT_TRUE(asked.contains(QStringLiteral("X axis")));
        EXPECT_GT(valid.width, 0.0f);
        EXPECT_LT(valid.width, 100.0f);
        EXPECT_EQ(rig.gate.CheckCylinderCorrection({wide}, valid, false, false), 1);

        if (c.choice != 1) {
            galvo.SetCylinderCorrectionEnabled(false);
            EXPECT_EQ(rig.gate.CheckCylinderCorrection({wide}, valid, true, false), 0);
            galvo.SetCylinderCorrectionEnabled(true);
        }
        if (c.choice == 2) {
            // Showing the area stops the job and leaves a rectangle in the project: one more shape
            // on layer 30, as large as the valid area, selected, and added in a single undo step.
            // The counts are taken first because only the differences matter.
            const int shapes = rig.project.ShapeCount();
            const int steps = ProgramUndoStack().undoList.count;
            EXPECT_FALSE(rig.gate.Run(JobGate::SaveJob));
            EXPECT_EQ(rig.project.ShapeCount(), shapes + 1);
            EXPECT_EQ(ProgramUndoStack().undoList.count, steps + 1);
            EXPECT_EQ(ProgramUndoStack().undoList.head
                          ? static_cast<UndoNode *>(ProgramUndoStack().undoList.head)->Name() : QString(),
                      QStringLiteral("Show Valid Correction Area"));
            ASSERT_EQ(core.Selection().Count(), 1);
            Shape *area = core.Selection().At(0);
            EXPECT_EQ(area->cutSetting, CutSettingForLayer(30, false));
            EXPECT_NEAR(area->Bounds().width, valid.width, 0.01);
            EXPECT_TRUE(rig.saveCaption.isEmpty());
            // The undo stack outlives the rig, so the step that added the rectangle is deleted
            // before the project and its shapes go away.
            ProgramUndoStack().undoList.DeleteAll();
            core.SetSelection({});
        }
        MainWindowCore::SetCurrent(nullptr);
    }
}

TEST(JobGate, PreviewNeverEncodesAndSavesFromTheChosenPoint)
{
    // The number the preview callback returns decides what follows: 0 ends the run there, 3 goes
    // on to save the file. The run succeeds in both cases, and the callback is called once even
    // when a save follows.
    for (int action : {0, 3}) {
        GateRig rig;
        rig.Square(10, 20, 30);
        int previews = 0;
        rig.gate.preview = [&](CutPlan &plan, const Point2 &, qint32 position[3]) {
            ++previews;
            EXPECT_TRUE(plan.HasOption(CutPlan::PreviewJob));
            EXPECT_TRUE(rig.gate.lastJob.isEmpty()) << "the preview is not encoded";
            position[0] = 1;
            position[1] = 0;
            position[2] = 2;
            return action;
        };
        EXPECT_TRUE(rig.gate.Run(JobGate::PreviewJob));
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(QFile::exists(rig.savePath), action == 3);
        EXPECT_FALSE(rig.gate.fromHere) << "cleared after the run";
    }
}

TEST(JobGate, GalvoPlanIsWarpedWhenCylinderCorrectionIsOn)
{
    for (bool on : {false, true}) {
        GateRig rig;
        GalvoOnRig galvoRig(rig, on, 60.0f, 150.0f);
        ASSERT_TRUE(galvoRig.ok);
        rig.Square(45, 45, 20); // fits on a 60 mm cylinder
        CutPlan plan;
        ASSERT_TRUE(rig.gate.Run(JobGate::PlanOnly, &plan)) << gAsked.join('\n').toStdString();
        // Vertices stand in for the warp: a straight side can follow the cylinder only if it is
        // split into pieces, while an uncorrected square needs no more than its corners.
        int verts = 0;
        for (Shape *s : plan.output)
            if (s && s->Type() == Shape::Type_Path)
                verts += static_cast<PathShape *>(s)->verts.size();
        if (on)
            EXPECT_GT(verts, 20) << "the sides are cut in short steps around the cylinder";
        else
            EXPECT_LE(verts, 8);
    }
}

TEST(JobGate, ContinuousFramingGoesToItsDialogWithTheCornersWhenTheDeviceAsks)
{
    GateRig rig;
    rig.Square(10, 20, 30);
    QVector<QVector<Point2>> traced;
    rig.gate.continuousFrame = [&](const JobOptions &, float speed, float, bool,
                                   const QVector<Point2> &path) {
        // No speed was given in the controls, so the same 50 mm/s steps in that gave F3000 in the
        // framing test above.
        EXPECT_EQ(speed, 50.0f);
        traced << path;
    };
    ASSERT_FALSE(rig.gate.FrameCurrentJob({}));
    EXPECT_TRUE(traced.isEmpty()) << "the device frames once by itself";
    rig.device.SetBool("ContinuousFrame", true);
    ASSERT_TRUE(rig.gate.FrameCurrentJob({}));
    // One call with one closed outline's corners: the y axis points up, so the top of the square
    // is 20 + 30 = 50 and the path starts there on the left.
    ASSERT_EQ(traced.size(), 1);
    // top-left, top-right, bottom-right, bottom-left
    EXPECT_EQ(traced[0], (QVector<Point2>{{10, 50}, {40, 50}, {40, 20}, {10, 20}}));
}

TEST(JobGate, GalvoFrameShapesAreTheFramedShapesInsideTheArea)
{
    GateRig rig;
    PathShape *inside = rig.Square(10, 20, 30);
    rig.Square(290, 20, 30); // crosses the edge
    PathShape *mark = rig.Square(100, 100, 5, rig.tool);
    CutSetting *hidden = CutSettingForLayer(2, false);
    kxtest::SetSquareCutLayer(*hidden);
    // The layer is the program's for its whole run: later tests get it back with its output on.
    struct OutputBack
    {
        CutSetting *layer;
        bool was;
        ~OutputBack() { layer->doOutput = was; }
    } back{hidden, hidden->doOutput};
    hidden->doOutput = false;
    rig.Square(50, 50, 5, hidden);
    QVector<Shape *> list;
    QSet<Shape *> arrays;
    std::vector<std::unique_ptr<Shape>> copies;
    rig.gate.GalvoFrameShapes(list, arrays, copies);
    // Of the four squares two remain: the one at 290 reaches 320 and is left out for crossing the
    // edge, and the hidden layer has its output off. The tool layer mark stays, since it is framed
    // though not cut.
    EXPECT_EQ(list, (QVector<Shape *>{inside, mark}));
    EXPECT_TRUE(arrays.isEmpty());
    EXPECT_TRUE(copies.empty());

    // Cut Selected: only the selection, and nothing when it is empty.
    rig.gate.cutSelected = true;
    // Emptied by hand so that an empty result means that the gate added nothing to it.
    list.clear();
    rig.gate.GalvoFrameShapes(list, arrays, copies);
    EXPECT_TRUE(list.isEmpty());
    rig.selection.Add(mark);
    rig.gate.GalvoFrameShapes(list, arrays, copies);
    EXPECT_EQ(list, QVector<Shape *>{mark});
}

// Only a job that went to the machine uses up its records; the window is told so that the
// variable text dock shows the new number.
TEST(JobGate, VariableTextAdvancesAfterStartButNotAfterPlanOrSave)
{
    EmulatedRig rig;
    ASSERT_TRUE(rig.grbl.IsReady());
    rig.Square(10, 20, 30);
    auto *code = new QrCodeShape;
    code->cutSetting = rig.cut;
    code->halfWidth = code->halfHeight = 5;
    // The payload is text with a variable in it, so the code depends on the current record. This
    // gives the project something that can use a record up.
    code->SetPayload("%0");
    code->SetVariable(true);
    code->Translate(Point2(100, 100));
    rig.project.AddShape(code, true);
    VariableTextData &data = VariableTextData::Global();
    // The variable text data is one object for the whole program; this copy is written back at the
    // end of the test.
    const VariableTextData saved = data;
    data.fileName.clear();
    data.start = 0;
    data.end = 9;
    data.increment = 3;
    data.current = 0;
    data.autoAdvance = true;
    int told = 0;
    rig.gate.variableTextAdvanced = [&] { ++told; };

    CutPlan plan;
    ASSERT_TRUE(rig.gate.Run(JobGate::PlanOnly, &plan));
    ASSERT_TRUE(rig.gate.Run(JobGate::SaveJob));
    EXPECT_EQ(data.current, 0);
    ASSERT_TRUE(rig.gate.Run(JobGate::StartJob));
    // One job advances the record by the increment, 0 + 3 = 3, which is still within the range of
    // 0 to 9. The plan and the save before it left it at 0.
    EXPECT_EQ(data.current, 3);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(rig.WaitIdle()); // the job streamed to its end
    data = saved;
}

// The program's own controller file of a design with a fill, imported back: its scan lines
// are open shapes on the fill layer, and the build asks about them instead of refusing
// without a word.
TEST(JobGate, ImportedRuidaJobFileAsksAboutItsOpenFillShapes)
{
    GateRig rig;
    CutSetting *fill = CutSettingForLayer(2, false);
    const CutSetting kept = *fill; // the tables outlive the test
    fill->subLayers.resize(1);
    fill->doOutput = true;
    fill->Primary().type = CutType_Scan;
    fill->Primary().speed = 200;
    fill->Primary().maxPower = 30;
    fill->Primary().interval = 0.5f;
    // A fill 20 mm high at an interval of 0.5 mm makes about 40 scan lines, enough to tell their
    // path from a square's outline in the imported group.
    rig.Square(10, 10, 20, fill);
    rig.Square(50, 30, 10);
    DeviceProfile ruidaDevice;
    ruidaDevice.Name = QStringLiteral("Ruida");
    ruidaDevice.Width = 300;
    ruidaDevice.Height = 200;
    Protocol_Ruida ruida;
    ruida.SetDeviceProfile(&ruidaDevice);
    rig.gate.protocol = &ruida;
    rig.gate.device = &ruidaDevice;
    rig.savePath = rig.folder + QStringLiteral("/design.rd");
    ASSERT_TRUE(rig.gate.Run(JobGate::SaveJob)) << gAsked.join('\n').toStdString();
    const QByteArray file = kxtest::ReadFileBytes(rig.gate.lastSavedPath);
    ASSERT_FALSE(file.isEmpty());

    RDTranslator rd;
    Shape *imported = rd.Import(file.constData(), file.size());
    ASSERT_TRUE(imported);
    // The scan lines come back as the path of many runs; the layer its colour gives
    // depends on the palette, so it is put on the fill layer here.
    PathShape *scanLines = nullptr;
    // Takes the path with the most primitives. A square outline has 4, so more than 4 after the
    // loop means that it is the scan lines.
    for (Shape *c = static_cast<GroupShape *>(imported)->FirstChild(); c; c = GroupShape::NextSibling(c))
        if (c->Type() == Shape::Type_Path
            && (!scanLines || static_cast<PathShape *>(c)->prims.size() > scanLines->prims.size()))
            scanLines = static_cast<PathShape *>(c);
    ASSERT_TRUE(scanLines && scanLines->prims.size() > 4);
    scanLines->cutSetting = fill;
    rig.project.AddShape(imported, true);
    // Back to the GRBL device: the imported shapes are built into a new job, together with the
    // squares that are still in the project.
    rig.gate.protocol = &rig.grbl;
    rig.gate.device = &rig.device;
    rig.savePath = rig.folder + QStringLiteral("/again.gc");

    // Nobody to answer: the question is shown and nothing is written.
    gAsked.clear();
    EXPECT_FALSE(rig.gate.Run(JobGate::SaveJob));
    EXPECT_TRUE(AskedAbout(QStringLiteral("Open shapes skipped"))) << gAsked.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(rig.savePath));

    struct Case
    {
        int answer; // the button index, -1 for a box closed without one
        bool written, showsShapes;
    } cases[] = {{0, true, false}, {1, false, false}, {-1, false, false}, {2, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // Removed before each run, so that a file left by the Continue case is not taken for the
        // output of a later one.
        QFile::remove(rig.savePath);
        QStringList asked, status;
        rig.gate.askChoice = [&](const QString &title, const QString &, const QStringList &buttons) {
            asked << title + QLatin1Char(':') + buttons.join(QLatin1Char('|'));
            return c.answer;
        };
        rig.gate.statusText = [&](const QString &text) { status << text; };
        EXPECT_EQ(rig.gate.Run(JobGate::SaveJob), c.written);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0], QStringLiteral("Open shapes skipped:Continue|Cancel|Show me"));
        EXPECT_EQ(QFile::exists(rig.savePath), c.written);
        // Shown: taken out of the imported group, in one undo step.
        EXPECT_EQ(scanLines->parent == nullptr, c.showsShapes);
        // A job the user stopped says so on the status line.
        EXPECT_EQ(status.size(), c.written ? 0 : 1);
    }
    // The name shows that the newest step is the one Show me made. Undoing it once brings the scan
    // lines back into the imported group, so taking them out and selecting them was a single step.
    EXPECT_EQ(ProgramUndoStack().UndoName(), QStringLiteral("Select open shapes"));
    ProgramUndoStack().Undo();
    EXPECT_EQ(scanLines->parent, imported);
    *fill = kept;
}
