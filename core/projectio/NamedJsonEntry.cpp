/*
 * Wraps the root object of a JSON project file and moves it as a whole from and to a device. A new
 * entry is stamped at once, but Load replaces the root, stamp included, so StampAppVersion must be
 * called again before Save if the file is to carry the current ApplicationVersion.
 */
#include "core/projectio/NamedJsonEntry.h"

#include "core/document/VersionStamp.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonParseError>

NamedJsonEntry::NamedJsonEntry(QIODevice &dev) : device(dev)
{
    StampAppVersion();
}

NamedJsonEntry::~NamedJsonEntry() = default;

void NamedJsonEntry::StampAppVersion()
{
    root.insert(QStringLiteral("AppVersion"), ApplicationVersion());
}

bool NamedJsonEntry::Load(QString *error)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(device.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        const QString why = QStringLiteral("%1 (offset %2)").arg(parse.errorString()).arg(parse.offset);
        qCDebug(lcKerfXpert).noquote() << why;
        if (error)
            *error = why;
        return false;
    }
    // A document whose top level is an array gives an empty object here and fails the check below.
    // On that failure root has already been replaced.
    root = doc.object();
    if (!root.contains(QLatin1String("AppVersion"))) {
        const QString why = QStringLiteral("File does not contain required AppVersion entry");
        qCDebug(lcKerfXpert).noquote() << why;
        if (error)
            *error = why;
        return false;
    }
    return true;
}

QString NamedJsonEntry::AppVersion() const
{
    const QJsonValue v = root.value(QLatin1String("AppVersion"));
    return v.isString() ? v.toString() : QString();
}

QJsonObject NamedJsonEntry::Object(const QString &name) const
{
    return root.value(name).toObject();
}

void NamedJsonEntry::SetObject(const QString &name, const QJsonObject &object)
{
    root.insert(name, object);
}

bool NamedJsonEntry::Save()
{
    // QJsonDocument indents by four blanks.
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // write returns -1 on an error, which also differs from the size.
    return device.write(bytes) == bytes.size();
}
