/*
 * Imports a bundle in two passes. OpenBundleRows reads the manifest, turns its entries into
 * ZipAction rows and has PrepareImportItem compare them with what this computer holds. The outcome
 * stays on the row as attributes: a "status" of done, merge, error or clone, and, where needed, a
 * target path or the JSON to import. ImportCheckedItems then hands the checked rows to
 * ImportBundleItem, which acts on those attributes, so rows must be prepared first. Failures
 * collect in BundleImportResult and do not stop the rows that follow.
 */
#include "core/bundle/BundleImport.h"

#include "core/bundle/BundleFormat.h"
#include "core/bundle/BundleHost.h"
#include "core/bundle/ZipActionModel.h"
#include "core/bundle/ZipReader.h"
#include "core/base/FileRead.h"
#include "core/device/DeviceProfile.h"
#include "core/device/DeviceValueLimits.h"
#include "core/device/MacroReview.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/geometry/DebugFlag.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace {

const QString kStatus = QStringLiteral("status");
const QString kDone = QStringLiteral("done");
const QString kMerge = QStringLiteral("merge");
const QString kError = QStringLiteral("error");
// Why a device row may not be imported, for the user.
const QString kRefused = QStringLiteral("refused");

// Bad JSON and JSON whose top level is not an object both come back as an empty object. A caller
// that passes no ok therefore can't tell them from a real "{}" and has to treat empty as unusable.
QJsonObject ParseObject(const QByteArray &bytes, bool *ok = nullptr)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (ok)
        *ok = err.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

QString HotkeysPath()
{
    return SettingsFolder() + QStringLiteral("/hotkeys.json");
}

QString ImagePresetsPath()
{
    return SettingsFolder() + QStringLiteral("/presets/image_presets.kximg");
}

// Writes bytes through a temporary file beside path.
bool WriteWhole(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo(path).isSymLink() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile replaces the file at path only in commit(), so a failed open or a short write
    // leaves the old content as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool Extract(ZipReader &reader, const ZipAction &row, const QString &path, qint64 limit, QString *why)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *why = QObject::tr("the folder '%1' could not be made").arg(QFileInfo(path).absolutePath());
        return false;
    }
    if (reader.ExtractEntry(row.Text(QStringLiteral("filename")), path, limit))
        return true;
    *why = reader.Error();
    return false;
}

void Failed(BundleImportResult &result, const ZipAction &row, const QString &why)
{
    result.failures.append(QObject::tr("%1: %2").arg(row.Text(QStringLiteral("name")), why));
}

QString SetStatus(ZipAction &row, const QString &status)
{
    row.Set(kStatus, status);
    return status;
}

void SetTarget(ZipAction &row, const QString &path)
{
    row.Set(QStringLiteral("path"), path);
    row.Set(QStringLiteral("desc"), path);
}

} // namespace

QString ProgramDocumentsFolder(const QString &subFolder)
{
    QString folder = DocumentsFolder() + QStringLiteral("/KerfXpert/");
    if (!subFolder.isEmpty())
        folder += subFolder + QLatin1Char('/');
    // cleanPath drops trailing slashes, so one is added back. Callers rely on it, since they join
    // folder and file name without a separator.
    folder = QDir::cleanPath(folder) + QLatin1Char('/');
    return QDir().mkpath(folder) ? folder : QString();
}

// Looks for a file whose name ends in the content's tag and whose bytes are equal, and writes a
// new one only when there is none. Storing the same correction file twice thus gives the same
// path.
QString StoreHashedFile(const QString &subFolder, const QString &fileName, const QByteArray &bytes)
{
    const QString name = Bundle::SafeFileName(fileName);
    // The tag is 16 hex digits of the SHA-1, a dot and the last suffix, all in lower case:
    // "lens.v2.COR" gives "<16 digits>.cor". A name without a dot counts as its own suffix, so
    // "lens" gives "<16 digits>.lens".
    const QString tag = (QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16))
                         + QLatin1Char('.') + name.section(QLatin1Char('.'), -1))
                            .toLower();
    const QString folder = ProgramDocumentsFolder(subFolder);
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Name and size only narrow the search cheaply; the full comparison below decides, because
        // a shortened hash in a name proves nothing about the content.
        if (!info.fileName().toLower().endsWith(tag) || info.size() != bytes.size() || info.isSymLink())
            continue;
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes)
            return info.filePath();
    }
    const QString base = name.section(QLatin1Char('.'), 0, 0).left(64);
    QString path = folder + base + QLatin1Char('.') + tag;
    // A taken name here belongs to something that did not match above, so it is kept and a number
    // is added: "lens.<tag>", then "lens_1.<tag>". The number goes before the tag so that a later
    // search by ending still finds the file.
    for (int n = 1; QFileInfo(path).exists() || QFileInfo(path).isSymLink(); ++n)
        path = folder + base + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + tag;
    return WriteWhole(path, bytes) ? path : QString();
}

QString PrepareSettingsItem(ZipReader &reader, ZipAction &row)
{
    const Prefs *prefs = Prefs::Singleton();
    bool ok = false;
    QJsonObject bundle = ParseObject(reader.ReadEntry(row.Text(QStringLiteral("filename")), Bundle::kReadLimit), &ok);
    if (!ok || !prefs)
        return SetStatus(row, kError);
    const QJsonObject current = prefs->Write();
    // What describes this computer (the device list above all) never comes from a bundle.
    for (const QString &key : Bundle::MachineLocalPrefsKeys())
        bundle.remove(key);
    // Only a key that both sides hold with different values makes a merge. Keys the bundle lacks,
    // including the machine-local ones just removed, are filled from the current preferences. With
    // current {a:1, b:2} and bundle {a:1, c:3} the row gets {a:1, b:2, c:3} and is still done.
    bool same = true;
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        if (!bundle.contains(it.key()))
            bundle.insert(it.key(), it.value());
        else if (bundle.value(it.key()) != it.value())
            same = false;
    }
    row.Set(QStringLiteral("import-json"), bundle);
    return SetStatus(row, same ? kDone : kMerge);
}

QString PrepareHotkeysItem(ZipReader &reader, ZipAction &row)
{
    const QString target = HotkeysPath();
    SetTarget(row, target);
    // Merge is only a status here: ImportHotkeys replaces the whole shortcut file and does not
    // combine the two tables.
    return SetStatus(row, reader.EntryEquals(row.Text(QStringLiteral("filename")), target) ? kDone : kMerge);
}

QString PrepareImagePresetsItem(ZipReader &reader, ZipAction &row)
{
    const QString target = ImagePresetsPath();
    SetTarget(row, target);
    // With no presets file yet there is nothing to combine. The row gets no "merge-json", which
    // tells ImportImagePresets to extract the entry as it is.
    if (!QFileInfo::exists(target))
        return SetStatus(row, kMerge);
    QJsonObject local;
    {
        QFile file(target);
        if (file.open(QIODevice::ReadOnly))
            local = ParseObject(file.readAll());
    }
    const QJsonObject bundle = ParseObject(reader.ReadEntry(row.Text(QStringLiteral("filename")), Bundle::kReadLimit));
    // Empty stands for unreadable, malformed or "{}" on either side. The error status keeps a
    // presets file that could not be parsed from being overwritten.
    if (local.isEmpty() || bundle.isEmpty())
        return SetStatus(row, kError);
    bool changed = false;
    for (auto it = bundle.constBegin(); it != bundle.constEnd(); ++it) {
        const QString &key = it.key();
        if (!local.contains(key)) {
            local.insert(key, it.value());
            changed = true;
        } else if (local.value(key) != it.value()) {
            // On a clash the bundle's preset takes the key and the user's own moves to a free one.
            // If both have "Photo" with different values, the local value is first stored under
            // the new key and only then is "Photo" overwritten; the other order would lose it.
            const QString moved = UniqueJsonKey(local, key, 999);
            if (moved.isEmpty())
                return SetStatus(row, kError);
            local.insert(moved, local.value(key));
            local.insert(key, it.value());
            changed = true;
        }
    }
    if (!changed)
        return SetStatus(row, kDone);
    row.Set(QStringLiteral("merge-json"), local);
    return SetStatus(row, kMerge);
}

QString PrepareDeviceItem(ZipReader &reader, ZipAction &row)
{
    const Prefs *prefs = Prefs::Singleton();
    const QString entry = row.Text(QStringLiteral("filename"));
    // The size is tested before reading so that the row carries a reason the user can read.
    // ImportCheckedItems reports that reason even when the row is left unchecked.
    if (reader.EntrySize(entry) > Bundle::kReadLimit) {
        row.Set(kRefused, QObject::tr("the device file is larger than %1").arg(ByteSizeText(Bundle::kReadLimit)));
        return SetStatus(row, kError);
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reader.ReadEntry(entry, Bundle::kReadLimit));
    QJsonObject device;
    if (!prefs || !SingleDeviceFromList(doc.object(), device) || !doc.isObject())
        return SetStatus(row, kError);
    const QJsonValue guid = device.value(QStringLiteral("GUID"));
    if (!guid.isString())
        return SetStatus(row, kError);
    // Values the device dialogs would not take keep the device out, and are named.
    if (const QVector<DeviceProfile *> read = prefs->ParseDeviceList(QJsonArray{device}); read.size() == 1) {
        // This profile serves only to check the values and is freed at the end of the block. The
        // row keeps the JSON, from which ImportDevice adds the real device.
        const std::unique_ptr<DeviceProfile> parsed(read.first());
        const QStringList problems = DeviceValueProblems(*parsed);
        if (!problems.isEmpty()) {
            row.Set(kRefused, problems.join(QStringLiteral("; ")));
            return SetStatus(row, kError);
        }
    }
    const QString iconText = device.value(QStringLiteral("Settings")).toObject().value(QStringLiteral("DeviceIcon")).toString();
    // The icon is only for display: one that is empty, over the limit or not decodable leaves the
    // row without a picture and the device still importable.
    if (!iconText.isEmpty() && iconText.size() <= 10485760) {
        const QImage icon = Bundle::ImageFromBase64Png(iconText);
        if (!icon.isNull())
            row.Set(QStringLiteral("icon-pixmap"), icon.scaledToHeight(32, Qt::SmoothTransformation));
    }
    const DeviceProfile *configured = nullptr;
    for (const DeviceProfile *dev : prefs->DeviceList)
        if (dev && dev->GUID == guid.toString()) {
            configured = dev;
            break;
        }
    // An unknown GUID means a new device, so the row is a merge without "conflict-diffs".
    if (!configured) {
        row.Set(QStringLiteral("import-json"), device);
        return SetStatus(row, kMerge);
    }
    const QJsonObject mine = DeviceBundleJson(*configured);
    // The configured device's library path replaces the bundle's before the comparison, so that a
    // different path alone does not count as a conflict. ImportDevice sets the path anew in any
    // case.
    const QJsonValue library = mine.value(QStringLiteral("LastDevLibraryPath"));
    if (library.isString())
        device.insert(QStringLiteral("LastDevLibraryPath"), library);
    row.Set(QStringLiteral("import-json"), device);
    if (device == mine)
        return SetStatus(row, QStringLiteral("clone"));
    QStringList diffs;
    JsonDiff(device, mine, diffs, QString());
    row.Set(QStringLiteral("conflict-diffs"), diffs);
    qCDebug(lcKerfXpert).noquote() << guid.toString() << "conflict:" << diffs;
    return SetStatus(row, kMerge);
}

// Returns the status without storing it on the row, because the art and cut library callers may
// still turn done into merge before they call SetStatus. The folder must end with "/". A negative
// entry size is treated as an error, as are an empty name and an empty folder.
QString PrepareFileItem(ZipReader &reader, ZipActionModel &model, ZipAction &row, const QString &folder)
{
    QString name = Bundle::SafeFileName(row.Text(QStringLiteral("source")));
    if (name.isEmpty())
        name = Bundle::SafeFileName(row.Text(QStringLiteral("filename")));
    if (name.isEmpty() || folder.isEmpty() || reader.EntrySize(row.Text(QStringLiteral("filename"))) < 0)
        return kError;
    const QString target = folder + name;
    if (reader.EntryEquals(row.Text(QStringLiteral("filename")), target)) {
        SetTarget(row, target);
        return kDone;
    }
    SetTarget(row, model.ClaimTargetPath(folder, name));
    return kMerge;
}

QString PrepareArtLibraryItem(ZipReader &reader, ZipActionModel &model, ZipAction &row)
{
    QString status = PrepareFileItem(reader, model, row, ProgramDocumentsFolder(QStringLiteral("ArtLibraries")));
    if (status == kDone) {
        const QString path = row.Text(QStringLiteral("path"));
        const QVector<BundleArtLibrary> open = OpenArtLibrariesForBundle();
        const bool registered = std::any_of(open.begin(), open.end(),
                                            [&path](const BundleArtLibrary &lib) { return lib.path == path; });
        // The right file is already in place but the library is not open. Merge keeps the row as
        // work to do, and "skip-file" makes PlaceLibraryFile pass over the copying so that only
        // the registering remains.
        if (!registered) {
            row.Set(QStringLiteral("skip-file"), true);
            status = kMerge;
        }
    }
    return SetStatus(row, status);
}

QString PrepareCutLibraryItem(ZipReader &reader, ZipActionModel &model, ZipAction &row)
{
    QString status = PrepareFileItem(reader, model, row, ProgramDocumentsFolder(QStringLiteral("MaterialLibraries")));
    const Prefs *prefs = Prefs::Singleton();
    // As with art libraries, an identical file that the preferences don't list still needs listing
    // but no copying. Missing preferences count as not listed.
    if (status == kDone && !(prefs && prefs->MaterialLibraries.contains(row.Text(QStringLiteral("path"))))) {
        row.Set(QStringLiteral("skip-file"), true);
        status = kMerge;
    }
    return SetStatus(row, status);
}

QString PrepareImportItem(ZipReader &reader, ZipActionModel &model, ZipAction &row)
{
    const QString action = row.Text(QStringLiteral("action"));
    if (action == QLatin1String("import-settings"))
        return PrepareSettingsItem(reader, row);
    if (action == QLatin1String("import-hotkeys"))
        return PrepareHotkeysItem(reader, row);
    if (action == QLatin1String("import-imagepresets"))
        return PrepareImagePresetsItem(reader, row);
    if (action == QLatin1String("import-device"))
        return PrepareDeviceItem(reader, row);
    if (action == QLatin1String("import-artlib"))
        return PrepareArtLibraryItem(reader, model, row);
    if (action == QLatin1String("import-cutlib"))
        return PrepareCutLibraryItem(reader, model, row);
    // An action not known here becomes an error row, which OpenBundleRows lists unchecked.
    return SetStatus(row, kError);
}

bool OpenBundleRows(ZipReader &reader, ZipActionModel &model, const std::function<void(double)> &progress)
{
    bool ok = false;
    const QJsonObject doc = ParseObject(reader.ReadEntry(QLatin1String(Bundle::kManifestEntry), Bundle::kReadLimit), &ok);
    const QJsonValue body = doc.value(QStringLiteral("KerfXpertSoftware"));
    if (!ok || !body.isObject())
        return false;
    if (!CheckBundleVersion(body.toObject().value(QStringLiteral("version"))))
        return false;
    const QJsonValue manifest = body.toObject().value(QStringLiteral("manifest"));
    if (!manifest.isArray())
        return false;
    const QJsonArray rows = manifest.toArray();
    for (int i = 0; i < rows.size(); ++i) {
        // Progress is the share of rows finished before this one: four rows report 0, 0.25, 0.5
        // and 0.75, and 1 is not reported.
        if (progress)
            progress(std::clamp(double(i) / double(rows.size()), 0.0, 1.0));
        if (!rows.at(i).isObject())
            continue;
        std::unique_ptr<ZipAction> row = ManifestRowToAction(rows.at(i).toObject());
        const QString status = PrepareImportItem(reader, model, *row);
        row->Set(QStringLiteral("checkable"), true);
        // Depends on the status, so the row has to be prepared first. Clones and errors start
        // unchecked, while done and merge rows start checked.
        row->Set(QStringLiteral("checked"), status != QLatin1String("clone") && status != kError);
        QString group = row->Text(QStringLiteral("group"));
        if (group.isEmpty())
            group = QStringLiteral("Ungrouped");
        model.AddItemToGroup(std::move(row), group);
    }
    // Links are resolved once the model holds all the rows, since a device may stand in the
    // manifest before the library it links to.
    CopyLinkChecked(model.Root());
    return true;
}

void PropagateLinkChecked(ZipActionModel &model, ZipAction &row)
{
    std::vector<ZipAction *> linked;
    // The links point the other way, from a device to its library's "filename", so the whole tree
    // is searched for rows naming this one. ImportDevice later reads "link-checked" to decide
    // whether the device gets the library's path.
    model.Root().FindAll(QStringLiteral("link-filename"), row.Get(QStringLiteral("filename")), linked);
    for (ZipAction *item : linked) {
        item->Set(QStringLiteral("link-checked"), row.Flag(QStringLiteral("checked")));
        model.NotifyRowChanged(item);
    }
}

namespace {

void ImportDevice(ZipReader &reader, ZipActionModel &model, ZipAction &row, BundleImportResult &result)
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    // A refused device stops here even if the user checked its row; nothing is added and the
    // stored reason is reported.
    if (!row.Text(kRefused).isEmpty()) {
        Failed(result, row, row.Text(kRefused));
        return;
    }
    QJsonObject wrapped;
    // PrepareDeviceItem sets "import-json" only on rows that pass its checks, so an error row has
    // none. Its entry is read again and AddDevicesFromJson decides whether it can be used.
    if (row.Text(kStatus) == kError) {
        wrapped = ParseObject(reader.ReadEntry(row.Text(QStringLiteral("filename")), Bundle::kReadLimit));
    } else {
        QJsonObject device = row.Get(QStringLiteral("import-json")).toJsonObject();
        // The path is cleared first and filled only when the linked library row is checked as
        // well. Its "path" was fixed during preparation, so the device may be imported before the
        // library file is written.
        device.insert(QStringLiteral("LastDevLibraryPath"), QString());
        if (row.Flag(QStringLiteral("link-checked"))) {
            if (ZipAction *lib = model.Root().FindFirst(QStringLiteral("filename"), row.Get(QStringLiteral("link-filename"))))
                device.insert(QStringLiteral("LastDevLibraryPath"), lib->Text(QStringLiteral("path")));
        }
        // Qt's JSON objects are values: this is a copy, and changes to it reach the device only
        // through the insert at the end of the block.
        QJsonObject settings = device.value(QStringLiteral("Settings")).toObject();
        const QString data = settings.value(QStringLiteral("CorrectionData")).toString();
        if (!data.isEmpty()) {
            const QString name = settings.value(QStringLiteral("CorrectionFile")).toString();
            // The correction data travels inside the bundle as base64. It becomes a file in
            // CorFiles and the settings keep just its path. If storing fails, the failure is
            // listed and the device is still added with an empty CorrectionFile.
            const QString stored = StoreHashedFile(QStringLiteral("CorFiles"), name, QByteArray::fromBase64(data.toLatin1()));
            if (stored.isEmpty())
                Failed(result, row, QObject::tr("the lens correction file could not be stored"));
            settings.insert(QStringLiteral("CorrectionFile"), stored);
            settings.remove(QStringLiteral("CorrectionData"));
            device.insert(QStringLiteral("Settings"), settings);
        }
        wrapped = WrapDeviceList(device);
    }
    // Marks where the new devices begin, which relies on AddDevicesFromJson appending. With two
    // devices before and three after, only index 2 is marked for macro review.
    const int before = prefs->DeviceList.size();
    QStringList refused;
    if (!prefs->AddDevicesFromJson(wrapped, &refused)) {
        Failed(result, row, refused.isEmpty() ? QObject::tr("the device could not be read") : refused.join(QLatin1Char(' ')));
        return;
    }
    // Macros from a bundle run only after the user has seen them.
    for (int i = before; i < prefs->DeviceList.size(); ++i)
        if (prefs->DeviceList.at(i))
            MarkImportedMacrosForReview(*prefs->DeviceList.at(i));
    result.devicesImported = true;
}

void ImportSettings(ZipReader &reader, ZipAction &row, BundleImportResult &result)
{
    Prefs *prefs = Prefs::Singleton();
    // Prepared again because rows imported earlier in the same run may have changed the
    // preferences, for example by adding a cut library. The merge from when the bundle was opened
    // could undo that.
    if (!prefs || PrepareSettingsItem(reader, row) != kMerge)
        return;
    // Saving has to come before CopyFrom, so that what is stored is the user's state from before
    // the import.
    if (TheBundleHost().savePrefs)
        TheBundleHost().savePrefs();
    Prefs incoming;
    incoming.Read(row.Get(QStringLiteral("import-json")).toJsonObject());
    prefs->CopyFrom(incoming);
    PrefsAppLink::SetCurrentDevice(nullptr);
    result.prefsImported = true;
}

void ImportHotkeys(ZipReader &reader, ZipAction &row, BundleImportResult &result)
{
    if (row.Text(kStatus) == kDone)
        return;
    // A file that is no shortcut table would throw away the user's shortcuts for nothing.
    bool ok = false;
    // Parsing is only a test. The entry's own bytes are written, so the file keeps its layout, and
    // the hook runs after the write because it is given the path to load from.
    const QByteArray bytes = reader.ReadEntry(row.Text(QStringLiteral("filename")), Bundle::kExtractLimit);
    ParseObject(bytes, &ok);
    if (!ok || !WriteWhole(HotkeysPath(), bytes)) {
        Failed(result, row, QObject::tr("the shortcut file could not be written"));
        return;
    }
    if (TheBundleHost().hotkeysImported)
        TheBundleHost().hotkeysImported(HotkeysPath());
}

void ImportImagePresets(ZipReader &reader, ZipAction &row, BundleImportResult &result)
{
    if (row.Text(kStatus) != kMerge)
        return; // an unusable presets entry never replaces the user's presets
    const QString target = ImagePresetsPath();
    bool ok;
    QString why;
    // "merge-json" exists only when a presets file was there to combine with; otherwise the entry
    // itself is extracted. Only Extract fills why, hence the two messages below.
    if (row.Has(QStringLiteral("merge-json")))
        ok = WriteWhole(target, QJsonDocument(row.Get(QStringLiteral("merge-json")).toJsonObject()).toJson(QJsonDocument::Indented));
    else
        ok = Extract(reader, row, target, Bundle::kExtractLimit, &why);
    if (!ok)
        Failed(result, row, why.isEmpty() ? QObject::tr("the image presets could not be written")
                                          : QObject::tr("the image presets could not be written: %1").arg(why));
}

// Copies a library row's file to its target unless it is there already; false on failure.
bool PlaceLibraryFile(ZipReader &reader, ZipAction &row, qint64 limit, BundleImportResult &result)
{
    const QString path = row.Text(QStringLiteral("path"));
    if (path.isEmpty() || row.Text(kStatus) == kError)
        return false;
    // True means the file is in place, not that it was copied, so the callers go on to register
    // the library for skipped rows too.
    if (row.Text(kStatus) == kDone || row.Flag(QStringLiteral("skip-file")))
        return true;
    QString why;
    if (!Extract(reader, row, path, limit, &why)) {
        Failed(result, row, QObject::tr("'%1' could not be written: %2").arg(path, why));
        return false;
    }
    return true;
}

void ImportArtLibrary(ZipReader &reader, ZipAction &row, BundleImportResult &result)
{
    if (PlaceLibraryFile(reader, row, Bundle::kArtExtractLimit, result))
        RegisterArtLibraryFromBundle(row.Text(QStringLiteral("path")));
}

void ImportCutLibrary(ZipReader &reader, ZipAction &row, BundleImportResult &result)
{
    Prefs *prefs = Prefs::Singleton();
    if (!PlaceLibraryFile(reader, row, Bundle::kExtractLimit, result) || !prefs)
        return;
    const QString path = row.Text(QStringLiteral("path"));
    // The path is listed once, and cutLibrariesChanged is called only when the list really grew.
    if (prefs->MaterialLibraries.contains(path))
        return;
    prefs->MaterialLibraries.append(path);
    if (TheBundleHost().cutLibrariesChanged)
        TheBundleHost().cutLibrariesChanged();
}

} // namespace

void ImportBundleItem(ZipReader &reader, ZipActionModel &model, ZipAction &row, BundleImportResult &result)
{
    const QString action = row.Text(QStringLiteral("action"));
    // Only devices need the model, to find the row of their linked library. A row with an action
    // not named here is passed over without a failure.
    if (action == QLatin1String("import-device"))
        ImportDevice(reader, model, row, result);
    else if (action == QLatin1String("import-settings"))
        ImportSettings(reader, row, result);
    else if (action == QLatin1String("import-hotkeys"))
        ImportHotkeys(reader, row, result);
    else if (action == QLatin1String("import-imagepresets"))
        ImportImagePresets(reader, row, result);
    else if (action == QLatin1String("import-artlib"))
        ImportArtLibrary(reader, row, result);
    else if (action == QLatin1String("import-cutlib"))
        ImportCutLibrary(reader, row, result);
}

void ImportCheckedItems(ZipReader &reader, ZipActionModel &model, const std::function<void(double)> &progress,
                        BundleImportResult &result, const std::function<void(ZipAction &)> &importItem)
{
    ZipAction &root = model.Root();
    const quint64 total = root.CheckedSize();
    quint64 done = 0;
    // The rows are collected before the first import, so a change of "checked" while importing
    // does not alter which rows run. The pointers belong to the model, so importItem must not
    // remove rows.
    std::vector<ZipAction *> rows;
    root.ForEach([&rows](ZipAction &row) {
        if (row.Text(QStringLiteral("class")) == QLatin1String("reader") && row.Flag(QStringLiteral("checked")))
            rows.push_back(&row);
    });
    // A device left unchecked for values it may not hold is said so all the same.
    root.ForEach([&result](ZipAction &row) {
        if (row.Text(QStringLiteral("class")) == QLatin1String("reader") && !row.Flag(QStringLiteral("checked"))
            && !row.Text(kRefused).isEmpty())
            Failed(result, row, row.Text(kRefused));
    });
    for (ZipAction *row : rows) {
        if (importItem)
            importItem(*row);
        else
            ImportBundleItem(reader, model, *row, result);
        // Failed rows count too, so the bar keeps moving: sizes 100 and 300 report 0.25 and then
        // 1. When the total is 0, progress is not called, which also avoids dividing by zero.
        done += row->Get(QStringLiteral("size")).toULongLong();
        if (total > 0 && progress)
            progress(std::clamp(double(done) / double(total), 0.0, 1.0));
    }
}
