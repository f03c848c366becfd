// The special output modes (rotary, cylinder correction, print and cut), the help prompts,
// and the laser dock's switches.
#include "ui/mainwindow/OutputModesController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskThreeWay.h"
#include "core/platform/DesktopServices.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>

namespace {

// Ends in a slash because DocumentationPage appends the page name directly to it.
const char kDocumentationSite[] = "https://kerfxpert.org/docs/";

// Builds the address of one documentation page. The page name is joined to the site as it stands,
// while the anchor goes in as the URL fragment, so "Troubleshooting-Connection.html" with
// "losing-connection" ends in "Troubleshooting-Connection.html#losing-connection".
QUrl DocumentationPage(const QString &page, const QString &anchor = QString())
{
    QUrl url(QLatin1String(kDocumentationSite) + page);
    // Setting an empty but non-null fragment would leave a bare "#" at the end of the address.
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

} // namespace

// Call this once per controller, as a second call would connect each signal again and run each
// handler twice. The choice of signal matters: stateChanged also fires when the program changes a
// box, so the rotary and cylinder handlers need protection against their own updates, while
// clicked comes only from the user and stays silent on setChecked.
void OutputModesController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.cbRotaryEnabled, &QCheckBox::stateChanged, this,
            &OutputModesController::on_cbRotaryEnabled_stateChanged);
    connect(f.cbCylCorEnabled, &QCheckBox::stateChanged, this,
            &OutputModesController::on_cbCylCorEnabled_stateChanged);
    connect(f.cbCutSelected, &QCheckBox::clicked, this, &OutputModesController::on_cbCutSelected_clicked);
    connect(f.cbSelectionOrigin, &QCheckBox::clicked, this,
            &OutputModesController::on_cbSelectionOrigin_clicked);
    connect(f.cbOptimize, &QCheckBox::clicked, this, &OutputModesController::on_cbOptimize_clicked);
    connect(f.pbShowLaserPos, &QPushButton::clicked, this, &OutputModesController::on_pbShowLaserPos_clicked);
    connect(f.owJobOrigin, &OriginWidget::originChanged, this, &OutputModesController::on_JobOriginChanged);
    connect(f.actionGet_Controller_Info, &QAction::triggered, this,
            &OutputModesController::on_actionGet_Controller_Info_triggered);
}

// Opens url only if the mouse pointer is over the widget, and returns whether it did, so a caller
// can try several widgets in turn. A null widget counts as not hit.
bool OpenHelpForWidgetUnderCursor(QWidget *widget, const QUrl &url)
{
    if (!widget)
        return false;
    const QRect frame = widget->frameGeometry();
    // The frame of a child widget is given in its parent's coordinates and must be mapped to the
    // screen before it is compared with the cursor; the frame of a widget without a parent is
    // already in screen coordinates.
    const QRect global(widget->parentWidget() ? widget->parentWidget()->mapToGlobal(frame.topLeft())
                                              : frame.topLeft(),
                       frame.size());
    if (!global.contains(QCursor::pos()))
        return false;
    OpenOnDesktop(url);
    return true;
}

// Switches off the modes that compete with the given one; it does not switch that mode on, which
// stays with the caller. Without a protocol, or with a number outside 0 to 2, nothing changes. The
// mode label and icons are not refreshed here, so callers follow up with UpdateModeIndicators.
void OutputModesController::MakeModeExclusive(int mode)
{
    Protocol *protocol = App().CurrentProtocol;
    if (!protocol || mode < RotaryMode || mode > CylinderCorrectionMode)
        return;
    if (mode == PrintAndCutMode || mode == CylinderCorrectionMode)
        protocol->SetRotaryEnabled(false);
    if (mode == RotaryMode || mode == PrintAndCutMode)
        protocol->SetCylinderCorrectionEnabled(false);
    // For print and cut the two device modes are now off, and the align actions below must keep
    // their check marks, since they are what marks print and cut as active.
    if (mode == PrintAndCutMode)
        return;
    Ui_MainWindow &f = ctx.Form();
    f.actionAlign_Output_to_Targets->setChecked(false);
    f.actionAlign_Output_to_Targets_no_scaling->setChecked(false);
    f.lsLaserStatus->SetIndicators(false, false);
    jobCtx.UpdatePrintAndCutState();
    SendLaserEvent(LE_Redraw);
}

// Rebuilds the display from the current state instead of tracking changes: rotary and cylinder
// correction are asked of the protocol, print and cut is read from the two align actions. With no
// protocol all three count as off, even if an align action is checked.
void OutputModesController::UpdateModeIndicators()
{
    Ui_MainWindow &f = ctx.Form();
    bool rotary = false;
    bool cylinder = false;
    bool printAndCut = false;
    if (Protocol *protocol = App().CurrentProtocol) {
        // An unsupported mode is not queried and keeps its initial false.
        if (protocol->SupportsRotary())
            protocol->GetRotaryEnabled(rotary);
        if (protocol->SupportsCylinderCorrection())
            protocol->GetCylinderCorrectionEnabled(cylinder);
        printAndCut = f.actionAlign_Output_to_Targets->isChecked()
                      || f.actionAlign_Output_to_Targets_no_scaling->isChecked();
    }
    {
        // Without the blocker a changed check mark would run on_cbCylCorEnabled_stateChanged,
        // which writes to the protocol and calls this method again.
        const QSignalBlocker block(f.cbCylCorEnabled);
        f.cbCylCorEnabled->setChecked(cylinder);
    }
    // Each icon exists as a pair of resources that differ only in the ending: "rotate-rotary.png"
    // when off, "rotate-rotary-on.png" when on.
    auto icon = [](const char *base, bool on) {
        return QIcon(QLatin1String(base) + QLatin1String(on ? "-on.png" : ".png"));
    };
    f.actionRotary_Setup->setIcon(icon(":/res/icons/rotate-rotary", rotary));
    f.actionCylinderProject->setIcon(icon(":/res/icons/cylinder-project", cylinder));
    f.actionPrint_and_Cut->setIcon(icon(":/res/icons/print_and_cut", printAndCut));
    QStringList modes;
    if (rotary)
        modes << tr("Rotary");
    if (cylinder)
        modes << tr("Cylinder Correction");
    if (printAndCut)
        modes << tr("Print and Cut");
    QLabel *label = statusCtx.ModeLabel();
    if (modes.isEmpty()) {
        label->clear();
        // Alpha 0 makes the label's background fully transparent, so an idle label leaves no
        // coloured patch.
        label->setStyleSheet(QStringLiteral("background-color : rgba(0, 0, 0, 0)"));
    } else {
        // With rotary and print and cut both on, the untranslated text reads "Enabled Mode(s):
        // Rotary, Print and Cut".
        label->setText(tr("Enabled Mode(s): ") + modes.join(QStringLiteral(", ")));
        label->setStyleSheet(QStringLiteral("background-color : rgba(0, 255, 0, 32)"));
    }
}

// Reads the text back from the label, so it is as current as the last UpdateModeIndicators call,
// and empty if that found no mode.
QString OutputModesController::ModeLabelText() const
{
    return statusCtx.ModeLabel()->text();
}

void OutputModesController::ShowAlarm2Help()
{
    // Two alarms in one drain ask once when the first answer was "Don't ask again".
    const Prefs *prefs = Prefs::Singleton();
    // The hint blames the 'Start From' setting, so it is pointless when absolute coordinates are
    // already in use.
    if (jobCtx.CurrentStartFromMode() == ::JobGate::AbsoluteCoords || !prefs || !prefs->ShowAlarm2Helper)
        return;
    const int answer = AskThreeWay(
        tr("ALARM:2 - Common user error"),
        tr("ALARM:2 is a GRBL error that means you have tried to send your laser\n"
           "out of its usable work area, and the laser has prevented this.\n"
           "You are currently not using 'Absolute Coords' as your 'Start From'\n"
           "setting, which could be the cause. Would you like to see help for\n"
           "this setting, to understand why?"),
        tr("Yes"), tr("Don't ask again"), tr("No"), 0);
    // The answers count from 0 in button order: 0 opens the help, 1 turns the prompt off for later
    // alarms, and anything else leaves the preference as it was.
    if (answer == 0)
        OpenOnDesktop(DocumentationPage(QStringLiteral("CoordinatesOrigin.html")));
    else if (answer == 1 && Prefs::Singleton())
        Prefs::Singleton()->ShowAlarm2Helper = false;
}

// Works like ShowAlarm2Help but with its own preference, so silencing one prompt leaves the other
// active.
void OutputModesController::ShowConnectionLostHelp()
{
    const Prefs *prefs = Prefs::Singleton();
    if (!prefs || !prefs->ShowConnectionLostHelper)
        return;
    const int answer = AskThreeWay(
        tr("Connection Lost - Common hardware issue"),
        tr("Connection lost means that your USB connection was dropped, either\n"
           "by your controller, or your computer. This is relatively common and\n"
           "there are a number of things that can cause it.  Would you like to\n"
           "see help on troubleshooting this issue?"),
        tr("Yes"), tr("Don't ask again"), tr("No"), 0);
    if (answer == 0)
        OpenOnDesktop(
            DocumentationPage(QStringLiteral("Troubleshooting-Connection.html"), QStringLiteral("losing-connection")));
    else if (answer == 1 && Prefs::Singleton())
        Prefs::Singleton()->ShowConnectionLostHelper = false;
}

// --- laser dock switches ---

void OutputModesController::on_cbRotaryEnabled_stateChanged(int state)
{
    // Ignores the signal raised by the setChecked further down, which would otherwise send the
    // setting to the protocol a second time.
    if (settingRotaryBox)
        return;
    Ui_MainWindow &f = ctx.Form();
    // A partially checked state counts as on.
    bool on = state != Qt::Unchecked;
    // Stays false when there is no current device, so the output is then not mirrored.
    bool mirror = false;
    if (const DeviceProfile *device = PrefsAppLink::CurrentDevice())
        device->GetBool("mirrorRotaryOutput", mirror);
    if (Protocol *protocol = App().CurrentProtocol) {
        if (protocol->SetRotaryEnabled(on)) {
            statusCtx.AppendConsoleLine(tr("Rotary setting update successful"), false);
            // Mirroring needs both rotary and the device's setting, so switching rotary off also
            // ends it. After a failed update the mirror state is left alone.
            jobCtx.SetRotaryMirror(on && mirror);
        } else {
            statusCtx.AppendConsoleLine(tr("Rotary setting update failed"), true);
            // Falls back to the state before the click. If switching on fails, on becomes false
            // and the box is unchecked below; if switching off fails, on becomes true again and
            // rotary is still made exclusive.
            on = !on;
        }
    }
    settingRotaryBox = true;
    f.cbRotaryEnabled->setChecked(on);
    settingRotaryBox = false;
    if (on)
        MakeModeExclusive(RotaryMode);
    UpdateModeIndicators();
}

void OutputModesController::on_cbCylCorEnabled_stateChanged(int)
{
    const bool on = ctx.Form().cbCylCorEnabled->isChecked();
    Protocol *protocol = App().CurrentProtocol;
    if (on && !(protocol && protocol->SupportsCylinderCorrection())) {
        // The box never shows a correction the machine does not apply.
        const QSignalBlocker block(ctx.Form().cbCylCorEnabled);
        ctx.Form().cbCylCorEnabled->setChecked(false);
        statusCtx.SetStatusText(tr("Cylinder correction needs a device that supports it."), true);
        return;
    }
    // Reached for switching off as well, even on a device without cylinder correction, because the
    // support check above applies only to switching on.
    if (protocol)
        protocol->SetCylinderCorrectionEnabled(on);
    if (on)
        MakeModeExclusive(CylinderCorrectionMode);
    UpdateModeIndicators();
}

// Selection origin depends on this box: it is available only while cut selected is on and the job
// does not start from absolute coordinates. Otherwise it is disabled, unchecked and cleared in the
// project together.
void OutputModesController::on_cbCutSelected_clicked(bool checked)
{
    Ui_MainWindow &f = ctx.Form();
    Project *project = CurrentProject();
    if (project)
        project->optimization.SetOrderFlagA(checked);
    if (checked && jobCtx.CurrentStartFromMode() != ::JobGate::AbsoluteCoords) {
        f.cbSelectionOrigin->setEnabled(true);
    } else {
        f.cbSelectionOrigin->setEnabled(false);
        f.cbSelectionOrigin->setChecked(false);
        // setChecked does not emit clicked, so on_cbSelectionOrigin_clicked will not run and the
        // project's flag has to be cleared here.
        if (project)
            project->optimization.SetOrderFlagB(false);
    }
    SelectionOptionChanged();
}

void OutputModesController::on_cbSelectionOrigin_clicked(bool checked)
{
    if (Project *project = CurrentProject())
        project->optimization.SetOrderFlagB(checked);
    SelectionOptionChanged();
}

// Shared end of both selection handlers. The project is marked as modified only if the preferences
// say these options are saved with it; the redraw is sent in either case.
void OutputModesController::SelectionOptionChanged()
{
    Project *project = CurrentProject();
    const Prefs *prefs = Prefs::Singleton();
    if (project && prefs && prefs->SaveSelectionPrefsToProject)
        project->modified = true;
    SendLaserEvent(LE_Redraw);
}

void OutputModesController::on_cbOptimize_clicked(bool checked)
{
    if (Prefs *prefs = Prefs::Singleton())
        prefs->Optimize_OptimizeCuts = checked;
    ctx.Form().pbOptimizationSettings->setEnabled(checked);
}

void OutputModesController::on_pbShowLaserPos_clicked(bool checked)
{
    canvasCtx.Canvas().SetDrawOption(checked);
    if (Prefs *prefs = Prefs::Singleton())
        prefs->ShowLaserPosition = checked;
}

void OutputModesController::on_JobOriginChanged(int h, int v)
{
    Project *project = CurrentProject();
    // While the start-from controls are being refreshed, a change is not a user's choice and must
    // not be written to the project.
    if (!project || deviceUiCtx.RefreshingStartFrom())
        return;
    // The pair follows OriginWidget's numbering, so the upper right button stores h = 2 and v = 0.
    project->optimization.SetValueA(h);
    project->optimization.SetValueB(v);
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && prefs->SaveJobOriginPrefsToProject)
        project->modified = true;
    SendLaserEvent(LE_Redraw);
    // Comes after the modified flag may have been set, so the title is updated from the new state.
    projectCtx.UpdateWindowTitle(false);
}

void OutputModesController::on_actionGet_Controller_Info_triggered()
{
    Protocol *protocol = App().CurrentProtocol;
    if (!protocol || !protocol->HasControllerInfo())
        return;
    QString text;
    // A failed read replaces the text with an error message, so the user gets a message box either
    // way.
    if (!protocol->GetControllerInfo(text))
        text = tr("There was an error reading the status information from the controller.");
    statusCtx.ShowMessage(tr("Controller Status Info"), text);
}
