// The preferences command, preferences import and export, support data and the instance
// settings file.
#include "ui/mainwindow/MainWindow.h"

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
#include "ui/settings/SettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>

namespace {

// A free function has no tr(), so the MainWindow context is named explicitly. The two-argument arg
// fills both places in one pass, so a percent sign in the first text could not be mistaken for a
// marker.
QString PrefsFilter()
{
    return QCoreApplication::translate("MainWindow", "%1 Preferences (*.%2)")
        .arg(QStringLiteral("KerfXpert"), QStringLiteral("kxprefs"));
}

} // namespace

void MainWindow::on_actionSettingsMenu_triggered()
{
    on_actionSettings_triggered();
}

void MainWindow::on_actionSettingsTool_triggered()
{
    on_actionSettings_triggered();
}

void MainWindow::on_actionSettings_triggered()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    Ui_MainWindow &f = *form;
    // Read while the old display units still apply and kept as a unit-independent distance.
    // Converted back after the dialog, a field that showed 25.4 in millimetres shows 1 in inches.
    const float supportHeight = f.sbSupportHeight ? float(FromDisplayDistance(f.sbSupportHeight->value())) : 0.0f;
    // These copies are taken before the dialog runs because the same Prefs object is read again
    // afterwards; the differences decide which updates are needed.
    const bool simpleMode = prefs->SimpleMode;
    const bool defaultCapture = prefs->UseDefaultCameraCapture;
    const bool paletteLabels = prefs->ShowPaletteLabels;
    const float fontHeight = prefs->DisplayFontHeight;

    // The dialog reaches the window through the host only while it runs.
    const SettingsDialogHost previous = SettingsDialog::Host();
    SettingsDialogHost &host = SettingsDialog::Host();
    host.setToolbarIconSize = [this](int step) { SetToolbarIconSize(step); };
    host.applyFontScale = [this](int pixels) { ApplyFontScale(float(pixels)); };
    host.reloadShxFonts = [this] { ReloadShxFonts(); };
    {
        // The inner scope destroys the dialog before the host is restored, so the callbacks are
        // still there during its destruction.
        SettingsDialog dialog;
        dialog.setStyleSheet(styleSheet());
        dialog.exec();
    }
    SettingsDialog::Host() = previous;

    // The units have to be set before the events go out and before the height fields below are
    // converted with ToDisplayDistance.
    SetDisplayUnits(prefs->Units());
    if (prefs->DisplayFontHeight != fontHeight)
        ApplyFontScale(prefs->DisplayFontHeight);
    SendLaserEvent(LE_ViewSettingsChanged);
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    StopAutoSaveTimer();
    StartAutoSaveTimer();
    if (prefs->SimpleMode != simpleMode) {
        // The long and the compact arrange toolbars exclude each other: simple mode shows only
        // tbArrangement.
        if (f.tbArrangeLong)
            f.tbArrangeLong->setVisible(!prefs->SimpleMode);
        if (f.tbArrangement)
            f.tbArrangement->setVisible(prefs->SimpleMode);
    }
    if (prefs->UseDefaultCameraCapture != defaultCapture)
        AskYesNo(tr("Camera system change"),
                 tr("The camera system change will not take effect until you restart %1").arg(QStringLiteral("KerfXpert")),
                 false, true);
    if (prefs->ShowPaletteLabels != paletteLabels)
        Canvas().update();
    SetToolbarIconSize(prefs->ToolButtonSize);
    if (f.sbSupportHeight) {
        // The blocker keeps setValue from signalling a change, as the height is the same and only
        // its display differs.
        const QSignalBlocker guard(f.sbSupportHeight);
        f.sbSupportHeight->setValue(ToDisplayDistance(supportHeight));
    }
    if (f.sbMaterialHeight && CurrentProject()) {
        const QSignalBlocker guard(f.sbMaterialHeight);
        // The material height comes from the project rather than from the field, so no earlier
        // reading is needed.
        f.sbMaterialHeight->setValue(ToDisplayDistance(CurrentProject()->materialHeight));
    }
}

void MainWindow::RebuildProfilesMenu()
{
    QMenu *menu = form->menuProfiles;
    if (!menu)
        return;
    // Clearing deletes the actions the menu owns, old profile entries included, so repeated
    // rebuilds do not pile up. The manager command goes back in before the profiles are loaded and
    // therefore stays available when loading fails.
    menu->clear();
    if (form->actionProfile_Manager)
        menu->addAction(form->actionProfile_Manager);
    QMap<QString, QJsonValue> profiles;
    QString error;
    if (!LoadProfilesConfig(profiles, &error)) {
        qWarning().noquote() << QStringLiteral("Profile load error:") << error;
        return;
    }
    if (profiles.isEmpty())
        return;
    menu->addSeparator();
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        // This key shares the map with the profiles but is not one, so it gets no menu entry.
        if (it.key() == QLatin1String("**ShowAtStart**"))
            continue;
        const QJsonObject entry = it.value().toObject();
        QAction *action = menu->addAction(
            QIcon(QStringLiteral(":/res/icons/%1.svg").arg(entry.value(QStringLiteral("icon")).toString())),
            entry.value(QStringLiteral("name")).toString());
        // The action carries the map key rather than the visible name, because
        // ProfileSelect_Triggered launches by key.
        action->setData(it.key());
        connect(action, &QAction::triggered, this, &MainWindow::ProfileSelect_Triggered);
    }
}

void MainWindow::ProfileSelect_Triggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    QString key = action->data().toString();
    if (key.isEmpty())
        return;
    // The default profile is launched with an empty key. The marker is translated only after the
    // empty check, so an action without data does nothing instead of starting the default.
    if (key == QLatin1String("**default**"))
        key.clear();
    LaunchWithProfile(key, false);
}

void MainWindow::SaveInstanceSettings()
{
    const InstanceSettings *instance = App().InstanceSettings;
    if (!instance)
        return;
    const QString path = SettingsFolder() + QLatin1Char('/') + QString::fromLatin1(InstanceSettings::FileName);
    if (!instance->Save(path))
        qWarning().noquote() << QStringLiteral("Unable to save %1").arg(path);
}

void MainWindow::on_actionGenerate_Support_Data_triggered()
{
    // A set keyboardModifiers callback takes the place of the real keyboard state. With Ctrl and
    // Shift both held the command opens the data viewer and leaves the clipboard alone.
    const Qt::KeyboardModifiers held = keyboardModifiers ? keyboardModifiers() : QApplication::keyboardModifiers();
    if ((held & Qt::ControlModifier) && (held & Qt::ShiftModifier)) {
        HelpData viewer(this);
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

void MainWindow::on_actionImport_Prefs_triggered()
{
    ImportPreferences(true);
}

// Imports a preferences file into the settings folder and then reloads from there. An empty path
// stands for an open project with content, a cancelled file choice or a declined question; it
// skips the import but not the reload.
void MainWindow::ImportPreferences(bool confirm)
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
        path = ChooseFile(tr("Import Preferences"), {PrefsFilter()}, filterIndex, DocumentsFolder(), QString(), false);
        // With confirm false the chosen file is used without asking about the overwrite.
        if (confirm && !path.isEmpty()
            && !AskYesNo(tr("Import Preferences"), tr("Current preferences will be overwritten. Continue?"), true, true))
            path.clear();
    }
    // Stored ahead of the import, so the imported file and not the window's present state has the
    // last word.
    StoreWindowPreferences();
    QString error;
    // A failed import is reported and the method goes on to the reload.
    if (!path.isEmpty() && !PrefsTransfer::ImportPrefsFrom(path, SettingsFolder(), &error))
        ShowMessage(tr("Import Preferences"), error);
    if (PrefsTransfer::ReloadPrefs(*prefs, SettingsFolder(), ApplicationFolder())) {
        LoadPreferences(true);
        // As after the settings dialog, the units are set before the events so that listeners
        // convert with the new ones.
        SetDisplayUnits(prefs->Units());
        SendLaserEvent(LE_PrefsReplaced);
        SendLaserEvent(LE_DeviceOrUnitsChanged);
    }
}
