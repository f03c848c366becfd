/*
 * Finds translation catalogues and names their languages. ListCatalogues takes the code out of
 * each file name, drops codes that fail IsPlainCode and looks up a display name for the rest. The
 * two path functions go the other way, from a code to a file, and apply the same check before the
 * code becomes part of a path.
 */
#include "core/platform/Languages.h"

#include "core/platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>

namespace Languages {

// Codes are compared exactly, including case, with the part of the file name after its first "_".
const Entry Table[] = {
    {"English", "en"},
    {"العربية (Arabic)", "ar"},
    {"Čeština (Czech)", "cs"},
    {"Dansk (Danish)", "da"},
    {"Deutsch (German)", "de"},
    {"Ελληνικά (Greek)", "el"},
    {"Español (Spanish)", "es-es"},
    {"Español (Latin American)", "es-la"},
    {"Suomi (Finnish)", "fi"},
    {"Français (French)", "fr"},
    {"עברית (Hebrew)", "he"},
    {"Magyar (Hungarian)", "hu"},
    {"Italiano (Italian)", "it"},
    {"日本語 (Japanese)", "ja"},
    {"한국어 (Korean)", "ko"},
    {"Nederlands (Dutch)", "nl"},
    {"Norsk (Norwegian)", "no"},
    {"Język Polski (Polish)", "pl"},
    {"Português (Portuguese)", "pt"},
    {"Русский (Russian)", "ru"},
    {"Slovenski Jezik (Slovenian)", "sl"},
    {"Svenska (Swedish)", "sv"},
    {"Türkçe (Turkish)", "tr"},
    {"汉语 (Simplified Chinese)", "zh-cn"},
    {"漢語 (Traditional Chinese)", "zh-tw"},
};
const int TableSize = int(sizeof(Table) / sizeof(Table[0]));

namespace {

// Letters, digits, "-" and "_" only: a code is part of a file name in a fixed folder.
bool IsPlainCode(const QString &code)
{
    // Dots and slashes don't match, so a code can't lead to another folder. An empty code fails as
    // well.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,20}$"));
    return plain.match(code).hasMatch();
}

} // namespace

QString LanguagesFolder()
{
    return ApplicationFolder() + QStringLiteral("/languages");
}

QString CodeFromFileName(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? fileName.left(dot) : fileName;
    // The first "_" ends the program name, so a code may contain more of them. Without one the
    // code is empty and ListCatalogues skips the file.
    const int us = base.indexOf(QLatin1Char('_'));
    return us >= 0 ? base.mid(us + 1) : QString();
}

QString DisplayName(const QString &code)
{
    for (int i = 0; i < TableSize; ++i)
        if (code == QLatin1String(Table[i].code))
            return QString::fromUtf8(Table[i].name);
    // "pt_BR" has no table entry, so it is named by its language alone, "Portuguese".
    return QLocale::languageToString(QLocale(code).language());
}

QVector<Catalogue> ListCatalogues(const QString &folder)
{
    QVector<Catalogue> out;
    const QDir dir(folder);
    if (!dir.exists())
        return out;
    const QStringList names = dir.entryList({QStringLiteral("KerfXpert_*.qm")}, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        const QString code = CodeFromFileName(name);
        if (!IsPlainCode(code))
            continue;
        out.push_back({code, DisplayName(code), dir.absoluteFilePath(name)});
    }
    return out;
}

QString SystemLanguageCode(const QString &localeName)
{
    // Cutting at the last "_" keeps a script part: "zh_Hans_CN" becomes "zh_Hans".
    const int us = localeName.lastIndexOf(QLatin1Char('_'));
    return us >= 0 ? localeName.left(us) : QString();
}

QString ProgramCataloguePath(const QString &folder, const QString &code)
{
    if (!IsPlainCode(code) || folder.isEmpty())
        return QString();
    // The two-argument arg() fills both places in one pass, so a "%1" inside the folder name is
    // left alone. The file may not exist; ToolkitCataloguePath does check that.
    return QStringLiteral("%2/KerfXpert_%1.qm").arg(code, folder);
}

QString ToolkitCataloguePath(const QString &folder, const QString &code)
{
    if (!IsPlainCode(code))
        return QString();
    const QString name = QStringLiteral("qt_%1.qm").arg(code);
    // The program's own folder comes first, so a catalogue there wins over the toolkit's copy.
    for (const QString &dir : {folder, QLibraryInfo::location(QLibraryInfo::TranslationsPath)}) {
        // An empty folder would turn into a path at the root, and a relative one would depend on
        // the working folder.
        if (dir.isEmpty() || QFileInfo(dir).isRelative())
            continue;
        const QString path = dir + QLatin1Char('/') + name;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace Languages
