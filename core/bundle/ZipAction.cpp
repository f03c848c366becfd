/*
 * Keeps a bundle's rows as a tree in which a parent owns its children and a child points back to
 * its parent. Searching, summing and link copying walk depth first through the descendants and
 * leave out the starting row, so a walk over everything starts at the root. MakeDataItem and
 * MakeFileItem build detached export rows from the same base attributes and give them a writer to
 * run later.
 */
#include "core/bundle/ZipAction.h"

#include "core/bundle/ZipWriter.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

bool Matches(const ZipAction &item, const QString &key, const QVariant &value)
{
    // A row without the key never matches, even when the value looked for is an invalid QVariant.
    const auto it = item.attributes.constFind(key);
    return it != item.attributes.constEnd() && it.value() == value;
}

} // namespace

ZipAction *ZipAction::FindFirst(const QString &key, const QVariant &value) const
{
    for (const auto &child : children) {
        if (Matches(*child, key, value))
            return child.get();
        if (ZipAction *found = child->FindFirst(key, value))
            return found;
    }
    return nullptr;
}

void ZipAction::FindAll(const QString &key, const QVariant &value, std::vector<ZipAction *> &list) const
{
    for (const auto &child : children) {
        if (Matches(*child, key, value))
            list.push_back(child.get());
        child->FindAll(key, value, list);
    }
}

// fn may change attributes but must not add or remove siblings of the row it gets, as the loop is
// iterating over that vector.
void ZipAction::ForEach(const std::function<void(ZipAction &)> &fn)
{
    for (const auto &child : children) {
        fn(*child);
        child->ForEach(fn);
    }
}

int ZipAction::Row() const
{
    if (!parent)
        return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    return -1;
}

ZipAction *ZipAction::Append(std::unique_ptr<ZipAction> child)
{
    child->parent = this;
    // The parent is set first because child is empty after the move. The returned pointer stays
    // valid when the vector grows, since the rows themselves live on the heap.
    children.push_back(std::move(child));
    return children.back().get();
}

quint64 ZipAction::CheckedSize()
{
    quint64 total = 0;
    ForEach([&total](ZipAction &item) {
        if (item.Flag(QStringLiteral("checked")))
            total += item.Get(QStringLiteral("size")).toULongLong();
    });
    return total;
}

namespace {

// The attributes every export row has.
std::unique_ptr<ZipAction> WriterItem(const QString &id, const QString &name, const QString &entryName,
                                      qint64 size, const QString &toolTip)
{
    auto item = std::make_unique<ZipAction>();
    item->Set(QStringLiteral("id"), id);
    item->Set(QStringLiteral("class"), QStringLiteral("writer"));
    item->Set(QStringLiteral("name"), name);
    item->Set(QStringLiteral("source"), entryName);
    item->Set(QStringLiteral("filename"), entryName);
    item->Set(QStringLiteral("size"), qlonglong(size));
    item->Set(QStringLiteral("desc"), toolTip);
    item->Set(QStringLiteral("checkable"), true);
    item->Set(QStringLiteral("checked"), true);
    return item;
}

} // namespace

std::unique_ptr<ZipAction> MakeDataItem(const QString &name, const QString &entryName,
                                        const QString &toolTip, const QByteArray &bytes)
{
    auto item = WriterItem(QStringLiteral("data:") + name, name, entryName, bytes.size(), toolTip);
    // The lambda holds its own QByteArray, so the row can outlive the caller's. The entry name is
    // taken from the attributes passed at writing time, not from entryName.
    item->writer = [bytes](ZipWriter &writer, const QVariantMap &attributes) {
        return writer.AddData(attributes.value(QStringLiteral("filename")).toString(), bytes);
    };
    return item;
}

std::unique_ptr<ZipAction> MakeFileItem(const QString &path, const QString &toolTip)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    // The shown name ends at the first dot: "a.b.lib" is shown as "a", while the entry keeps the
    // full file name.
    auto item = WriterItem(QStringLiteral("file:") + path, fileName.section(QLatin1Char('.'), 0, 0), fileName,
                           info.size(), toolTip);
    item->Set(QStringLiteral("path"), path);
    item->Set(QStringLiteral("modified"), info.lastModified());
    // Only the path is captured, so the content is read when the writer runs, whereas "size" and
    // "modified" date from now.
    item->writer = [path](ZipWriter &writer, const QVariantMap &attributes) {
        return writer.AddFile(attributes.value(QStringLiteral("filename")).toString(), path);
    };
    return item;
}

void CopyLinkChecked(ZipAction &root)
{
    root.ForEach([&root](ZipAction &item) {
        const QString link = item.Text(QStringLiteral("link-filename"));
        if (link.isEmpty())
            return;
        // A link without a matching row leaves "link-checked" untouched, and Flag reads a missing
        // one as false.
        if (ZipAction *target = root.FindFirst(QStringLiteral("filename"), link))
            item.Set(QStringLiteral("link-checked"), target->Flag(QStringLiteral("checked")));
    });
}
