#include "WindowRig.h"

#include "core/document/LayerTables.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoStack.h"
#include "ui/layers/LayerListPanel.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/QDragTreeWidget.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/StatusController.h"

#include <QAction>
#include <QDoubleSpinBox>

#include <gtest/gtest.h>

TEST(MainWindowLayers, TheDockListsLayersAndThePaletteAndQuickFieldsEditThem)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    ASSERT_TRUE(rig.window->Host().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    ASSERT_EQ(f.tvCutSettings->topLevelItemCount(), 1);
    CutSetting *imported = CurrentProject()->LeafShapes(false).front()->cutSetting;
    ASSERT_TRUE(imported);
    EXPECT_EQ(f.tvCutSettings->topLevelItem(0)->text(0), imported->name);

    f.actionSelect_All->trigger();
    ProgramUndoStack().Clear();
    f.actionCut_5->trigger();
    EXPECT_EQ(CurrentProject()->LeafShapes(false).front()->cutSetting, CutSettingForLayer(5, false));
    EXPECT_EQ(ProgramUndoStack().UndoName(), "Select new cut index");
    ASSERT_EQ(f.tvCutSettings->topLevelItemCount(), 1);
    EXPECT_EQ(f.tvCutSettings->topLevelItem(0)->text(0), "C05");
    EXPECT_TRUE(f.actionCut_5->isChecked());
    EXPECT_FALSE(rig.window->Host().Status().StatusText().contains("not built"));

    // Without a device the layer editor does not open.
    emit f.tvCutSettings->itemDoubleClicked(f.tvCutSettings->topLevelItem(0), 0);
    EXPECT_TRUE(gNotices.join('\n').contains("No device selected")) << gNotices.join('\n').toStdString();

    f.tvCutSettings->topLevelItem(0)->setSelected(true);
    f.sbSpeed->setValue(75);
    EXPECT_FLOAT_EQ(CutSettingForLayer(5, false)->Primary().speed, 75.0f);
    EXPECT_EQ(ProgramUndoStack().UndoName(), "Set cut speed");

    const QString path = rig.folder + QStringLiteral("/layers.kxpt");
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(path));
    CutSettingForLayer(5, false)->Primary().speed = 10;
    ASSERT_TRUE(rig.window->Host().OpenProject(path, false, false));
    EXPECT_FLOAT_EQ(CutSettingForLayer(5, false)->Primary().speed, 75.0f);
    ASSERT_EQ(f.tvCutSettings->topLevelItemCount(), 1);
    EXPECT_EQ(f.tvCutSettings->topLevelItem(0)->text(0), "C05");
}
