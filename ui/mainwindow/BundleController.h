#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowArtLibrary.h"
#include "ui/mainwindow/context/WindowBundleImport.h"
#include "ui/mainwindow/context/WindowLibrary.h"
#include "ui/mainwindow/context/WindowPrefs.h"
#include "ui/mainwindow/context/WindowSettings.h"

#include <QCoreApplication>
#include <functional>

class QDialog;

// The bundle commands: settings and vendor bundle export, bundle import.
class BundleController : public WindowController, public WindowBundleImport
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowLibrary &libraryCtx;
    WindowArtLibrary &artCtx;
    WindowPrefs &prefsCtx;
    WindowSettings &settingsCtx;

public:
    BundleController(WindowFrame &frame, WindowLibrary &library, WindowArtLibrary &arts,
                     WindowPrefs &prefs, WindowSettings &settings)
        : WindowController(frame), libraryCtx(library), artCtx(arts), prefsCtx(prefs),
          settingsCtx(settings)
    {
    }

    // Connects the form's bundle actions.
    void Connect();

    void on_actionExport_Bundle_triggered();
    void on_actionExport_Vendor_Bundle_triggered();
    void on_actionImport_Bundle_triggered();
    // Runs the bundle import on a "kxzip" or "kxvendor" file.
    void ImportBundle(const QString &path) override;

    // Replace the bundle file choice and the modal dialogs (tests); unset, they run.
    std::function<QString()> chooseBundleToImport;
    std::function<void(QDialog &)> runBundleDialog;
};
