#include "laser/galvo/EZCadConfig.h"
#include "laser/galvo/GalvoCorrectionFile.h"

#include "core/geometry/DebugFlag.h"
#include "core/platform/Folders.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>
#include <QUuid>

#include <cmath>

namespace {

void Log(const QString &text)
{
    qCDebug(lcKerfXpert).noquote() << text;
}

// The lines of a text file of at most the size limit; false when it cannot be opened
// or is larger (tooLarge set).
bool ReadLines(const QString &path, QStringList &lines, bool &tooLarge)
{
    tooLarge = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = file.read(EZCadConfig::MaxTextFileSize + 1);
    if (bytes.size() > EZCadConfig::MaxTextFileSize) {
        tooLarge = true;
        return false;
    }
    QTextStream in(bytes);
    while (!in.atEnd())
        lines << in.readLine();
    return true;
}

QString TooLargeText(const QString &path)
{
    return QCoreApplication::translate("EZCadConfig", "%1 is larger than %2 KB and was not read.")
        .arg(QDir::toNativeSeparators(path))
        .arg(EZCadConfig::MaxTextFileSize / 1024);
}

// Six ASCII letters or digits from a fresh UUID.
QString RandomPrefix()
{
    QString text = QString::fromLatin1(QUuid::createUuid().toString().toUtf8().toBase64());
    text.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")));
    if (text.size() > 6)
        text = text.mid(int(QRandomGenerator::global()->bounded(text.size() - 6)), 6);
    return text;
}

} // namespace

bool EZCadConfig::ImportEZCadConfig()
{
    corEnabled = corReady = false;
    corCopyPath.clear();
    lastError.clear();
    QStringList lines;
    bool tooLarge = false;
    if (!ReadLines(configPath, lines, tooLarge)) {
        if (tooLarge)
            lastError = TooLargeText(configPath);
        Log(QStringLiteral("Invalid EZCad Config!"));
        return false;
    }
    QMap<QString, QString> recorded;
    bool inSection = false;
    for (const QString &line : qAsConst(lines)) {
        if (!inSection) {
            inSection = line.startsWith(sectionHeader);
            continue;
        }
        const QStringList parts = line.trimmed().split(QLatin1Char('='));
        if (parts.size() == 2)
            recorded.insert(parts[0], parts[1]);
    }
    if (!inSection) {
        Log(QStringLiteral("Invalid EZCad Config!"));
        return false;
    }
    values.clear();
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        bool ok = false;
        const float number = it.value().toFloat(&ok);
        if (ok)
            values.insert(it.key(), number);
        else if (it.key() == QLatin1String("CORFILE"))
            values.insert(it.key(), it.value());
    }
    ReadParamLibrary();
    return true;
}

void EZCadConfig::ReadParamLibrary()
{
    QStringList lines;
    bool tooLarge = false;
    if (!ReadLines(paramLibPath, lines, tooLarge)) {
        if (tooLarge)
            lastError = TooLargeText(paramLibPath);
        Log(QStringLiteral("Couldn't open %1 for reading").arg(paramLibPath));
        return;
    }
    QMap<QString, QMap<QString, QVariant>> sections;
    QString section = QStringLiteral("untitled");
    for (const QString &raw : qAsConst(lines)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        bool ok = false;
        const double number = parts[1].toDouble(&ok);
        sections[section].insert(parts[0], ok ? QVariant(number) : QVariant(parts[1]));
    }
    if (!sections.contains(QStringLiteral("Default")))
        return;
    const QMap<QString, QVariant> &d = sections[QStringLiteral("Default")];
    const auto number = [&d](const char *key, double fallback) {
        const QVariant v = d.value(QLatin1String(key));
        bool ok = false;
        const double n = v.toDouble(&ok);
        return ok && v.type() == QVariant::Double && std::isfinite(n) ? n : fallback;
    };
    const auto integer = [&number](const char *key, int fallback) {
        const double n = number(key, fallback);
        return n >= -2147483648.0 && n <= 2147483647.0 ? int(n) : fallback;
    };
    values.insert(QStringLiteral("Default_LaserOn_TC"), integer("STARTTC", 100));
    values.insert(QStringLiteral("Default_LaserOff_TC"), integer("LASEROFFTC", 100));
    values.insert(QStringLiteral("Default_End_TC"), integer("ENDTC", 100));
    values.insert(QStringLiteral("Default_Polygon_TC"), integer("POLYTC", 100));
    values.insert(QStringLiteral("Default_JumpSpeed"), float(number("JUMPSPEED", 4000)));
    values.insert(QStringLiteral("Default_MinJumpDelay"), integer("m_nMinJumpDelayTCUs", 100));
    values.insert(QStringLiteral("Default_MaxJumpDelay"), integer("m_nMaxJumpDelayTCUs", 200));
    values.insert(QStringLiteral("Default_MaxJumpDistance"), float(number("m_dJumpLengthLimit", 10)));
}

void EZCadConfig::LoadCorrectionFile()
{
    corEnabled = corInvalid = corReady = corTooLarge = false;
    const QString enableKey = QStringLiteral("ENABLECORFILE");
    const QString fileKey = QStringLiteral("CORFILE");
    if (!values.contains(fileKey) || !values.contains(enableKey)
        || values.value(enableKey).toDouble() == 0.0)
        return;
    corEnabled = true;
    corSourcePath = values.value(fileKey).toString();
    const QFileInfo source(corSourcePath);
    corFileName = source.fileName();
    if (!source.isFile())
        return; // "cannot be located" note
    // The named file is only read; it is checked before a copy is kept.
    if (source.size() > GalvoCorrectionFile::MaxFileSize) {
        corTooLarge = true;
        return;
    }
    GalvoCorrectionFile check;
    check.SetPath(corSourcePath);
    QVector<quint16> t1, t2;
    if (!check.IsValid() || (check.HasTable() && !check.GetTables(t1, t2))) {
        corInvalid = true;
        return;
    }
    const QString folder = QFileInfo(SettingsFolder()).absoluteFilePath();
    QDir().mkpath(folder);
    corCopyPath = folder + QLatin1Char('/') + RandomPrefix() + QLatin1Char('_') + corFileName;
    if (!QFile::copy(corSourcePath, corCopyPath)) {
        corCopyPath.clear();
        return;
    }
    GalvoCorrectionFile copy;
    copy.SetPath(corCopyPath);
    corReady = copy.IsValid();
    if (corReady) {
        corFieldSize = float(copy.fieldSize);
    } else {
        corInvalid = true;
        QFile::remove(corCopyPath);
        corCopyPath.clear();
    }
}
