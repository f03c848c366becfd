/*
 * Holds the rules for controller settings outside the dialog: checking a value against its row,
 * turning settings into JSON and back into ids or display text, and sending them in steps.
 * WriteBackup stores the JSON built by ToJson under a time-based name through WriteJson and thins
 * out old backups. The backup handler then lists that same folder and renders a chosen file as
 * HTML. Its functions keep no state of their own; the table and values come from the caller.
 */
#include "ui/devicesettings/MachineSettingsFile.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/FileRead.h"
#include "core/platform/Folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cmath>

namespace {

// The newest backup counts towards this number, as old ones are removed after it is written.
constexpr int kMaxBackups = 50;

bool IsNumber(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace MachineSettingsFile {
// Goes through unsigned so that negative ids get a plain hex form: 65537 becomes 0x10001 and -1
// becomes 0xffffffff, which ParseId turns back into -1.
QString IdText(qint32 id)
{
    return QStringLiteral("0x") + QString::number(quint32(id), 16);
}

// The digits are always read as hex, with or without the prefix, so "10" gives 16. On failure id
// is left untouched.
bool ParseId(const QString &text, qint32 &id)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok || t.isEmpty())
        return false;
    id = qint32(v);
    return true;
}

// Returns an empty text when the row can hold the value, otherwise the reason in the user's
// language. Headings and read-only texts always pass.
QString CheckValue(const MachineSettingDef &row, const QVariant &value)
{
    switch (row.type) {
    case MachineSettingDef::Bool:
        if (value.userType() == QMetaType::Bool)
            return QString();
        // Controllers may report a switch as a number; exactly 0 and 1 count, 2 does not.
        if (IsNumber(value) && (value.toDouble() == 0.0 || value.toDouble() == 1.0))
            return QString();
        return QCoreApplication::translate("MachineSettings", "not on or off");
    case MachineSettingDef::Integer:
    case MachineSettingDef::Real:
    case MachineSettingDef::Choice: {
        if (row.type == MachineSettingDef::Choice && value.userType() == QMetaType::Bool)
            return QString(); // one bit picking one of two choices
        if (!IsNumber(value))
            return QCoreApplication::translate("MachineSettings", "not a number");
        const double v = value.toDouble();
        // Comparisons with NaN are false, so it would slip through the range checks below.
        if (!std::isfinite(v))
            return QCoreApplication::translate("MachineSettings", "not a finite number");
        if (row.type == MachineSettingDef::Choice) {
            // Only the fit into 32 bits is checked, as choice values are qint32. A number missing
            // from the choice list still passes.
            if (v < -2147483648.0 || v > 2147483647.0)
                return QCoreApplication::translate("MachineSettings", "out of range");
            return QString();
        }
        double lo = row.minimum, hi = row.maximum;
        if (row.type == MachineSettingDef::Integer) {
            // Integer rows get whole limits, so 0.5 to 10.9 becomes 0 to 10.
            lo = std::trunc(lo);
            hi = std::trunc(hi);
        }
        // Limits count only if the maximum exceeds the minimum; a row with 0 and 0 accepts any
        // finite number.
        if (hi > lo && (v < lo || v > hi))
            return QCoreApplication::translate("MachineSettings", "outside %1 to %2").arg(lo).arg(hi);
        return QString();
    }
    default:
        return QString();
    }
}

// Headings are skipped because their id is a kind and could equal a setting's id. The result
// points into the table and is good only while that table is unchanged.
const MachineSettingDef *FindRow(const MachineSettingTable &table, qint32 id)
{
    for (const MachineSettingDef &row : table)
        if (row.type != MachineSettingDef::Heading && row.id == id)
            return &row;
    return nullptr;
}

// A value not in the list gives position 0, and among duplicates the last one wins.
int ChoicePosition(const MachineSettingDef &row, qint32 value)
{
    int at = 0;
    for (int i = 0; i < row.choices.size(); ++i)
        if (row.choices[i].value == value)
            at = i;
    return at;
}

// Follows the table's order and leaves out headings, read-only texts and settings without a value.
// Name is omitted when empty, and LoadSettingsJson turns down a file without it.
QJsonObject ToJson(const MachineSettingTable &table, const MachineSettingValues &values,
                   const QString &name)
{
    QJsonArray list;
    for (const MachineSettingDef &row : table) {
        if (row.type == MachineSettingDef::Heading || row.type == MachineSettingDef::ReadOnlyText
            || !values.contains(row.id))
            continue;
        const QVariant v = values.value(row.id);
        QJsonObject o;
        o.insert(QStringLiteral("ID"), IdText(row.id));
        o.insert(QStringLiteral("Desc"), row.label);
        switch (row.type) {
        case MachineSettingDef::Bool:
            o.insert(QStringLiteral("Value"), v.toBool());
            break;
        case MachineSettingDef::Integer:
            o.insert(QStringLiteral("Value"), v.toLongLong());
            break;
        case MachineSettingDef::Real:
            o.insert(QStringLiteral("Value"), v.toDouble());
            break;
        case MachineSettingDef::Choice: {
            // Stays null when the value matches no choice; the loader refuses such an entry
            // because it is not a text.
            QJsonValue choice = QJsonValue::Null;
            for (const MachineSettingChoice &c : row.choices) {
                if (c.value == v.toInt()) {
                    choice = c.text;
                    break;
                }
            }
            o.insert(QStringLiteral("Value"), choice);
            break;
        }
        default:
            continue;
        }
        list.append(o);
    }
    QJsonObject root;
    if (!name.isEmpty())
        root.insert(QStringLiteral("Name"), name);
    root.insert(QStringLiteral("Settings"), list);
    return root;
}

// QSaveFile writes to a temporary file and replaces the target in commit, so a failure leaves the
// old file whole. A failed write also makes commit return false, which is why its result is not
// checked separately.
bool WriteJson(const QString &path, const QJsonObject &root)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return file.commit();
}

QString ValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        // 12.5 becomes 12.50000 and stays so, while 12 becomes 12.00000 and loses its last six
        // characters, the point included.
        QString t = QString::number(value.toDouble(), 'f', 5);
        if (t.endsWith(QLatin1String(".00000")))
            t.chop(6);
        return t;
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::String:
        return value.toString();
    default:
        return QString();
    }
}

// Sends the protocol's steps in order and stops at the first failure. If the second of three steps
// fails, the keys of the first are in written and those of the second and third in notWritten.
WriteReport WriteInSteps(Protocol &protocol, const MachineSettingValues &values)
{
    WriteReport report;
    if (values.isEmpty()) {
        // The protocol is called even with nothing to write, and its answer decides ok.
        report.ok = protocol.WriteMachineSettings(values);
        return report;
    }
    const QVector<MachineSettingValues> steps = protocol.MachineSettingWriteSteps(values);
    report.ok = true;
    for (const MachineSettingValues &step : steps) {
        if (report.ok && !protocol.WriteMachineSettings(step))
            report.ok = false;
        (report.ok ? report.written : report.notWritten) += step.keys();
    }
    return report;
}

// Names come in table order, not in the order of the ids; an id without a row is left out.
QString RowNames(const MachineSettingTable &table, const QList<qint32> &ids)
{
    QStringList names;
    for (const MachineSettingDef &row : table)
        if (row.type != MachineSettingDef::Heading && ids.contains(row.id))
            names << row.label;
    return names.isEmpty() ? QCoreApplication::translate("MachineSettings", "none") : names.join(QStringLiteral(", "));
}

// Returns the new file's path, or an empty text if no backup was made. Old backups are removed
// only after the new one is on disk, so a failed write costs none.
QString WriteBackup(const QString &folder, const QJsonObject &root)
{
    QDateTime when = QDateTime::currentDateTime();
    QString path;
    for (int tries = 0; tries < 3600; ++tries) {
        path = QStringLiteral("%1/%2.kxset").arg(folder, when.toString(QStringLiteral("yyyyMMdd_hhmmss")));
        if (!QFile::exists(path))
            break;
        // Two backups in one second would share a name, so the second takes the next free second.
        // If all 3600 names are taken, the check below gives up instead of overwriting.
        when = when.addSecs(1);
    }
    if (QFile::exists(path) || !WriteJson(path, root))
        return QString();
    QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("*.kxset")}, QDir::Files, QDir::Name);
    // The names are fixed-width timestamps, so name order is age order. With 52 files, the first
    // two are removed.
    names.sort(Qt::CaseSensitive);
    for (int i = 0; i < names.size() - kMaxBackups; ++i)
        dir.remove(names[i]);
    return path;
}

} // namespace MachineSettingsFile

namespace {

QDir BackupDir(const QString &path)
{
    QDir dir(path);
    dir.setNameFilters({QStringLiteral("*.kxset")});
    dir.setFilter(QDir::Files);
    return dir;
}

} // namespace

MachineBackupHandler::MachineBackupHandler(const QString &deviceGuid)
    : BackupHandler(BackupDir(MachineSettingsBackupFolderFor(deviceGuid)))
{
}

// Builds the preview from the file itself. An unreadable or empty file shows just its creation
// time, and a damaged one the parse error.
QString MachineBackupHandler::Describe(const QFileInfo &file) const
{
    QString text = QCoreApplication::translate("MachineSettings", "<b>Backup Created:</b> %1\n\n").arg(BackupTimestampName(file));
    QByteArray bytes;
    if (!ReadFileWithin(file.absoluteFilePath(), kSettingsFileLimit, bytes, nullptr) || bytes.isEmpty())
        return text;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return text + QStringLiteral("Machine settings parse error:\n%1 %2")
                          .arg(error.errorString().toHtmlEscaped())
                          .arg(error.offset);
    text += QCoreApplication::translate("MachineSettings", "<h2>Settings:</h2>\n\n<ul>\n");
    const QJsonArray list = doc.object().value(QStringLiteral("Settings")).toArray();
    for (const QJsonValue &item : list) {
        const QJsonObject o = item.toObject();
        if (!o.contains(QStringLiteral("ID")) || !o.contains(QStringLiteral("Value")))
            continue;
        // Labels and values come from the file and go into HTML, so they are escaped to appear as
        // text rather than act as markup.
        text += QStringLiteral("<li><b>%1:</b> %2</li>\n")
                    .arg(o.value(QStringLiteral("Desc")).toString().toHtmlEscaped(),
                         MachineSettingsFile::ValueText(o.value(QStringLiteral("Value"))).toHtmlEscaped());
    }
    return text + QStringLiteral("</ul>\n");
}

QString MachineBackupHandler::LoadTitle() const
{
    return QCoreApplication::translate("MachineSettings", "Load Machine Settings Backup");
}
