#pragma once

#include "core/base/MinList.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <limits>

class Translator;

// One artwork file format of the registry: a static object, appended to the registry before
// main runs, never removed.
class TranslatorDescriptor : public MinNode
{
public:
    using Factory = Translator *(*)();

    TranslatorDescriptor(const QString &name, const QStringList &extensions, bool canImport,
                         bool canExport, Factory factory);
    ~TranslatorDescriptor() override;

    // The registry's first descriptor (null when empty); Next walks on.
    static const TranslatorDescriptor *First();
    const TranslatorDescriptor *Next() const
    {
        return static_cast<const TranslatorDescriptor *>(next);
    }

    QString displayName;
    QStringList extensions; // lower case, without the dot
    quint8 importFlag = 0;
    quint8 exportFlag = 0;
    Factory factory = nullptr; // makes the format's translator
};

// The process-wide list of descriptors in registry order; it never owns them.
MinList &TranslatorRegistry();

// Direction of CreateTranslatorForExtension.
enum : quint8 { TranslatorExport = 0, TranslatorImport = 1 };

// The first descriptor in registry order that lists the extension (any case) and has the
// flag of the direction set; null when none does or for another direction value.
const TranslatorDescriptor *FindTranslatorDescriptor(const QString &extension, quint8 direction);
// A new translator of that descriptor, owned by the caller; null when there is none.
Translator *CreateTranslatorForExtension(const QString &extension, quint8 direction);

// The import byte limit of the formats whose reader holds only what it draws of a file it
// reads as it goes (HPGL and G-code): none.
constexpr qint64 kNoImportByteLimit = std::numeric_limits<qint64>::max();
// The largest file an importer of the suffix (any case) reads, in bytes: what its reader
// holds in memory at once, or what it builds of it. Project files are included.
qint64 ImportByteLimit(const QString &suffix);
// The reader of the suffix takes the file from its device as it goes (Translator::ImportFrom)
// instead of from its bytes read whole.
bool ImportReadsAsItGoes(const QString &suffix);

// "bmp", "jpg", "jpeg", "png", "gif", "tif", "tiff", "tga", "webp".
const QStringList &ImageFileExtensions();
// The part after the last "." of the lower-cased name (the whole name without one) is an
// image extension.
bool IsImageFile(const QString &name);
// An importable format lists the suffix, or the suffix is an image file.
bool IsImportableFile(const QString &suffix);
// What an import of a file that no reader takes says (shown titled "Open failed").
QString UnknownExtensionMessage(const QString &suffix, const QString &path);

// File-dialog filters: every import extension as "*.ext" separated by blanks; one
// "Name Files (*.ext ...)" entry per exportable format; the image extensions as the first.
QString TranslatorImportFilter();
QStringList TranslatorExportFilters();
QString ImageFileFilter();
// "All supported (...)" (vector patterns, a blank, image patterns), "Image files (...)",
// "Vector files (...)".
QStringList ImportFileFilters();
