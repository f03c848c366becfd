#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidgetItem>

class CutSetting;

// One row of the layer list; the setting is also kept as item data (column 0, first user
// role) for the cell widgets.
class CutSettingTreeItem : public QTreeWidgetItem
{
public:
    explicit CutSettingTreeItem(CutSetting *setting);
    CutSetting *setting;
    static CutSetting *SettingOf(const QTreeWidgetItem *item);
};

// The mode cell: Line, Fill or Offset Fill; the wheel never changes it.
class CutComboBox : public QComboBox
{
    Q_OBJECT
public:
    CutComboBox(QTreeWidgetItem *item, int column);
    // Sets the index under the being-set flag.
    void SetIndexQuietly(int index);

    QTreeWidgetItem *item;
    int column;
    bool beingSet = false;

public slots:
    void changeItem(int index);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

// A switch cell (frame, output, show, air); it sits centred in a container widget.
class CutCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    CutCheckBox(QTreeWidgetItem *item, int column);
    // The container that holds the box, which the tree shows as the cell widget.
    static QWidget *Wrap(CutCheckBox *box);
    static CutCheckBox *InCell(QWidget *cell);
    void SetCheckedQuietly(bool on);
    void SetEnabledQuietly(bool on);

    QTreeWidgetItem *item;
    int column;
    bool beingSet = false;

public slots:
    void checkChanged(int state);
};
