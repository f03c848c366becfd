#include "core/platform/RecentDocuments.h"

#include "core/platform/FileAssociation.h"
#include "core/platform/XdgFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QUrl>

namespace {

const QString kAppName = QStringLiteral("KerfXpert");
const QString kMetadataOwner = QStringLiteral("http://freedesktop.org");
const QString kBookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
constexpr qint64 kMaxListBytes = 64 * 1024 * 1024;

QDomElement ChildElement(const QDomElement &parent, const QString &tag, const QString &attr = QString(),
                         const QString &value = QString())
{
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
        if (attr.isEmpty() || e.attribute(attr) == value)
            return e;
    }
    return QDomElement();
}

QDomElement EnsureChild(QDomDocument &doc, QDomElement parent, const QString &tag,
                        const QString &attr = QString(), const QString &value = QString())
{
    QDomElement e = ChildElement(parent, tag, attr, value);
    if (e.isNull()) {
        e = doc.createElement(tag);
        if (!attr.isEmpty())
            e.setAttribute(attr, value);
        parent.appendChild(e);
    }
    return e;
}

QString MimeTypeOf(const QString &path)
{
    if (IsProjectFileName(path))
        return QString::fromLatin1(kProjectMimeType);
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

QDomDocument NewList()
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("xbel"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    root.setAttribute(QStringLiteral("xmlns:bookmark"), kBookmarkNs);
    root.setAttribute(QStringLiteral("xmlns:mime"), kMimeNs);
    doc.appendChild(root);
    return doc;
}

} // namespace

QString RecentDocumentsFile()
{
    return XdgDataHome() + QStringLiteral("/recently-used.xbel");
}

bool AddToRecentDocuments(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString listPath = RecentDocumentsFile();

    QDomDocument doc;
    QFile existing(listPath);
    if (existing.exists()) {
        if (existing.size() > kMaxListBytes || !existing.open(QIODevice::ReadOnly))
            return false;
        if (!doc.setContent(&existing, false) || doc.documentElement().tagName() != QLatin1String("xbel"))
            return false;
        existing.close();
    } else {
        doc = NewList();
    }

    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const QString href = QString::fromLatin1(QUrl::fromLocalFile(absolute).toEncoded());
    QDomElement root = doc.documentElement();
    if (!root.hasAttribute(QStringLiteral("xmlns:bookmark")))
        root.setAttribute(QStringLiteral("xmlns:bookmark"), kBookmarkNs);
    if (!root.hasAttribute(QStringLiteral("xmlns:mime")))
        root.setAttribute(QStringLiteral("xmlns:mime"), kMimeNs);

    QDomElement bookmark = ChildElement(root, QStringLiteral("bookmark"), QStringLiteral("href"), href);
    if (bookmark.isNull()) {
        bookmark = doc.createElement(QStringLiteral("bookmark"));
        bookmark.setAttribute(QStringLiteral("href"), href);
        bookmark.setAttribute(QStringLiteral("added"), now);
        root.appendChild(bookmark);
    }
    bookmark.setAttribute(QStringLiteral("modified"), now);
    bookmark.setAttribute(QStringLiteral("visited"), now);

    QDomElement info = EnsureChild(doc, bookmark, QStringLiteral("info"));
    QDomElement metadata = EnsureChild(doc, info, QStringLiteral("metadata"), QStringLiteral("owner"),
                                       kMetadataOwner);
    QDomElement mime = EnsureChild(doc, metadata, QStringLiteral("mime:mime-type"));
    mime.setAttribute(QStringLiteral("type"), MimeTypeOf(absolute));
    QDomElement apps = EnsureChild(doc, metadata, QStringLiteral("bookmark:applications"));
    QDomElement app = ChildElement(apps, QStringLiteral("bookmark:application"), QStringLiteral("name"), kAppName);
    int count = 0;
    if (app.isNull()) {
        app = doc.createElement(QStringLiteral("bookmark:application"));
        app.setAttribute(QStringLiteral("name"), kAppName);
        apps.appendChild(app);
    } else {
        count = app.attribute(QStringLiteral("count")).toInt();
    }
    app.setAttribute(QStringLiteral("exec"),
                     QStringLiteral("'%1 %u'").arg(QCoreApplication::applicationFilePath()));
    app.setAttribute(QStringLiteral("modified"), now);
    app.setAttribute(QStringLiteral("count"), qMax(count, 0) + 1);

    QDir().mkpath(QFileInfo(listPath).absolutePath());
    QSaveFile out(listPath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = doc.toByteArray(2);
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
