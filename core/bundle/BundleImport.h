#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class ZipActionModel;
class ZipReader;
struct ZipAction;

// What an import did, for the event the main window gets and for the user.
struct BundleImportResult
{
    bool devicesImported = false;
    bool prefsImported = false;
    QStringList failures; // one readable line per item that could not be imported
};

// "KerfXpert" in the documents folder, or its sub-folder, ending with "/"; created when
// missing, empty when it can't be.
QString ProgramDocumentsFolder(const QString &subFolder = QString());
// The path of a file in that documents sub-folder holding bytes: an existing one with the
// same content, else a new "base.<hash>.<suffix>". Empty when it could not be written.
QString StoreHashedFile(const QString &subFolder, const QString &fileName, const QByteArray &bytes);

// Reads the manifest and lists its rows, each prepared; false when the bundle has no usable
// manifest. progress gets the fraction of rows done.
bool OpenBundleRows(ZipReader &reader, ZipActionModel &model, const std::function<void(double)> &progress);
// Sets "status" (and what the import needs) on one row; the status text.
QString PrepareImportItem(ZipReader &reader, ZipActionModel &model, ZipAction &row);
QString PrepareSettingsItem(ZipReader &reader, ZipAction &row);
QString PrepareHotkeysItem(ZipReader &reader, ZipAction &row);
QString PrepareImagePresetsItem(ZipReader &reader, ZipAction &row);
QString PrepareDeviceItem(ZipReader &reader, ZipAction &row);
QString PrepareArtLibraryItem(ZipReader &reader, ZipActionModel &model, ZipAction &row);
QString PrepareCutLibraryItem(ZipReader &reader, ZipActionModel &model, ZipAction &row);
QString PrepareFileItem(ZipReader &reader, ZipActionModel &model, ZipAction &row, const QString &folder);

// Every row whose "link-filename" is this row's "filename" takes its "checked".
void PropagateLinkChecked(ZipActionModel &model, ZipAction &row);
// Imports one row; failures are added to the result.
void ImportBundleItem(ZipReader &reader, ZipActionModel &model, ZipAction &row, BundleImportResult &result);
// Imports every checked row in model order, each through importItem when given (the import
// dialog's own), else through ImportBundleItem.
void ImportCheckedItems(ZipReader &reader, ZipActionModel &model, const std::function<void(double)> &progress,
                        BundleImportResult &result, const std::function<void(ZipAction &)> &importItem = {});
