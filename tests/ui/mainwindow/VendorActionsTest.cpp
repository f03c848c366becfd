// The window's Vantorex and iVorta actions open their dialogs on the current device, or
// say why they cannot; the calibration's offset goes back to the machine.
#include "tests/ui/mainwindow/WindowRig.h"

#include "laser/fabkit/Protocol_FabKit.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "tests/ui/devices/VendorRig.h"
#include "ui/devices/IVortaDeviceInfo.h"
#include "ui/devices/Vantorex2CalibrateWizard.h"
#include "ui/devices/Vantorex2TestFire.h"
#include "ui/devices/VantorexLensCleanWizard.h"
#include "ui/devices/VantorexWirelessWizard.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"

#include <QAbstractButton>
#include <QAction>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vendortest;

namespace {

// Triggers the window's vendor actions as a user would and checks what follows: a dialog bound to
// the current device, or a notice in gNotices. Each test builds its own WindowRig. Modal dialogs
// are driven by a callback handed to OnNextModalDialog before the action is triggered, and the
// callback closes the dialog so that the trigger can return. Results leave the callbacks through
// captured locals, which are checked afterwards.
const char *const kActions[] = {"actionCalibrate_Your_Vantorex2", "actionClean_Your_Vantorex2_Lens",
                                "actionClean_Your_Vantorex2_Lens_2", "actionTest_Fire_Vantorex",
                                "actionScan_for_WIFI_Vantorex_2_devices", "actionFind_Wifi_Device"};

// Receivers of a signal: QObject keeps the count protected.
struct SignalPeek : QObject
{
    static int Receivers(const QObject *object, const char *signal)
    {
        // The member pointer has to be named through SignalPeek, since C++ allows access to a
        // protected member only by way of the derived class. Its type is still a pointer into
        // QObject, so it can be applied to objects that are not a SignalPeek.
        int (QObject::*count)(const char *) const = &SignalPeek::receivers;
        return (object->*count)(signal);
    }
};

void Next(QWizard *w)
{
    QTest::mouseClick(w->button(QWizard::NextButton), Qt::LeftButton);
}

} // namespace

TEST(VendorActions, EveryVendorActionHasItsDialogAndSaysWhyWithoutAVantorex)
{
    WindowRig rig;
    // Each action is connected once beyond what the bare form connects.
    QMainWindow bare;
    Ui_MainWindow bareForm;
    bareForm.setupUi(&bare);
    for (const char *name : kActions) {
        // Direct children only, so that an action of the same name inside a nested widget is not
        // compared by mistake.
        auto *action = rig.window->findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        auto *plain = bare.findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(action && plain) << name;
        // Subtracting the bare form's count cancels whatever setupUi connects by itself. A
        // difference of 0 would mean the window has no handler, and 2 that one click runs a
        // handler twice.
        EXPECT_EQ(SignalPeek::Receivers(action, SIGNAL(triggered(bool)))
                      - SignalPeek::Receivers(plain, SIGNAL(triggered(bool))),
                  1)
            << name;
    }
    Ui_MainWindow &f = rig.window->Form();
    // The order of this list fixes the order of the notices checked below: test fire is 0,
    // calibration 1, lens cleaning 2.
    for (QAction *a : {f.actionTest_Fire_Vantorex, f.actionCalibrate_Your_Vantorex2, f.actionClean_Your_Vantorex2_Lens})
        a->trigger();
    ASSERT_EQ(gNotices.size(), 3);
    EXPECT_EQ(gNotices[0], QStringLiteral("No device selected: Test fire is for a Vantorex 2 or Vantorex 3: choose one in the Laser window."));
    EXPECT_TRUE(gNotices[1].startsWith(QStringLiteral("No device selected: Focus calibration is for")));
    EXPECT_TRUE(gNotices[2].startsWith(QStringLiteral("No device selected: Lens cleaning is for")));
    EXPECT_FALSE(rig.window->Host().Status().StatusText().contains(QStringLiteral("not built")));

    // The second-generation guide and the Wi-Fi finder need no machine.
    bool gen2 = false;
    // The callback must be in place before trigger(), which does not return until the modal dialog
    // closes. The flag proves that the callback ran.
    kxtest::OnNextModalDialog<VantorexLensCleanWizard2>([&gen2](VantorexLensCleanWizard2 *w) {
        gen2 = true;
        w->reject();
    });
    f.actionClean_Your_Vantorex2_Lens_2->trigger();
    EXPECT_TRUE(gen2);
    int finders = 0;
    for (QAction *a : {f.actionScan_for_WIFI_Vantorex_2_devices, f.actionFind_Wifi_Device}) {
        // Registered again for each action, because one registration serves one dialog. A count of
        // 2 shows that both actions reached the wizard.
        kxtest::OnNextModalDialog<VantorexWirelessWizard>([&finders](VantorexWirelessWizard *w) {
            ++finders;
            EXPECT_FALSE(w->Scanning()) << "no sweep before Next";
            w->reject();
        });
        a->trigger();
    }
    EXPECT_EQ(finders, 2);
}

TEST(VendorActions, TestFireAndCalibrationRunOnTheCurrentVantorex)
{
    WindowRig rig;
    // The machine starts out with a stored offset of 2.5, which the wizard is later expected to
    // show.
    V2Rig v2({QStringLiteral("--file"), QStringLiteral("/sd/focusdata.txt={\n    \"CalibrationZOffset\": 2.5\n}")});
    ASSERT_TRUE(v2.v2.IsConnected());
    Ui_MainWindow &f = rig.window->Form();

    bool fired = false;
    kxtest::OnNextModalDialog<Vantorex2TestFire>([&](Vantorex2TestFire *d) {
        EXPECT_EQ(d->protocol, &v2.v2);
        EXPECT_EQ(d->deviceProfile, &v2.profile);
        d->sbLaserValue->setValue(5.0);
        QTest::mouseClick(d->pbFireLaser, Qt::LeftButton);
        fired = true;
        d->reject();
    });
    f.actionTest_Fire_Vantorex->trigger();
    EXPECT_TRUE(fired);
    // The 5.0 typed into the dialog arrives as "FIRE on 5", and the matching off must follow it.
    EXPECT_EQ(v2.FireOnce(2), (QStringList{QStringLiteral("FIRE on 5"), QStringLiteral("FIRE off")}));

    // Starts at a value the machine does not hold, so a wizard that never opens cannot pass as
    // having read 2.5.
    float shownAtStart = -1.0f;
    kxtest::OnNextModalDialog<Vantorex2CalibrateWizard>([&](Vantorex2CalibrateWizard *w) {
        Spin(400);
        // Four steps lead to the page with the offsets. The fifth Next, after the values are
        // entered, leaves that page so that Finish can be clicked.
        for (int i = 0; i < 4; ++i)
            Next(w);
        shownAtStart = float(w->wizardPage5->sbCalibrateVertical->value());
        Spin(500);
        w->wizardPage5->sbCalibrateVertical->setValue(-1.0);
        w->wizardPage5->sbCalibrateHorizontal->setValue(0.5);
        Next(w);
        QTest::mouseClick(w->button(QWizard::FinishButton), Qt::LeftButton);
    });
    f.actionCalibrate_Your_Vantorex2->trigger();
    EXPECT_FLOAT_EQ(shownAtStart, 2.5f) << "the machine's value is read first";
    float stored = 0.0f;
    EXPECT_TRUE(v2.profile.GetFloat("CalibrationZOffset", stored));
    // The result equals the midpoint of the two entries, (-1.0 + 0.5) / 2 = -0.25, and replaces
    // the 2.5 read at the start.
    EXPECT_FLOAT_EQ(stored, -0.25f);
    const QStringList files = v2.Settled().filter(QRegularExpression(QStringLiteral("^FILE /sd/focusdata.txt")));
    EXPECT_FALSE(files.isEmpty()) << "the new offset goes back to the machine";
}

TEST(VendorActions, DeviceInformationOpensOnTheCurrentIVorta)
{
    WindowRig rig;
    Protocol_GRBL_iVorta iv;
    App().CurrentProtocol = &iv;
    IVortaDeviceInfo *seen = nullptr;
    Protocol *given = nullptr;
    kxtest::OnNextModalDialog<IVortaDeviceInfo>([&](IVortaDeviceInfo *d) {
        seen = d;
        // Copied while the dialog is open; afterwards the dialog pointer is tested for null but
        // not followed.
        given = d->protocol;
        d->accept();
    });
    rig.window->Form().actionIVorta_Device_Information->trigger();
    // The protocol is a local declared after the rig, so it is destroyed while the window still
    // exists. Clearing the pointer first keeps the application from holding a dangling one.
    App().CurrentProtocol = nullptr;
    EXPECT_TRUE(seen);
    EXPECT_EQ(given, &iv);
    EXPECT_TRUE(gNotices.isEmpty());
}
