// The preferences the window shows, and the window values handed back before the
// preferences are saved.
#include "ui/mainwindow/MainWindow.h"

#include "core/base/DisplayUnits.h"
#include "core/base/GlobalFlags.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/document/ArtLibrary.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/fonts/FontLibrary.h"
#include "core/platform/DebugLog.h"
#include "core/platform/Folders.h"
#include "core/prefs/ConstantTables.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsStartup.h"
#include "ui/canvas/EditWindow.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/library/ArtBrowser.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

// Carries values between the preferences and the window's controls, in both directions.
// LoadPreferences fills the canvas, the controls and the toolbar, and ApplyPreferencesToPanels
// follows with fonts, camera, title and text defaults. On the way back LiveWindowValues collects
// what the controls show, and StoreWindowPreferences saves it with the preferences. The output
// buttons depend on the open project instead and are enabled only while it has a shape.
void MainWindow::UpdateOutputControls()
{
    const Project *project = CurrentProject();
    const bool any = project && project->FirstShape();
    const Ui_MainWindow &f = *form;
    // The casts give the list a single element type; the buttons differ in class. Any of them may
    // be null.
    for (QWidget *w : {static_cast<QWidget *>(f.pbStart), static_cast<QWidget *>(f.pbSendFile),
                       static_cast<QWidget *>(f.pbSaveToUFile), static_cast<QWidget *>(f.pbFrame),
                       static_cast<QWidget *>(f.pbOFrame)})
        if (w)
            w->setEnabled(any);
    if (f.actionSave_cut_file)
        f.actionSave_cut_file->setEnabled(any);
    // Depends on the selected layer row, not on whether the project has shapes.
    if (f.actionSelect_layer_vectors)
        f.actionSelect_layer_vectors->setEnabled(LayerRowSelected());
}

// With force the values already in memory are shown and the file is not read again. Without a
// Prefs object nothing happens.
void MainWindow::LoadPreferences(bool force)
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    // Without a preferences file the window still takes the defaults.
    if (!force && reloadPreferences && !reloadPreferences())
        preferencesNotFound = true;
    const Point2 size = ProgramWorkArea().SizeA();
    // Each load also resets the view to the whole work area.
    Canvas().ZoomToRect(Point2(0, 0), size);
    Canvas().SetDrawOption(prefs->ShowLaserPosition);
    if (movePanel)
        movePanel->LoadJogSettings();
    Ui_MainWindow &f = *form;
    if (f.sbSupportHeight) {
        // Keeps setValue from signalling a user's edit while the stored height is being shown. The
        // blocker ends with this block, so later edits signal again.
        const QSignalBlocker quiet(f.sbSupportHeight);
        f.sbSupportHeight->setValue(ToDisplayDistance(prefs->SupportHeight));
    }
    // Set directly, because the tick box below changes with its signals blocked and so cannot pass
    // its state on to this button.
    if (f.pbOptimizationSettings)
        f.pbOptimizationSettings->setEnabled(prefs->Optimize_OptimizeCuts);
    if (f.cbOptimize) {
        const QSignalBlocker quiet(f.cbOptimize);
        f.cbOptimize->setChecked(prefs->Optimize_OptimizeCuts);
    }
    if (f.pbShowLaserPos) {
        const QSignalBlocker quiet(f.pbShowLaserPos);
        f.pbShowLaserPos->setChecked(prefs->ShowLaserPosition);
    }
    SetToolbarIconSize(prefs->ToolButtonSize);
    UpdateNumericEditUnits();
    UpdateDockPaddingUnits();
    f.actionLock_Aspect->setChecked(prefs->LockAspect);
    owEditOrigin->SetOrigin(prefs->AnchorH, prefs->AnchorV);
    ApplyFontScale(prefs->DisplayFontHeight);
    ShowDragHandleStates();
    if (artBrowser)
        artBrowser->ReloadFromPreferences();
    if (DebugLogging)
        qDebug() << "Preferences loaded";
}

void MainWindow::ApplyPreferencesToPanels()
{
    // The installed families, by which texts read from project files find their font.
    FontLibrary &fonts = FontLibrary::Global();
    // Removing the old families first lets a repeated call start afresh instead of adding to the
    // earlier list.
    fonts.RemoveSystemFonts();
    fonts.AddSystemFamilies();
    ReloadShxFonts();
    if (DebugLogging)
        qDebug() << "SHX fonts loaded";
    ReloadCamera();
    UpdateWindowTitle(true);
    // The defaults go in only while no text is loaded; otherwise they would replace the font and
    // height shown for the loaded texts.
    if (const Prefs *prefs = Prefs::Singleton(); prefs && textOptions && textOptions->LoadedShapes().isEmpty()) {
        textOptions->SetCurrentFontName(prefs->DefaultFontName);
        textOptions->SetHeight(prefs->DefaultFontHeight);
        textOptions->UpdateControls();
    }
    ShowDockingPreferences();
}

// Starts from the stored preferences and lets each existing control override its value, so a
// missing control keeps what was stored. If the stored height shows as 10 and the box now reads
// 12, the result is 12.
WindowPrefsValues MainWindow::LiveWindowValues() const
{
    WindowPrefsValues values;
    if (const Prefs *prefs = Prefs::Singleton()) {
        // Converted because the box also holds display units; the field has the same unit
        // whichever source fills it.
        values.supportHeightShown = float(ToDisplayDistance(prefs->SupportHeight));
        values.lockAspect = prefs->LockAspect;
        values.anchorH = prefs->AnchorH;
        values.anchorV = prefs->AnchorV;
    }
    if (form->sbSupportHeight)
        values.supportHeightShown = float(form->sbSupportHeight->value());
    if (form->actionLock_Aspect)
        values.lockAspect = form->actionLock_Aspect->isChecked();
    if (owEditOrigin)
        owEditOrigin->GetOrigin(values.anchorH, values.anchorV);
    return values;
}

// Returns false when there are no preferences or the save fails; the reason for a failed save goes
// to the log.
bool MainWindow::StoreWindowPreferences()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return false;
    // Without the browser the stored list of libraries is kept as it is.
    if (artBrowser)
        prefs->ArtLibraries = ArtLibrary::OpenPaths();
    QString error;
    // The controls' values are passed beside the preferences, so they are read at the moment of
    // saving.
    if (!SaveUserPrefs(*prefs, LiveWindowValues(), SettingsFolder(), PrefsBackupFolder(), &error)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}
