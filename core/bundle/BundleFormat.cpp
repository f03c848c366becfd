/*
 * Defines what a bundle looks like inside, for the side that writes it and the side that reads it.
 * On export, file names are made unique, devices become JSON objects with their correction file
 * packed in, and a manifest describes the packed rows. On import, the version block is checked
 * first-hand from JSON, manifest rows become reader items and a device is taken out of its list.
 * Nothing is remembered between calls: the map of taken names belongs to the caller and must last
 * for one whole export.
 */
#include "core/bundle/BundleFormat.h"

#include "core/base/ImageRead.h"
#include "core/bundle/ZipActionModel.h"
#include "core/bundle/ZipWriter.h"
#include "core/device/DeviceProfile.h"
#include "core/document/VersionStamp.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/ConstantTables.h"
#include "core/prefs/Prefs.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

namespace Bundle {

namespace {

// Banners and device icons are small pictures.
const ImageReadLimits kBundleImageLimits{8192, qint64(1) << 24};

} // namespace

const char *const kManifestEntry = "KerfXpertSoftware.json";
const char *const kVendorEntry = "vendor.json";
const char *const kSettingsEntry = "settings.kxprefs";
const char *const kSettingsSuffix = "kxzip";
const char *const kVendorSuffix = "kxvendor";

bool IsBundleSuffix(const QString &suffix)
{
    return suffix.compare(QLatin1String(kSettingsSuffix), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String(kVendorSuffix), Qt::CaseInsensitive) == 0;
}

const QStringList &MachineLocalPrefsKeys()
{
    // DeviceList and ArtLibraries are among these because devices and art libraries travel as
    // items of their own, not inside the settings.
    static const QStringList keys = {
        QStringLiteral("ArtLibraries"),     QStringLiteral("DeviceList"),
        QStringLiteral("LastDevice"),
        QStringLiteral("LastArtLibraryPath"), QStringLiteral("LastCSVPath"),
        QStringLiteral("LastExportPath"),   QStringLiteral("LastImportPath"),
        QStringLiteral("LastLibraryPath"),  QStringLiteral("LastMachineSettingsPath"),
        QStringLiteral("LastProjectPath"),  QStringLiteral("LastUpdateCheck"),
        QStringLiteral("RecentFiles"),      QStringLiteral("WindowPosX"),
        QStringLiteral("WindowPosY"),       QStringLiteral("WindowSizeX"),
        QStringLiteral("WindowSizeY"),      QStringLiteral("WindowState"),
    };
    return keys;
}

QJsonObject SettingsJson(const Prefs &prefs)
{
    QJsonObject obj = prefs.Write();
    // The keys are removed from this object only; the preferences keep them.
    for (const QString &key : MachineLocalPrefsKeys())
        obj.remove(key);
    return obj;
}

QMap<QString, int> InitialTakenNames()
{
    return {{QLatin1String(kManifestEntry), 1}, {QLatin1String(kVendorEntry), 1}};
}

// The value kept for a name is the next number to try, 0 meaning the name is free. Claiming
// "panel.v2.lib" three times gives "panel.v2.lib", "panel_1.v2.lib" and "panel_2.v2.lib".
QString ClaimEntryName(QMap<QString, int> &taken, const QString &name)
{
    int n = taken.value(name, 0);
    if (n == 0) {
        taken.insert(name, 1);
        return name;
    }
    // The split is at the first dot, so a name that begins with one has an empty base: ".cfg"
    // becomes "_1.cfg".
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot) : name;
    const QString rest = dot >= 0 ? name.mid(dot) : QString();
    QString candidate;
    // A numbered name may have been claimed already by a file really called that: if "a_1.txt" is
    // taken, the second "a.txt" becomes "a_2.txt".
    for (;; ++n) {
        candidate = base + QLatin1Char('_') + QString::number(n) + rest;
        if (!taken.contains(candidate))
            break;
    }
    // The new name is recorded as well, or a later file of exactly that name would get the same
    // entry. The line after it stores where the search for the original name goes on.
    taken.insert(candidate, 1);
    taken.insert(name, n + 1);
    return candidate;
}

QString NewGuid()
{
    const QByteArray braced = QUuid::createUuid().toString(QUuid::WithBraces).toLatin1();
    QString text = QString::fromLatin1(braced.toBase64());
    text.remove(QRegularExpression(QStringLiteral("[^a-zA-Z0-9]+")));
    if (text.size() > 10)
        text = text.mid(QRandomGenerator::global()->bounded(text.size() - 10), 10);
    return text;
}

bool WriteBundleManifest(ZipWriter &writer, ZipActionModel &model, const QString &entryName)
{
    // These belong to the row on the exporting computer. The two paths would carry its folders
    // into the bundle; "filename" and "link-filename" tell the reader what it needs instead.
    static const QStringList excluded = {
        QStringLiteral("id"),      QStringLiteral("class"),     QStringLiteral("path"),
        QStringLiteral("link-path"), QStringLiteral("checked"), QStringLiteral("checkable"),
        QStringLiteral("desc"),
    };
    QJsonObject version;
    version.insert(QStringLiteral("Bundle"), QStringLiteral("1.0"));
    version.insert(QStringLiteral("KerfXpert"), ApplicationVersion());
    QJsonArray rows;
    model.Root().ForEach([&rows](ZipAction &item) {
        // The same two tests decide in WriteBundle whether a row's writer runs, which keeps the
        // manifest in step with the entries. Change them together.
        if (!item.Flag(QStringLiteral("checked")) || item.Text(QStringLiteral("class")) != QLatin1String("writer"))
            return;
        QJsonObject row;
        for (auto it = item.attributes.constBegin(); it != item.attributes.constEnd(); ++it) {
            if (excluded.contains(it.key()))
                continue;
            const QVariant &v = it.value();
            // Choosing by stored type keeps numbers and booleans as such in the JSON, so that
            // ManifestRowToAction, which tests the JSON type, accepts them.
            switch (v.userType()) {
            case QMetaType::QString:
                row.insert(it.key(), v.toString());
                break;
            case QMetaType::Bool:
                row.insert(it.key(), v.toBool());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                // JSON numbers are doubles here, exact for whole numbers up to 2^53, about nine
                // million gigabytes when the value is a size in bytes.
                row.insert(it.key(), double(v.toLongLong()));
                break;
            case QMetaType::Double:
                row.insert(it.key(), v.toDouble());
                break;
            default:
                break; // dates, pictures: no JSON form
            }
        }
        rows.append(row);
    });
    QJsonObject body;
    body.insert(QStringLiteral("version"), version);
    body.insert(QStringLiteral("manifest"), rows);
    body.insert(QStringLiteral("guid"), NewGuid());
    QJsonObject root;
    root.insert(QStringLiteral("KerfXpertSoftware"), body);
    return writer.AddData(entryName, QJsonDocument(root).toJson(QJsonDocument::Indented));
}

QString ImageToBase64Png(const QImage &image)
{
    if (image.isNull())
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QImage ImageFromBase64(const QString &text, const char *format)
{
    QImage image;
    // Both limits count: 8192 x 2048 is just within the 2^24 pixels, while 8192 x 4096 has allowed
    // sides but twice the area. A null format leaves it to Qt to recognise the kind of image.
    ReadImageWithin(QByteArray::fromBase64(text.toUtf8()), kBundleImageLimits, image, format);
    return image;
}

QImage ImageFromBase64Png(const QString &text)
{
    return ImageFromBase64(text, "PNG");
}

QString SafeFileName(const QString &name)
{
    QString n = name;
    // Backslashes are turned first so that Windows paths split on any platform: "..\sub\a.txt"
    // gives "a.txt". A name that ends in a separator gives empty text, which callers have to
    // expect just as for "..".
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = n.section(QLatin1Char('/'), -1);
    if (n == QLatin1String(".") || n == QLatin1String(".."))
        return QString();
    return n;
}

} // namespace Bundle

QJsonObject DeviceBundleJson(const DeviceProfile &device)
{
    DeviceProfile copy(device);
    const QJsonArray list = Prefs::DevicesToJson({&copy});
    // An empty object tells the caller that the device could not be written as exactly one entry.
    if (list.size() != 1 || !list.first().isObject())
        return QJsonObject();
    QJsonObject obj = list.first().toObject();
    QJsonObject settings = obj.value(QStringLiteral("Settings")).toObject();
    const QString correction = settings.value(QStringLiteral("CorrectionFile")).toString();
    // When the file is missing or cannot be opened, the settings keep the stored path and get no
    // CorrectionData.
    if (!correction.isEmpty() && QFileInfo(correction).isFile()) {
        QFile file(correction);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            settings.insert(QStringLiteral("CorrectionFile"), QFileInfo(correction).fileName());
            settings.insert(QStringLiteral("CorrectionData"), QString::fromLatin1(bytes.toBase64()));
            // settings is a copy taken out of obj, so the changes count only once it is put back.
            obj.insert(QStringLiteral("Settings"), settings);
        }
    }
    return obj;
}

QJsonObject WrapDeviceList(const QJsonObject &device)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("DeviceList"), QJsonArray{device});
    return obj;
}

bool SingleDeviceFromList(const QJsonValue &document, QJsonObject &device)
{
    const QJsonArray list = document.toObject().value(QStringLiteral("DeviceList")).toArray();
    // Other JSON types convert to an empty object or array, so the lines above can read before the
    // shape is tested. device is assigned only on success; an empty list and a list of two are
    // both refused.
    if (!document.isObject() || !document.toObject().value(QStringLiteral("DeviceList")).isArray()
        || list.size() != 1 || !list.first().isObject())
        return false;
    device = list.first().toObject();
    return true;
}

namespace {

// The first two numbers of "A.B.C"; false unless there are exactly three parts.
bool MajorMinor(const QString &text, int &major, int &minor)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    // Text that is not a number counts as 0, so "x.y.1" gives 0 and 0, which CheckBundleVersion
    // refuses.
    major = parts.at(0).toInt();
    minor = parts.at(1).toInt();
    return true;
}

// Bundles older than this were never written in this layout.
constexpr int kMinimumMajor = 1;
constexpr int kMinimumMinor = 6;

} // namespace

bool CheckBundleVersion(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject version = value.toObject();
    if (version.value(QStringLiteral("Bundle")).toString() != QLatin1String("1.0")
        || !version.value(QStringLiteral("Bundle")).isString())
        return false;
    int a = 0, b = 0, c = 0, d = 0;
    const QJsonValue made = version.value(QStringLiteral("KerfXpert"));
    if (!made.isString() || !MajorMinor(made.toString(), a, b) || (a == 0 && b == 0))
        return false;
    // With the minimum at 1.6, a bundle from 1.5.9 is refused while 1.6.0 and 2.0.0 pass.
    if (a < kMinimumMajor || (a == kMinimumMajor && b < kMinimumMinor))
        return false;
    MajorMinor(ApplicationVersion(), c, d);
    // Only a warning: the bundle is accepted whatever the answer. The third number plays no part,
    // so application 1.8.0 opens a bundle from 1.8.9 silently and warns for one from 1.9.0.
    if (a > c || (a == c && b > d))
        AskYesNo(QObject::tr("Newer Bundle Format"),
                 QObject::tr("Warning: This bundle was created with a later version of the application."),
                 false, true);
    return true;
}

std::unique_ptr<ZipAction> ManifestRowToAction(const QJsonObject &row)
{
    auto item = std::make_unique<ZipAction>();
    // Only known keys with the expected JSON type are taken over; anything else in the row is
    // dropped without an error.
    for (const QString &key : BundleManifestTextKeys())
        if (row.value(key).isString())
            item->Set(key, row.value(key).toString());
    for (const QString &key : BundleManifestNumberKeys())
        if (row.value(key).isDouble())
            item->Set(key, row.value(key).toInt());
    // Set last, so that the class never comes from the bundle.
    item->Set(QStringLiteral("class"), QStringLiteral("reader"));
    return item;
}

void JsonDiff(const QJsonValue &a, const QJsonValue &b, QStringList &list, const QString &prefix)
{
    if (a.isObject() && b.isObject()) {
        const QJsonObject oa = a.toObject();
        const QJsonObject ob = b.toObject();
        const QString p = prefix.isEmpty() ? QString() : prefix + QLatin1Char('/');
        // A key missing from b yields an undefined value, which differs from whatever a holds and
        // so gets listed. For a = {"s": {"p": 1, "q": 2}} and b = {"n": 5, "s": {"p": 3}} the list
        // becomes "s/p", "s/q", "n".
        for (auto it = oa.constBegin(); it != oa.constEnd(); ++it)
            JsonDiff(it.value(), ob.value(it.key()), list, p + it.key());
        for (auto it = ob.constBegin(); it != ob.constEnd(); ++it)
            if (!oa.contains(it.key()))
                list.append(p + it.key());
        return;
    }
    // Arrays are compared whole: one changed element lists the array's own path, with no index.
    if (a != b)
        list.append(prefix);
}

QString UniqueJsonKey(const QJsonObject &object, const QString &key, int limit)
{
    if (!object.contains(key))
        return key;
    // With "Laser" and "Laser (1)" present the result is "Laser (2)", provided limit is at least
    // 2. The caller must test for empty text before using the result as a key.
    for (int n = 1; n <= limit; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(key).arg(n);
        if (!object.contains(candidate))
            return candidate;
    }
    return QString();
}
