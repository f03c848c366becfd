// The Language menu and loading a language.
#include "ui/mainwindow/LanguageController.h"


#include "core/base/LaserEvent.h"
#include "core/base/LocaleSeparators.h"
#include "core/platform/Folders.h"
#include "core/platform/Languages.h"
#include "core/prefs/Prefs.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

namespace {

// Removes the translator, loads the file into it and installs it again only when that
// worked.
bool SwitchTranslator(QTranslator &translator, const QString &path)
{
    // Removed before the attempt, so a missing or unreadable catalogue also takes the previous
    // language away, and texts then appear as written in the source.
    QCoreApplication::removeTranslator(&translator);
    if (path.isEmpty() || !translator.load(path))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

} // namespace

void LanguageController::BuildLanguageMenu()
{
    QMenu *menu = ctx.Form().menuLanguage;
    if (!menu)
        return;
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    // Triggered is emitted when the user picks an entry, not by setChecked, so marking an entry
    // from CheckLanguageAction doesn't load a language.
    connect(group, &QActionGroup::triggered, this, [this](QAction *action) { slotLanguageChanged(action); });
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
    // Marks the system's language at first. ApplyPreferredLanguage moves the mark, but only if it
    // runs after the menu is built, since the map of actions is empty until then.
    CheckLanguageAction(system);
}

void LanguageController::CheckLanguageAction(const QString &code)
{
    // A code without an entry gives null, and the present mark stays. Otherwise the exclusive
    // group clears the old mark.
    if (QAction *action = languageActions.value(code))
        action->setChecked(true);
}

void LanguageController::slotLanguageChanged(QAction *action)
{
    if (!action)
        return;
    LoadLanguage(action->data().toString());
    // Posted even when the language picked is already the current one and LoadLanguage returned at
    // once.
    PostLaserEvent(LE_DeviceOrUnitsChanged);
}

void LanguageController::ApplyPreferredLanguage()
{
    const Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    const QString code =
        prefs->Language.isEmpty() ? Languages::SystemLanguageCode(QLocale::system().name()) : prefs->Language;
    LoadLanguage(code);
    CheckLanguageAction(code);
}

void LanguageController::LoadLanguage(const QString &code)
{
    // The current language starts out empty, so an empty code also ends here.
    if (code == currentLanguage)
        return;
    // Recorded before loading, so a code whose catalogue is missing still counts as current and
    // asking for it again does nothing.
    currentLanguage = code;
    // Numbers are always typed and shown in the C locale.
    QLocale::setDefault(QLocale::c());
    LocaleSeparators::Reset();
    if (!programTranslator)
        programTranslator = new QTranslator(this);
    if (!toolkitTranslator)
        toolkitTranslator = new QTranslator(this);
    if (languagesFolder.isEmpty())
        languagesFolder = Languages::LanguagesFolder();
    // Only the program's catalogue decides whether the language counts as loaded; a missing
    // toolkit catalogue is ignored. Qt searches the translator installed last first, so the
    // toolkit's is asked before the program's.
    const bool loaded = SwitchTranslator(*programTranslator, Languages::ProgramCataloguePath(languagesFolder, code));
    SwitchTranslator(*toolkitTranslator, Languages::ToolkitCataloguePath(languagesFolder, code));
    if (!loaded)
        qInfo().noquote() << QStringLiteral("No catalogue for the language") << code;
    Prefs *prefs = Prefs::Singleton();
    // A language that could not be loaded is not stored, so the earlier preference survives.
    // English is stored even without a catalogue.
    if (prefs && (loaded || code == QLatin1String("en")))
        prefs->Language = code;
}
