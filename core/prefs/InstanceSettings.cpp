/*
 * Stores one boolean as a small JSON object: Load reads the file and hands its bytes to FromJson,
 * and Save writes what ToJson produces. Both directions use the same key constant, so a saved
 * value reads back. A failed read leaves the flag as it was.
 */
#include "core/prefs/InstanceSettings.h"

#include "core/base/JsonRead.h"
#include "core/geometry/DebugFlag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtDebug>

const char *const InstanceSettings::FileName = "instance.ini";

namespace {
const QString kReuseKey = QStringLiteral("ReuseSingleInstance");
}

bool InstanceSettings::FromJson(const QByteArray &bytes)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        qCDebug(lcKerfXpert).noquote() << err.errorString();
        return false;
    }
    if (!doc.isObject())
        return false;
    // An object without the key still counts as parsed, and the flag keeps its value.
    JsonReadBool(doc.object(), kReuseKey, ReuseSingleInstance);
    return true;
}

bool InstanceSettings::Load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Couldn't open instance settings file for reading");
        return false;
    }
    return FromJson(file.readAll());
}

QByteArray InstanceSettings::ToJson() const
{
    QJsonObject obj;
    obj.insert(kReuseKey, ReuseSingleInstance);
    return QJsonDocument(obj).toJson(QJsonDocument::Indented);
}

bool InstanceSettings::Save(const QString &path) const
{
    // Opening a file does not create its folder; if this step fails, the open below fails too.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("Couldn't open preferences file for writing");
        return false;
    }
    const QByteArray text = ToJson();
    // Flushing before the close makes a late write error, such as a full disk, count in the
    // result.
    const bool written = file.write(text) == text.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}
