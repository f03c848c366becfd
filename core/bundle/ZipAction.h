#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class ZipWriter;

// One row of a bundle's item tree: named attributes, the rows it owns and, for rows that go
// into a bundle ("class" "writer"), the function that adds the row's entry to the archive.
struct ZipAction
{
    using Writer = std::function<bool(ZipWriter &, const QVariantMap &)>;

    ZipAction() = default;
    ZipAction(const ZipAction &) = delete;
    ZipAction &operator=(const ZipAction &) = delete;

    QVariantMap attributes;
    ZipAction *parent = nullptr;
    std::vector<std::unique_ptr<ZipAction>> children;
    Writer writer;

    QVariant Get(const QString &key) const { return attributes.value(key); }
    QString Text(const QString &key) const { return attributes.value(key).toString(); }
    bool Flag(const QString &key) const { return attributes.value(key).toBool(); }
    bool Has(const QString &key) const { return attributes.contains(key); }
    void Set(const QString &key, const QVariant &value) { attributes.insert(key, value); }

    // Descendants in order, each child before its own descendants.
    ZipAction *FindFirst(const QString &key, const QVariant &value) const;
    void FindAll(const QString &key, const QVariant &value, std::vector<ZipAction *> &list) const;
    void ForEach(const std::function<void(ZipAction &)> &fn);
    // Position in the parent's list; 0 without a parent, -1 when the parent lacks it.
    int Row() const;
    void ClearChildren() { children.clear(); }
    // Appends child and makes this its parent.
    ZipAction *Append(std::unique_ptr<ZipAction> child);
    // Sum of "size" over the descendants whose "checked" is true.
    quint64 CheckedSize();
};

// The two kinds of bundle row the export makes.
std::unique_ptr<ZipAction> MakeDataItem(const QString &name, const QString &entryName,
                                        const QString &toolTip, const QByteArray &bytes);
std::unique_ptr<ZipAction> MakeFileItem(const QString &path, const QString &toolTip);
// Every row with a "link-filename" takes the "checked" of the row of that "filename".
void CopyLinkChecked(ZipAction &root);
