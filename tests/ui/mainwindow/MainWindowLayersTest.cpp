#include "WindowRig.h"

#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/state/AppState.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoStack.h"
#include "ui/layers/LayerListPanel.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/QDragTreeWidget.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/StatusController.h"

#include "core/base/DisplayUnits.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

#include "core/platform/Folders.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/context/WindowFileChoice.h"

#include <gtest/gtest.h>

#include <functional>

TEST(MainWindowLayers, TheDockListsLayersAndThePaletteAndQuickFieldsEditThem)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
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
    ASSERT_TRUE(rig.window->Host().Files().OpenProject(path, false, false));
    EXPECT_FLOAT_EQ(CutSettingForLayer(5, false)->Primary().speed, 75.0f);
    ASSERT_EQ(f.tvCutSettings->topLevelItemCount(), 1);
    EXPECT_EQ(f.tvCutSettings->topLevelItem(0)->text(0), "C05");
}

// A number typed into a quick field is one edit: nothing reaches the layer while it is typed,
// Enter or leaving the field applies it as one undo step, and one Undo takes it back whole.
TEST(MainWindowLayers, ATypedQuickFieldValueIsOneUndoStep)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    QApplication::setActiveWindow(rig.window.get());
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    ASSERT_EQ(f.tvCutSettings->topLevelItemCount(), 1);
    f.tvCutSettings->topLevelItem(0)->setSelected(true);
    CutSetting *layer = CurrentProject()->LeafShapes(false).front()->cutSetting;
    ASSERT_TRUE(layer);
    const auto speed = [layer] { return double(layer->Primary().speed * SpeedUnitScale); };
    const auto power = [layer] { return double(layer->Primary().maxPower); };
    const auto passes = [layer] { return double(layer->Primary().numPasses); };
    const struct
    {
        QAbstractSpinBox *field;
        std::function<double()> stored;
        const char *typed;
        double applied;
        bool enter; // else the field is left for the layer list
        const char *undoText;
    } cases[] = {
        {f.sbSpeed, speed, "125", 125.0, true, "Set cut speed"},
        {f.sbSpeed, speed, "40", 40.0, false, "Set cut speed"},
        {f.sbMaxPower, power, "35", 35.0, true, "Set cut max power"},
        {f.sbNumberOfPasses, passes, "12", 12.0, false, "Set cut passes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString() + " " + c.typed);
        const double before = c.stored();
        const int steps = ProgramUndoStack().undoList.count;
        c.field->setFocus();
        QTest::keyClick(c.field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(c.stored(), before) << "applied while typed";
        EXPECT_EQ(ProgramUndoStack().undoList.count, steps);
        if (c.enter)
            QTest::keyClick(c.field, Qt::Key_Return);
        else
            f.tvCutSettings->setFocus();
        EXPECT_NEAR(c.stored(), c.applied, 1e-4);
        EXPECT_EQ(ProgramUndoStack().undoList.count, steps + 1);
        EXPECT_EQ(ProgramUndoStack().UndoName(), QString::fromLatin1(c.undoText));
        ProgramUndoStack().Undo();
        EXPECT_NEAR(c.stored(), before, 1e-4) << "one Undo takes the whole edit back";
        ProgramUndoStack().Redo();
        EXPECT_NEAR(c.stored(), c.applied, 1e-4);
        ProgramUndoStack().Undo(); // the layer as it was, for the tests after this one
    }
}

// With a bitmap selected: Copy says what it copied and where Paste puts it; a tool layer
// refuses the bitmap and says why, leaving the bitmap on its layer.
TEST(MainWindowLayers, CopyAndToolLayersWithABitmapSaySo)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const QString png = rig.folder + QStringLiteral("/grey.png");
    ASSERT_TRUE(image.save(png));
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(png, Point2(100, 100), true, false));
    Shape *bitmap = CurrentProject()->LeafShapes(false).front();
    ASSERT_EQ(bitmap->Type(), Shape::Type_Bitmap);
    ASSERT_EQ(f.tvCutSettings->selectedItems().size(), 1);
    const CutSetting *layer = bitmap->cutSetting;
    ASSERT_TRUE(layer);

    QTest::mouseClick(f.pbCopyCut, Qt::LeftButton);
    EXPECT_EQ(rig.window->Host().Status().StatusText(),
              QStringLiteral("The settings of %1 are copied: Paste gives them to another image layer.").arg(layer->name));

    for (QAction *tool : {f.actionToolCut_1, f.actionToolCut_2}) {
        rig.window->Host().Status().SetStatusText(QString(), false);
        const int steps = ProgramUndoStack().undoList.count;
        tool->trigger();
        EXPECT_EQ(rig.window->Host().Status().StatusText(),
                  QStringLiteral("A bitmap cannot go on a tool layer: T1 and T2 take vector shapes only."));
        EXPECT_FALSE(tool->isChecked());
        EXPECT_EQ(bitmap->cutSetting, layer);
        EXPECT_EQ(ProgramUndoStack().undoList.count, steps);
    }
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
}

// New Project puts every layer back: the device's default layers by index, the rest to a new
// layer's values, and none keeps the old project's place in the layer order.
TEST(MainWindowLayers, NewProjectTakesTheDeviceLayersAndForgetsTheOldOrder)
{
    WindowRig rig;
    rig.answer = WindowFileChoice::AnswerDiscard;
    rig.prefs.LoadDefaultCutLayers = true;
    LayerInfo one; // outlives the device whose layer points at it
    one.index = 1;
    one.owned = false;
    DeviceProfile device;
    device.Name = QStringLiteral("GRBL");
    auto fast = std::make_shared<CutSetting>();
    fast->SetLayer(&one);
    fast->name = QStringLiteral("Fast cut");
    fast->Primary().speed = 250;
    device.DefaultCutList = {fast};
    App().CurrentDeviceProfile = &device;

    CutSetting *c01 = CutSettingForLayer(1, false), *c03 = CutSettingForLayer(3, false);
    c03->name = QStringLiteral("Old");
    c03->priority = 5;
    c03->Primary().speed = 3;
    CutSetting *pen = CutSettingForLayer(7, false); // a tool layer on a cut slot
    const CutSetting penBefore = *pen;
    pen->name = QStringLiteral("Pen");
    pen->Primary().type = CutType_Tool;
    pen->Primary().speed = 42;
    rig.window->Form().action_New->trigger();

    EXPECT_EQ(CutSettingForLayer(1, false), c01) << "entries keep their objects";
    EXPECT_EQ(c01->name, QStringLiteral("Fast cut"));
    EXPECT_FLOAT_EQ(c01->Primary().speed, 250);
    EXPECT_EQ(c03->name, QStringLiteral("C03"));
    EXPECT_NE(c03->Primary().speed, 3.0f);
    EXPECT_EQ(c03->priority, 0);
    EXPECT_EQ(pen->name, QStringLiteral("Pen"));
    EXPECT_FLOAT_EQ(pen->Primary().speed, 42);
    *pen = penBefore;
    App().CurrentDeviceProfile = nullptr;
}

// With no device and the saved layers chosen, New leaves every layer as it is: the
// preferences file is not read back.
TEST(MainWindowLayers, NewWithoutADeviceKeepsTheLayers)
{
    WindowRig rig;
    rig.answer = WindowFileChoice::AnswerDiscard;
    rig.prefs.LoadDefaultCutLayers = false;
    App().CurrentDeviceProfile = nullptr;
    CutSetting *c04 = CutSettingForLayer(4, false);
    const CutSetting before = *c04;
    // The file holds the layers as they were: reading it back would undo the edit below.
    ASSERT_TRUE(rig.prefs.Save(SettingsFolder() + QStringLiteral("/prefs.ini")));
    c04->name = QStringLiteral("Kept");
    c04->Primary().speed = 17;
    rig.window->Form().action_New->trigger();
    EXPECT_EQ(c04->name, QStringLiteral("Kept"));
    EXPECT_FLOAT_EQ(c04->Primary().speed, 17);
    *c04 = before;
}

// A path and a bitmap on one slot share its name: two rows named after the slot, the bitmap's
// row saying Image where the path's offers its mode; moved to another slot, both take its name.
TEST(MainWindowLayers, APathAndABitmapOnOneSlotAreNamedAfterItAndToldApartByTheirMode)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    const char black[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                         "viewBox=\"0 0 100 100\"><path d=\"M10 10 L60 10 L60 60 Z\" fill=\"none\" "
                         "stroke=\"#000000\"/></svg>";
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("black.svg", black), Point2(100, 100), true, false));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const QString png = rig.folder + QStringLiteral("/grey.png");
    ASSERT_TRUE(image.save(png));
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(png, Point2(100, 100), true, false));
    const auto rows = [&f] {
        QStringList out;
        for (int i = 0; i < f.tvCutSettings->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = f.tvCutSettings->topLevelItem(i);
            auto *mode = qobject_cast<QComboBox *>(f.tvCutSettings->itemWidget(row, 2));
            out << row->text(0) + QLatin1Char(' ') + row->toolTip(0) + QLatin1Char(' ')
                       + (mode ? mode->currentText() : row->text(2));
        }
        return out;
    };
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("C00 C00 Line"), QStringLiteral("C00 C00 Image")}));
    f.actionSelect_All->trigger();
    f.actionCut_3->trigger();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("C03 C03 Line"), QStringLiteral("C03 C03 Image")}));
}
