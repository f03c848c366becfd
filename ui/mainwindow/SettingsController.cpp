// The preferences command, preferences import, support data, the shortcut editor and the
// instance settings file.
#include "ui/mainwindow/SettingsController.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/fonts/ReloadShxFonts.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/platform/Profiles.h"
#include "core/prefs/InstanceSettings.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsTransfer.h"
#include "core/prefs/SupportData.h"
#include "core/state/AppState.h"
#include "ui/canvas/EditWindow.h"
#include "ui/dialogs/HelpData.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/settings/ActionRegistry.h"
#include "ui/settings/HotKeyEditor.h"
#include "ui/settings/SettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>

namespace {

// Opens the preferences dialog, imports preferences, fills the profiles menu and handles
// shortcuts, support data and the instance settings file. After the dialog or an import, the
// changed Prefs are passed on to the rest of the window through the context interfaces and laser
// events, with the display units set before the events go out. SetupShortcuts must run before the
// shortcut editor opens, since the registry exists only from then on. Profile entries made by
// RebuildProfilesMenu carry their key, which ProfileSelect_Triggered reads back to launch with
// that profile.
QString PrefsFilter()
{
    return QCoreApplication::translate("MainWindow", "%1 Preferences (*.%2)")
        .arg(QStringLiteral("KerfXpert"), QStringLiteral("kxprefs"));
}

} // namespace

// Only references are stored, so every part passed in has to outlive this controller.
SettingsController::SettingsController(WindowFrame &frame, WindowStatus &status,
                                       WindowFileChoice &choice, WindowAutoSave &autoSave,
                                       WindowDeviceUi &deviceUi, WindowStartFromList &startFrom,
                                       WindowDockLayout &dockLayout, WindowPrefs &prefs,
                                       WindowShxFonts &shxFonts, WindowPaletteIcons &palette)
    : WindowController(frame), statusCtx(status), choiceCtx(choice), autoSaveCtx(autoSave),
      deviceUiCtx(deviceUi), startFromCtx(startFrom), dockLayoutCtx(dockLayout), prefsCtx(prefs),
      shxCtx(shxFonts), paletteCtx(palette) {}

// Defined here because the header only forward declares ActionRegistry, and unique_ptr needs the
// complete type to delete it.
SettingsController::~SettingsController() = default;

// Call it once: a second call would connect the same actions again and each click would run its
// command twice.
void SettingsController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.actionSettingsMenu, &QAction::triggered, this, &SettingsController::on_actionSettingsMenu_triggered);
    connect(f.actionSettingsTool, &QAction::triggered, this, &SettingsController::on_actionSettingsTool_triggered);
    connect(f.actionGenerate_Support_Data, &QAction::triggered, this,
            &SettingsController::on_actionGenerate_Support_Data_triggered);
    connect(f.actionImport_Prefs, &QAction::triggered, this, &SettingsController::on_actionImport_Prefs_triggered);
    connect(f.actionEdit_Hotkeys, &QAction::triggered, this, &SettingsController::on_actionEdit_Hotkeys_triggered);
}

void SettingsController::SetupShortcuts()
{
    shortcuts = std::make_unique<ActionRegistry>();
    // The actions are registered before the file is loaded, so that the loaded shortcuts have
    // actions to go to.
    shortcuts->RegisterMainWindowActions(&ctx.Window());
    shortcuts->LoadHotkeys(SettingsFolder() + QStringLiteral("/hotkeys.json"));
}

void SettingsController::ReloadHotkeys()
{
    // Before SetupShortcuts there is no registry, and the call does nothing.
    if (shortcuts)
        shortcuts->LoadHotkeys(SettingsFolder() + QStringLiteral("/hotkeys.json"));
}

void SettingsController::on_actionSettingsMenu_triggered()
{
    on_actionSettings_triggered();
}

void SettingsController::on_actionSettingsTool_triggered()
{
    on_actionSettings_triggered();
}

void SettingsController::on_actionSettings_triggered()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    Ui_MainWindow &f = ctx.Form();
    // Converted out of the display units now, because the dialog may change them. The same height
    // is written back in the new units at the end; a missing field counts as 0.
    const float supportHeight = f.sbSupportHeight ? float(FromDisplayDistance(f.sbSupportHeight->value())) : 0.0f;
    // These copies are compared with the preferences after the dialog, so that the costlier
    // updates and the restart notice follow only a real change.
    const bool simpleMode = prefs->SimpleMode;
    const bool defaultCapture = prefs->UseDefaultCameraCapture;
    const bool paletteLabels = prefs->ShowPaletteLabels;
    const float fontHeight = prefs->DisplayFontHeight;

    // The dialog reaches the window through the host only while it runs.
    const SettingsDialogHost previous = SettingsDialog::Host();
    SettingsDialogHost &host = SettingsDialog::Host();
    host.setToolbarIconSize = [this](int step) { dockLayoutCtx.SetToolbarIconSize(step); };
    host.applyFontScale = [this](int pixels) { dockLayoutCtx.ApplyFontScale(float(pixels)); };
    host.reloadShxFonts = [this] { shxCtx.ReloadShxFontList(); };
    {
        // The inner scope destroys the dialog while the host callbacks are still set; they are
        // withdrawn only after it is gone.
        SettingsDialog dialog;
        dialog.setStyleSheet(ctx.Window().styleSheet());
        dialog.exec();
    }
    // The earlier host was copied by value, so this removes the callbacks that captured this
    // controller.
    SettingsDialog::Host() = previous;

    // The dialog's result is not looked at: all that follows runs however it was closed. The units
    // come first, as the events and the fields below depend on them.
    SetDisplayUnits(prefs->Units());
    if (prefs->DisplayFontHeight != fontHeight)
        dockLayoutCtx.ApplyFontScale(prefs->DisplayFontHeight);
    SendLaserEvent(LE_ViewSettingsChanged);
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    autoSaveCtx.StopAutoSaveTimer();
    autoSaveCtx.StartAutoSaveTimer();
    startFromCtx.FillStartFromList();
    // The two arrange tool bars replace each other: turning simple mode on hides tbArrangeLong and
    // shows tbArrangement, turning it off does the reverse.
    if (prefs->SimpleMode != simpleMode) {
        if (f.tbArrangeLong)
            f.tbArrangeLong->setVisible(!prefs->SimpleMode);
        if (f.tbArrangement)
            f.tbArrangement->setVisible(prefs->SimpleMode);
        deviceUiCtx.UpdateDeviceSpecificUi(prefs->SimpleMode);
    }
    if (prefs->UseDefaultCameraCapture != defaultCapture)
        AskYesNo(tr("Camera system change"),
                 tr("The camera system change will not take effect until you restart %1").arg(QStringLiteral("KerfXpert")),
                 false, true);
    if (prefs->ShowPaletteLabels != paletteLabels)
        paletteCtx.UpdatePaletteIcons();
    dockLayoutCtx.SetToolbarIconSize(prefs->ToolButtonSize);
    if (f.sbSupportHeight) {
        // The blocker keeps setValue from emitting valueChanged, so a mere change of units is not
        // taken for an edit by the user.
        const QSignalBlocker guard(f.sbSupportHeight);
        f.sbSupportHeight->setValue(ToDisplayDistance(supportHeight));
    }
    // Unlike the support height, this value is read from the project and not from the field, so it
    // needs no copy from before the dialog.
    if (f.sbMaterialHeight && CurrentProject()) {
        const QSignalBlocker guard(f.sbMaterialHeight);
        f.sbMaterialHeight->setValue(ToDisplayDistance(CurrentProject()->materialHeight));
    }
}

void SettingsController::RebuildProfilesMenu()
{
    Ui_MainWindow &f = ctx.Form();
    QMenu *menu = f.menuProfiles;
    if (!menu)
        return;
    menu->clear();
    // Put back before the profiles are loaded, so the manager stays reachable when loading fails
    // or there are no profiles.
    if (f.actionProfile_Manager)
        menu->addAction(f.actionProfile_Manager);
    QMap<QString, QJsonValue> profiles;
    QString error;
    if (!LoadProfilesConfig(profiles, &error)) {
        qWarning().noquote() << QStringLiteral("Profile load error:") << error;
        return;
    }
    if (profiles.isEmpty())
        return;
    menu->addSeparator();
    // QMap iterates in key order, so the entries are sorted by profile key and not by the name
    // shown.
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        // This key shares the map with the profiles but is not one, so it gets no entry.
        if (it.key() == QLatin1String("**ShowAtStart**"))
            continue;
        const QJsonObject entry = it.value().toObject();
        QAction *action = menu->addAction(
            QIcon(QStringLiteral(":/res/icons/%1.svg").arg(entry.value(QStringLiteral("icon")).toString())),
            entry.value(QStringLiteral("name")).toString());
        // The slot finds the profile by this key; the visible name is only a label.
        action->setData(it.key());
        connect(action, &QAction::triggered, this, &SettingsController::ProfileSelect_Triggered);
    }
}

void SettingsController::ProfileSelect_Triggered()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot ends
    // here.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    QString key = action->data().toString();
    if (key.isEmpty())
        return;
    // The default profile is launched with an empty key. The test for an empty key has to come
    // first, or this one would be dropped as an action without data.
    if (key == QLatin1String("**default**"))
        key.clear();
    LaunchWithProfile(key, false);
}

void SettingsController::SaveInstanceSettings()
{
    const InstanceSettings *instance = App().InstanceSettings;
    if (!instance)
        return;
    const QString path = SettingsFolder() + QLatin1Char('/') + QString::fromLatin1(InstanceSettings::FileName);
    // A failed save is only logged; the caller is not told.
    if (!instance->Save(path))
        qWarning().noquote() << QStringLiteral("Unable to save %1").arg(path);
}

void SettingsController::on_actionGenerate_Support_Data_triggered()
{
    const Qt::KeyboardModifiers held = ctx.KeyboardModifiers();
    // Ctrl and Shift held together open the viewer and leave the clipboard alone.
    if ((held & Qt::ControlModifier) && (held & Qt::ShiftModifier)) {
        HelpData viewer(Parent());
        viewer.exec();
        return;
    }
    const Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    QApplication::clipboard()->setText(BuildSupportData(QCoreApplication::applicationVersion(), *prefs));
    AskYesNo(tr("Support Data"), tr("Support Data has been copied to the clipboard. Please paste into support ticket."),
             false, true);
}

void SettingsController::on_actionImport_Prefs_triggered()
{
    ImportPreferences(true);
}

void SettingsController::ImportPreferences(bool confirm)
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    QString path;
    if (CurrentProject() && !CurrentProject()->IsEmpty()) {
        AskYesNo(tr("Import Preferences"),
                 tr("You may not import preferences with an active project. Please select File > New from the menu and try again."),
                 false, true);
    } else {
        int filterIndex = 0;
        path = choiceCtx.ChooseFile(tr("Import Preferences"), {PrefsFilter()}, filterIndex, DocumentsFolder(), QString(), false);
        // With confirm false the question is skipped. Answering no clears the path, which then
        // counts the same as a cancelled file choice.
        if (confirm && !path.isEmpty()
            && !AskYesNo(tr("Import Preferences"), tr("Current preferences will be overwritten. Continue?"), true, true))
            path.clear();
    }
    prefsCtx.StoreWindowPreferences();
    QString error;
    // An empty path skips only the import itself; the store before it and the reload after it run
    // in either case. A failed import shows its error and goes on to the reload.
    if (!path.isEmpty() && !PrefsTransfer::ImportPrefsFrom(path, SettingsFolder(), &error))
        statusCtx.ShowMessage(tr("Import Preferences"), error);
    if (PrefsTransfer::ReloadPrefs(*prefs, SettingsFolder(), ApplicationFolder())) {
        // The window takes over the reloaded values and units before the events, so listeners find
        // the new state.
        prefsCtx.LoadPreferences(true);
        SetDisplayUnits(prefs->Units());
        SendLaserEvent(LE_PrefsReplaced);
        SendLaserEvent(LE_DeviceOrUnitsChanged);
    }
}

void SettingsController::on_actionEdit_Hotkeys_triggered()
{
    // The editor works on the registry itself, so SetupShortcuts must have run.
    HotKeyEditor editor(*shortcuts, Parent());
    editor.exec();
}
