#pragma once

#include "core/bundle/ZipAction.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QMap>
#include <QPair>
#include <QVector>

// The checkable tree of bundle rows that both bundle dialogs show: group rows, and the items
// under them. Columns: 0 name, 1 size, 2 (empty), 3 notes. An index carries its item.
class ZipActionModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ZipActionModel(QObject *parent = nullptr);
    ~ZipActionModel() override;

    // The row pictures; protocolLogos pairs each device type's name with its logo resource.
    void InitIcons(const QVector<QPair<QString, QString>> &protocolLogos = {});
    QImage Icon(const QString &key) const { return icons.value(key); }

    ZipAction &Root() { return root; }
    ZipAction *Item(const QModelIndex &index) const;

    // The new row's index; an invalid index when an item of the same "id" is already there
    // (the new one is then dropped).
    QModelIndex AddItem(std::unique_ptr<ZipAction> item, const QModelIndex &parent = QModelIndex());
    // Under the group row of that name, made at the end of the top level when missing.
    QModelIndex AddItemToGroup(std::unique_ptr<ZipAction> item, const QString &group);
    void NotifyRowChanged(ZipAction *item);
    // Removes every row.
    void Clear();

    // A path in folder for name that is neither on disk nor claimed before: name, else
    // base_1.suffix, base_2.suffix, ... (the number goes before the first dot).
    QString ClaimTargetPath(const QString &folder, const QString &name);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void rowChecked(const QModelIndex &index, bool state);

private:
    QModelIndex IndexOf(ZipAction *item, int column = 0) const;

    ZipAction root;
    QMap<QString, QImage> icons;
    QMap<QString, int> claimed;
};
