#pragma once

#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class DeviceProfile;
class Prefs;
class ZipActionModel;
class ZipWriter;
struct ZipAction;

// The settings and vendor bundle layout: names, the manifest and the device object.
namespace Bundle {

extern const char *const kManifestEntry;   // "KerfXpertSoftware.json"
extern const char *const kVendorEntry;     // "vendor.json"
extern const char *const kSettingsEntry;   // "settings.kxprefs"
extern const char *const kSettingsSuffix;  // "kxzip"
extern const char *const kVendorSuffix;    // "kxvendor"
constexpr qint64 kReadLimit = 1048576;           // entries read into memory
constexpr qint64 kExtractLimit = 104857600;      // shortcut, preset and cut library files
constexpr qint64 kArtExtractLimit = 536870912;   // art libraries

// True for the two bundle suffixes (letter case ignored).
bool IsBundleSuffix(const QString &suffix);
// The preferences members that describe the exporting computer and never travel.
const QStringList &MachineLocalPrefsKeys();
// The preferences as a bundle carries them.
QJsonObject SettingsJson(const Prefs &prefs);

// Entry name for a file item: name while free, else base_N.rest (N before the first dot).
// taken counts the names given so far; it starts with the two fixed entry names.
QString ClaimEntryName(QMap<QString, int> &taken, const QString &name);
QMap<QString, int> InitialTakenNames();
// Ten random letters and digits.
QString NewGuid();

// Every checked writer row of the model, with the version block, as the manifest entry.
bool WriteBundleManifest(ZipWriter &writer, ZipActionModel &model, const QString &entryName);

// Base64 PNG text of an image (empty for an empty image), and back (empty on failure).
QString ImageToBase64Png(const QImage &image);
QImage ImageFromBase64Png(const QString &text);
// Base64 image text of any format Qt reads; empty on failure, or when the image announces no
// size or one beyond the bundle's pictures (8192 a side, 16M pixels).
QImage ImageFromBase64(const QString &text, const char *format = nullptr);

// A plain file name out of a name a bundle gives: the part after the last separator, with
// "." and ".." refused (empty).
QString SafeFileName(const QString &name);

} // namespace Bundle

// The device's object as the device list stores it, with its lens correction file packed
// in ("CorrectionFile" the name alone, "CorrectionData" its bytes in base64); empty when
// the device list gives no single object.
QJsonObject DeviceBundleJson(const DeviceProfile &device);
// {"DeviceList": [device]}
QJsonObject WrapDeviceList(const QJsonObject &device);
// The one device of {"DeviceList": [object]}; false when the document is not that shape.
bool SingleDeviceFromList(const QJsonValue &document, QJsonObject &device);

// Whether a bundle with this version block may be opened; shows the newer-version warning.
bool CheckBundleVersion(const QJsonValue &version);
// An import row from one manifest row object.
std::unique_ptr<ZipAction> ManifestRowToAction(const QJsonObject &row);
// Appends the key paths in which a and b differ.
void JsonDiff(const QJsonValue &a, const QJsonValue &b, QStringList &list, const QString &prefix);
// key when free in object, else "key (n)" with the first free n up to limit; empty when none.
QString UniqueJsonKey(const QJsonObject &object, const QString &key, int limit);
