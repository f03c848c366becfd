#pragma once

#include "CoreGui/laser/MachineSetting.h"

#include <QDialog>
#include <QMap>

class Protocol;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class QVBoxLayout;
class SettingsPropertyTree;

// Edits the settings stored in the controller itself, through the current protocol's
// settings table: read, edit, write only what changed (after a backup of what the
// controller held), save to and load from files, load a backup, calibrate an axis.
class MachineSettings : public QDialog
{
    Q_OBJECT

public:
    explicit MachineSettings(QWidget *parent = nullptr);

    void SetProtocol(Protocol *p) { protocol = p; }

    // Writes the edited values (or the values as read) to a settings file; false when the
    // file could not be written, which then stays as it was.
    bool SettingsToJson(const QString &path, bool rememberFolder, bool asRead);
    // Reads the controller again, then puts the file's settings onto the editor.
    void LoadSettingsJson(const QString &path);
    // A backup of the values as read. False when one was due and could not be written.
    bool SaveBackup();
    // The backup made by the last SaveBackup, empty when none was.
    QString LastBackupPath() const { return lastBackup; }

    const MachineSettingTable &Table() const { return table; }
    const MachineSettingValues &Values() const { return values; }
    const MachineSettingValues &AsRead() const { return asRead; }
    bool HasChanges() const;

    // Set at start; cleared for the rest of the run once the user accepts the warning.
    static bool vendorWarning;

    QVBoxLayout *verticalLayout = nullptr;
    SettingsPropertyTree *widget = nullptr;
    QLabel *lblStatus = nullptr;
    QGridLayout *gridLayout = nullptr;
    QPushButton *pbSave = nullptr;
    QPushButton *pbCalibrate = nullptr;
    QPushButton *pbRead = nullptr;
    QPushButton *pbLoad = nullptr;
    QPushButton *pbLoadBackup = nullptr;
    QPushButton *pbWrite = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_pbRead_clicked();
    void on_pbWrite_clicked();
    void on_pbCalibrate_clicked();
    void valueChanged(qint32 id, const QVariant &value);
    void expanded(QTreeWidgetItem *item);
    void on_pbSave_clicked();
    void on_pbLoad_clicked();
    void on_pbLoadBackup_clicked();

public:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetupUi();
    void BuildTree();
    void SetStatus(const QString &text);
    void FileButtonsEnabled(bool on);
    // Writes the values and reports in the status line; the settings the controller took
    // count as read from then on.
    void WriteAndReport(const MachineSettingValues &out);
    QString DeviceGuid() const;

    Protocol *protocol = nullptr;
    MachineSettingTable table;
    MachineSettingValues values;
    MachineSettingValues asRead;
    QMap<qint32, bool> changed;
    QTreeWidgetItem *guardedGroup = nullptr;
    QString lastBackup;
    bool firstShow = true;
};
