// Setting the window's texts again when the language or the locale changes.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/widgets/NumericFields.h"
#include "ui/mainwindow/MainWindow.h"

#include "ui/camera/CameraControlWidget.h"
#include "ui/library/ArtBrowser.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/base/LocaleSeparators.h"
#include "core/platform/Folders.h"
#include "core/platform/Languages.h"
#include "ui/design/ShapePropertiesWidget.h"
#include "ui/design/VariableTextWidget.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/library/CutLibraryWidget.h"
#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/DockLayoutController.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/LanguageController.h"
#include "ui/mainwindow/LibraryController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ArtLibraryController.h"
#include "ui/mainwindow/CameraController.h"
#include "ui/mainwindow/DesignToolsController.h"
#include "ui/mainwindow/GalvoSetupController.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/ShapePropertiesController.h"
#include "ui/mainwindow/SettingsController.h"
#include "ui/settings/ActionRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QMenu>

// Reacts to two events that can follow one another. LanguageChange sets the form's texts first,
// then those of the widgets made in code, which retranslateUi doesn't know, and last the user's
// shortcuts. LocaleChange takes over the system's number separators and loads the system's
// language; when a translator is installed by that, Qt sends a LanguageChange and the first branch
// does the rest. The controllers and their widgets are tested for null because a change can arrive
// while the window is still being built.
void MainWindowHost::ChangeEvent(QEvent *event)
{
    // Without a menu bar the form has not been set up, and retranslateUi would reach through
    // widget pointers that aren't valid yet. The event is then ignored.
    if (event->type() == QEvent::LanguageChange && form->menuBar) {
        // Has to come before the rest: it resets the form's texts and shortcuts, so whatever
        // differs from the form's defaults must be applied after it.
        form->retranslateUi(&window);
        // The controllers' widgets, null before they are made.
        QMenu *recentMenu = files ? files->RecentProjectsMenu() : nullptr;
        // Two tests for each widget: the controller may not exist yet, and it may exist before it
        // has made its widget. Either way the pointer here is null and the widget is skipped
        // below.
        QXYControl *xyPosition = selection ? selection->PositionControl() : nullptr;
        QXYControl *xySize = selection ? selection->SizeControl() : nullptr;
        QXYControl *xyScale = selection ? selection->ScaleControl() : nullptr;
        QNumEdit *neRotate = selection ? selection->RotateField() : nullptr;
        CameraControlWidget *cameraDock = cameras ? cameras->Dock() : nullptr;
        VariableTextWidget *variableTextPanel = (designTools ? designTools->VariableTextPanel() : nullptr);
        ShapePropertiesWidget *shapeProperties = properties ? properties->ShapeProperties() : nullptr;
        CutLibraryWidget *libraryDock = (library ? library->LibraryDock() : nullptr);
        ArtBrowser *artBrowser = (arts ? arts->Browser() : nullptr);
        QCheckBox *cbEnableRedLight = galvoSetup ? galvoSetup->RedLightBox() : nullptr;
        OriginWidget *owEditOrigin = (selection ? selection->EditOriginWidget() : nullptr);
        QTextOptions *textOptions = (selection ? selection->TextOptions() : nullptr);
        if (recentMenu)
            recentMenu->setTitle(MainWindow::tr("&Recent Projects", "recent project files menu item name"));
        // The unit label is set along with the translated ones, from the unit in use at this
        // moment, so millimetres or inches stay as chosen.
        if (xyPosition) {
            xyPosition->SetLabels(MainWindow::tr("XPos"), MainWindow::tr("YPos"));
            xyPosition->SetUnitLabel(DistanceUnitLabel);
        }
        if (xySize) {
            xySize->SetLabels(MainWindow::tr("Width"), MainWindow::tr("Height"));
            xySize->SetUnitLabel(DistanceUnitLabel);
        }
        // Nothing to translate here: the labels are single spaces and the unit is a percent sign
        // in any language.
        if (xyScale) {
            xyScale->SetLabels(QStringLiteral(" "), QStringLiteral(" "));
            xyScale->SetUnitLabel(QStringLiteral("%"));
        }
        if (neRotate)
            neRotate->SetLabel(MainWindow::tr("Rotate"));
        // The docks, in the order the window lists them.
        MoveLaserWidget *movePanel = machineDocks ? machineDocks->MovePanel() : nullptr;
        LaserFilesWidget *filesPanel = machineDocks ? machineDocks->FilesPanel() : nullptr;
        ConsoleWidget *consolePanel = machineDocks ? machineDocks->ConsolePanel() : nullptr;
        if (movePanel)
            movePanel->Retranslate();
        if (filesPanel)
            filesPanel->Retranslate();
        if (consolePanel)
            consolePanel->RetranslateUi();
        if (cameraDock)
            cameraDock->Retranslate();
        if (variableTextPanel)
            variableTextPanel->Retranslate();
        if (shapeProperties)
            shapeProperties->Retranslate();
        if (libraryDock)
            libraryDock->Retranslate();
        if (artBrowser)
            artBrowser->Retranslate();
        if (dockLayout)
            dockLayout->RetranslateDockingOptions();
        if (cbEnableRedLight)
            cbEnableRedLight->setText(MainWindow::tr("Enable Red Light"));
        if (owEditOrigin)
            owEditOrigin->Retranslate();
        if (textOptions)
            textOptions->Retranslate();
        // retranslateUi put the form's shortcuts back: the user's own win again.
        if (settings)
            settings->ReloadHotkeys();
    } else if (event->type() == QEvent::LocaleChange) {
        // The separators are set before the language is loaded, so that fields relabelled in the
        // course of loading already find the new decimal point and group separator.
        const QLocale system = QLocale::system();
        LocaleSeparators::Set(system.decimalPoint(), system.groupSeparator());
        // The language is taken from the system's locale name here, not from the preferences.
        language->LoadLanguage(Languages::SystemLanguageCode(QLocale::system().name()));
    }
}
