#pragma once

#include "ui/mainwindow/WindowController.h"

#include <QCoreApplication>
#include <QMap>

class QAction;
class QTranslator;

// The Language menu and loading a language's catalogues.
class LanguageController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
public:
    explicit LanguageController(WindowFrame &frame) : WindowController(frame) {}

    void BuildLanguageMenu();
    void LoadLanguage(const QString &code);
    // The preferences' language (the system's when none was chosen), loaded and checked.
    void ApplyPreferredLanguage();
    void CheckLanguageAction(const QString &code);
    QString CurrentLanguage() const { return currentLanguage; }
    // The folder BuildLanguageMenu lists (the program's "languages" folder unless set).
    void SetLanguagesFolder(const QString &folder) { languagesFolder = folder; }
    QMap<QString, QAction *> LanguageActions() const { return languageActions; }

private:
    void slotLanguageChanged(QAction *action);

    QString languagesFolder;
    QString currentLanguage;
    QMap<QString, QAction *> languageActions;
    QTranslator *programTranslator = nullptr;
    QTranslator *toolkitTranslator = nullptr;
};
