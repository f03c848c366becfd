/*
 * These tests drive the undo commands for layer settings, cut order, layer assignment, tabs and
 * text conversion against a live document. The commands take effect while they are constructed, so
 * a test records the state first, builds the command, checks the objects it touched and then
 * pushes it or calls Undo on it directly. Most comparisons go through CheckRoundTrip, which
 * matches the whole document as bytes; tab flags and pointers are compared field by field where
 * the bytes would hide or rewrite them. The program's undo stack is shared, and tests that loop
 * over cases undo or clear it between them.
 */
#include "tests/core/undo/UndoDocFixture.h"

#include "core/base/GlobalFlags.h"
#include "core/document/CutSetting.h"
#include "core/document/CutSettingFields.h"
#include "core/shapes/QrCodeShape.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoLayerSettings.h"
#include "core/undo/UndoTabs.h"
#include "core/undo/UndoTextPath.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

class UndoLayerTabTest : public UndoDocTest
{
protected:
    // Pushes a command, then checks that undo gives back `before` and redo `after`.
    void CheckRoundTrip(UndoNode *cmd, const QByteArray &before, const char *what)
    {
        // The constructor has already made the change, so the state to expect from Redo is read
        // here, before the command goes through the stack. Read after Redo, it would be compared
        // with itself.
        const QByteArray after = SavedBytes();
        // The command ends up redone and stays on the stack, so a caller can call Undo once more
        // to check single fields.
        Stack().Push(cmd);
        Stack().Undo();
        EXPECT_EQ(SavedBytes(), before) << what << FirstDifference(SavedBytes(), before);
        Stack().Redo();
        EXPECT_EQ(SavedBytes(), after) << what << FirstDifference(SavedBytes(), after);
    }

    // A value of the id's type that differs from the current one.
    static QVariant Changed(const QVariant &old, UndoChangeCutSetting::ValueType t, int id)
    {
        // Id 0 flips between 0 and 1 instead of counting up. Id 52 is passed as a float but reads
        // back whole, so it steps by an integer 7; adding 1.5 would give a value that never
        // compares equal.
        switch (t) {
        case UndoChangeCutSetting::Int: return id == 0 ? (old.toInt() == 1 ? 0 : 1) : old.toInt() + 1;
        case UndoChangeCutSetting::Float: return id == 52 ? old.toInt() + 7 : old.toFloat() + 1.5f;
        case UndoChangeCutSetting::Bool: return !old.toBool();
        case UndoChangeCutSetting::Text: return old.toString() + QStringLiteral("x");
        // An invalid variant stands for an id without a value type; the caller skips those before
        // it gets here.
        default: return {};
        }
    }

    static UndoChangeCutSetting *Make(CutSetting *cs, int id, const QVariant &v, int sub)
    {
        // The command's constructor is overloaded on the value's type, and a mismatch with the id
        // makes the command invalid. The variant therefore has to be unpacked to exactly the type
        // that TypeOf names.
        switch (UndoChangeCutSetting::TypeOf(id)) {
        case UndoChangeCutSetting::Int: return new UndoChangeCutSetting(cs, id, qint32(v.toInt()), sub);
        case UndoChangeCutSetting::Float: return new UndoChangeCutSetting(cs, id, v.toFloat(), sub);
        case UndoChangeCutSetting::Bool: return new UndoChangeCutSetting(cs, id, v.toBool(), sub);
        default: return new UndoChangeCutSetting(cs, id, v.toString(), sub);
        }
    }
};

// Walks the ids 0 to 54 that have a value type. CheckRoundTrip ends with a redo, so the edits pile
// up: each id starts from a setting that the earlier ids have already changed.
TEST_F(UndoLayerTabTest, EveryFieldIsUndoableById)
{
    Square(0, 0);
    CutSetting *cs = CutSettingForLayer(0, false);
    for (int id = 0; id <= 54; ++id) {
        const auto type = UndoChangeCutSetting::TypeOf(id);
        if (type == UndoChangeCutSetting::None)
            continue;
        // A copy taken before the command is built, because the constructor writes straight into
        // the live setting.
        const CutSetting saved(*cs);
        const QByteArray before = SavedBytes();
        const QVariant old = CutFields::FieldValueById(*cs, id, 0);
        // Stops the test here, since the new value is derived from the old one and means nothing
        // if the id cannot be read.
        ASSERT_TRUE(old.isValid()) << id;
        const QVariant want = Changed(old, type, id);
        auto *cmd = Make(cs, id, want, 0);
        EXPECT_TRUE(cmd->valid) << id;
        EXPECT_EQ(CutFields::FieldValueById(*cs, id, 0), want) << id;
        // Checks that the edited id is among the reported differences, not that it is the only
        // one.
        const std::vector<int> diff = saved.DiffFieldIds(*cs);
        EXPECT_NE(std::find(diff.begin(), diff.end(), id), diff.end()) << id;
        CheckRoundTrip(cmd, before, "field");
        EXPECT_EQ(CutFields::FieldValueById(*cs, id, 0), want) << id;
    }
}

// Covers value conversion, the names shown for a command, and edits that must be refused.
TEST_F(UndoLayerTabTest, FieldEditsNamesAndRefusals)
{
    CutSetting *cs = CutSettingForLayer(0, false);
    {
        // The fraction is cut off, not rounded: 12.9 reads back as 12, not 13.
        UndoChangeCutSetting freq(cs, 52, 12.9f, 0);
        EXPECT_EQ(CutFields::FieldValueById(*cs, 52, 0).toInt(), 12);
    }
    // For id 54 the name depends on the value: an empty string unlinks, any other text links.
    // These temporaries are never pushed, but constructing a command can alter the setting, which
    // is why the reference bytes for the refusals are taken only after them.
    EXPECT_EQ(UndoChangeCutSetting(cs, 54, QString(), 0).Name(), "Unlink from cut library");
    EXPECT_EQ(UndoChangeCutSetting(cs, 54, QStringLiteral("lib/a"), 0).Name(),
              "Link with cut library");
    // An id without a name of its own falls back to the question marks.
    EXPECT_EQ(UndoChangeCutSetting(cs, 23, true, 0).Name(), "Set cut ???");

    // A sub-layer that does not exist, a wrong value type and a list-only id change nothing.
    const QByteArray before = SavedBytes();
    const float speed = cs->Primary().speed;
    struct Case { const char *what; UndoChangeCutSetting *cmd; };
    // All four are built before the loop starts, so a single one that wrote to the setting would
    // fail every case. Id 8 takes a float, which is why the bool is refused.
    const Case cases[] = {
        {"sub-layer past the end", new UndoChangeCutSetting(cs, 8, speed + 10, 2)},
        {"negative sub-layer", new UndoChangeCutSetting(cs, 8, speed + 10, -1)},
        {"wrong type", new UndoChangeCutSetting(cs, 8, true, 0)},
        {"list-only id", new UndoChangeCutSetting(cs, 49, true, 0)},
    };
    // A refused command can still land on the stack, so its Undo and Redo must leave the document
    // alone too.
    for (const Case &c : cases) {
        EXPECT_FALSE(c.cmd->valid) << c.what;
        Stack().Push(c.cmd);
        Stack().Undo();
        Stack().Redo();
        EXPECT_EQ(SavedBytes(), before) << c.what;
    }
    EXPECT_EQ(cs->Primary().speed, speed);
}

// With values only, the target keeps its own name and priority; otherwise it takes 17 and the
// other name as well. The speed of 333 arrives both ways.
TEST_F(UndoLayerTabTest, ReplaceSettingsWithAndWithoutValuesOnly)
{
    CutSetting *cs = CutSettingForLayer(0, false);
    // A copy, so the edits below do not reach layer 1 itself.
    CutSetting other(*CutSettingForLayer(1, false));
    other.name = QStringLiteral("Other");
    other.priority = 17;
    other.Primary().speed = 333;
    for (bool valuesOnly : {true, false}) {
        const QString name = cs->name;
        const int priority = cs->priority;
        const QByteArray before = SavedBytes();
        auto *cmd = new UndoReplaceCutSetting(cs, other, valuesOnly);
        EXPECT_EQ(cs->Primary().speed, 333.0f);
        EXPECT_EQ(cs->name, valuesOnly ? name : other.name) << valuesOnly;
        EXPECT_EQ(cs->priority, valuesOnly ? priority : 17) << valuesOnly;
        CheckRoundTrip(cmd, before, valuesOnly ? "values only" : "all");
        // Takes the replacement back so that the second pass starts from the original settings;
        // otherwise the speed would already be 333 and its check would prove nothing.
        Stack().Undo();
    }
}

TEST_F(UndoLayerTabTest, PriorityMovesCloseUpAndUndo)
{
    std::vector<CutSetting *> layers;
    for (int i = 0; i < 4; ++i) {
        Square(float(i) * 10, 0, i);
        layers.push_back(CutSettingForLayer(i, false));
    }
    // Takes the other layers out of the cut order with -1, so that only the four under test hold
    // places in it.
    for (bool image : {false, true})
        for (CutSetting *c : tables.Table(image))
            if (c && std::find(layers.begin(), layers.end(), c) == layers.end())
                c->priority = -1;
    for (int i = 0; i < 4; ++i)
        layers[size_t(i)]->priority = i;
    const QByteArray before = SavedBytes();
    // Layer 1 goes from place 1 to 3, and the layers at 2 and 3 each move down one to close the
    // gap, which gives 0, 3, 1, 2.
    auto *cmd = new UndoChangeCutPriority(layers[1], 3);
    EXPECT_EQ((std::vector<int>{layers[0]->priority, layers[1]->priority, layers[2]->priority,
                                layers[3]->priority}),
              (std::vector<int>{0, 3, 1, 2}));
    CheckRoundTrip(cmd, before, "priority");

    const QByteArray mid = SavedBytes();
    // The two lists pair up by position, so layers[3], at 2 after the redo above, gets 6.
    auto *bulk = new UndoChangeCutPriority_Bulk({layers[0], layers[3]}, {5, 6});
    EXPECT_EQ(layers[3]->priority, 6);
    CheckRoundTrip(bulk, mid, "bulk");

    project->materialHeight = 2;
    // Takes the new height first and the old one second; the old one matches the value set just
    // before.
    auto *height = new UndoEditMaterialHeight(4.5f, 2);
    EXPECT_EQ(project->materialHeight, 4.5f);
    Stack().Push(height);
    Stack().Undo();
    EXPECT_EQ(project->materialHeight, 2.0f);
    Stack().Redo();
    EXPECT_EQ(project->materialHeight, 4.5f);
}

TEST_F(UndoLayerTabTest, FirstTabTurnsLayerManualAndTabsOnOneUndoRevertsBoth)
{
    PathShape *p = Square(0, 0);
    CutSetting *cs = p->cutSetting;
    // Starts with an automatic layer, tabs switched off and an empty tab list, so adding one tab
    // has to change the layer twice and the shape once. A single Undo must take all of it back.
    cs->manualTabs = false;
    cs->SetTabsEnabled(false);
    p->SetTabs({}, false);
    const QByteArray before = SavedBytes();
    auto *cmd = new UndoChangeTabs(p, UndoChangeTabs::AddTab, Point2(2, 0), true);
    EXPECT_EQ(cmd->Name(), "Add tab");
    EXPECT_TRUE(cs->manualTabs);
    EXPECT_TRUE(cs->HasTabsEnabled());
    EXPECT_EQ(p->ActiveTabs().size(), 1);
    EXPECT_TRUE(p->ActiveTabsManual());
    CheckRoundTrip(cmd, before, "add tab");
    Stack().Undo();
    EXPECT_FALSE(cs->manualTabs);
    EXPECT_FALSE(cs->HasTabsEnabled());
    EXPECT_FALSE(p->ActiveTabsManual());
    EXPECT_TRUE(p->ActiveTabs().isEmpty());
}

TEST_F(UndoLayerTabTest, TabKindsRoundTrip)
{
    // The want fields describe the layer right after the command is built. The update flag is
    // passed through to the command, and startManual is the shape's own flag beforehand.
    struct Case { qint32 kind; bool update; bool startManual; bool wantManualLayer; bool wantTabsOn; };
    // Each row starts with an automatic layer whose tabs are on. Of these kinds only RemoveTab
    // turns the layer manual, and only RemoveAll switches its tabs off; SetManual leaves the layer
    // automatic.
    const Case cases[] = {
        {UndoChangeTabs::RemoveTab, true, true, true, true},
        {UndoChangeTabs::RemoveAll, false, true, false, false},
        {UndoChangeTabs::SetAutomatic, true, true, false, true},
        {UndoChangeTabs::SetManual, true, false, false, true},
        {UndoChangeTabs::Backup, false, false, false, true},
        {UndoChangeTabs::Backup, false, true, false, true},
    };
    for (const Case &c : cases) {
        PathShape *p = Square(0, 0);
        CutSetting *cs = p->cutSetting;
        cs->manualTabs = false;
        cs->SetTabsEnabled(true);
        // The first tab sits exactly on the point handed to the command, so RemoveTab has a tab to
        // hit.
        p->SetTabs({Point2(2, 0), Point2(4, 2)}, c.startManual);
        // Writing the document brings manual flags in line with the layer, so the shape's
        // own state is compared here.
        auto state = [&] {
            return std::make_tuple(p->ActiveTabs(), p->ActiveTabsManual(), cs->manualTabs,
                                   cs->HasTabsEnabled(), cs->tabsSummary);
        };
        const auto before = state();
        auto *cmd = new UndoChangeTabs(p, c.kind, Point2(2, 0), c.update);
        EXPECT_EQ(cs->manualTabs, c.wantManualLayer) << c.kind;
        EXPECT_EQ(cs->HasTabsEnabled(), c.wantTabsOn) << c.kind;
        const auto after = state();
        Stack().Push(cmd);
        Stack().Undo();
        EXPECT_TRUE(state() == before) << c.kind;
        EXPECT_EQ(p->ActiveTabsManual(), c.startManual) << c.kind;
        EXPECT_EQ(p->ActiveTabs().size(), 2) << c.kind;
        Stack().Redo();
        EXPECT_TRUE(state() == after) << c.kind;
        // The history goes first because its command still refers to the shape. Removing the shape
        // from the project does not free it, so it is deleted here, and the next row starts
        // without it.
        Stack().Clear();
        project->RemoveShape(p, true);
        delete p;
    }
}

// The first shape in the list decides for all of them, both whether anything changes and which
// kind Undo sets.
TEST_F(UndoLayerTabTest, TabTypeSwitchesAllShapesByTheFirst)
{
    PathShape *a = Square(0, 0), *b = Square(10, 0);
    a->SetTabs({Point2(1, 0)}, true);
    b->SetTabs({Point2(10, 1), Point2(12, 0)}, false);
    const QByteArray before = SavedBytes();
    // The true asks for automatic tabs. The first shape is manual, so the command goes ahead and
    // saves the tab lists of both.
    auto *cmd = new UndoChangeTabType({a, b}, true);
    EXPECT_EQ(cmd->savedTabLists.size(), 2u);
    EXPECT_FALSE(a->ActiveTabsManual());
    Stack().Push(cmd);
    Stack().Undo();
    EXPECT_TRUE(a->ActiveTabsManual());
    // Undo gives both shapes the first one's former kind, so b is manual now although it started
    // automatic. Its two tabs are back.
    EXPECT_TRUE(b->ActiveTabsManual());
    EXPECT_EQ(b->ActiveTabs().size(), 2);
    Stack().Redo();

    // Same state as the first shape: nothing changes, also for the others.
    b->SetTabs(b->ActiveTabs(), true);
    const QByteArray mixed = SavedBytes();
    // Here a is automatic already, so the command leaves b manual even though b does not match the
    // request.
    UndoChangeTabType same({a, b}, true);
    EXPECT_TRUE(b->ActiveTabsManual());
    // Undo of a command that did nothing must do nothing either; it is called directly because
    // this one is never pushed.
    same.Undo();
    EXPECT_EQ(SavedBytes(), mixed);
}

} // namespace

namespace {

TEST_F(UndoLayerTabTest, LayerChangeMovesGroupMembersAndSkipsLocked)
{
    // The two members lie at different depths and start on layers 1 and 3, while the command is
    // told 0 as the old layer. Undo can only be right if it keeps each shape's own former layer.
    auto *outer = new GroupShape;
    auto *inner = new GroupShape;
    PathShape *deep = Square(0, 0, 1, false);
    inner->AddChild(deep, false);
    outer->AddChild(inner, false);
    PathShape *near = Square(5, 0, 3, false);
    outer->AddChild(near, false);
    outer->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(outer, true);
    PathShape *plain = Square(10, 0, 0);
    PathShape *locked = Square(20, 0, 0);
    // Locked shapes stay on their layer even when they are listed explicitly.
    locked->editFlags |= Shape::Edit_Locked;
    CutSetting *groupSetting = outer->cutSetting;

    const QByteArray before = SavedBytes();
    auto *cmd = new UndoChangeCutIndex(0, 2, {outer, plain, locked}, false);
    EXPECT_EQ(cmd->Name(), "Select new cut index");
    EXPECT_EQ(tables.currentLayerIndex, 2);
    CutSetting *two = CutSettingForLayer(2, false);
    EXPECT_EQ(deep->cutSetting, two);
    EXPECT_EQ(near->cutSetting, two);
    EXPECT_EQ(plain->cutSetting, two);
    EXPECT_EQ(locked->cutSetting, CutSettingForLayer(0, false));
    // Only the members move; the group's own setting is left as it was.
    EXPECT_EQ(outer->cutSetting, groupSetting);
    CheckRoundTrip(cmd, before, "layer change");
    Stack().Undo();
    EXPECT_EQ(deep->cutSetting, CutSettingForLayer(1, false));
    EXPECT_EQ(near->cutSetting, CutSettingForLayer(3, false));
    EXPECT_EQ(tables.currentLayerIndex, 0);
}

} // namespace

namespace {

TEST_F(UndoLayerTabTest, ApplyPathToTextKeepsPlaceAndUndoUnlinks)
{
    PathShape *path = Square(0, 0);
    auto *text = new TextShape;
    text->cutSetting = CutSettingForLayer(0, false);
    text->text = QStringLiteral("abc");
    text->height = 4;
    project->AddShape(text, true);
    // A quarter turn at double size, moved to (7, 9). The command resets the turn and scale to
    // identity and keeps the offset, so m12 goes from 2 to 0 and back to 2 on undo.
    const XForm turned(0, 2, -2, 0, 7, 9);
    text->SetXForm(turned);
    text->OutlinePath(); // the first layout settles the font
    const QByteArray before = SavedBytes();

    auto *cmd = new UndoApplyPathToText(text, path);
    EXPECT_EQ(text->followedPath, path);
    EXPECT_EQ(project->LinkedShape(text), path);
    EXPECT_EQ(text->xform.m11, 1.0f);
    EXPECT_EQ(text->xform.m12, 0.0f);
    EXPECT_EQ(text->xform.dx, 7.0f);
    EXPECT_EQ(text->xform.dy, 9.0f);
    CheckRoundTrip(cmd, before, "path to text");
    Stack().Undo();
    // The link has to be gone from both ends, along with the path's owner pointer.
    EXPECT_EQ(project->LinkedShape(text), nullptr);
    EXPECT_EQ(project->LinkedShape(path), nullptr);
    EXPECT_EQ(path->owner, nullptr);
    EXPECT_EQ(text->xform.m12, 2.0f);
}

TEST_F(UndoLayerTabTest, ConvertToTextGivesTheOutlineBackOnUndo)
{
    auto *text = new TextShape;
    text->cutSetting = CutSettingForLayer(0, false);
    text->text = QStringLiteral("abc");
    text->fontMissing = true;
    // The outline is not added to the project; only the text refers to it.
    text->backupPath = Square(0, 0, 0, false);
    text->storedFont = QStringLiteral("Missing Font,12");
    text->storedFontFlags = 3;
    project->AddShape(text, true);
    PathShape *outline = text->backupPath;

    {
        // A local command, so that it is destroyed at the end of the block, while undone.
        UndoRemoveBackupPath cmd(text);
        EXPECT_EQ(cmd.Name(), "Convert to Text");
        EXPECT_EQ(text->backupPath, nullptr);
        EXPECT_FALSE(text->fontMissing);
        EXPECT_TRUE(text->storedFont.isEmpty());
        cmd.Undo();
        EXPECT_EQ(text->backupPath, outline);
        EXPECT_TRUE(text->fontMissing);
        EXPECT_EQ(text->storedFont, "Missing Font,12");
        EXPECT_EQ(text->storedFontFlags, 3);
    } // discarded while undone: the text keeps its outline
    EXPECT_EQ(text->backupPath, outline);
    // Reads through the pointer, which is valid only if the destroyed command left the outline to
    // the text.
    EXPECT_EQ(outline->Type(), Shape::Type_Path);
}

namespace {
int outlinesFreed = 0;
// Counts its own destruction, so a test can tell whether an outline was freed, and how often.
struct CountedOutline : PathShape
{
    ~CountedOutline() override { ++outlinesFreed; }
};
} // namespace

// The delete of the text is newer and goes first when the history is cleared: the convert
// command then frees the outline it holds without looking at the text.
TEST_F(UndoLayerTabTest, ConvertToTextOutlivedByItsDeletedText)
{
    auto *text = new TextShape;
    text->cutSetting = CutSettingForLayer(0, false);
    text->text = QStringLiteral("abc");
    text->fontMissing = true;
    text->backupPath = new CountedOutline;
    project->AddShape(text, true);
    outlinesFreed = 0;

    // This command takes the outline away from the text, so the text's own destruction no longer
    // reaches it.
    Stack().Push(new UndoRemoveBackupPath(text));
    Stack().Push(new UndoDeleteShapes(text));
    Stack().Clear();
    // Zero would mean the outline leaked, two that both the text and the command freed it.
    EXPECT_EQ(outlinesFreed, 1);
}

TEST_F(UndoLayerTabTest, BakeStoresShownValueEvenWithExpansionOff)
{
    auto *text = new TextShape;
    text->cutSetting = CutSettingForLayer(0, false);
    text->text = QStringLiteral("%y-%m-%d");
    text->variableKind = 1;
    project->AddShape(text, true);
    auto *plain = new TextShape;
    plain->cutSetting = CutSettingForLayer(0, false);
    plain->text = QStringLiteral("plain");
    project->AddShape(plain, true);

    // The switch is global to the program, so its value is put back at the end for later tests.
    const bool kept = EvaluateVariableText;
    EvaluateVariableText = true;
    // The expected text is read with expansion on; the command is then built with it off and must
    // still store the expanded text, leaving the switch off.
    const QString shown = text->DisplayText();
    EvaluateVariableText = false;
    auto *cmd = new UndoBakeVariableText({text, plain});
    EXPECT_FALSE(EvaluateVariableText);
    // Only the variable text is recorded; the plain one is passed over.
    ASSERT_EQ(cmd->texts.size(), 1u);
    EXPECT_EQ(text->text, shown);
    EXPECT_EQ(text->variableKind, 0);
    Stack().Push(cmd);
    Stack().Undo();
    EXPECT_EQ(text->text, "%y-%m-%d");
    EXPECT_EQ(text->variableKind, 1);
    EXPECT_EQ(plain->text, "plain");
    EvaluateVariableText = kept;
}

} // namespace

namespace {

TEST_F(UndoLayerTabTest, ToolLayerKeepsBitmapsAndReportsToolChange)
{
    CutSetting *tool = CutSettingForLayer(30, false);
    tool->Primary().type = CutType_Tool;
    PathShape *path = Square(0, 0);
    auto *bmp = new BitmapShape;
    // The bitmap takes its setting from the image table, not from the table that holds the tool
    // layer.
    bmp->cutSetting = CutSettingForLayer(0, true);
    project->AddShape(bmp, true);
    CutSetting *bmpSetting = bmp->cutSetting;

    auto *cmd = new UndoChangeCutIndex(0, 30, {path, bmp}, true);
    EXPECT_EQ(path->cutSetting, tool);
    // A tool layer does not take bitmaps, so this one keeps its setting while the path moves.
    EXPECT_EQ(bmp->cutSetting, bmpSetting);
    EXPECT_TRUE(cmd->toolChange);
    Stack().Push(cmd);
    Stack().Undo();
    // Undo moves the path off the tool layer again, which counts as a tool change just as moving
    // onto it does.
    EXPECT_TRUE(cmd->toolChange);
    EXPECT_EQ(path->cutSetting, CutSettingForLayer(0, false));
    EXPECT_EQ(bmp->cutSetting, bmpSetting);

    // With no shapes listed the command still switches the current layer, here to 4, but reports
    // no tool change.
    UndoChangeCutIndex empty(0, 4, {}, false);
    EXPECT_FALSE(empty.toolChange);
    EXPECT_EQ(tables.currentLayerIndex, 4);
}

TEST_F(UndoLayerTabTest, BakeQrCodeRestoresTheVariableFlag)
{
    auto *qr = new QrCodeShape;
    qr->cutSetting = CutSettingForLayer(0, false);
    qr->payload = "code";
    qr->variable = true;
    project->AddShape(qr, true);
    auto *fixed = new QrCodeShape;
    fixed->cutSetting = CutSettingForLayer(0, false);
    fixed->payload = "fixed";
    project->AddShape(fixed, true);

    auto *cmd = new UndoBakeVariableText({qr, fixed});
    // Only the code marked variable is recorded, so undo has nothing to set on the fixed one.
    ASSERT_EQ(cmd->qrCodes.size(), 1u);
    EXPECT_FALSE(qr->variable);
    Stack().Push(cmd);
    Stack().Undo();
    EXPECT_TRUE(qr->variable);
    EXPECT_EQ(qr->payload, "code");
    EXPECT_FALSE(fixed->variable);
}

} // namespace

namespace {

// Priorities of layers 0 to 4 and of an unused layer 7, in that order.
std::vector<int> Priorities()
{
    std::vector<int> out;
    // The order must match the layer list in SetPriorities, since the case tables are compared
    // place by place.
    for (int i : {0, 1, 2, 3, 4, 7})
        out.push_back(CutSettingForLayer(i, false)->priority);
    return out;
}

// Sets at most six priorities, one for each layer listed here; other layers keep theirs.
void SetPriorities(const std::vector<int> &values)
{
    const int layers[] = {0, 1, 2, 3, 4, 7};
    for (size_t i = 0; i < values.size(); ++i)
        CutSettingForLayer(layers[i], false)->priority = values[i];
}

// Cut orders with gaps, repeats and layers out of the order: undo gives every layer its
// priority back, and layers out of the order (-1) stay out of it.
TEST_F(UndoLayerTabTest, PriorityUndoRestoresEveryLayerWhateverTheOrder)
{
    for (int i = 0; i < 5; ++i)
        Square(float(i) * 10, 0, i);
    struct Case
    {
        const char *what;
        std::vector<int> before;
        int layer, to;
        std::vector<int> after;
    };
    // Moving up, the other layers from the old place to the new one drop by one; moving down,
    // those from the new place to the old rise by one. In the gaps row, going from 0 to 5 turns 3
    // and 5 into 2 and 4, while 8 and 9 stay. A move to -1 shifts nobody.
    const Case cases[] = {
        {"contiguous", {0, 1, 2, 3, 4, -1}, 1, 3, {0, 3, 1, 2, 4, -1}},
        {"gaps", {0, 3, 5, 8, 9, -1}, 0, 5, {5, 2, 4, 8, 9, -1}},
        {"a repeat at the old place", {0, 3, 5, 3, 9, -1}, 1, 5, {0, 5, 4, 2, 9, -1}},
        {"a repeat at the new place", {4, 1, 1, 6, 9, -1}, 3, 1, {5, 2, 2, 1, 9, -1}},
        {"out of the top", {0, 1, 2, 3, 4, -1}, 0, -1, {-1, 1, 2, 3, 4, -1}},
    };
    for (const Case &c : cases) {
        SetPriorities(c.before);
        const QByteArray before = SavedBytes();
        auto *cmd = new UndoChangeCutPriority(CutSettingForLayer(c.layer, false), c.to);
        EXPECT_EQ(Priorities(), c.after) << c.what;
        // A reverse move would not do for undo. In the row with a repeat at the old place, the
        // other layer at 3 drops to 2, and moving layer 1 back from 5 to 3 would leave it there,
        // so the former values themselves must return.
        CheckRoundTrip(cmd, before, c.what);
        Stack().Undo();
        EXPECT_EQ(Priorities(), c.before) << c.what;
        Stack().Clear();
    }
}

// A shape listed with its group is moved once, and a layer the shapes leave empty gets its
// place in the cut order back on undo.
TEST_F(UndoLayerTabTest, LayerChangeUndoKeepsRepeatsAndEmptiedLayers)
{
    auto *group = new GroupShape;
    PathShape *member = Square(0, 0, 1, false);
    group->AddChild(member, false);
    group->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(group, true);
    Square(10, 0, 0);
    CutSetting *one = CutSettingForLayer(1, false);
    one->priority = 3;
    CutSettingForLayer(0, false)->priority = 0;

    const QByteArray before = SavedBytes();
    // The member is reached through the group and again by itself. A second record of it would
    // hold layer 2 as its former layer, and undo could then leave it there.
    auto *cmd = new UndoChangeCutIndex(0, 2, {group, member}, false);
    EXPECT_EQ(member->cutSetting, CutSettingForLayer(2, false));
    EXPECT_EQ(one->useCount, 0);
    // The member was the only shape on layer 1, so the layer drops out of the cut order once its
    // use count is 0. Undo must bring back the priority of 3 as well as the shape.
    EXPECT_EQ(one->priority, -1);
    CheckRoundTrip(cmd, before, "group and member");
    Stack().Undo();
    EXPECT_EQ(member->cutSetting, one);
    EXPECT_EQ(one->priority, 3);
}

} // namespace
