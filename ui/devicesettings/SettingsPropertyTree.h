#pragma once

#include "CoreGui/laser/MachineSetting.h"

#include <QIcon>
#include <QMap>
#include <QTreeWidget>
#include <QVariant>

// A tree of typed, editable settings: groups, and one row per setting with its editor in
// the value column (a switch, a spin box, a choice list or read-only text). Editors
// take no wheel turns unless they have the focus, so scrolling the tree changes nothing,
// and Enter in an editor takes its value without closing the dialog.
class SettingsPropertyTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit SettingsPropertyTree(QWidget *parent = nullptr);

    QTreeWidgetItem *AddGroup(const QString &name, QTreeWidgetItem *parent);
    // A row for the setting, built from its table row: value is the setting's own value,
    // for a choice the position of its option. Returns null for a type without an editor.
    QTreeWidgetItem *AddSetting(const MachineSettingDef &row, const QVariant &value,
                                QTreeWidgetItem *parent);
    // Sets a setting's editor as the user would; valueChanged follows when it changes.
    void SetValue(qint32 id, const QVariant &value);
    QWidget *Editor(qint32 id) const { return editors.value(id); }
    QTreeWidgetItem *Item(qint32 id) const { return items.value(id); }
    // The group rows, in the order they were added.
    QList<QTreeWidgetItem *> Groups() const { return groups; }
    void ClearSettings();

signals:
    // The user (or SetValue) changed a setting: a bool, an integer, a real or a choice's
    // position.
    void valueChanged(qint32 id, const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Attach(QTreeWidgetItem *item, qint32 id, QWidget *editor);

    QMap<qint32, QTreeWidgetItem *> items;
    QMap<qint32, QWidget *> editors;
    QList<QTreeWidgetItem *> groups;
    // Boolean settings show these switches, made once.
    QIcon switchOn, switchOff;
};
