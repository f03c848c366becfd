#include "core/platform/FileAssociation.h"

#include "core/platform/XdgFolders.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

const char kProjectMimeType[] = "application/x-kerfxpert-project";
const char kDesktopEntryName[] = "kerfxpert.desktop";
const char kMimePackageName[] = "kerfxpert.xml";

namespace {

const char *const kProjectSuffixes[] = {"kxpt", "kxpt2"};
constexpr int kCacheToolTimeoutMs = 10000;

void Log(QStringList *log, const QString &line)
{
    qCDebug(lcKerfXpert).noquote() << line;
    if (log)
        log->append(line);
}

// Entry text on one log line.
QString OneLine(const QByteArray &text)
{
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return s;
}

// The user's default program for the project type, from the first mimeapps.list that names one.
QString UserChoice()
{
    QFile f(XdgConfigHome() + QStringLiteral("/mimeapps.list"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    in.setCodec("UTF-8");
    bool inDefaults = false;
    const QString key = QString::fromLatin1(kProjectMimeType);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inDefaults = line == QLatin1String("[Default Applications]");
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inDefaults && eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

bool RunCacheTool(const char *tool, const QString &folder)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {folder});
    if (!p.waitForFinished(kCacheToolTimeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

bool IsProjectFileName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const char *s : kProjectSuffixes) {
        if (suffix.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool RunsFromBuildFolder(const QString &program)
{
    QDir dir = QFileInfo(program).absoluteDir();
    for (;;) {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("CMakeCache.txt"))))
            return true;
        if (!dir.cdUp())
            return false;
    }
}

QString DesktopExecQuoted(const QString &program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The value itself is a desktop-entry string, in which a backslash is escaped again;
    // a percent sign would start a field code.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // A raw line break would end the key; strings carry these as escapes.
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    quoted.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    quoted.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray MimePackageContent()
{
    QByteArray xml;
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"";
    xml += kProjectMimeType;
    xml += "\">\n"
           "    <comment>KerfXpert project</comment>\n"
           "    <sub-class-of type=\"text/plain\"/>\n";
    for (const char *s : kProjectSuffixes)
        xml += QByteArray("    <glob pattern=\"*.") + s + "\"/>\n";
    xml += "  </mime-type>\n"
           "</mime-info>\n";
    return xml;
}

QByteArray DesktopEntryContent(const QString &program)
{
    QByteArray d;
    d += "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=KerfXpert\n"
         "Comment=Laser design and control\n";
    d += "Exec=" + DesktopExecQuoted(program).toUtf8() + " %f\n";
    d += "Terminal=false\n"
         "Categories=Graphics;Engineering;\n";
    d += QByteArray("MimeType=") + kProjectMimeType + ";\n";
    return d;
}

bool SetAssociationEntry(const QString &path, const QByteArray &content, QStringList *log)
{
    bool existed = false;
    QByteArray old;
    QFile f(path);
    if (f.exists()) {
        if (f.open(QIODevice::ReadOnly)) {
            existed = true;
            old = f.readAll();
            f.close();
            if (old == content) {
                Log(log, QStringLiteral("RegSet( '") + path + QStringLiteral("', '") + OneLine(content)
                             + QStringLiteral("' ): already correct"));
                return false;
            }
        } else {
            Log(log, QStringLiteral("Error: RegGetValue( ") + path + QStringLiteral(" ): ") + f.errorString());
        }
    }

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        Log(log, QStringLiteral("Error: RegCreateKeyEx( %1 ): %2").arg(path, QStringLiteral("cannot create ") + folder));
        return true;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        Log(log, QStringLiteral("Error: RegSetValueEx( %1 ): %2").arg(path, out.errorString()));
    }
    if (!existed)
        Log(log, QStringLiteral("RegSet( %1 ): set to \"%2\"").arg(path, OneLine(content)));
    else
        Log(log, QStringLiteral("RegSet( %1 ): changed \"%2\" to \"%3\"").arg(path, OneLine(old), OneLine(content)));
    return true;
}

FileAssociationResult RepairFileAssociation()
{
    FileAssociationResult r;
    r.userChoice = UserChoice();
    if (r.userChoice.isEmpty())
        Log(&r.log, QStringLiteral("no old user association found"));
    else
        Log(&r.log, QStringLiteral("user association kept: ") + r.userChoice);

    const QString dataHome = XdgDataHome();
    const QString mimeFolder = dataHome + QStringLiteral("/mime");
    const QString appsFolder = dataHome + QStringLiteral("/applications");
    if (SetAssociationEntry(mimeFolder + QStringLiteral("/packages/") + QLatin1String(kMimePackageName),
                            MimePackageContent(), &r.log))
        ++r.changed;
    if (SetAssociationEntry(appsFolder + QLatin1Char('/') + QLatin1String(kDesktopEntryName),
                            DesktopEntryContent(QCoreApplication::applicationFilePath()), &r.log))
        ++r.changed;

    if (r.changed > 0) {
        const bool mime = RunCacheTool("update-mime-database", mimeFolder);
        const bool apps = RunCacheTool("update-desktop-database", appsFolder);
        r.notified = mime || apps;
    }
    return r;
}
