/*
 * Presents a tree of ZipAction rows to Qt views and hands out target paths that don't collide.
 * Rows live under root, and an index carries a raw pointer to its row: Item turns an index into a
 * row, IndexOf does the reverse, and an invalid index stands for root. Rows enter through AddItem,
 * on which AddItemToGroup builds, while data and flags derive what is shown from a row's named
 * values. A tick arrives through setData, which stores it and emits rowChecked. InitIcons has to
 * run before pictures that rows name by key can appear.
 */
#include "core/bundle/ZipActionModel.h"

#include <QFileInfo>
#include <QLocale>

namespace {

const QString kChecked = QStringLiteral("checked");
const QString kCheckable = QStringLiteral("checkable");
const QString kStatus = QStringLiteral("status");
const QString kLinkName = QStringLiteral("link-name");

// Keeps the aspect ratio, so a 128 x 256 picture becomes 16 x 32. A resource that fails to load
// comes back as the null image, without being scaled.
QImage Scaled32(const QString &resource)
{
    const QImage image(resource);
    return image.isNull() ? image : image.scaledToHeight(32, Qt::SmoothTransformation);
}

// A file that is there, or a link that names one (even one that is gone).
bool Occupied(const QString &path)
{
    // exists() follows a link to its target and is false for a dangling one, so the link itself
    // needs the second test.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

ZipActionModel::ZipActionModel(QObject *parent) : QAbstractItemModel(parent) {}

ZipActionModel::~ZipActionModel() = default;

// Fills the key to picture map that Icon and data look up. Inserting replaces the picture of a key
// already there, so a second call refreshes entries and doesn't duplicate them.
void ZipActionModel::InitIcons(const QVector<QPair<QString, QString>> &protocolLogos)
{
    static const char *const kTable[][2] = {
        {"default", ":/res/icons/kerfxpert-square-256.png"},
        {"filetype:preferences", ":/res/icons/kerfxpert-square-256.png"},
        {"filetype:art-library", ":/res/icons/filetype-art-library-256.png"},
        {"filetype:material-library", ":/res/icons/filetype-material-library-256.png"},
        {"filetype:bit-library", ":/res/icons/filetype-bit-library-256.png"},
        {"filetype:image-presets", ":/res/icons/filetype-image-presets-256.png"},
        {"filetype:hotkeys", ":/res/icons/filetype-hotkeys-256.png"},
    };
    for (const auto &row : kTable)
        icons.insert(QLatin1String(row[0]), Scaled32(QLatin1String(row[1])));
    for (const auto &logo : protocolLogos)
        icons.insert(QStringLiteral("protocol:") + logo.first, Scaled32(logo.second));
}

// Gives null for an invalid index, not root; callers that take a parent index choose root
// themselves.
ZipAction *ZipActionModel::Item(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<ZipAction *>(index.internalPointer()) : nullptr;
}

QModelIndex ZipActionModel::IndexOf(ZipAction *item, int column) const
{
    // The root has no index of its own: Qt views know it as the invalid index.
    if (!item || item == &root)
        return QModelIndex();
    return createIndex(item->Row(), column, item);
}

QModelIndex ZipActionModel::AddItem(std::unique_ptr<ZipAction> item, const QModelIndex &parentIndex)
{
    const QString id = item->Text(QStringLiteral("id"));
    // Only a row that has an "id" can be refused as a duplicate; rows without one are added
    // however alike they are.
    if (item->Has(QStringLiteral("id")) && root.FindFirst(QStringLiteral("id"), id))
        return QModelIndex();
    ZipAction *parentItem = parentIndex.isValid() ? Item(parentIndex) : &root;
    const int n = int(parentItem->children.size());
    // Views must hear of the insertion before the child list grows. The row goes to the end, so
    // first and last are both the old count: with 3 children the new row is number 3.
    beginInsertRows(parentIndex, n, n);
    ZipAction *added = parentItem->Append(std::move(item));
    endInsertRows();
    return createIndex(n, 0, added);
}

// Finds or makes the group row first, then adds the item through AddItem, so the duplicate test on
// "id" holds here too.
QModelIndex ZipActionModel::AddItemToGroup(std::unique_ptr<ZipAction> item, const QString &group)
{
    QModelIndex groupIndex;
    if (ZipAction *g = root.FindFirst(QStringLiteral("group"), group)) {
        groupIndex = IndexOf(g);
    } else {
        auto row = std::make_unique<ZipAction>();
        row->Set(QStringLiteral("class"), QStringLiteral("group"));
        row->Set(QStringLiteral("group"), group);
        row->Set(QStringLiteral("name"), group);
        row->Set(QStringLiteral("icon"), QStringLiteral("group"));
        // The group row carries no "id", so AddItem can't refuse it and the index is valid. An
        // invalid one would put the item at the top level.
        groupIndex = AddItem(std::move(row));
    }
    return AddItem(std::move(item), groupIndex);
}

void ZipActionModel::NotifyRowChanged(ZipAction *item)
{
    const QModelIndex first = IndexOf(item, 0);
    // Spans columns 0 to 3, so name, size and notes are all redrawn. Null and root give an invalid
    // index and no signal.
    if (first.isValid())
        emit dataChanged(first, IndexOf(item, 3));
}

void ZipActionModel::Clear()
{
    // With no rows the last row below would be -1, which is no valid range for beginRemoveRows.
    if (root.children.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(root.children.size()) - 1);
    // This destroys the rows that indexes and ZipAction pointers refer to, so none may be used
    // afterwards. The icons and the claimed paths stay.
    root.ClearChildren();
    endRemoveRows();
}

QString ZipActionModel::ClaimTargetPath(const QString &folder, const QString &name)
{
    const QString candidate = folder + name;
    int counter = claimed.value(candidate, 0);
    if (counter == 0) {
        if (!Occupied(candidate)) {
            claimed.insert(candidate, 1);
            return candidate;
        }
        // The path is on disk but was never claimed, so numbering starts at 1.
        counter = 1;
    }
    // Splits at the first dot: "a.b.lib" has base "a" and suffix "b.lib" and becomes a_1.b.lib. A
    // name without a dot just gets the number at its end.
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString suffix = dot >= 0 ? name.mid(dot + 1) : QString();
    QString attempt;
    for (;;) {
        attempt = folder + base + QLatin1Char('_') + QString::number(counter)
                  + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        // Both tests are needed: a claimed path may not have been written yet, and a file on disk
        // may never have been claimed.
        if (!claimed.contains(attempt) && !Occupied(attempt))
            break;
        claimed.insert(attempt, 1);
        ++counter;
    }
    claimed.insert(attempt, 1);
    // Remembers where to go on, so the next call for the same name skips the numbers already
    // tried.
    claimed.insert(candidate, counter + 1);
    return attempt;
}

QModelIndex ZipActionModel::index(int row, int column, const QModelIndex &parentIndex) const
{
    const ZipAction *parentItem = parentIndex.isValid() ? Item(parentIndex) : &root;
    // Out-of-range requests get an invalid index, which also keeps the child lookup below within
    // bounds.
    if (row < 0 || column < 0 || column >= 4 || row >= int(parentItem->children.size()))
        return QModelIndex();
    return createIndex(row, column, parentItem->children[size_t(row)].get());
}

QModelIndex ZipActionModel::parent(const QModelIndex &child) const
{
    const ZipAction *item = Item(child);
    // A top-level row has root as its parent and reports an invalid index, which ends a view's
    // climb up the tree.
    if (!item || !item->parent || item->parent == &root)
        return QModelIndex();
    // Parents are always given in column 0, the one column for which rowCount and hasChildren
    // report children.
    return createIndex(item->parent->Row(), 0, item->parent);
}

QModelIndex ZipActionModel::sibling(int row, int column, const QModelIndex &idx) const
{
    return index(row, column, parent(idx));
}

int ZipActionModel::rowCount(const QModelIndex &parentIndex) const
{
    if (parentIndex.isValid() && parentIndex.column() != 0)
        return 0;
    const ZipAction *item = parentIndex.isValid() ? Item(parentIndex) : &root;
    return int(item->children.size());
}

int ZipActionModel::columnCount(const QModelIndex &) const
{
    return 4;
}

bool ZipActionModel::hasChildren(const QModelIndex &parentIndex) const
{
    // The top level claims children even while it is empty; rowCount gives the real number.
    if (!parentIndex.isValid())
        return true;
    return parentIndex.column() == 0 && !Item(parentIndex)->children.empty();
}

QVariant ZipActionModel::data(const QModelIndex &idx, int role) const
{
    const ZipAction *item = Item(idx);
    if (!item)
        return QVariant();
    const int column = idx.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return item->Get(QStringLiteral("name"));
        // The traditional format divides by 1024 but writes kB and MB, so 1536 bytes read as 1.50
        // kB in an English locale.
        if (column == 1 && item->Has(QStringLiteral("size")))
            return QLocale::system().formattedDataSize(item->Get(QStringLiteral("size")).toLongLong(), 2,
                                                       QLocale::DataSizeTraditionalFormat);
        // The first match wins: a link name hides the status, and a "done" or "error" status hides
        // the note.
        if (column == 3) {
            if (item->Has(kLinkName))
                return item->Get(kLinkName);
            const QString status = item->Text(kStatus);
            if (status == QLatin1String("done"))
                return tr("already done");
            if (status == QLatin1String("error"))
                return tr("error");
            return item->Get(QStringLiteral("note"));
        }
        return QVariant();
    case Qt::DecorationRole:
        if (column == 0) {
            // A picture stored in the row itself goes before the keyed one. The default serves
            // only rows that name no icon; a key missing from the map gives no picture.
            if (item->Has(QStringLiteral("icon-pixmap")))
                return item->Get(QStringLiteral("icon-pixmap"));
            const QString key = item->Has(QStringLiteral("icon")) ? item->Text(QStringLiteral("icon"))
                                                                  : QStringLiteral("default");
            const auto it = icons.constFind(key);
            return it == icons.constEnd() ? QVariant() : QVariant(it.value());
        }
        if (column == 3 && item->Has(kLinkName))
            return icons.value(QStringLiteral("filetype:material-library"));
        return QVariant();
    case Qt::ToolTipRole:
        return column == 0 ? item->Get(QStringLiteral("desc")) : QVariant();
    case Qt::TextAlignmentRole:
        return int((column == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        // Rows that aren't checkable return an empty value, because even Qt::Unchecked would make
        // the view draw a box.
        if (column == 0 && item->Flag(kCheckable))
            return item->Flag(kChecked) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

bool ZipActionModel::setData(const QModelIndex &idx, const QVariant &value, int role)
{
    ZipAction *item = Item(idx);
    if (!item || role != Qt::CheckStateRole || idx.column() != 0)
        return false;
    // A partly checked value counts as unchecked.
    const bool state = value.toInt() == Qt::Checked;
    item->Set(kChecked, state);
    // The new state is stored and the view told before rowChecked goes out, so its receivers
    // already read the new value.
    emit dataChanged(idx, idx);
    emit rowChecked(idx, state);
    return true;
}

QVariant ZipActionModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        switch (section) {
        case 0:
            return tr("Name");
        case 1:
            return tr("Size");
        case 2:
            return QString();
        case 3:
            return tr("Notes");
        default:
            return QVariant();
        }
    }
    if (role == Qt::TextAlignmentRole && section == 1)
        return int(Qt::AlignRight);
    return QVariant();
}

Qt::ItemFlags ZipActionModel::flags(const QModelIndex &idx) const
{
    const ZipAction *item = Item(idx);
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable;
    // The notes column is enabled by "link-checked" alone, so it can stay active on a row that is
    // done, where the other columns are disabled.
    if (idx.column() == 3) {
        if (item->Flag(QStringLiteral("link-checked")))
            f |= Qt::ItemIsEnabled;
        return f;
    }
    if (item->Text(kStatus) != QLatin1String("done"))
        f |= Qt::ItemIsEnabled;
    if (idx.column() == 0 && item->Flag(kCheckable))
        f |= Qt::ItemIsUserCheckable;
    return f;
}
