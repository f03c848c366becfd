#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class Prefs;
class ZipActionModel;

// What an export lists: the installation's preferences and files, and in a vendor bundle
// the vendor's information.
struct BundleExportSources
{
    const Prefs *prefs = nullptr;
    QString settingsFolder;
    bool vendor = false;
    QJsonObject vendorInfo;
};

// Fills the model with the bundle's items (groups Application, Devices, Material
// Libraries, Art Libraries) and sets each device's "link-checked"; true when it lists any.
bool RebuildBundleItems(ZipActionModel &model, const BundleExportSources &sources);
void AddSettingsItem(ZipActionModel &model, const BundleExportSources &sources);
void AddHotkeysItem(ZipActionModel &model, const BundleExportSources &sources);
void AddImagePresetsItem(ZipActionModel &model, const BundleExportSources &sources);
void AddDeviceItems(ZipActionModel &model, const BundleExportSources &sources);
void AddCutLibraryItems(ZipActionModel &model, const BundleExportSources &sources);
void AddArtLibraryItems(ZipActionModel &model, const BundleExportSources &sources);

// Writes the checked items, "vendor.json" of the settings folder (vendor bundles) and the
// manifest to path. progress gets the fraction done (0 to 1). False with *error when the
// archive could not be written whole; a file at path is then left as it was.
bool WriteBundle(ZipActionModel &model, const QString &path, const BundleExportSources &sources,
                 const std::function<void(double)> &progress, QString *error);
