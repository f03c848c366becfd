// The preferences the window shows, and the window values handed back before the
// preferences are saved.
#include "ui/mainwindow/PrefsController.h"

#include "core/base/DisplayUnits.h"
#include "core/base/GlobalFlags.h"
#include "core/base/WorkArea.h"
#include "core/document/ArtLibrary.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/fonts/FontLibrary.h"
#include "core/platform/DebugLog.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsStartup.h"
#include "ui/canvas/EditWindow.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/library/ArtBrowser.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"
#include "core/geometry/DebugFlag.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalBlocker>

// Must be called again whenever shapes are added or removed or the chosen layer row changes, since
// it takes a snapshot and watches nothing. No project counts as having no shapes.
void PrefsController::UpdateOutputControls()
{
    const Project *project = CurrentProject();
    const bool any = project && project->FirstShape();
    const Ui_MainWindow &f = ctx.Form();
    for (QWidget *w : {static_cast<QWidget *>(f.pbStart), static_cast<QWidget *>(f.pbSendFile),
                       static_cast<QWidget *>(f.pbSaveToUFile), static_cast<QWidget *>(f.pbFrame),
                       static_cast<QWidget *>(f.pbOFrame)})
        if (w)
            w->setEnabled(any);
    if (f.actionSave_cut_file)
        f.actionSave_cut_file->setEnabled(any);
    // Depends on the layer list alone, so it can be enabled while the output buttons are disabled.
    if (f.actionSelect_layer_vectors)
        f.actionSelect_layer_vectors->setEnabled(layerCtx.LayerRowChosen());
}

// Only ever raises the flag: a later successful reload does not clear it, which is left to
// SetPreferencesNotFound. With no reload function set, nothing happens.
void PrefsController::ReloadPreferences()
{
    if (reloadPreferences && !reloadPreferences())
        preferencesNotFound = true;
}

// Pushes the preferences out to the canvas, the dock controls and the other window parts. With
// force the values in memory are used as they are, which suits a caller that has just filled them.
// The reload has to come first, because everything after it reads from prefs.
void PrefsController::LoadPreferences(bool force)
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    // Without a preferences file the window still takes the defaults.
    if (!force)
        ReloadPreferences();
    const Point2 size = ProgramWorkArea().SizeA();
    canvasCtx.Canvas().ZoomToRect(Point2(0, 0), size);
    canvasCtx.Canvas().SetDrawOption(prefs->ShowLaserPosition);
    jogCtx.ReloadJogSettings();
    Ui_MainWindow &f = ctx.Form();
    if (f.sbSupportHeight) {
        // Loading must not look like an edit, so the box's signals are held back while its value
        // is set.
        const QSignalBlocker quiet(f.sbSupportHeight);
        f.sbSupportHeight->setValue(ToDisplayDistance(prefs->SupportHeight));
    }
    // Set directly because checking cbOptimize from code emits no clicked signal, so
    // on_cbOptimize_clicked would not update this button.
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
    dockLayoutCtx.SetToolbarIconSize(prefs->ToolButtonSize);
    numericUnitsCtx.RefreshNumericEditUnits();
    dockLayoutCtx.UpdateDockPaddingUnits();
    f.actionLock_Aspect->setChecked(prefs->LockAspect);
    // SetOrigin emits nothing, so no signal blocker is needed here.
    editBarCtx.EditOriginWidget()->SetOrigin(prefs->AnchorH, prefs->AnchorV);
    dockLayoutCtx.ApplyFontScale(prefs->DisplayFontHeight);
    dragHandleCtx.RestoreDragHandleStates();
    if (ArtBrowser *artBrowser = artCtx.Browser())
        artBrowser->ReloadFromPreferences();
    qCDebug(lcKerfXpert) << "Preferences loaded";
}

void PrefsController::ApplyPreferencesToPanels()
{
    // The installed families, by which texts read from project files find their font.
    FontLibrary &fonts = FontLibrary::Global();
    // The old system families are removed before the installed ones are added, so the list is
    // rebuilt and not extended on each call.
    fonts.RemoveSystemFonts();
    fonts.AddSystemFamilies();
    shxCtx.ReloadShxFontList();
    qCDebug(lcKerfXpert) << "SHX fonts loaded";
    cameraCtx.RestartCamera();
    projectCtx.UpdateWindowTitle(true);
    QTextOptions *textOptions = editBarCtx.TextOptions();
    // The default font and height are applied only while no shapes are loaded in the text options;
    // otherwise the panel keeps showing the values of those shapes.
    if (const Prefs *prefs = Prefs::Singleton(); prefs && textOptions && textOptions->LoadedShapes().isEmpty()) {
        textOptions->SetCurrentFontName(prefs->DefaultFontName);
        textOptions->SetHeight(prefs->DefaultFontHeight);
        textOptions->UpdateControls();
    }
    dockLayoutCtx.ShowDockingPreferences();
}

// Starts from the stored preferences and then overwrites each value whose control exists, so a
// missing control yields the stored value and not a blank one. The support height is in display
// units on both paths, as the spin box shows it.
WindowPrefsValues PrefsController::LiveWindowValues() const
{
    WindowPrefsValues values;
    if (const Prefs *prefs = Prefs::Singleton()) {
        values.supportHeightShown = float(ToDisplayDistance(prefs->SupportHeight));
        values.lockAspect = prefs->LockAspect;
        values.anchorH = prefs->AnchorH;
        values.anchorV = prefs->AnchorV;
    }
    const Ui_MainWindow &f = ctx.Form();
    if (f.sbSupportHeight)
        values.supportHeightShown = float(f.sbSupportHeight->value());
    if (f.actionLock_Aspect)
        values.lockAspect = f.actionLock_Aspect->isChecked();
    if (OriginWidget *owEditOrigin = editBarCtx.EditOriginWidget())
        owEditOrigin->GetOrigin(values.anchorH, values.anchorV);
    return values;
}

// Returns false when there are no preferences or saving fails; the failure's text goes to the log,
// so a caller sees only the result.
bool PrefsController::StoreWindowPreferences()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return false;
    // Without an art browser the stored list of libraries is kept, not replaced by whatever
    // happens to be open.
    if (artCtx.Browser())
        prefs->ArtLibraries = ArtLibrary::OpenPaths();
    QString error;
    if (!SaveUserPrefs(*prefs, LiveWindowValues(), SettingsFolder(), PrefsBackupFolder(), &error)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}
