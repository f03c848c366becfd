// The window opens the galvo lens correction wizard and the correction preview modally.
#include "WindowRig.h"

#include "ui/galvo/GalvoCorrectionTest.h"
#include "ui/galvo/GalvoCorrectionWizard.h"
#include "ui/galvo/MaterialTest_Galvo.h"
#include "core/document/CutSetting.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "ui/mainwindow/GalvoSetupController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

TEST(GalvoCorrectionActions, OpenTheirDialogsModally)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    int seen = 0;
    kxtest::OnNextModalDialog<GalvoCorrectionWizard>([&seen](GalvoCorrectionWizard *w) {
        ++seen;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Galvo Lens Calibration"));
        EXPECT_TRUE(bool(w->host.generateJob)); // the test mark goes through the window's job road
        w->reject();
    });
    f.action9_Point_Correction->trigger();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    kxtest::OnNextModalDialog<GalvoCorrectionTest>([&seen](GalvoCorrectionTest *d) {
        ++seen;
        d->reject();
    });
    // The preview is hidden from ordinary use; its slot still opens it.
    EXPECT_FALSE(f.actionLens_Correction_Test->isVisible());
    EXPECT_FALSE(f.actionLens_Correction_Test->isEnabled());
    rig.window->Host().GalvoSetup().on_actionLens_Correction_Test_triggered();
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(rig.window->Host().Status().StatusText().contains(QStringLiteral("not built yet")));
}

TEST(GalvoCorrectionActions, MaterialTestOpensTheGeneratorModally)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    int seen = 0;
    kxtest::OnNextModalDialog<MaterialTest_Galvo>([&seen](MaterialTest_Galvo *d) {
        ++seen;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Material Test Generator"));
        EXPECT_TRUE(bool(d->host.generateJob));
        // the shared settings exist from the layer table, with no library link
        ASSERT_NE(MaterialTest_Galvo::MaterialSetting(), nullptr);
        EXPECT_TRUE(MaterialTest_Galvo::MaterialSetting()->LinkPath.isEmpty());
        EXPECT_EQ(MaterialTest_Galvo::BorderSetting()->Primary().type, CutType_Cut);
        d->reject();
    });
    f.actionMaterial_Test_Galvo->trigger();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(rig.window->Host().Status().StatusText().contains(QStringLiteral("not built yet")));
}
