#pragma once

#include <QString>
#include <QVector>

// The interface languages: the table of display names and the catalogues that lie in the
// program's own "languages" folder.
namespace Languages {

struct Entry
{
    const char *name; // UTF-8
    const char *code;
};

extern const Entry Table[];
extern const int TableSize;

struct Catalogue
{
    QString code;
    QString name;
    QString path;
};

// The program's "languages" folder (beside the executable).
QString LanguagesFolder();
// "KerfXpert_es-la.qm" -> "es-la"; "KerfXpert_pt_BR.qm" -> "pt_BR".
QString CodeFromFileName(const QString &fileName);
// The table's display name, else the toolkit's name of the locale's language.
QString DisplayName(const QString &code);
// The catalogues "KerfXpert_*.qm" of the folder, sorted by name ignoring case.
QVector<Catalogue> ListCatalogues(const QString &folder);
// The system locale's name cut at its last "_" ("de_DE" -> "de", "C" -> "").
QString SystemLanguageCode(const QString &localeName);

// The program's catalogue of a code; the toolkit's catalogue is looked for in the
// languages folder and in the toolkit's own translations folder, never the working folder.
// Codes that could leave the folder give an empty path.
QString ProgramCataloguePath(const QString &folder, const QString &code);
QString ToolkitCataloguePath(const QString &folder, const QString &code);

} // namespace Languages
