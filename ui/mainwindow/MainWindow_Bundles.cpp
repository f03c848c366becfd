// The bundle commands: settings and vendor bundle export, bundle import.
#include "ui/mainwindow/MainWindow.h"
#include "core/document/ArtLibrary.h"
#include "ui/library/ArtBrowser.h"

#include "core/bundle/BundleFormat.h"
#include "core/bundle/BundleHost.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "ui/bundles/BundleExportDialog.h"
#include "ui/bundles/BundleImportDialog.h"
#include "ui/library/CutLibraryWidget.h"
#include "ui/platform/FileDialog.h"
#include "ui/settings/ActionRegistry.h"

namespace {

// Points the bundle dialogs at this window while one runs.
class BundleHostScope
{
public:
    // The current host is copied before its callbacks are replaced, and the destructor puts that
    // copy back, so a scope opened inside another returns to the outer one's callbacks. The
    // callbacks hold the bare window pointer, so the window must outlive the scope.
    explicit BundleHostScope(MainWindow *window) : saved(TheBundleHost())
    {
        BundleHost &host = TheBundleHost();
        host.savePrefs = [window] { return window->StoreWindowPreferences(); };
        host.hotkeysImported = [window](const QString &path) {
            // The imported file replaces every user shortcut: defaults first, then the file.
            window->Shortcuts().RestoreDefaults();
            window->Shortcuts().LoadHotkeys(path);
        };
        host.cutLibrariesChanged = [window] {
            if (CutLibraryWidget *dock = window->LibraryDock())
                dock->UpdateLibraryList();
        };
        host.openArtLibraries = [] {
            QVector<BundleArtLibrary> list;
            // Null entries are skipped, so the list can be shorter than Count().
            for (int i = 0; i < ArtLibrary::Count(); ++i)
                if (const ArtLibrary *library = ArtLibrary::At(i))
                    list.append({library->path, library->name});
            return list;
        };
        host.registerArtLibrary = [window](const QString &path) {
            // When the library cannot be created the dock is left alone and false is returned.
            // With no art dock the result is still true, because only the display step is skipped.
            if (!ArtLibrary::Create(path))
                return false;
            if (ArtBrowser *dock = window->ArtDock())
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

void MainWindow::on_actionExport_Bundle_triggered()
{
    // Declared before the dialog, so it is destroyed after it: the callbacks stay in place until
    // the dialog is gone.
    BundleHostScope scope(this);
    BundleExportDialog dialog(this, false);
    // A runBundleDialog hook, when set, takes the place of exec(). The void cast drops exec()'s
    // result so that both arms of the conditional have the same type.
    runBundleDialog ? runBundleDialog(dialog) : void(dialog.exec());
}

void MainWindow::on_actionExport_Vendor_Bundle_triggered()
{
    BundleHostScope scope(this);
    // The flag is the only difference from the settings export above.
    BundleExportDialog dialog(this, true);
    runBundleDialog ? runBundleDialog(dialog) : void(dialog.exec());
}

void MainWindow::on_actionImport_Bundle_triggered()
{
    QString path;
    if (chooseBundleToImport) {
        path = chooseBundleToImport();
    } else {
        const QString filter = tr("%1 Bundle (*.%2 *.%3)")
                                   .arg(QStringLiteral("KerfXpert"), QLatin1String(Bundle::kSettingsSuffix),
                                        QLatin1String(Bundle::kVendorSuffix));
        // Taking value(0) of an empty list gives an empty string, which the test below treats as
        // nothing chosen.
        path = ShowFileDialog(this, tr("Import Bundle"), filter, DocumentsFolder(), OpenFile).value(0);
    }
    if (!path.isEmpty())
        ImportBundle(path);
}

// The host scope covers both routes: without the hook ImportBundleFile does the whole import, with
// it a BundleImportDialog is built here and handed to the hook.
void MainWindow::ImportBundle(const QString &path)
{
    BundleHostScope scope(this);
    if (!runBundleDialog) {
        ImportBundleFile(Prefs::Singleton(), path, this);
        return;
    }
    BundleImportDialog dialog(path, this);
    runBundleDialog(dialog);
}
