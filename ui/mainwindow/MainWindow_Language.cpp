// The Language menu, loading a language and setting the window's texts again.
#include "ui/mainwindow/MainWindow.h"

#include "ui/camera/CameraControlWidget.h"
#include "ui/library/ArtBrowser.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/base/LocaleSeparators.h"
#include "core/platform/Folders.h"
#include "core/platform/Languages.h"
#include "core/prefs/Prefs.h"
#include "ui/design/ShapePropertiesWidget.h"
#include "ui/design/VariableTextWidget.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/library/CutLibraryWidget.h"
#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/settings/ActionRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

namespace {

// Removes the translator, loads the file into it and installs it again only when that
// worked.
bool SwitchTranslator(QTranslator &translator, const QString &path)
{
    // A removed translator makes Qt send a LanguageChange event, just as an installed one does, so
    // a switch can reach changeEvent more than once. Removing one that was not installed does
    // nothing.
    QCoreApplication::removeTranslator(&translator);
    // An empty path ends here without a load. After false the translator stays uninstalled, and
    // tr() falls back to the texts written in the source.
    if (path.isEmpty() || !translator.load(path))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

} // namespace

// Makes one checkable entry per catalogue found. Each entry carries its language code as data and
// is also filed under that code in languageActions, so the slot reads the code from the action and
// CheckLanguageAction finds the action from the code. No language is loaded here.
void MainWindow::BuildLanguageMenu()
{
    QMenu *menu = form->menuLanguage;
    if (!menu)
        return;
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    // The group's triggered signal comes from a user's choice, not from setChecked, so ticking an
    // entry in code does not load a language.
    connect(group, &QActionGroup::triggered, this, &MainWindow::slotLanguageChanged);
    const QString system = Languages::SystemLanguageCode(QLocale::system().name());
    if (languagesFolder.isEmpty())
        languagesFolder = Languages::LanguagesFolder();
    for (const Languages::Catalogue &c : Languages::ListCatalogues(languagesFolder)) {
        auto *action = new QAction(c.name, menu);
        action->setCheckable(true);
        action->setData(c.code);
        menu->addAction(action);
        group->addAction(action);
        languageActions.insert(c.code, action);
    }
    CheckLanguageAction(system);
}

void MainWindow::CheckLanguageAction(const QString &code)
{
    // A code without a menu entry gives a null pointer and leaves the ticks as they are. Otherwise
    // the exclusive group clears the old tick by itself.
    if (QAction *action = languageActions.value(code))
        action->setChecked(true);
}

void MainWindow::slotLanguageChanged(QAction *action)
{
    if (!action)
        return;
    LoadLanguage(action->data().toString());
    // Posted even when the same language was picked again and LoadLanguage returned at once.
    PostLaserEvent(LE_DeviceOrUnitsChanged);
}

void MainWindow::LoadLanguage(const QString &code)
{
    // A repeated code touches neither the translators nor the preferences. The code is remembered
    // before the load is tried, so asking twice for a language without a catalogue tries it only
    // once.
    if (code == currentLanguage)
        return;
    currentLanguage = code;
    // Numbers are always typed and shown in the C locale.
    QLocale::setDefault(QLocale::c());
    LocaleSeparators::Reset();
    // Both translators are made on first use, belong to the window and are reused for later
    // languages.
    if (!programTranslator)
        programTranslator = new QTranslator(this);
    if (!toolkitTranslator)
        toolkitTranslator = new QTranslator(this);
    if (languagesFolder.isEmpty())
        languagesFolder = Languages::LanguagesFolder();
    // Only the program's own catalogue decides whether the language counts as loaded; a missing
    // toolkit catalogue is tolerated.
    const bool loaded = SwitchTranslator(*programTranslator, Languages::ProgramCataloguePath(languagesFolder, code));
    SwitchTranslator(*toolkitTranslator, Languages::ToolkitCataloguePath(languagesFolder, code));
    if (!loaded)
        qInfo().noquote() << QStringLiteral("No catalogue for the language") << code;
    Prefs *prefs = Prefs::Singleton();
    // English needs no catalogue, because the source texts are English. Any other code is stored
    // only after its catalogue loaded, so a failed choice leaves the saved language alone.
    if (prefs && (loaded || code == QLatin1String("en")))
        prefs->Language = code;
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && form->menuBar) {
        // This covers only what the form itself created. Widgets made in code get their texts one
        // by one below, each behind a null check because it may not exist yet.
        form->retranslateUi(this);
        if (recentMenu)
            recentMenu->setTitle(tr("&Recent Projects", "recent project files menu item name"));
        if (xyPosition) {
            xyPosition->SetLabels(tr("XPos"), tr("YPos"));
            xyPosition->SetUnitLabel(DistanceUnitLabel);
        }
        if (xySize) {
            xySize->SetLabels(tr("Width"), tr("Height"));
            xySize->SetUnitLabel(DistanceUnitLabel);
        }
        if (xyScale) {
            xyScale->SetLabels(QStringLiteral(" "), QStringLiteral(" "));
            xyScale->SetUnitLabel(QStringLiteral("%"));
        }
        if (neRotate)
            neRotate->SetLabel(tr("Rotate"));
        // The docks, in the order the window lists them.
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
        RetranslateDockingOptions();
        if (cbEnableRedLight)
            cbEnableRedLight->setText(tr("Enable Red Light"));
        if (owEditOrigin)
            owEditOrigin->Retranslate();
        if (textOptions)
            textOptions->Retranslate();
        // retranslateUi put the form's shortcuts back: the user's own win again.
        if (shortcuts)
            shortcuts->LoadHotkeys(SettingsFolder() + QStringLiteral("/hotkeys.json"));
    } else if (event->type() == QEvent::LocaleChange) {
        const QLocale system = QLocale::system();
        LocaleSeparators::Set(system.decimalPoint(), system.groupSeparator());
        // Returns at once if the system's language is the one already in use.
        LoadLanguage(Languages::SystemLanguageCode(QLocale::system().name()));
    }
    // The base class gets every event, including those handled above.
    QMainWindow::changeEvent(event);
}
