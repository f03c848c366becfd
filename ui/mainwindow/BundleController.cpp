// The bundle commands: settings and vendor bundle export, bundle import.
#include "ui/mainwindow/BundleController.h"

#include "core/bundle/BundleFormat.h"
#include "core/document/ArtLibrary.h"
#include "core/bundle/BundleHost.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "ui/bundles/BundleExportDialog.h"
#include "ui/bundles/BundleImportDialog.h"
#include "ui/library/ArtBrowser.h"
#include "ui/library/CutLibraryWidget.h"
#include "ui/platform/FileDialog.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/settings/ActionRegistry.h"

#include <QAction>

namespace {

// Points the bundle dialogs at this window while one runs.
class BundleHostScope
{
public:
    // Runs the bundle export and import dialogs with the global bundle host wired to this window.
    // Each command puts a BundleHostScope on the stack before its dialog: the constructor saves
    // the current host and installs callbacks for preferences, shortcuts, cut libraries and art
    // libraries, and the destructor puts the saved host back. The scope must therefore be declared
    // before the dialog, so that it is destroyed after it. The callbacks hold references to the
    // window's parts, which must outlive the scope.
    BundleHostScope(WindowPrefs &prefs, WindowSettings &settings, WindowLibrary &library,
                    WindowArtLibrary &arts)
        : saved(TheBundleHost())
    {
        BundleHost &host = TheBundleHost();
        host.savePrefs = [&prefs] { return prefs.StoreWindowPreferences(); };
        host.hotkeysImported = [&settings](const QString &path) {
            // The imported file replaces every user shortcut: defaults first, then the file.
            settings.Shortcuts().RestoreDefaults();
            settings.Shortcuts().LoadHotkeys(path);
        };
        // The dock is looked up when the callback runs, and without one there is no list to
        // update.
        host.cutLibrariesChanged = [&library] {
            if (CutLibraryWidget *dock = library.LibraryDock())
                dock->UpdateLibraryList();
        };
        // Gives the dialogs a snapshot of path and name pairs, skipping any index that At answers
        // with null.
        host.openArtLibraries = [] {
            QVector<BundleArtLibrary> list;
            for (int i = 0; i < ArtLibrary::Count(); ++i)
                if (const ArtLibrary *library = ArtLibrary::At(i))
                    list.append({library->path, library->name});
            return list;
        };
        // False tells the caller that the library could not be created. The dock entry is
        // optional: without a browser the library is still registered and the result is true.
        host.registerArtLibrary = [&arts](const QString &path) {
            if (!ArtLibrary::Create(path))
                return false;
            if (ArtBrowser *dock = arts.Browser())
                dock->AddLibraryItem(ArtLibrary::FindByFile(path), false);
            return true;
        };
    }
    ~BundleHostScope() { TheBundleHost() = saved; }
    BundleHostScope(const BundleHostScope &) = delete;
    BundleHostScope &operator=(const BundleHostScope &) = delete;

private:
    BundleHost saved;
};

} // namespace

// Call once, with the form already set up: a second call would connect every action twice, and one
// click would then open its dialog twice.
void BundleController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.actionExport_Bundle, &QAction::triggered, this,
            &BundleController::on_actionExport_Bundle_triggered);
    connect(f.actionExport_Vendor_Bundle, &QAction::triggered, this,
            &BundleController::on_actionExport_Vendor_Bundle_triggered);
    connect(f.actionImport_Bundle, &QAction::triggered, this,
            &BundleController::on_actionImport_Bundle_triggered);
}

void BundleController::on_actionExport_Bundle_triggered()
{
    BundleHostScope scope(prefsCtx, settingsCtx, libraryCtx, artCtx);
    BundleExportDialog dialog(Parent(), false);
    runBundleDialog ? runBundleDialog(dialog) : void(dialog.exec());
}

void BundleController::on_actionExport_Vendor_Bundle_triggered()
{
    BundleHostScope scope(prefsCtx, settingsCtx, libraryCtx, artCtx);
    BundleExportDialog dialog(Parent(), true);
    runBundleDialog ? runBundleDialog(dialog) : void(dialog.exec());
}

void BundleController::on_actionImport_Bundle_triggered()
{
    QString path;
    if (chooseBundleToImport) {
        path = chooseBundleToImport();
    } else {
        const QString filter = tr("%1 Bundle (*.%2 *.%3)")
                                   .arg(QStringLiteral("KerfXpert"), QLatin1String(Bundle::kSettingsSuffix),
                                        QLatin1String(Bundle::kVendorSuffix));
        // A cancelled choice yields an empty list, which value(0) turns into an empty path, so the
        // import below is skipped.
        path = ShowFileDialog(Parent(), tr("Import Bundle"), filter, DocumentsFolder(), OpenFile).value(0);
    }
    if (!path.isEmpty())
        ImportBundle(path);
}

// Without a runBundleDialog hook, ImportBundleFile does the whole import with the current
// preferences. With one, the dialog is built here and handed to the hook instead, under the same
// host scope.
void BundleController::ImportBundle(const QString &path)
{
    BundleHostScope scope(prefsCtx, settingsCtx, libraryCtx, artCtx);
    if (!runBundleDialog) {
        ImportBundleFile(Prefs::Singleton(), path, Parent());
        return;
    }
    BundleImportDialog dialog(path, Parent());
    runBundleDialog(dialog);
}
