#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowDeviceUi.h"
#include "ui/mainwindow/context/WindowDockLayout.h"
#include "ui/mainwindow/context/WindowFileChoice.h"
#include "ui/mainwindow/context/WindowPaletteIcons.h"
#include "ui/mainwindow/context/WindowPrefs.h"
#include "ui/mainwindow/context/WindowSettings.h"
#include "ui/mainwindow/context/WindowShxFonts.h"
#include "ui/mainwindow/context/WindowStartFromList.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <memory>

class ActionRegistry;

// The preferences dialog, the profiles menu, support data, the import of preferences, the
// shortcut editor and its registry of the window's actions, and the instance settings file.
class SettingsController : public WindowController, public WindowSettings
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowStatus &statusCtx;
    WindowFileChoice &choiceCtx;
    WindowAutoSave &autoSaveCtx;
    WindowDeviceUi &deviceUiCtx;
    WindowStartFromList &startFromCtx;
    WindowDockLayout &dockLayoutCtx;
    WindowPrefs &prefsCtx;
    WindowShxFonts &shxCtx;
    WindowPaletteIcons &paletteCtx;

public:
    SettingsController(WindowFrame &frame, WindowStatus &status, WindowFileChoice &choice,
                       WindowAutoSave &autoSave, WindowDeviceUi &deviceUi,
                       WindowStartFromList &startFrom, WindowDockLayout &dockLayout,
                       WindowPrefs &prefs, WindowShxFonts &shxFonts, WindowPaletteIcons &palette);
    ~SettingsController() override;

    // Connects the form's settings, support data, import and shortcut actions.
    void Connect();
    // Registers the window's actions and applies the user's "hotkeys.json".
    void SetupShortcuts();
    // The user's shortcuts again (a text pass put the form's back).
    void ReloadHotkeys();
    ActionRegistry &Shortcuts() override { return *shortcuts; }

    void on_actionSettingsMenu_triggered();
    void on_actionSettingsTool_triggered();
    // The preferences command (the menu and tool bar slots call it).
    void on_actionSettings_triggered();
    void RebuildProfilesMenu() override;
    void ProfileSelect_Triggered();
    void SaveInstanceSettings();
    void on_actionGenerate_Support_Data_triggered();
    void on_actionImport_Prefs_triggered();
    // Imports a preferences file the user picks; confirm: ask first whether to overwrite.
    void ImportPreferences(bool confirm) override;
    void on_actionEdit_Hotkeys_triggered();

private:
    std::unique_ptr<ActionRegistry> shortcuts;
};
