/*
 * Gathers build, preference and system facts into one JSON object, packs it into a line of text,
 * and turns such text back into JSON bytes. SupportDataObject passes the preferences through
 * WithoutSecrets first, so the text is built from the filtered copy. DecodeSupportData undoes the
 * Base64 and compression steps in reverse order.
 */
#include "core/prefs/SupportData.h"

#include "core/platform/BuildInfo.h"
#include "core/prefs/Prefs.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QSysInfo>

namespace {

// The largest uncompressed report accepted.
constexpr quint32 MaxDecodedBytes = 64u << 20;

// Arrays have no keys of their own, so their elements are walked to reach objects nested inside.
// This function and WithoutSecrets call each other until plain values remain.
QJsonValue WithoutSecretsValue(const QJsonValue &v)
{
    if (v.isObject())
        return WithoutSecrets(v.toObject());
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(WithoutSecretsValue(e));
        return out;
    }
    return v;
}

} // namespace

bool IsSecretKey(const QString &key)
{
    static const char *const fragments[] = {"password", "passwd", "secret", "token",
                                            "apikey", "api_key", "privatekey", "credential"};
    // The key is lowercased, so the fragments must stay lowercase too. A match anywhere counts:
    // "ApiTokenCount" is left out as well.
    const QString k = key.toLower();
    for (const char *f : fragments)
        if (k.contains(QLatin1String(f)))
            return true;
    return false;
}

QJsonObject WithoutSecrets(const QJsonObject &object)
{
    QJsonObject out;
    // The key is tested before its value is visited, so a matching key drops everything below it.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!IsSecretKey(it.key()))
            out.insert(it.key(), WithoutSecretsValue(it.value()));
    return out;
}

QJsonObject SupportDataObject(const QString &version, const Prefs &prefs)
{
    QJsonObject build;
    build.insert(QStringLiteral("date"), BuildInfo::BuildTimeText());
    build.insert(QStringLiteral("version"), version);

    QJsonArray screens;
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        QJsonObject o;
        o.insert(QStringLiteral("PosX"), g.x());
        o.insert(QStringLiteral("PosY"), g.y());
        o.insert(QStringLiteral("SizeX"), g.width());
        o.insert(QStringLiteral("SizeY"), g.height());
        screens.append(o);
    }
    QJsonObject system;
    system.insert(QStringLiteral("arch"), QSysInfo::currentCpuArchitecture());
    system.insert(QStringLiteral("build_arch"), QSysInfo::buildCpuArchitecture());
    system.insert(QStringLiteral("kernel"), QSysInfo::kernelType());
    system.insert(QStringLiteral("kernel_version"), QSysInfo::kernelVersion());
    system.insert(QStringLiteral("name"), QSysInfo::prettyProductName());
    system.insert(QStringLiteral("os_version"), QSysInfo::productVersion());
    system.insert(QStringLiteral("screens"), screens);
    system.insert(QStringLiteral("type"), QSysInfo::productType());

    QJsonObject root;
    root.insert(QStringLiteral("build"), build);
    root.insert(QStringLiteral("prefs"), WithoutSecrets(prefs.Write()));
    root.insert(QStringLiteral("system"), system);
    return root;
}

QString BuildSupportData(const QString &version, const Prefs &prefs)
{
    const QByteArray json = QJsonDocument(SupportDataObject(version, prefs)).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(qCompress(json).toBase64());
}

QByteArray DecodeSupportData(const QString &text)
{
    const QByteArray raw = QByteArray::fromBase64(text.toUtf8());
    // A compressed record is not mistaken for JSON here: read as a length, 7B 22 would mean about
    // two billion bytes, far past MaxDecodedBytes.
    if (raw.size() > 2 && raw.startsWith("{\""))
        return raw;
    if (raw.size() < 5)
        return QByteArray();
    // qCompress puts the uncompressed size in the first four bytes, high byte first: 00 01 00 00
    // gives 65536. The uchar casts prevent sign extension of bytes from 80 hex up. The size is
    // checked before qUncompress uses it to allocate its buffer.
    const quint32 size = (quint32(uchar(raw[0])) << 24) | (quint32(uchar(raw[1])) << 16)
                         | (quint32(uchar(raw[2])) << 8) | quint32(uchar(raw[3]));
    if (size == 0 || size > MaxDecodedBytes)
        return QByteArray();
    return qUncompress(raw);
}
