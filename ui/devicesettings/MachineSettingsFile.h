#pragma once

#include "CoreGui/laser/MachineSetting.h"
#include "core/prefs/BackupHandler.h"

#include <QJsonObject>
#include <QList>
#include <QString>

class Protocol;

// The controller settings files ("kxset"), the checks on values that come from a controller
// or a file, the write in steps that tells what the controller took, and the backups.
namespace MachineSettingsFile {

// "0x" and lowercase hexadecimal digits: 100 gives "0x64".
QString IdText(qint32 id);
// Base-16 with or without "0x"; false for anything else.
bool ParseId(const QString &text, qint32 &id);

// Why a value read from a controller or a file cannot be shown under its row (empty when
// it can): not a number where one is needed, not finite, or outside the row's range.
QString CheckValue(const MachineSettingDef &row, const QVariant &value);
// The row of an id, or null.
const MachineSettingDef *FindRow(const MachineSettingTable &table, qint32 id);
// The position of the last option whose value is value, 0 when none is.
int ChoicePosition(const MachineSettingDef &row, qint32 value);

// The file's JSON: "Name" (when not empty) and "Settings" in table order.
QJsonObject ToJson(const MachineSettingTable &table, const MachineSettingValues &values,
                   const QString &name);
// Writes the indented JSON whole or not at all (the old file stays on failure).
bool WriteJson(const QString &path, const QJsonObject &root);

// A value of a file as the backup description shows it: numbers with five decimals, a
// whole number without them; booleans and strings as they are.
QString ValueText(const QJsonValue &value);

// The outcome of a write: what the controller took and what it did not, by setting id.
struct WriteReport
{
    bool ok = false;
    QList<qint32> written;
    QList<qint32> notWritten;
};
// Writes the values in the protocol's steps, stopping at the first one refused. An empty
// map is handed to the protocol all the same.
WriteReport WriteInSteps(Protocol &protocol, const MachineSettingValues &values);
// "name, name": the rows among ids, in table order; "none" when there is no such row.
QString RowNames(const MachineSettingTable &table, const QList<qint32> &ids);

// Keeps at most 50 backups in folder: a new one named by the local time (the next free
// second when that name is taken, so no backup replaces another), then the oldest beyond
// 50 deleted. The path written, empty when nothing could be written.
QString WriteBackup(const QString &folder, const QJsonObject &root);

} // namespace MachineSettingsFile

// One device's controller settings backups, as the backup browser lists them.
class MachineBackupHandler : public BackupHandler
{
public:
    explicit MachineBackupHandler(const QString &deviceGuid);

    QString Describe(const QFileInfo &file) const override;
    QString LoadTitle() const override;
};
