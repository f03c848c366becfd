/*
 * Drives the layer list panel through its real widgets and checks three things after each action:
 * the layer settings, the rows shown and the undo stack. Each test builds its own LayerPanelRig,
 * puts squares on layers so that they get rows, and calls RebuildCutList before it reads any row.
 * Edits go in as clicks, triggered actions or new field values, and most tests then compare the
 * number and name of the undo steps. Display units and the undo stack are shared by the whole
 * process, so tests have to leave them as they found them.
 */
#include "LayerPanelRig.h"

#include "core/base/DisplayUnits.h"
#include "core/document/CutFieldIds.h"
#include "core/undo/UndoLayerSettings.h"
#include "ui/layers/LayerListCells.h"
#include "ui/layers/LayerPaletteIcons.h"

#include <QHeaderView>
#include <functional>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds the check box inside a cell's widget. A rebuild can replace the rows and their cell
// widgets, so callers look the switch up again each time instead of keeping the pointer.
CutCheckBox *Switch(LayerPanelRig &rig, int row, int column)
{
    return CutCheckBox::InCell(rig.w.tvCutSettings->itemWidget(rig.Row(row), column));
}

} // namespace

TEST(LayerListPanel, ColumnsShowTheLayersInOutputOrder)
{
    LayerPanelRig rig;
    rig.Square(2);
    rig.Square(5);
    rig.Square(30);
    rig.Layer(5)->priority = 0; // placed; the others join after it in slot order
    rig.Layer(2)->Primary().speed = 250;
    rig.Layer(2)->Primary().maxPower = 45;
    rig.panel->RebuildCutList();

    ASSERT_EQ(rig.Rows(), 3);
    QStringList headers;
    for (int c = 0; c < 7; ++c)
        headers << rig.w.tvCutSettings->headerItem()->text(c);
    EXPECT_EQ(headers, (QStringList{" # ", "Layer", "Mode", "Spd/Pwr", "Output", "Show", "Air"}));
    EXPECT_EQ(rig.Row(0)->text(0), "C05");
    EXPECT_EQ(rig.Row(1)->text(0), "C02");
    EXPECT_EQ(rig.Row(1)->toolTip(0), "C02");
    EXPECT_EQ(rig.Row(1)->text(3), "250.0 / 45.0");
    EXPECT_TRUE(qobject_cast<CutComboBox *>(rig.w.tvCutSettings->itemWidget(rig.Row(1), 2)));
    // Slot 30 is the first tool layer. Its row has plain text where a cut layer has the mode
    // combo, and a Frame switch where a cut layer shows speed and power; the output and air
    // switches exist but stay hidden.
    EXPECT_EQ(rig.Row(2)->text(0), "T1");
    EXPECT_EQ(rig.Row(2)->text(2), "Tool");
    ASSERT_TRUE(Switch(rig, 2, 3));
    EXPECT_EQ(Switch(rig, 2, 3)->text(), "Frame");
    EXPECT_TRUE(Switch(rig, 2, 4)->isHidden());
    EXPECT_TRUE(Switch(rig, 2, 6)->isHidden());
    // The rebuild also writes the order back into the layers: slot 5 keeps its 0, and slots 2 and
    // 30 get the next places, 1 and 2.
    EXPECT_EQ(rig.Layer(5)->priority, 0);
    EXPECT_EQ(rig.Layer(2)->priority, 1);
    EXPECT_EQ(rig.Layer(30)->priority, 2);

    // Down on the last row and up on the first change nothing; a move is one step.
    rig.Select(2);
    rig.panel->IncLayerPriority();
    rig.Select(0);
    rig.panel->DecLayerPriority();
    EXPECT_EQ(LayerPanelRig::UndoCount(), 0);
    // Inc raises the priority number, so the row moves down: C05 goes from row 0 to row 1 and C02
    // takes its place.
    rig.panel->IncLayerPriority();
    EXPECT_EQ(LayerPanelRig::UndoCount(), 1);
    EXPECT_EQ(rig.Row(0)->text(0), "C02");
    EXPECT_EQ(rig.Row(1)->text(0), "C05");
    // No rebuild is called between the undo and the next check, so the undo itself has to bring
    // the list up to date.
    ProgramUndoStack().Undo();
    EXPECT_EQ(rig.Row(0)->text(0), "C05");

    // A galvo device hides the Air column.
    CapableProtocol galvo(true);
    rig.panel->SetDevice(&galvo);
    EXPECT_TRUE(rig.w.tvCutSettings->isColumnHidden(6));
    // galvo is declared after rig and so is destroyed before it. Giving back the rig's own device
    // keeps the panel from being left with a pointer to a dead object.
    rig.panel->SetDevice(&rig.device);
    EXPECT_FALSE(rig.w.tvCutSettings->isColumnHidden(6));
}

TEST(LayerListPanel, EachCellSwitchIsOneUndoStep)
{
    LayerPanelRig rig;
    rig.Square(1);
    rig.panel->RebuildCutList();
    ASSERT_EQ(rig.Rows(), 1);
    CutSetting *c01 = rig.Layer(1);
    // The flags are pointers to members of CutSetting. The air flag belongs to the primary
    // sublayer instead, so it cannot join this table and is tested after the loop.
    const struct { int column; bool CutSetting::*flag; bool before; const char *name; } cells[] = {
        {4, &CutSetting::doOutput, true, "Set cut output flag"},
        {5, &CutSetting::hide, false, "Set cut hide flag"},
    };
    for (const auto &c : cells) {
        QTest::mouseClick(Switch(rig, 0, c.column), Qt::LeftButton);
        EXPECT_EQ(c01->*c.flag, !c.before) << c.name;
        // Stops the test here if no step was made, because Newest is null on an empty stack and
        // the next check dereferences it.
        ASSERT_EQ(LayerPanelRig::UndoCount(), 1);
        EXPECT_EQ(LayerPanelRig::Newest()->Name(), c.name);
        ProgramUndoStack().Undo();
        EXPECT_EQ(c01->*c.flag, c.before);
        // Both switches read as checked in the starting state, since the Show column displays the
        // opposite of hide: doOutput true and hide false each give true.
        EXPECT_EQ(Switch(rig, 0, c.column)->isChecked(), true) << "the row shows the undone state";
        ProgramUndoStack().Clear();
    }
    QTest::mouseClick(Switch(rig, 0, 6), Qt::LeftButton);
    EXPECT_FALSE(c01->Primary().runBlower);
    EXPECT_EQ(LayerPanelRig::Newest()->Name(), "Set cut run blower flag");

    // The mode combo: one step; the wheel never changes it.
    auto *combo = qobject_cast<CutComboBox *>(rig.w.tvCutSettings->itemWidget(rig.Row(0), 2));
    ASSERT_TRUE(combo);
    // One wheel notch towards the user. A plain QComboBox would normally step to its next item on
    // this, so scrolling the list could change a layer's mode by accident.
    QWheelEvent wheel(QPointF(5, 5), QPointF(combo->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    EXPECT_EQ(c01->Primary().type, CutType_Cut);
    // setCurrentIndex emits the change signal just as a choice by the user does, so this takes the
    // panel's normal edit path.
    combo->setCurrentIndex(1);
    EXPECT_EQ(c01->Primary().type, CutType_Scan);
    EXPECT_EQ(LayerPanelRig::Newest()->Name(), "Set cut type");
}

TEST(LayerListPanel, PaletteMovesTheSelectionInOneStep)
{
    LayerPanelRig rig;
    PathShape *a = rig.Square(0);
    PathShape *b = rig.Square(0, 20);
    rig.panel->RebuildCutList();
    rig.core.SetSelection({a, b});
    const QList<QAction *> palette = rig.panel->PaletteActions();
    // 30 cut slots and 2 tool slots. The separator in the tool bar is left out, so a position in
    // this list is also the slot number.
    ASSERT_EQ(palette.size(), 32);
    rig.panel->SetCurrentPaletteIndex(0);

    palette[3]->trigger();
    EXPECT_EQ(a->cutSetting, rig.Layer(3));
    EXPECT_EQ(b->cutSetting, rig.Layer(3));
    ASSERT_EQ(LayerPanelRig::UndoCount(), 1);
    EXPECT_EQ(LayerPanelRig::Newest()->Name(), "Select new cut index");
    EXPECT_TRUE(palette[3]->isChecked());
    EXPECT_FALSE(palette[0]->isChecked());
    // Layer 3 had no shapes, and so no row, before the move. The same step has to give it a row
    // and select it.
    EXPECT_EQ(rig.panel->SelectedCutSetting(), rig.Layer(3));

    ProgramUndoStack().Undo();
    // One undo takes back both halves of the step, the layer of the shapes and the current palette
    // entry.
    EXPECT_EQ(a->cutSetting, rig.Layer(0));
    EXPECT_TRUE(palette[0]->isChecked());
    EXPECT_FALSE(palette[3]->isChecked());

    // Nothing selected: one step that only changes the current layer.
    rig.core.SetSelection({});
    ProgramUndoStack().Clear();
    palette[7]->trigger();
    EXPECT_EQ(LayerPanelRig::UndoCount(), 1);
    EXPECT_EQ(LayerTables::Current().currentLayerIndex, 7);
}

TEST(LayerListPanel, EachQuickEditIsOneUndoStep)
{
    LayerPanelRig rig;
    rig.Square(4);
    rig.Square(6, 0, 0, true); // an image layer
    rig.panel->RebuildCutList();
    // Selecting a row fills the same fields whose changes are recorded as edits, so the panel must
    // tell its own filling from the user's input.
    rig.Select(0);
    EXPECT_EQ(LayerPanelRig::UndoCount(), 0) << "showing a layer is no edit";
    CutSetting *c04 = rig.Layer(4);

    struct Edit { std::function<void()> act; const char *name; std::function<bool()> check; };
    // The entries run in this order on one layer. Each value has to differ from the one shown,
    // because a spin box emits nothing when it is set to the value it has. Maximum power comes
    // before minimum power, so 12 stays below 66. The numbers are exact in a float, so == is
    // enough.
    const Edit edits[] = {
        {[&] { rig.w.sbSpeed->setValue(42); }, "Set cut speed", [&] { return c04->Primary().speed == 42.0f; }},
        {[&] { rig.w.sbMaxPower->setValue(66); }, "Set cut max power", [&] { return c04->Primary().maxPower == 66.0f; }},
        {[&] { rig.w.sbMinPower->setValue(12); }, "Set cut min power", [&] { return c04->Primary().minPower == 12.0f; }},
        {[&] { rig.w.sbNumberOfPasses->setValue(3); }, "Set cut passes", [&] { return c04->Primary().numPasses == 3; }},
        {[&] { rig.w.cbLaserEnabled->setChecked(!rig.w.cbLaserEnabled->isChecked()); }, "Set enable laser 1 flag",
         [&] { return !c04->Primary().enableLaser1; }},
        {[&] { rig.w.sbMaterialHeight->setValue(4.5); }, "Set Material Height",
         [&] { return rig.project->materialHeight == 4.5f; }},
    };
    for (const Edit &e : edits) {
        const int before = LayerPanelRig::UndoCount();
        e.act();
        EXPECT_EQ(LayerPanelRig::UndoCount(), before + 1) << e.name;
        EXPECT_EQ(LayerPanelRig::Newest()->Name(), e.name);
        EXPECT_TRUE(e.check()) << e.name;
    }
    // The same value again is no step; support height never is one.
    rig.w.sbSpeed->setValue(42);
    // Support height is stored in the preferences and not in the project, which is why undo has no
    // part in it.
    rig.w.sbSupportHeight->setValue(7);
    // The stack was empty before the loop, so the total must still be one step per table entry.
    EXPECT_EQ(LayerPanelRig::UndoCount(), int(std::size(edits)));
    EXPECT_FLOAT_EQ(rig.prefs.SupportHeight, 7.0f);

    // Minimum above maximum, left: the maximum follows as a step of its own.
    rig.w.sbMaxPower->setValue(30);
    // While the value is being entered the minimum may pass the maximum; 50 over 30 stands until
    // editing ends.
    rig.w.sbMinPower->setValue(50);
    const int before = LayerPanelRig::UndoCount();
    // Called directly because setValue does not emit editingFinished. The maximum then rises from
    // 30 to meet the minimum at 50.
    rig.panel->on_sbMinPower_editingFinished();
    EXPECT_EQ(LayerPanelRig::UndoCount(), before + 1);
    EXPECT_FLOAT_EQ(c04->Primary().maxPower, 50.0f);

    // An image layer's interval also sets its DPI, in one step.
    rig.Select(1);
    CutSetting *img = rig.Layer(6, true);
    ASSERT_EQ(rig.panel->SelectedCutSetting(), img);
    ProgramUndoStack().Clear();
    // DPI is 25.4 divided by the interval in millimetres: 0.2 gives 127, and the 254 that comes
    // back after the undo belongs to 0.1.
    rig.w.sbInterval->setValue(0.2);
    rig.panel->on_sbInterval_editingFinished();
    ASSERT_EQ(LayerPanelRig::UndoCount(), 1);
    EXPECT_EQ(LayerPanelRig::Newest()->Name(), "Set scan interval");
    EXPECT_FLOAT_EQ(img->dpi, 127.0f);
    ProgramUndoStack().Undo();
    EXPECT_FLOAT_EQ(img->dpi, 254.0f);
}

TEST(LayerListPanel, BulkActionsAndSortCutsLast)
{
    LayerPanelRig rig;
    // Passes times power divided by speed gives the energy that orders the lines: slot 1 has 1 *
    // 80 / 10 = 8, slot 2 has 1 * 20 / 100 = 0.2 and slot 3 has 2 * 50 / 50 = 2.
    const struct { int slot, passes; float power, speed; } lines[] = {{1, 1, 80, 10}, {2, 1, 20, 100}, {3, 2, 50, 50}};
    for (const auto &l : lines) {
        rig.Square(l.slot);
        SubLayer &p = rig.Layer(l.slot)->Primary();
        p.numPasses = l.passes;
        p.maxPower = l.power;
        p.speed = l.speed;
    }
    rig.Square(4);
    rig.Layer(4)->Primary().type = CutType_Scan;
    rig.Square(5); // a line at a speed of 0 outweighs every moving one
    rig.Layer(5)->Primary().speed = 0;
    rig.Square(30);
    rig.panel->RebuildCutList();
    ASSERT_EQ(rig.Rows(), 6);

    // The scan layer goes first, then the lines from least to most energy, then the line with
    // speed 0, and the tool layer ends the list.
    rig.w.actionSort_Cuts_Last->trigger();
    ASSERT_EQ(LayerPanelRig::UndoCount(), 1);
    EXPECT_EQ(LayerPanelRig::Newest()->Name(), "Sort Layer Order");
    QStringList order;
    for (int i = 0; i < rig.Rows(); ++i)
        order << rig.Row(i)->text(0);
    EXPECT_EQ(order, (QStringList{"C04", "C02", "C03", "C01", "C05", "T1"})); // energies 0.2, 2, 8
    rig.w.actionSort_Cuts_Last->trigger();
    EXPECT_EQ(LayerPanelRig::UndoCount(), 1) << "already sorted";
    ProgramUndoStack().Clear();

    rig.w.actionEnable_all_cut_layers->trigger();
    EXPECT_EQ(LayerPanelRig::UndoCount(), 0);
    // Written straight into the layer, so it leaves no undo step. It gives the enable action one
    // thing to change; without it the action found all layers on and recorded nothing.
    rig.Layer(3)->doOutput = false;
    rig.w.actionEnable_all_cut_layers->trigger();
    ASSERT_EQ(LayerPanelRig::UndoCount(), 1);
    EXPECT_EQ(LayerPanelRig::Newest()->Name(), "Set cut output flag");
    rig.w.actionDisable_all_cut_layers->trigger();
    EXPECT_EQ(LayerPanelRig::Newest()->Name(), "Disable all cut layers");
    // The step is a group with one command for each of C01 to C05. GroupNames gives an empty list
    // for a step that is not a group, so this also checks that it is one.
    EXPECT_EQ(LayerPanelRig::GroupNames(LayerPanelRig::Newest()).size(), 5) << "tool layers are left alone";
    rig.w.actionInvert_visible_cut_layers->trigger();
    EXPECT_TRUE(rig.Layer(30)->hide) << "visibility inverts tool layers too";
    ProgramUndoStack().Undo();
    EXPECT_FALSE(rig.Layer(30)->hide);

    // Delete with Shift asks nothing; one undo brings the shapes back.
    const int shapes = rig.project->ShapeCount();
    // The sort is still in force, so row 0 is C04 with its single square. Deleting it takes the
    // project from 6 shapes to 5.
    rig.Select(0);
    QTest::mouseClick(rig.w.pbDeleteLayer, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(AskedQuestions().isEmpty());
    EXPECT_EQ(rig.project->ShapeCount(), shapes - 1);
    ProgramUndoStack().Undo();
    EXPECT_EQ(rig.project->ShapeCount(), shapes);
}

TEST(LayerListPanel, PaletteIconsAreTheLayerColours)
{
    LayerPanelRig rig;
    rig.prefs.ShowPaletteLabels = false;
    rig.panel->UpdatePaletteIcons();
    const QImage plain = LayerPaletteIcons::Swatch(4).pixmap(60, 40).toImage();
    EXPECT_EQ(plain.pixelColor(30, 20), QColor(208, 208, 0));
    EXPECT_EQ(plain.pixelColor(10, 10), QColor(208, 208, 0)) << "no label drawn";
    // The selected icon is opaque at its corner, clear one pixel in from the left edge and opaque
    // in the middle: a frame, a gap and then the swatch.
    const QImage ring = LayerPaletteIcons::SelectedSwatch(4).pixmap(60, 40).toImage();
    EXPECT_EQ(ring.pixelColor(0, 0).alpha(), 255);
    EXPECT_EQ(ring.pixelColor(1, 20).alpha(), 0);
    EXPECT_EQ(ring.pixelColor(30, 20).alpha(), 255);
    // The choice cannot rest on the strongest channel alone: blue reaches 255 and still counts as
    // dark, while the yellow with 208 counts as light.
    EXPECT_TRUE(LayerPaletteIcons::WhiteLabelOn(QColor(0, 0, 255)));
    EXPECT_FALSE(LayerPaletteIcons::WhiteLabelOn(QColor(208, 208, 0)));
    rig.prefs.ShowPaletteLabels = true;
    rig.panel->UpdatePaletteIcons();
    const QImage labelled = LayerPaletteIcons::Button(1).pixmap(128, 128).toImage();
    bool white = false;
    // Where the strokes fall depends on the font, so a region is searched for one pure white pixel
    // instead of testing a fixed point. The search ends at the first hit.
    for (int x = 20; x < 100 && !white; ++x)
        for (int y = 30; y < 90 && !white; ++y)
            white = labelled.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(white) << "the label of slot 1 is white";
}

TEST(LayerListPanel, IntervalFieldFollowsInchDistancesAndTakesExpressions)
{
    LayerPanelRig rig;
    rig.Square(3);
    rig.Layer(3)->Primary().type = CutType_Scan;
    rig.Layer(3)->Primary().interval = 0.1f;
    rig.panel->RebuildCutList();
    SetDisplayUnits(2); // inches, in/s
    // The units are a global setting, so the columns and the quick fields are brought up to date
    // here before the text is read.
    rig.panel->UpdateCutListColumns();
    rig.Select(0);
    rig.panel->RedrawQuickCutSettings();
    // 0.1 mm is 0.0039 in, within the inch range (the millimetre minimum would clamp it).
    EXPECT_EQ(rig.w.sbInterval->text(), QStringLiteral("0.0039"));
    ProgramUndoStack().Clear();
    rig.w.sbInterval->setFocus();
    rig.w.sbInterval->selectAll();
    // A unit typed with the number wins over the display unit: with inches shown, 0.2mm is still
    // stored as 0.2 and not as 5.08.
    QTest::keyClicks(rig.w.sbInterval, QStringLiteral("0.2mm"));
    QTest::keyClick(rig.w.sbInterval, Qt::Key_Return);
    EXPECT_NEAR(rig.Layer(3)->Primary().interval, 0.2f, 1e-6);
    // Text that does not evaluate changes nothing.
    const int steps = LayerPanelRig::UndoCount();
    rig.w.sbInterval->selectAll();
    QTest::keyClicks(rig.w.sbInterval, QStringLiteral("0.2**"));
    QTest::keyClick(rig.w.sbInterval, Qt::Key_Return);
    EXPECT_EQ(LayerPanelRig::UndoCount(), steps);
    EXPECT_NEAR(rig.Layer(3)->Primary().interval, 0.2f, 1e-6);
    // Back to the units the other tests expect. The checks above are all EXPECT, which do not
    // leave the function on failure, so this line is reached even then.
    SetDisplayUnits(0);
}

// Shapes added or taken away mostly leave the layers in use as they were: a rebuild that
// would give the same rows keeps them and their selection; anything the rows show that
// changed since, in the setting or in a cell, has them built again.
TEST(LayerListPanel, ARebuildKeepsRowsThatWouldComeOutTheSame)
{
    // apply changes a layer or a cell without telling the panel, and shown checks that the rebuilt
    // row agrees with the layer again. Both get the rig as an argument because each change runs on
    // a fresh one.
    struct Change
    {
        const char *what;
        std::function<void(LayerPanelRig &)> apply;
        std::function<bool(LayerPanelRig &)> shown;
    };
    const Change changes[] = {
        {"name", [](LayerPanelRig &r) { r.Layer(2)->name = QStringLiteral("Renamed"); },
         [](LayerPanelRig &r) { return r.Row(1)->text(0) == QStringLiteral("Renamed"); }},
        {"speed", [](LayerPanelRig &r) { r.Layer(2)->Primary().speed = 123; },
         [](LayerPanelRig &r) { return r.Row(1)->text(3).startsWith(QStringLiteral("123.0")); }},
        {"output", [](LayerPanelRig &r) { r.Layer(2)->doOutput = !r.Layer(2)->doOutput; },
         [](LayerPanelRig &r) { return Switch(r, 1, 4)->isChecked() == r.Layer(2)->doOutput; }},
        {"shown", [](LayerPanelRig &r) { r.Layer(2)->hide = !r.Layer(2)->hide; },
         [](LayerPanelRig &r) { return Switch(r, 1, 5)->isChecked() == !r.Layer(2)->hide; }},
        {"air", [](LayerPanelRig &r) { r.Layer(2)->Primary().runBlower = !r.Layer(2)->Primary().runBlower; },
         [](LayerPanelRig &r) { return Switch(r, 1, 6)->isChecked() == r.Layer(2)->Primary().runBlower; }},
        {"a switch turned alone", [](LayerPanelRig &r) { Switch(r, 1, 4)->SetCheckedQuietly(!r.Layer(2)->doOutput); },
         [](LayerPanelRig &r) { return Switch(r, 1, 4)->isChecked() == r.Layer(2)->doOutput; }},
        {"kind chosen alone",
         [](LayerPanelRig &r) {
             // Changes the cell but not the layer, so comparing the layers with their earlier
             // values is not enough; the rebuild has to look at the cells too.
             qobject_cast<CutComboBox *>(r.w.tvCutSettings->itemWidget(r.Row(1), 2))->SetIndexQuietly(CutType_Scan);
         },
         [](LayerPanelRig &r) {
             // The rebuild has replaced the row, so the combo is fetched again.
             auto *combo = qobject_cast<CutComboBox *>(r.w.tvCutSettings->itemWidget(r.Row(1), 2));
             return combo && combo->currentIndex() == r.Layer(2)->Primary().type;
         }},
        {"a layer more", [](LayerPanelRig &r) { r.Square(7); },
         [](LayerPanelRig &r) { return r.Rows() == 3 && r.Row(2)->text(0) == r.Layer(7)->name; }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        LayerPanelRig rig;
        rig.Square(1);
        rig.Square(2);
        rig.panel->RebuildCutList();
        ASSERT_EQ(rig.Rows(), 2);
        rig.Select(1);
        // The address of the first row tells whether the rows were kept. The changes concern other
        // rows, so a different address here means that one difference has the whole list built
        // again.
        QTreeWidgetItem *first = rig.Row(0);
        rig.panel->RebuildCutList();
        EXPECT_EQ(rig.Row(0), first);
        EXPECT_EQ(rig.panel->SelectedCutSetting(), rig.Layer(2));

        change.apply(rig);
        rig.panel->RebuildCutList();
        EXPECT_NE(rig.Row(0), first);
        EXPECT_TRUE(change.shown(rig));
        // The old row item is gone, so the selection has to be carried over by layer and not by
        // item.
        EXPECT_EQ(rig.panel->SelectedCutSetting(), rig.Layer(2));
    }
}
