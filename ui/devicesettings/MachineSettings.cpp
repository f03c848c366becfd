/*
 * Drives the dialog that edits the settings held in a laser controller. A read asks the protocol
 * for the setting table and the values, drops each value its row cannot hold and builds the tree
 * from the rest. Edits then land in values and are flagged in changed, while asRead keeps the
 * controller's side for backups. A write makes a backup first, sends the flagged settings with
 * their parents and moves what the controller took into asRead. Loading a file and finishing a
 * calibration both go through a fresh read. The protocol has to be set before the first read.
 */
#include "ui/devicesettings/MachineSettings.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/FileRead.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "ui/devicesettings/CalibrateAxis.h"
#include "ui/devicesettings/MachineSettingsFile.h"
#include "ui/devicesettings/SettingsPropertyTree.h"
#include "ui/platform/FileDialog.h"
#include "ui/settings/BackupBrowser.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace MSF = MachineSettingsFile;

bool MachineSettings::vendorWarning = true;

// SetupUi comes first because the connections need the tree it creates.
MachineSettings::MachineSettings(QWidget *parent) : QDialog(parent)
{
    SetupUi();
    connect(widget, &SettingsPropertyTree::valueChanged, this, &MachineSettings::valueChanged);
    connect(widget, &QTreeWidget::itemExpanded, this, &MachineSettings::expanded);
    pbLoad->setEnabled(true);
    // values is empty until a read succeeds, so there is nothing to save yet.
    pbSave->setEnabled(false);
    // The first read runs from the dialog's own event loop, once the opener set the protocol.
    QTimer::singleShot(0, this, &MachineSettings::on_pbRead_clicked);
}

// Builds the widgets by hand. The buttons get their click handlers through their object names, so
// a button's name and its on_..._clicked slot have to be renamed together.
void MachineSettings::SetupUi()
{
    setObjectName(QStringLiteral("MachineSettings"));
    resize(485, 605);
    setWindowTitle(tr("Machine Settings"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    widget = new SettingsPropertyTree(this);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout->addWidget(widget, 1);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    verticalLayout->addWidget(lblStatus);
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    auto button = [this](const char *name, const QString &text, const QString &tip, int row, int col) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        if (!tip.isEmpty())
            b->setToolTip(tip);
        // Push buttons in a QDialog are auto-default, so Enter pressed in an editor could click
        // one of these, Write included. Turning that off leaves Enter to the button box.
        b->setAutoDefault(false);
        gridLayout->addWidget(b, row, col);
        return b;
    };
    pbSave = button("pbSave", tr("Save to File"), tr("Save settings to disk"), 0, 1);
    pbCalibrate = button("pbCalibrate", tr("Calibrate Axis"), tr("Adjust axis step lengths automatically"), 0, 2);
    pbRead = button("pbRead", tr("Read"), tr("Read settings from the controller"), 0, 3);
    pbLoad = button("pbLoad", tr("Load from File"), tr("Load settings from a saved file"), 1, 1);
    pbLoadBackup = button("pbLoadBackup", tr("Load from Backup"), QString(), 1, 2);
    pbWrite = button("pbWrite", tr("Write"), tr("Write settings to the controller"), 1, 3);
    verticalLayout->addLayout(gridLayout);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(pbCalibrate, pbRead);
    setTabOrder(pbRead, pbWrite);
    // Looks up child objects by name, so it must run after every button exists and has its name.
    // Run earlier, it would leave the clicks unconnected.
    QMetaObject::connectSlotsByName(this);
}

void MachineSettings::SetStatus(const QString &text)
{
    lblStatus->setText(text);
}

// Covers the three file buttons only. Write and Calibrate are switched separately in
// on_pbRead_clicked, and Read stays enabled so that a failed read can be tried again.
void MachineSettings::FileButtonsEnabled(bool on)
{
    pbSave->setEnabled(on);
    pbLoad->setEnabled(on);
    pbLoadBackup->setEnabled(on);
}

// Goes by the flags, not by comparing values with asRead: a setting changed from 5 to 6 and back
// to 5 still counts as a change until it is written or read again.
bool MachineSettings::HasChanges() const
{
    for (bool on : changed)
        if (on)
            return true;
    return false;
}

// An empty result means that no device is selected. SaveBackup then makes no backup, and
// on_pbLoadBackup_clicked refuses to open the browser.
QString MachineSettings::DeviceGuid() const
{
    const DeviceProfile *device = App().CurrentDeviceProfile;
    return device ? device->GUID : QString();
}

// Throws away all edits and starts over from the controller. The buttons go off first and come
// back on only near the end, so each early return leaves them disabled. Callers tell success from
// failure by whether values is empty.
void MachineSettings::on_pbRead_clicked()
{
    FileButtonsEnabled(false);
    // Writing and calibrating need settings the controller gave.
    pbWrite->setEnabled(false);
    pbCalibrate->setEnabled(false);
    if (!protocol)
        return;
    // With values empty, valueChanged ignores any signal the tree may send while it is being
    // cleared, so no stale edit can be flagged.
    table.clear();
    values.clear();
    asRead.clear();
    changed.clear();
    // Points at an item of the tree about to be cleared, and expanded() compares against it.
    // BuildTree sets it again if the new table has a guarded group.
    guardedGroup = nullptr;
    widget->ClearSettings();
    protocol->GetMachineSettingsTable(table);
    if (!protocol->ReadMachineSettings(values)) {
        // A read that fails halfway may have filled in some values. They are dropped, since an
        // empty map is what LoadSettingsJson takes as a failed read.
        values.clear();
        SetStatus(tr("Communication with controller failed"));
        return;
    }
    if (table.isEmpty() || values.isEmpty()) {
        SetStatus(tr("No controller settings returned"));
        return;
    }
    // The controller's answers are outside input: a value its row cannot hold is left out,
    // so it is neither shown (an editor would change it) nor ever written back.
    QStringList refused;
    for (const MachineSettingDef &row : qAsConst(table)) {
        if (row.type == MachineSettingDef::Heading || !values.contains(row.id))
            continue;
        const QString why = MSF::CheckValue(row, values.value(row.id));
        if (why.isEmpty())
            continue;
        refused << QStringLiteral("%1 (%2: %3)").arg(row.label, values.value(row.id).toString(), why);
        values.remove(row.id);
    }
    // Copied after the refused values are gone, so both maps start equal and a refused value does
    // not reach a backup either.
    asRead = values;
    FileButtonsEnabled(true);
    pbWrite->setEnabled(true);
    pbCalibrate->setEnabled(true);
    BuildTree();
    QString status = tr("Controller settings read successfully");
    if (!refused.isEmpty())
        status += QLatin1Char('\n') + tr("Refused and not shown: %1").arg(refused.join(QStringLiteral("; ")));
    SetStatus(status);
}

// Walks the table in order: a heading opens a group, and the settings after it go into that group
// until the next heading. The order of the rows therefore decides where a setting appears.
void MachineSettings::BuildTree()
{
    QTreeWidgetItem *group = nullptr;
    QTreeWidgetItem *guarded = nullptr;
    QList<QTreeWidgetItem *> open;
    for (const MachineSettingDef &row : qAsConst(table)) {
        if (row.type == MachineSettingDef::Heading) {
            // A heading's id is a kind, not a setting id. Zero or more is an ordinary group, -2 is
            // the guarded vendor group, and any other negative id is added with the guarded group
            // as its second argument, which is null if no -2 heading came before it.
            if (row.id >= 0) {
                group = widget->AddGroup(row.label, nullptr);
                open << group;
            } else if (row.id == -2) {
                group = guarded = guardedGroup = widget->AddGroup(row.label, nullptr);
                // Before the warning is accepted the guarded group stays closed, so the user has
                // to open it and thereby runs expanded().
                if (!vendorWarning)
                    open << group;
            } else {
                group = widget->AddGroup(row.label, guarded);
                open << group;
            }
            continue;
        }
        // Skips settings the controller did not report and those refused during the read.
        if (!values.contains(row.id))
            continue;
        QVariant shown = values.value(row.id);
        // The editor works with a position in the choice list, the controller with the choice's
        // own value. With choices valued 4 and 7, a stored 7 is shown as position 1; valueChanged
        // turns it back.
        if (row.type == MachineSettingDef::Choice)
            shown = MSF::ChoicePosition(row, values.value(row.id).toInt());
        widget->AddSetting(row, shown, group);
    }
    // Opening an item from code emits itemExpanded just as a click does. Blocking the tree's
    // signals keeps expanded() from running for groups opened here.
    const QSignalBlocker block(widget);
    for (QTreeWidgetItem *item : open)
        item->setExpanded(true);
}

// Takes an edit from the tree into values and flags it. asRead is left alone, so a backup made
// later still holds what the controller had before the edit.
void MachineSettings::valueChanged(qint32 id, const QVariant &value)
{
    if (!values.contains(id))
        return;
    const MachineSettingDef *row = MSF::FindRow(table, id);
    if (!row)
        return;
    // Edits arrive as a switch, a whole number or a real number. Anything else, such as text, is
    // dropped before it can replace a value meant for the controller.
    const int type = value.userType();
    if (type != QMetaType::Bool && type != QMetaType::Int && type != QMetaType::Double)
        return;
    QVariant stored = value;
    if (row->type == MachineSettingDef::Choice) {
        const int at = value.toInt();
        // The position comes from the editor and is used as an index, so -1 or a position past the
        // end is ignored.
        if (at < 0 || at >= row->choices.size())
            return;
        stored = row->choices[at].value;
    }
    values[id] = stored;
    changed[id] = true;
    SetStatus(tr("Controller settings changed"));
}

// Sends the flagged settings only. The backup comes before everything else, and if it was due but
// failed the controller is not touched and the edits stay flagged.
void MachineSettings::on_pbWrite_clicked()
{
    if (!protocol)
        return;
    if (!SaveBackup()) {
        SetStatus(tr("The controller's settings could not be backed up to %1; nothing was written.")
                      .arg(MachineSettingsBackupFolderFor(DeviceGuid())));
        return;
    }
    if (table.isEmpty() || values.isEmpty())
        return;
    MachineSettingValues out;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        if (!it.value() || !values.contains(it.key()))
            continue;
        out.insert(it.key(), values.value(it.key()));
        // The upper 16 bits of an id name its parent setting. For 0x50003 the shift gives 5, and
        // if the controller reported setting 5 its value goes out too, even if unedited. Ids below
        // 0x10000 give 0 and have no parent.
        const qint32 parent = it.key() >> 16;
        if (parent != 0 && values.contains(parent))
            out.insert(parent, values.value(parent));
    }
    WriteAndReport(out);
}

void MachineSettings::WriteAndReport(const MachineSettingValues &out)
{
    const MSF::WriteReport report = MSF::WriteInSteps(*protocol, out);
    // After a partly failed write only the accepted settings become the new baseline. The others
    // stay flagged, so the next Write sends them again and done() still sees changes. A parent
    // that was sent along may carry no flag, and removing it then does nothing.
    for (qint32 id : report.written) {
        asRead[id] = out.value(id);
        changed.remove(id);
    }
    if (report.ok) {
        changed.clear();
        asRead = values;
        SetStatus(tr("Controller settings written successfully"));
        return;
    }
    QString status = tr("Controller settings failed to write");
    // With nothing to send, both lists would only read "none", so they are left out.
    if (!out.isEmpty())
        status += QLatin1Char('\n') + tr("Written: %1").arg(MSF::RowNames(table, report.written))
            + QLatin1Char('\n') + tr("Not written: %1").arg(MSF::RowNames(table, report.notWritten));
    SetStatus(status);
}

// Asks once before the guarded group may stay open. The item has already opened when this runs, so
// refusing means closing it again; accepting clears the static flag, which covers later reads and
// other instances of the dialog too.
void MachineSettings::expanded(QTreeWidgetItem *item)
{
    if (!vendorWarning || !item || item != guardedGroup)
        return;
    AskYesNoOptions ask;
    ask.icon = AskYesNoOptions::Icon::Warning;
    ask.parent = this;
    if (AskYesNo(tr("Safety warning"),
                 tr("Editing vendor settings is potentially dangerous to you and your machine.\n"
                    "Settings stored here can affect both operation and safety of the laser.\n"
                    "Changes may result in damage to the machine, and/or its safety rating."
                    "By choosing to continue, you acknowledge that you understand this.\n\n"
                    "Do you wish to continue?"),
                 false, ask)) {
        vendorWarning = false;
        return;
    }
    const QSignalBlocker block(widget);
    item->setExpanded(false);
}

// Goes by values, with the unsaved edits, or by asRead, depending on the last argument. The folder
// is remembered only after the file was written.
bool MachineSettings::SettingsToJson(const QString &path, bool rememberFolder, bool asReadValues)
{
    const QJsonObject root =
        MSF::ToJson(table, asReadValues ? asRead : values, protocol ? protocol->GetName() : QString());
    if (!MSF::WriteJson(path, root))
        return false;
    if (rememberFolder)
        if (Prefs *prefs = Prefs::Singleton())
            prefs->LastMachineSettingsPath = QFileInfo(path).absolutePath();
    return true;
}

// Works in two passes. The first parses the file and checks each entry against the current table,
// returning with the edits intact if nothing can be used. The second reads the controller again
// and puts onto the editor only what differs from it. Nothing is sent to the controller here; that
// is left to Write.
void MachineSettings::LoadSettingsJson(const QString &path)
{
    QByteArray bytes;
    QString why;
    if (!ReadFileWithin(path, kSettingsFileLimit, bytes, &why)) {
        SetStatus(tr("The settings file %1 cannot be read (%2); nothing was changed.").arg(path, why));
        return;
    }
    if (bytes.isEmpty()) {
        SetStatus(tr("The settings file %1 cannot be read or is empty; nothing was changed.").arg(path));
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON may still have a list or nothing at its top level. The parser then reports no
    // error, so the message says "no settings" instead.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCDebug(lcKerfXpert) << "Machine settings parse error:" << error.errorString() << error.offset;
        SetStatus(tr("The settings file %1 is damaged (%2 at byte %3); nothing was changed.")
                      .arg(path, error.error != QJsonParseError::NoError ? error.errorString() : tr("no settings"))
                      .arg(error.offset));
        return;
    }
    // Remembered as soon as the file parses, before it is matched to the controller, so the next
    // file dialog opens in this folder even if the file is turned down below.
    if (Prefs *prefs = Prefs::Singleton())
        prefs->LastMachineSettingsPath = QFileInfo(path).absolutePath();
    const QJsonObject root = doc.object();
    const QString name = root.value(QStringLiteral("Name")).toString();
    if (!protocol)
        return;
    if (name.isEmpty()) {
        SetStatus(tr("The settings file %1 names no controller; nothing was changed.").arg(path));
        return;
    }
    // Ids are only matched against this controller's table, so a file from another kind of
    // controller could hit the same ids with other meanings. The names must be equal, case
    // included.
    if (name != protocol->GetName()) {
        SetStatus(tr("The settings file is for a \"%1\" controller, not for this \"%2\"; nothing was changed.")
                      .arg(name, protocol->GetName()));
        return;
    }
    const QJsonValue settings = root.value(QStringLiteral("Settings"));
    if (!settings.isArray()) {
        SetStatus(tr("The settings file %1 holds no list of settings; nothing was changed.").arg(path));
        return;
    }
    // Every row is weighed before anything is read or changed: only a file with a setting
    // this controller reports, in a value its row can hold, may replace the edits.
    struct Taken
    {
        qint32 id;
        QJsonValue value;
        const MachineSettingDef *row;
    };
    QVector<Taken> taken;
    QStringList refused;
    for (const QJsonValue &item : settings.toArray()) {
        const QJsonObject o = item.toObject();
        qint32 id = 0;
        // Entries without a value or with an unreadable id are passed over silently and do not
        // appear in the refused list.
        if (!o.contains(QStringLiteral("Value")) || !MSF::ParseId(o.value(QStringLiteral("ID")).toString(), id))
            continue;
        const MachineSettingDef *row = MSF::FindRow(table, id);
        // A setting needs a row, a value from the last read and an editor. One that lacks any of
        // these is logged and skipped rather than refused.
        if (!row || !values.contains(id) || !widget->Editor(id)) {
            qCDebug(lcKerfXpert) << "Could not find a property for" << o.value(QStringLiteral("Desc")).toString();
            continue;
        }
        const QJsonValue v = o.value(QStringLiteral("Value"));
        QString why;
        switch (row->type) {
        case MachineSettingDef::Bool:
            if (!v.isBool())
                why = tr("is not on or off");
            break;
        case MachineSettingDef::Integer:
        case MachineSettingDef::Real:
            if (!v.isDouble())
                why = tr("is not a number");
            else if (const QString range = MSF::CheckValue(*row, v.toDouble()); !range.isEmpty())
                why = QStringLiteral("%1: %2").arg(v.toDouble()).arg(range);
            break;
        case MachineSettingDef::Choice:
            if (!v.isString())
                why = tr("is not a choice");
            else if (std::none_of(row->choices.begin(), row->choices.end(),
                                  [&](const MachineSettingChoice &c) { return c.text == v.toString(); }))
                why = tr("has no choice \"%1\"").arg(v.toString());
            break;
        default:
            continue; // headings and read-only texts are not loaded
        }
        if (!why.isEmpty()) {
            qCDebug(lcKerfXpert) << "Loaded setting for" << row->label << why << v.type();
            refused << QStringLiteral("%1 (%2)").arg(row->label, why);
            continue;
        }
        taken.append({id, v, row});
    }
    const QString refusedText = tr("Refused from the file: %1").arg(refused.join(QStringLiteral("; ")));
    if (taken.isEmpty()) {
        SetStatus(refused.isEmpty()
                      ? tr("The settings file %1 holds no setting of this controller; nothing was changed.").arg(path)
                      : tr("The settings file %1 holds no setting of this controller that can be loaded "
                           "(refused: %2); nothing was changed.")
                            .arg(path, refused.join(QStringLiteral("; "))));
        return;
    }
    on_pbRead_clicked();
    // The read has already put its own failure message in the status line, so it is left there.
    if (values.isEmpty())
        return;
    bool any = false;
    int compared = 0;
    for (const Taken &t : qAsConst(taken)) {
        if (!values.contains(t.id) || !widget->Editor(t.id))
            continue; // gone from the controller since the last read
        ++compared;
        const QVariant current = values.value(t.id);
        switch (t.row->type) {
        case MachineSettingDef::Bool:
            if (t.value.toBool() != current.toBool()) {
                widget->SetValue(t.id, t.value.toBool());
                any = true;
            }
            break;
        case MachineSettingDef::Integer: {
            // The fraction is cut off before comparing, so 12.7 in the file equals a current 12
            // and leaves the editor as it is.
            const qint64 whole = qint64(t.value.toDouble());
            if (whole != qint64(current.toDouble())) {
                widget->SetValue(t.id, double(whole));
                any = true;
            }
            break;
        }
        case MachineSettingDef::Real:
            if (t.value.toDouble() != current.toDouble()) {
                widget->SetValue(t.id, t.value.toDouble());
                any = true;
            }
            break;
        case MachineSettingDef::Choice: {
            int at = -1;
            for (int i = 0; i < t.row->choices.size(); ++i)
                if (t.row->choices[i].text == t.value.toString())
                    at = i;
            if (t.row->choices[at].value != current.toInt()) {
                widget->SetValue(t.id, at);
                any = true;
            }
            break;
        }
        default:
            break;
        }
    }
    // compared tells two cases without a change apart: settings that were found and already match,
    // and settings that the new read no longer returned.
    QString status = any            ? tr("Controller settings changed")
                     : compared > 0 ? tr("The file's settings match the controller's")
                                    : tr("The controller no longer reports the file's settings; nothing was loaded.");
    if (!refused.isEmpty())
        status += QLatin1Char('\n') + refusedText;
    SetStatus(status);
}

// Saves asRead rather than values, so the backup holds the controller's state and not the pending
// edits. Without a selected device there is no folder to use, so it returns true with an empty
// lastBackup and the write may go on.
bool MachineSettings::SaveBackup()
{
    lastBackup.clear();
    const QString guid = DeviceGuid();
    if (guid.isEmpty())
        return true;
    const QJsonObject root = MSF::ToJson(table, asRead, protocol ? protocol->GetName() : QString());
    lastBackup = MSF::WriteBackup(MachineSettingsBackupFolderFor(guid), root);
    return !lastBackup.isEmpty();
}

void MachineSettings::on_pbSave_clicked()
{
    if (!protocol)
        return;
    const Prefs *prefs = Prefs::Singleton();
    const QStringList paths =
        ShowFileDialog(this, tr("Save Machine Settings"), tr("Machine Settings (*.kxset)"),
                       prefs ? prefs->LastMachineSettingsPath : QString(), SaveFile, QString(),
                       QStringLiteral("kxset"));
    if (paths.isEmpty())
        return;
    // Passes false for the last argument, so the file gets the values as edited, including changes
    // not yet written to the controller.
    if (SettingsToJson(paths.first(), true, false))
        SetStatus(tr("Settings saved to %1").arg(paths.first()));
    else
        SetStatus(tr("The settings could not be saved to %1").arg(paths.first()));
}

void MachineSettings::on_pbLoad_clicked()
{
    if (!protocol)
        return;
    const Prefs *prefs = Prefs::Singleton();
    const QStringList paths =
        ShowFileDialog(this, tr("Load Machine Settings"), tr("Machine Settings (*.kxset)"),
                       prefs ? prefs->LastMachineSettingsPath : QString(), OpenFile);
    if (!paths.isEmpty())
        LoadSettingsJson(paths.first());
}

// A chosen backup takes the same path as any settings file, so the controller's name and each
// value are checked again.
void MachineSettings::on_pbLoadBackup_clicked()
{
    const QString guid = DeviceGuid();
    if (guid.isEmpty()) {
        SetStatus(tr("No device is selected, so there are no backups to load."));
        return;
    }
    // The browser is given a pointer to the handler. Declared first, the handler is destroyed last
    // and outlives it.
    MachineBackupHandler handler(guid);
    BackupBrowser browser(&handler, nullptr);
    if (browser.exec() == QDialog::Accepted && !browser.SelectedPath().isEmpty())
        LoadSettingsJson(browser.SelectedPath());
}

// Hands the dialog the current values along with the setting id and label of each axis. Afterwards
// the controller is read again, because the calibration may have written new step lengths.
void MachineSettings::on_pbCalibrate_clicked()
{
    if (!protocol)
        return;
    const QMap<char, qint32> steps = protocol->GetAxisStepSettings(values);
    if (steps.isEmpty()) {
        qCDebug(lcKerfXpert) << "Error fetching axis map";
        SetStatus(tr("The controller reports no axis step settings to calibrate."));
        return;
    }
    QMap<QString, qint32> axes;
    QMap<QString, QString> labels;
    for (auto it = steps.cbegin(); it != steps.cend(); ++it) {
        const QString name = QString(QLatin1Char(it.key()));
        axes.insert(name, it.value());
        // An axis whose id has no row in the table gets no label but can still be calibrated.
        if (const MachineSettingDef *row = MSF::FindRow(table, it.value()))
            labels.insert(name, row->label);
    }
    CalibrateAxis dialog(values, axes, labels, protocol, this);
    // Every write to the controller is preceded by a backup of what it held.
    dialog.beforeWrite = [this] { return SaveBackup(); };
    if (dialog.exec() != QDialog::Accepted)
        return;
    on_pbRead_clicked();
    if (!dialog.WriteStatus().isEmpty()) {
        // The read has just replaced the status text. If it ended in plain success, the
        // calibration's result is shown alone; a failure or a list of refused values is kept below
        // it.
        const QString read = lblStatus->text();
        SetStatus(read == tr("Controller settings read successfully")
                      ? dialog.WriteStatus()
                      : dialog.WriteStatus() + QLatin1Char('\n') + read);
    }
}

// OK, Cancel and closing the window all end here. Only OK with pending changes asks about writing;
// in the other cases the edits are dropped with the dialog.
void MachineSettings::done(int result)
{
    if (result == QDialog::Accepted && HasChanges()) {
        // No (and Escape) writes nothing.
        if (AskYesNo(tr("Settings have changed"),
                     tr("One or more of the loaded settings are different than those in your controller.\n"
                        "Would you like to write the new settings?"),
                     true, false)) {
            on_pbWrite_clicked();
            // A write that did not go through stays on screen with its report.
            if (HasChanges())
                return;
        }
    }
    qCDebug(lcKerfXpert) << "storing machine settings window";
    // Reached only when the dialog really closes, whatever the result, so position and size are
    // kept after Cancel as well.
    if (Prefs *prefs = Prefs::Singleton()) {
        prefs->MachineSettingsPosX = float(pos().x());
        prefs->MachineSettingsPosY = float(pos().y());
        prefs->MachineSettingsSizeX = float(width());
        prefs->MachineSettingsSizeY = float(height());
    }
    QDialog::done(result);
}

// Does its work once, on the first show. Holding Shift while opening skips the stored geometry,
// and a stored width of 0 means there is none.
void MachineSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!firstShow)
        return;
    firstShow = false;
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && !(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)
        && prefs->MachineSettingsSizeX > 0) {
        qCDebug(lcKerfXpert) << "restoring machine settings window";
        const QPoint at(int(prefs->MachineSettingsPosX), int(prefs->MachineSettingsPosY));
        // A position saved on a screen that is no longer connected would put the dialog out of
        // sight. No screen is found there, so default place and size are kept.
        if (QGuiApplication::screenAt(at)) {
            move(at);
            resize(int(prefs->MachineSettingsSizeX), int(prefs->MachineSettingsSizeY));
        }
    }
    // Decided here rather than in the constructor, because the protocol is set only after
    // construction.
    pbCalibrate->setVisible(protocol && protocol->SupportsAxisCalibration());
}
