/*
 * Gathers preferences, devices and libraries as rows of a model, then packs the checked rows into
 * an archive together with a manifest that describes them. RebuildBundleItems starts from an empty
 * model and has each Add function append its rows; the vendor flag decides which groups appear and
 * whether devices and cut libraries start unchecked. WriteBundle runs later on the same model and
 * relies on the attributes set on its rows. It also writes entry names and link names back into
 * them, and these are what the manifest then records.
 */
#include "core/bundle/BundleExport.h"

#include "core/bundle/BundleFormat.h"
#include "core/bundle/BundleHost.h"
#include "core/bundle/ZipActionModel.h"
#include "core/bundle/ZipWriter.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutLibrary.h"
#include "core/prefs/Prefs.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

QByteArray Indented(const QJsonObject &obj)
{
    return QJsonDocument(obj).toJson(QJsonDocument::Indented);
}

void SetGroup(ZipAction &item, const char *group, const char *action, const QString &icon)
{
    item.Set(QStringLiteral("group"), QLatin1String(group));
    item.Set(QStringLiteral("action"), QLatin1String(action));
    item.Set(QStringLiteral("icon"), icon);
}

void AddSettingsFileItem(ZipActionModel &model, const QString &path, const char *name,
                         const char *action, const char *icon)
{
    // A file that does not exist gives no row, so an installation without hotkeys or image presets
    // still exports the rest.
    if (!QFileInfo(path).isFile())
        return;
    auto item = MakeFileItem(path, path);
    item->Set(QStringLiteral("name"), QLatin1String(name));
    SetGroup(*item, "Application", action, QLatin1String(icon));
    model.AddItemToGroup(std::move(item), QStringLiteral("Application"));
}

} // namespace

void AddSettingsItem(ZipActionModel &model, const BundleExportSources &sources)
{
    if (!sources.prefs)
        return;
    auto item = MakeDataItem(QStringLiteral("Settings"), QLatin1String(Bundle::kSettingsEntry),
                             sources.settingsFolder + QStringLiteral("/prefs.ini"),
                             Indented(Bundle::SettingsJson(*sources.prefs)));
    SetGroup(*item, "Application", "import-settings", QStringLiteral("filetype:preferences"));
    model.AddItemToGroup(std::move(item), QStringLiteral("Application"));
}

void AddHotkeysItem(ZipActionModel &model, const BundleExportSources &sources)
{
    AddSettingsFileItem(model, sources.settingsFolder + QStringLiteral("/hotkeys.json"), "Hotkeys",
                        "import-hotkeys", "filetype:hotkeys");
}

void AddImagePresetsItem(ZipActionModel &model, const BundleExportSources &sources)
{
    AddSettingsFileItem(model, sources.settingsFolder + QStringLiteral("/presets/image_presets.kximg"),
                        "Image Presets", "import-imagepresets", "filetype:image-presets");
}

void AddDeviceItems(ZipActionModel &model, const BundleExportSources &sources)
{
    if (!sources.prefs)
        return;
    for (const DeviceProfile *device : sources.prefs->DeviceList) {
        if (!device)
            continue;
        const QString entryName = device->GUID + QStringLiteral(".kxdev");
        QString iconText;
        device->GetString("DeviceIcon", iconText);
        QJsonObject obj = DeviceBundleJson(*device);
        const QJsonValue library = obj.value(QStringLiteral("LastDevLibraryPath"));
        // The folder means something on the exporting computer only, so the bundle gets the bare
        // name: "D:/cut/wood.lib" goes out as "wood.lib". The profile itself keeps its full path,
        // since obj is a separate object.
        if (library.isString() && !library.toString().isEmpty())
            obj.insert(QStringLiteral("LastDevLibraryPath"), QFileInfo(library.toString()).fileName());
        // In a vendor bundle the vendor's picture stands in for a device without an icon, scaled
        // to fit 64 x 64 with its proportions kept: 256 x 128 becomes 64 x 32. When that picture
        // cannot be read, DeviceIcon is stored as empty text. iconText is used again below for the
        // row's own picture.
        if (sources.vendor && iconText.isEmpty()) {
            const QImage icon = Bundle::ImageFromBase64Png(sources.vendorInfo.value(QStringLiteral("device_png")).toString());
            iconText = icon.isNull() ? QString()
                                     : Bundle::ImageToBase64Png(icon.scaled(64, 64, Qt::KeepAspectRatio,
                                                                            Qt::SmoothTransformation));
            QJsonObject settings = obj.value(QStringLiteral("Settings")).toObject();
            settings.insert(QStringLiteral("DeviceIcon"), iconText);
            obj.insert(QStringLiteral("Settings"), settings);
        }
        auto item = MakeDataItem(device->DisplayName, entryName, QStringLiteral("KerfXpert Device"),
                                 Indented(WrapDeviceList(obj)));
        SetGroup(*item, "Devices", "import-device", QStringLiteral("protocol:") + device->Name);
        // WriteBundle skips unchecked rows, so a vendor bundle holds a device only after it has
        // been ticked.
        if (sources.vendor)
            item->Set(QStringLiteral("checked"), false);
        const QFileInfo libraryFile(device->LastDevLibraryPath);
        if (!device->LastDevLibraryPath.isEmpty() && libraryFile.isFile()) {
            // The full path stays on the row as the key by which WriteBundle finds the library's
            // row; the manifest leaves it out. The link name is the file's base name at first and
            // gives way to the library's own name once the file loads.
            item->Set(QStringLiteral("link-path"), device->LastDevLibraryPath);
            item->Set(QStringLiteral("link-name"), libraryFile.completeBaseName());
            item->Set(QStringLiteral("link-filename"), libraryFile.fileName());
            CutLibrary lib;
            if (lib.Load(device->LastDevLibraryPath))
                item->Set(QStringLiteral("link-name"), lib.Name());
        }
        if (!iconText.isEmpty()) {
            // An icon in the profile may be in any format Qt reads, hence no fixed PNG here. If it
            // cannot be read, the row simply has no picture.
            const QImage picture = Bundle::ImageFromBase64(iconText);
            if (!picture.isNull())
                item->Set(QStringLiteral("icon-pixmap"), picture.scaledToHeight(32, Qt::SmoothTransformation));
        }
        model.AddItemToGroup(std::move(item), QStringLiteral("Devices"));
    }
}

void AddCutLibraryItems(ZipActionModel &model, const BundleExportSources &sources)
{
    if (!sources.prefs)
        return;
    for (const QString &path : sources.prefs->MaterialLibraries) {
        CutLibrary lib;
        // A library that does not load gets no row, and a device linked to it then loses its link
        // names in WriteBundle.
        if (!lib.Load(path))
            continue;
        auto item = MakeFileItem(path, path);
        item->Set(QStringLiteral("name"), lib.Name());
        SetGroup(*item, "Material Libraries", "import-cutlib", QStringLiteral("filetype:material-library"));
        if (sources.vendor)
            item->Set(QStringLiteral("checked"), false);
        model.AddItemToGroup(std::move(item), QStringLiteral("Material Libraries"));
    }
}

void AddArtLibraryItems(ZipActionModel &model, const BundleExportSources &)
{
    for (const BundleArtLibrary &lib : OpenArtLibrariesForBundle()) {
        auto item = MakeFileItem(lib.path, lib.path);
        item->Set(QStringLiteral("name"), lib.name);
        SetGroup(*item, "Art Libraries", "import-artlib", QStringLiteral("filetype:art-library"));
        model.AddItemToGroup(std::move(item), QStringLiteral("Art Libraries"));
    }
}

bool RebuildBundleItems(ZipActionModel &model, const BundleExportSources &sources)
{
    // Without this a second call would list everything twice.
    model.Clear();
    // A vendor bundle offers devices and cut libraries only; the exporting user's settings,
    // hotkeys, image presets and art libraries stay out.
    if (!sources.vendor) {
        AddSettingsItem(model, sources);
        AddHotkeysItem(model, sources);
        AddImagePresetsItem(model, sources);
    }
    AddDeviceItems(model, sources);
    AddCutLibraryItems(model, sources);
    if (!sources.vendor)
        AddArtLibraryItems(model, sources);
    // Has to follow the Add calls, as it works on the device rows and their links, and the linked
    // libraries are listed after the devices.
    CopyLinkChecked(model.Root());
    return !model.Root().children.empty();
}

bool WriteBundle(ZipActionModel &model, const QString &path, const BundleExportSources &sources,
                 const std::function<void(double)> &progress, QString *error)
{
    ZipAction &root = model.Root();
    // The manifest and vendor.json have their names reserved from the start, so a packed file
    // called "vendor.json" is stored as "vendor_1.json".
    QMap<QString, int> taken = Bundle::InitialTakenNames();
    QMap<QString, ZipAction *> byPath;
    root.ForEach([&](ZipAction &item) {
        if (!item.Flag(QStringLiteral("checked")) || item.Text(QStringLiteral("path")).isEmpty())
            return;
        item.Set(QStringLiteral("filename"), Bundle::ClaimEntryName(taken, item.Text(QStringLiteral("source"))));
        // Rows are keyed by the exact path text. Of two checked rows with the same path the later
        // one is kept.
        byPath.insert(item.Text(QStringLiteral("path")), &item);
    });
    // A second pass is needed because devices stand before the cut libraries in the model: a
    // library's final entry name is known only once the first pass is through. A library stored as
    // "wood_1.lib" must be linked under that name.
    root.ForEach([&](ZipAction &item) {
        if (!item.Flag(QStringLiteral("checked")) || !item.Has(QStringLiteral("link-path")))
            return;
        if (ZipAction *lib = byPath.value(item.Text(QStringLiteral("link-path")))) {
            item.Set(QStringLiteral("link-name"), lib->Get(QStringLiteral("name")));
            item.Set(QStringLiteral("link-filename"), lib->Get(QStringLiteral("filename")));
        } else {
            // The linked library is unchecked or not listed, so the manifest must not name a file
            // that the archive does not hold.
            item.attributes.remove(QStringLiteral("link-name"));
            item.attributes.remove(QStringLiteral("link-filename"));
        }
    });
    const quint64 total = root.CheckedSize();
    quint64 done = 0;
    ZipWriter writer;
    writer.Open(path);
    root.ForEach([&](ZipAction &item) {
        if (!item.Flag(QStringLiteral("checked")))
            return;
        if (item.Text(QStringLiteral("class")) == QLatin1String("writer") && item.writer)
            item.writer(writer, item.attributes);
        done += item.Get(QStringLiteral("size")).toULongLong();
        // A total of 0 would divide by zero, so no progress is reported then. With 3 MB done of 12
        // MB the call gets 0.25; the clamp keeps the value within 1 should the sizes add up to
        // more than the total.
        if (total > 0 && progress)
            progress(std::clamp(double(done) / double(total), 0.0, 1.0));
    });
    // Added directly and not as a row of the model, so the manifest does not list it.
    const QString vendorFile = sources.settingsFolder + QStringLiteral("/vendor.json");
    if (sources.vendor && QFileInfo(vendorFile).isFile())
        writer.AddFile(QLatin1String(Bundle::kVendorEntry), vendorFile);
    // Reads the file names and link names set by the first two passes, so it cannot move above
    // them. Close comes after it because the manifest is itself an entry of the archive.
    Bundle::WriteBundleManifest(writer, model, QLatin1String(Bundle::kManifestEntry));
    const bool ok = writer.Close();
    if (!ok && error)
        *error = writer.Error();
    return ok;
}
