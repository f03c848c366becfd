/*
 * Leads the user from having no machine to a working device list. UseDeviceDialogs has to run
 * before promptForDeviceCreate, which returns at once while its first-run callback is unset. The
 * prompt tries the Vantorex quick set-up first and then the general prompt, whose outcome makes it
 * queue itself again, end the program or stay silent for the rest of the run. The device list
 * reaches the wizards through shared hooks, which both UseDeviceDialogs and the Devices button
 * fill.
 */
#include "ui/mainwindow/FirstRunController.h"

#include "core/prefs/Prefs.h"
#include "ui/devices/DeviceDiscoveryWizard.h"
#include "ui/devices/DevicesDialog.h"
#include "ui/devices/InitialDeviceDialog.h"
#include "ui/devices/NewDeviceWizard.h"
#include "ui/devices/USBDeviceFinderWizard.h"
#include "ui/devices/VantorexChooserDialog.h"
#include "ui/machine/MachineSetupActions.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/context/WindowSettings.h"
#include "ui/widgets/AfterPaint.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

namespace {

// What the first device prompt answers.
enum DevicePromptOutcome {
    // The numbers are compared with what MachineSetup::PromptForDeviceCreate returns, so both
    // sides have to change together.
    DevicePrompt_Done = 0,
    DevicePrompt_Again = 1,
    DevicePrompt_Quit = 2,
    DevicePrompt_Declined = 3
};

// The device list's Add, Find My Laser and Import Preferences open the real dialogs unless a
// test set its own.
void ConnectDeviceListHooks()
{
    DevicesDialogHooks &hooks = DevicesDialog::Hooks();
    // Each hook is filled only while it is empty, so this can run before every opening of the list
    // without replacing one set earlier.
    if (!hooks.newDevice)
        hooks.newDevice = [](QWidget *parent, const NewDeviceRequest &request, DeviceProfile &result) {
            NewDeviceWizard wizard(parent);
            wizard.modelDefaultOrigin = request.modelDefaultOrigin;
            wizard.skipGalvoPage = request.skipGalvoPage;
            if (request.profile)
                wizard.LoadProfile(*request.profile);
            // A negative start page leaves the wizard where it opens by itself; 0 and up select a
            // page, after the profile is loaded.
            if (request.startPage >= 0)
                wizard.SetWizardStartPage(request.startPage);
            if (wizard.exec() != QDialog::Accepted)
                return false;
            // Written only on acceptance, so a cancelled wizard leaves the caller's profile as it
            // was.
            result = wizard.ResultProfile();
            return true;
        };
    if (!hooks.discovery)
        hooks.discovery = [](QWidget *parent, DiscoveredDevice &found) {
            return RunDeviceDiscoveryWizard(parent, found);
        };
    // The window that opened the list imports: a stored pointer could outlive its window.
    if (!hooks.importPreferences)
        hooks.importPreferences = [](QWidget *dialog) {
            if (WindowSettings *window = WindowSettingsOf(dialog))
                window->ImportPreferences(false);
        };
}

// How long the first start's dialogs wait for a canvas that does not paint.
constexpr int FirstPaintFallbackMs = 1000;

} // namespace

void FirstRunController::AfterFirstPaint(QWidget &canvas, std::function<void()> steps)
{
    AfterPaint::Schedule(canvas, std::move(steps), FirstPaintFallbackMs, this);
}

void FirstRunController::Connect()
{
    Ui_MainWindow &form = ctx.Form();
    connect(form.pbDevices, &QPushButton::clicked, this, &FirstRunController::on_pbDevices_clicked);
    usbFinder = new QAction(tr("Identify USB Device..."), form.menuLaser_Tools);
    usbFinder->setObjectName(QStringLiteral("usbDeviceFinder"));
    usbFinder->setStatusTip(tr("Tells which USB device was just plugged in and what it is"));
    form.menuLaser_Tools->addSeparator();
    form.menuLaser_Tools->addAction(usbFinder);
    connect(usbFinder, &QAction::triggered, this, &FirstRunController::FindUsbDevice);
}

void FirstRunController::FindUsbDevice()
{
    USBDeviceFinderWizard wizard(Parent());
    wizard.exec();
}

bool FirstRunController::OfferVantorexQuickSetup()
{
    Prefs *prefs = Prefs::Singleton();
    QString port;
    // The search for a plugged-in board comes last, so it runs only when the cheaper conditions
    // hold; it also fills port, which the new device needs below.
    if (vantorexOffered || !prefs || !prefs->DeviceList.isEmpty() || !MachineSetup::VantorexPluggedIn(port))
        return false;
    // Set before the dialog opens, so a cancelled chooser counts as the one offer and a repeated
    // prompt goes straight to the general one.
    vantorexOffered = true;
    VantorexChooserDialog chooser(Parent());
    if (chooser.exec() != QDialog::Accepted)
        return false;
    // The device is made before it is announced, so it starts on the board's port.
    return MachineSetup::AddDeviceOfType(*prefs, chooser.chosenType, port) != nullptr;
}

void FirstRunController::on_pbDevices_clicked()
{
    ConnectDeviceListHooks();
    DevicesDialog dialog(Parent());
    dialog.exec();
}

void FirstRunController::UseDeviceDialogs()
{
    runDevicesDialog = [this] {
        DevicesDialog dialog(Parent());
        dialog.exec();
    };
    runInitialDeviceDialog = [] {
        InitialDeviceDialog dialog(nullptr);
        return dialog.exec();
    };
    ConnectDeviceListHooks();
}

void FirstRunController::promptForDeviceCreate()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs || !runInitialDeviceDialog || promptDeclined)
        return;
    if (OfferVantorexQuickSetup())
        return;
    switch (MachineSetup::PromptForDeviceCreate(*prefs, runDevicesDialog, runInitialDeviceDialog)) {
    case DevicePrompt_Again:
        // The next round is queued instead of called, so this call returns first and the stack
        // does not grow with each repeat.
        QTimer::singleShot(0, this, &FirstRunController::promptForDeviceCreate);
        break;
    case DevicePrompt_Quit:
        // This only tells a running event loop to stop. The ::exit after it ends the process on
        // the spot, so the case needs no break.
        QCoreApplication::exit(0);
        ::exit(0);
    case DevicePrompt_Declined:
        promptDeclined = true;
        break;
    default:
        break;
    }
}
