// Device list: parsing, adding and importing devices, identifiers.

#include "core/prefs/Prefs.h"
#include "core/device/MacroReview.h"

#include "core/device/DeviceProfile.h"
#include "core/device/DeviceValueLimits.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator64>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <QtDebug>

namespace {

struct LegacyName
{
    const char *oldName;
    const char *newName;
};

// Names are compared whole and with case, so "Hulm Laser" does not catch "Hulm Laser - HP" and the
// order of rows is free. No new name is also an old one, so updating a name twice changes nothing
// more.
const LegacyName kLegacyNames[] = {
    {"Smoothie", "Smoothieware"},
    {"Cohesion3D (Smoothie)", "Smoothieware"},
    {"Cohesion3D (GRBL)", "GRBL-LPC"},
    {"Gerbil (GRBL)", "GRBL"},
    {"Gistroy (GRBL)", "GRBL"},
    {"Due (GRBL)", "GRBL"},
    {"LaserLine NX-01", "GRBL"},
    {"Kent Lasers Solo-SE", "Trocen-AWC"},
    {"Hulm Laser - HP", "Trocen-AWC"},
    {"LaserUp (Ruida)", "Ruida"},
    {"Hulm Laser", "Ruida"},
    {"Vantorex 2", "Vantorex 2 / Core"},
};

// This is a current name, so it must be compared after UpdatedDeviceTypeName has run.
const char kNoHomeType[] = "Vantorex 2 / Core";
constexpr int kIdLength = 10;

} // namespace

QString Prefs::UpdatedDeviceTypeName(const QString &name)
{
    for (const LegacyName &row : kLegacyNames) {
        if (name == QLatin1String(row.oldName))
            return QString::fromLatin1(row.newName);
    }
    return name;
}

QJsonArray Prefs::DevicesToJson(const QVector<DeviceProfile *> &list)
{
    // Null entries are left out, so positions in the array can differ from those in the list.
    QJsonArray arr;
    for (DeviceProfile *dev : list) {
        if (!dev)
            continue;
        QJsonObject o;
        dev->WriteJson(o, false);
        arr.append(o);
    }
    return arr;
}

// The caller owns the returned devices. Elements that are not objects or that ReadJson rejects are
// dropped without a message.
QVector<DeviceProfile *> Prefs::ParseDeviceList(const QJsonValue &value) const
{
    QVector<DeviceProfile *> result;
    if (!value.isArray())
        return result;
    for (const QJsonValue &el : value.toArray()) {
        if (!el.isObject())
            continue;
        // Read into a local first, so a rejected element needs no clean-up.
        DeviceProfile scratch;
        if (!scratch.ReadJson(el.toObject()))
            continue;
        scratch.Name = UpdatedDeviceTypeName(scratch.Name);
        if (scratch.Name == QLatin1String(kNoHomeType))
            scratch.HomeOnStartup = false;
        // NewId compares with DeviceList, not with result; a clash inside one batch is left to the
        // callers, which both check for it.
        if (scratch.GUID.isEmpty())
            scratch.GUID = NewId();
        auto *dev = new DeviceProfile;
        *dev = scratch;
        result.append(dev);
    }
    return result;
}

// Appends the devices to DeviceList, which then owns them, and returns the last one. Values are
// checked only when refused is given; a device with problems is then deleted and described there
// while the others still go in.
DeviceProfile *Prefs::AddDevicesFromJson(const QJsonObject &obj, QStringList *refused)
{
    if (!obj.contains(QStringLiteral("DeviceList")))
        return nullptr;
    QVector<DeviceProfile *> added = ParseDeviceList(obj.value(QStringLiteral("DeviceList")));
    if (refused) {
        QVector<DeviceProfile *> kept;
        for (DeviceProfile *dev : qAsConst(added)) {
            const QStringList problems = DeviceValueProblems(*dev);
            if (problems.isEmpty()) {
                kept.append(dev);
                continue;
            }
            // Keeps the message short: a name of 45 characters shows its first 40 and "...".
            const QString name = dev->DisplayName.size() > 40 ? dev->DisplayName.left(40) + QStringLiteral("...")
                                                               : dev->DisplayName;
            *refused << QCoreApplication::translate("Prefs", "The device \"%1\" was not imported: %2.")
                            .arg(name, problems.join(QStringLiteral("; ")));
            delete dev;
        }
        added = kept;
    }
    if (added.isEmpty())
        return nullptr;

    // Names and ids in use are collected once and extended as devices are added, so the batch is
    // checked against itself too.
    QSet<QString> names;
    QSet<QString> ids;
    for (const DeviceProfile *dev : qAsConst(DeviceList)) {
        if (!dev)
            continue;
        names.insert(dev->DisplayName);
        ids.insert(dev->GUID);
    }

    for (DeviceProfile *dev : added) {
        // NewId only avoids ids already in the list, so devices of this batch count too.
        while (ids.contains(dev->GUID))
            dev->GUID = NewId();
        ids.insert(dev->GUID);

        QString name = dev->DisplayName;
        // Numbers are tried from 1 on the name from the file, so suffixes do not pile up: with
        // "Laser" and "Laser (1)" taken, the device becomes "Laser (2)". PreviousDisplayName keeps
        // the name it came with.
        for (int i = 1; names.contains(name); ++i) {
            name = QStringLiteral("%1 (%2)").arg(dev->DisplayName).arg(i);
            dev->PreviousDisplayName = dev->DisplayName;
        }
        dev->DisplayName = name;
        names.insert(name);
        DeviceList.append(dev);
    }
    return DeviceList.last();
}

DeviceProfile *Prefs::ImportDeviceFile(const QString &path, QStringList *refused)
{
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        file.close();
    }
    // A file that cannot be opened and an empty one end the same way, without a message in
    // refused.
    if (bytes.isEmpty())
        return nullptr;

    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        qCDebug(lcKerfXpert).noquote() << "Device profile parse error:" << err.errorString() << err.offset;
        return nullptr;
    }
    // New devices are appended, so those from this index on are the imported ones.
    const int before = DeviceList.size();
    // Stands in when the caller wants no messages: passing null on would switch off the value
    // check in AddDevicesFromJson.
    QStringList unread;
    DeviceProfile *added = AddDevicesFromJson(doc.object(), refused ? refused : &unread);
    // Macros from a file nobody here wrote are shown before they first run.
    for (int i = before; i < DeviceList.size(); ++i)
        if (DeviceList.at(i))
            MarkImportedMacrosForReview(*DeviceList.at(i));
    return added;
}

// Takes ten letters and digits out of the Base64 text of a new UUID and repeats until no listed
// device has them.
QString Prefs::NewId() const
{
    static const QRegularExpression kNotAlnum(QStringLiteral("[^a-zA-Z0-9]+"));
    for (;;) {
        QString id = QString::fromLatin1(QUuid::createUuid().toByteArray().toBase64());
        id.remove(kNotAlnum);
        if (id.size() > kIdLength) {
            // Scales 32 random bits to an offset. The 38 characters of a UUID give 52 in Base64,
            // at most 51 of them alphanumeric; the offset is then 0 to 40 and ten characters are
            // left from any of them.
            const quint64 r = QRandomGenerator64::global()->generate() & 0xffffffffu;
            const int offset = int((r * quint64(id.size() - kIdLength)) >> 32);
            id = id.mid(offset, kIdLength);
        }
        bool used = false;
        for (const DeviceProfile *dev : DeviceList)
            used = used || (dev && !dev->GUID.isEmpty() && dev->GUID == id);
        if (!used)
            return id;
    }
}
