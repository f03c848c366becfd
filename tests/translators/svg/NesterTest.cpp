/*
 * Checks the round trip of a nesting job: shapes are written to an SVG, a changed SVG comes back,
 * and its placements become new shape transforms. Some tests call WriteExport and then
 * ReadPlacement on the same Nester, with Placed playing the part of the nesting service in
 * between. The others go through NestSelected, where callbacks stand for the hand-off and the
 * choice of the result, and look at the undo command and at whether the temporary file is gone.
 */
#include "core/prefs/Prefs.h"
#include "core/undo/UndoTransform.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"
#include "tests/translators/ExportTestSupport.h"
#include "translators/svg/Nester.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// A file that can't be opened gives an empty array, so the failure shows up in the caller's parse
// or placement check.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The written paths, each wrapped in a group carrying the given SVG transform.
QByteArray Placed(const QByteArray &written, const QString &groupTransform)
{
    QDomDocument doc;
    doc.setContent(written, true);
    QDomElement root = doc.documentElement();
    QDomElement g = doc.createElementNS(QStringLiteral("http://www.w3.org/2000/svg"), QStringLiteral("g"));
    g.setAttribute(QStringLiteral("transform"), groupTransform);
    // Appending an element that already has a parent moves it, so root runs out of children and
    // the loop ends. The new group may join root only afterwards: as a child of root it would
    // itself be found here.
    while (!root.firstChildElement().isNull())
        g.appendChild(root.firstChildElement());
    root.appendChild(g);
    return doc.toByteArray();
}

// Member order matters: prefs must exist before prefsScope takes its address, and must outlive it
// when members are destroyed in reverse order.
struct NestRig
{
    NestRig()
    {
        cut = scene.Layer(0, CutType_Cut, Qt::black);
    }
    // Runs the whole job with canned answers: an empty result stands for a cancelled choice,
    // anything else is the path of the file to read back. The returned export path lets the caller
    // check that the file was removed.
    QString Run(Nester &nester, const QVector<Shape *> &shapes, const QString &result,
                UndoNode **command)
    {
        Nester::Steps steps;
        steps.handOff = [this](const QString &native) { handedOff << native; };
        steps.chooseResult = [&](const QString &) {
            // The export can be read only inside this callback, as it is deleted by the time
            // NestSelected returns.
            if (!result.isEmpty())
                writtenCopy = ReadAll(nester.ExportPath());
            return result;
        };
        *command = nester.NestSelected(shapes, folder, steps);
        return nester.ExportPath();
    }
    Prefs prefs;
    ScopedPrefs prefsScope{&prefs};
    ExportScene scene;
    CutSetting *cut = nullptr;
    QString folder = MakeTempFolder(QStringLiteral("nest"));
    QStringList handedOff;
    QByteArray writtenCopy;
};

} // namespace

TEST(Nester, HoleTravelsWithOutlineAndExportIsTheGrownOuterContourOnly)
{
    NestRig rig;
    PathShape *outer = rig.scene.Own(ExportScene::Square(0, 0, 40), rig.cut);
    PathShape *hole = rig.scene.Own(ExportScene::Square(10, 10, 10), rig.cut);
    Nester nester;
    const QString path = QDir(rig.folder).filePath("KerfXpertNest.svg");
    ASSERT_TRUE(nester.WriteExport({outer, hole}, path));
    // Two shapes go in but one contour comes out, since the hole lies inside the outline and is
    // not nested by itself.
    ASSERT_EQ(nester.ExportList().size(), 1);
    const Rect2 grown = nester.ExportList()[0]->Bounds();
    // The outline grows by 0.5 on each side, so the left edge goes from 0 to -0.5 and the width
    // from 40 to 40 + 2 * 0.5 = 41.
    EXPECT_NEAR(grown.x, -0.5, 0.02);
    EXPECT_NEAR(grown.width, 41.0, 0.04);

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(ReadAll(path), true));
    const QDomElement first = doc.documentElement().firstChildElement();
    EXPECT_EQ(first.tagName(), "path");
    EXPECT_EQ(first.attribute("id"), "1");
    EXPECT_TRUE(first.nextSiblingElement().isNull());

    // The service moves the part 30 mm right and 5 mm down the page (SVG y grows down).
    QVector<Shape *> shapes;
    QVector<XForm> xforms;
    ASSERT_TRUE(nester.ReadPlacement(Placed(ReadAll(path), "translate(30,5)"), shapes, xforms));
    // The hole has no path of its own in the file, yet it must come back with the same move as its
    // outline, or the part would be torn apart.
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_EQ(shapes[0], outer);
    EXPECT_EQ(shapes[1], hole);
    for (const XForm &x : xforms) {
        EXPECT_NEAR(x.dx, 30.0, 1e-4);
        EXPECT_NEAR(x.dy, -5.0, 1e-4); // design y grows up without MirrorY
    }
}

TEST(Nester, UntouchedPartsKeepTheirPlaceUnderEveryMirror)
{
    // The two low bits pick the mirrors: 0 is none, 1 is MirrorX, 2 is MirrorY and 3 is both. They
    // are set before the export so that writing and reading back work under the same preferences.
    for (int mirror = 0; mirror < 4; ++mirror) {
        NestRig rig;
        rig.prefs.MirrorX = mirror & 1;
        rig.prefs.MirrorY = mirror & 2;
        RectShape *rect = rig.scene.Own(ExportScene::Rect(50, 20, 10, 6), rig.cut);
        PathShape *square = rig.scene.Own(ExportScene::Square(100, 100, 5), rig.cut);
        Nester nester;
        const QString path = QDir(rig.folder).filePath("KerfXpertNest.svg");
        ASSERT_TRUE(nester.WriteExport({rect, square}, path));
        QVector<Shape *> shapes;
        QVector<XForm> xforms;
        // A rotation by zero adds a group transform without moving anything, so each shape must
        // get back the transform it already has.
        ASSERT_TRUE(nester.ReadPlacement(Placed(ReadAll(path), "rotate(0)"), shapes, xforms));
        ASSERT_EQ(shapes.size(), 2) << mirror;
        for (int i = 0; i < shapes.size(); ++i) {
            // Comparing with the transform of the shape returned at the same index keeps the check
            // independent of the order in which parts come back.
            const XForm before = shapes[i]->xform;
            EXPECT_NEAR(xforms[i].dx, before.dx, 1e-3) << mirror;
            EXPECT_NEAR(xforms[i].dy, before.dy, 1e-3) << mirror;
            EXPECT_NEAR(xforms[i].m11, before.m11, 1e-6) << mirror;
            EXPECT_NEAR(xforms[i].m22, before.m22, 1e-6) << mirror;
        }
    }
}

TEST(Nester, NestedGroupTransformsCombineAndGroupMembersStayRelativeToTheirParent)
{
    NestRig rig;
    auto *group = rig.scene.Own(new GroupShape, nullptr);
    // The offset of 100 belongs to the group alone. Were it to leak into the member's new
    // transform, dx would come out as 108 instead of 8.
    group->SetXForm(XForm::FromTranslation({100, 0}));
    PathShape *member = ExportScene::Square(0, 0, 10); // owned by the group
    member->cutSetting = rig.cut;
    group->AddChild(member, false);
    group->UpdateBounds();
    Nester nester;
    const QString path = QDir(rig.folder).filePath("KerfXpertNest.svg");
    ASSERT_TRUE(nester.WriteExport({group}, path));
    QByteArray placed = Placed(ReadAll(path), "translate(5,0)");
    // The second call wraps the first group in another, so both transforms apply: x moves by 3 + 5
    // = 8, and y by -2 on the page, which is 2 up in the design.
    placed = Placed(placed, "translate(0,-2) translate(3,0)");
    QVector<Shape *> shapes;
    QVector<XForm> xforms;
    ASSERT_TRUE(nester.ReadPlacement(placed, shapes, xforms));
    ASSERT_EQ(shapes.size(), 1);
    // The group is resolved to its member, which is the shape that receives the new transform.
    EXPECT_EQ(shapes[0], member);
    // 8 mm right and 2 mm up the design; the member's own transform stays group-relative.
    EXPECT_NEAR(xforms[0].dx, 8.0, 1e-4);
    EXPECT_NEAR(xforms[0].dy, 2.0, 1e-4);
}

TEST(Nester, RunHandsOffTheNativePathAndRemovesTheFileWhateverHappens)
{
    NestRig rig;
    PathShape *square = rig.scene.Own(ExportScene::Square(0, 0, 10), rig.cut);
    {
        // Cancelled: no command, the temporary file is gone.
        Nester nester;
        UndoNode *command = nullptr;
        const QString path = rig.Run(nester, {square}, QString(), &command);
        EXPECT_EQ(command, nullptr);
        EXPECT_FALSE(QFile::exists(path));
        // The rig is shared by the blocks of this test and its list keeps growing, so the count of
        // one holds only for this first run.
        ASSERT_EQ(rig.handedOff.size(), 1);
        EXPECT_EQ(rig.handedOff[0], QDir::toNativeSeparators(path));
    }
    {
        // An unreadable result: no command either.
        Nester nester;
        UndoNode *command = nullptr;
        const QString garbage = QDir(rig.folder).filePath("garbage.svg");
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg><g");
        // Closing flushes the broken XML to disk before the nester opens it.
        f.close();
        const QString path = rig.Run(nester, {square}, garbage, &command);
        EXPECT_EQ(command, nullptr);
        EXPECT_FALSE(QFile::exists(path));
    }
    {
        // The written file handed back as it is: one "Nest Shapes" step that moves nothing.
        Nester nester;
        UndoNode *command = nullptr;
        const QString copy = QDir(rig.folder).filePath("copy.svg");
        Nester::Steps steps;
        // The copy has to be made inside the callback, while the export still exists. No handOff
        // is set here, so the job must also complete without one.
        steps.chooseResult = [&](const QString &) {
            QFile::copy(nester.ExportPath(), copy);
            return copy;
        };
        command = nester.NestSelected({square}, rig.folder, steps);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->Name(), "Nest Shapes");
        auto *set = static_cast<UndoSetShapeTransforms *>(command);
        ASSERT_EQ(set->shapes.size(), 1);
        // An unmoved part still yields a command, whose new transform equals the current one.
        EXPECT_NEAR(set->newXForms[0].dx, square->xform.dx, 1e-4);
        EXPECT_FALSE(QFile::exists(nester.ExportPath()));
        // The command was never put on an undo stack, so the test has to free it.
        delete command;
    }
}

TEST(Nester, NothingToNestWritesNothingAndHandsNothingOff)
{
    NestRig rig;
    Nester nester;
    UndoNode *command = nullptr;
    const QString path = rig.Run(nester, {}, QString(), &command);
    EXPECT_EQ(command, nullptr);
    // With an empty selection the job must stop before the hand-off, not merely end without a
    // command.
    EXPECT_TRUE(rig.handedOff.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}
