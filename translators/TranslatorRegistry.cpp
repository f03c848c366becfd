/*
 * Keeps the list of file formats and answers which of them can read or write an extension, how
 * large a file may be and what the file dialogs offer. The static descriptors below add themselves
 * to one list as they are constructed, and the lookups and filters walk that list from First. A
 * translator is made by the factory of the descriptor found. Size limits and the way of reading
 * come from a separate table, keyed by suffix, and pictures from a plain list of extensions, as
 * they have no descriptor.
 */
#include "translators/TranslatorRegistry.h"

#include "core/base/MinList.h"
#include "translators/dsp/RDTranslator.h"
#include "translators/dsp/SCProTranslator.h"
#include "translators/plot/GCodeTranslator.h"
#include "translators/plot/HPGLTranslator.h"
#include "translators/dxf/DXFTranslator.h"
#include "translators/dxf/DxfLimits.h"
#include "translators/pdf/AITranslator.h"
#include "translators/project/KXPTTranslator.h"
#include "translators/svg/SVGTranslator.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Serves the Illustrator, PDF and SignCut descriptors alike. A factory takes no argument, so the
// reader is not told here which extension was asked for.
Translator *NewAITranslator()
{
    return new AITranslator;
}

// EPS and PostScript files: the Illustrator reader, for the ones Illustrator wrote.
Translator *NewPostScriptTranslator()
{
    // The flag is set here because callers get the base type, which does not have it.
    auto *t = new AITranslator;
    t->illustratorPostScriptOnly = true;
    return t;
}

Translator *NewSvgTranslator()
{
    return new SVGTranslator;
}

Translator *NewDxfTranslator()
{
    return new DXFTranslator;
}

Translator *NewGCodeTranslator()
{
    return new GCodeTranslator;
}

Translator *NewRdTranslator()
{
    return new RDTranslator;
}

Translator *NewSCProTranslator()
{
    return new SCProTranslator;
}

Translator *NewKxptTranslator()
{
    return new KXPTTranslator;
}

Translator *NewHpglTranslator()
{
    return new HPGLTranslator;
}

// The extensions gc and nc give "*.gc *.nc", the form file dialogs expect between the brackets.
QString Patterns(const QStringList &extensions)
{
    QStringList out;
    for (const QString &ext : extensions)
        out << QStringLiteral("*.") + ext;
    return out.join(QLatin1Char(' '));
}

// "Photo.old.PNG" gives "png". A name without a dot comes back whole in lower case, which lets
// IsImageFile take a bare suffix as well.
QString LastSuffix(const QString &name)
{
    const QString lower = name.toLower();
    const int dot = lower.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? lower : lower.mid(dot + 1);
}

} // namespace

// A local static is built on first use, so the list exists by the time the first static descriptor
// adds itself, whatever the order in which source files are initialised.
MinList &TranslatorRegistry()
{
    static MinList registry;
    // The entries are static objects, not allocated ones, so the list must not delete them.
    registry.owns = false;
    return registry;
}

TranslatorDescriptor::TranslatorDescriptor(const QString &name, const QStringList &exts,
                                           bool canImport, bool canExport, Factory make)
    : displayName(name), extensions(exts), importFlag(canImport ? 1 : 0),
      exportFlag(canExport ? 1 : 0), factory(make)
{
    // The list keeps the address of this object, so a descriptor has to live as long as the
    // program, as the static ones below do. Within one source file they are constructed in the
    // order written, which gives the registry its order.
    TranslatorRegistry().AddTail(this);
}

TranslatorDescriptor::~TranslatorDescriptor() = default;

const TranslatorDescriptor *TranslatorDescriptor::First()
{
    // The cast holds as long as nothing but descriptors is added to the list.
    return static_cast<const TranslatorDescriptor *>(TranslatorRegistry().head);
}

// The formats in registry order: the order of the file-dialog filters, and it decides ties.
static TranslatorDescriptor AIDescriptor(QStringLiteral("Illustrator"), {QStringLiteral("ai")},
                                         true, true, NewAITranslator);
// Import alone, though it shares its factory with Illustrator: what a format may do is set by the
// flags here, not by the translator class. An extension added to these descriptors needs a row in
// kImportLimits too, unless the default limit and reading the whole file suit it.
static TranslatorDescriptor PDFDescriptor(QStringLiteral("PDF"), {QStringLiteral("pdf")}, true,
                                          false, NewAITranslator);
static TranslatorDescriptor SignCutDescriptor(QStringLiteral("SignCut"), {QStringLiteral("sc")},
                                              true, false, NewAITranslator);
static TranslatorDescriptor DXFDescriptor(QStringLiteral("AutoCAD DXF"),
                                          {QStringLiteral("dxf")}, true, true, NewDxfTranslator);
static TranslatorDescriptor GCodeDescriptor(QStringLiteral("GCode File"),
                                            {QStringLiteral("gc"), QStringLiteral("gcode"),
                                             QStringLiteral("nc")},
                                            true, false, NewGCodeTranslator);
static TranslatorDescriptor HPGLDescriptor(QStringLiteral("HPGL Plot"),
                                           {QStringLiteral("hpgl"), QStringLiteral("plt")}, true,
                                           false, NewHpglTranslator);
static TranslatorDescriptor RDDescriptor(QStringLiteral("Ruida UFile"), {QStringLiteral("rd")},
                                         true, false, NewRdTranslator);
static TranslatorDescriptor SCProDescriptor(QStringLiteral("SignCut Pro"),
                                            {QStringLiteral("scpro2")}, true, false,
                                            NewSCProTranslator);
static TranslatorDescriptor SVGDescriptor(QStringLiteral("SVG"), {QStringLiteral("svg")}, true,
                                          true, NewSvgTranslator);
static TranslatorDescriptor KXPTDescriptor(QStringLiteral("KXPT"),
                                           {QStringLiteral("kxpt"), QStringLiteral("kxpt2"),
                                            QStringLiteral("frnx")},
                                           true, false, NewKxptTranslator);
static TranslatorDescriptor PostScriptDescriptor(QStringLiteral("PostScript"),
                                                 {QStringLiteral("eps"), QStringLiteral("ps")},
                                                 true, false, NewPostScriptTranslator);

// The extension comes without its dot, in any case. The search goes on past a descriptor that has
// the extension but not the direction; "pdf" is found for import and gives null for export.
const TranslatorDescriptor *FindTranslatorDescriptor(const QString &extension, quint8 direction)
{
    if (direction != TranslatorImport && direction != TranslatorExport)
        return nullptr;
    for (const TranslatorDescriptor *d = TranslatorDescriptor::First(); d; d = d->Next()) {
        const bool allowed = direction == TranslatorImport ? d->importFlag : d->exportFlag;
        if (allowed && d->extensions.contains(extension, Qt::CaseInsensitive))
            return d;
    }
    return nullptr;
}

Translator *CreateTranslatorForExtension(const QString &extension, quint8 direction)
{
    const TranslatorDescriptor *d = FindTranslatorDescriptor(extension, direction);
    // Null covers both an extension nobody handles and a descriptor without a factory.
    return d && d->factory ? d->factory() : nullptr;
}

namespace {

constexpr qint64 MiB = qint64(1) << 20;

struct ImportLimit
{
    // In lower case, as FindImportLimit lowers what it is given and then compares exactly.
    const char *suffix;
    qint64 limit;
    bool readAsItGoes; // the reader takes the file from its device (Translator::ImportFrom)
};

// Readers that build a whole document tree get less than those that walk the bytes. DXF,
// HPGL and G-code are read from the file as they go and hold what they draw and a window of
// the bytes; what a DXF draws grows with the file, so it has a limit all the same.
const ImportLimit kImportLimits[] = {
    {"svg", 256 * MiB, false},   {"kxptx", 256 * MiB, false}, {"rd", 256 * MiB, false},
    {"scpro2", 256 * MiB, false}, {"kxpt", 512 * MiB, false},  {"kxpt2", 512 * MiB, false},
    {"frnx", 512 * MiB, false},  {"ai", 512 * MiB, false},    {"pdf", 512 * MiB, false},
    {"sc", 512 * MiB, false},    {"eps", 512 * MiB, false},   {"ps", 512 * MiB, false},
    {"dxf", kDxfMaxFileBytes, true},  {"hpgl", kNoImportByteLimit, true}, {"plt", kNoImportByteLimit, true},
    {"gc", kNoImportByteLimit, true}, {"gcode", kNoImportByteLimit, true}, {"nc", kNoImportByteLimit, true},
};

// The entry points into the constant table and stays valid.
const ImportLimit *FindImportLimit(const QString &suffix)
{
    const QString lower = suffix.toLower();
    for (const auto &entry : kImportLimits)
        if (lower == QLatin1String(entry.suffix))
            return &entry;
    return nullptr;
}

} // namespace

// A suffix without a row gets 256 MiB; that includes the picture formats, such as "png". For the
// plotter and G-code suffixes the result is kNoImportByteLimit, which callers have to be ready
// for.
qint64 ImportByteLimit(const QString &suffix)
{
    const ImportLimit *entry = FindImportLimit(suffix);
    return entry ? entry->limit : 256 * MiB;
}

// A row may say true only if the format's translator overrides ImportFrom, since the base version
// returns null. Suffixes without a row count as read whole.
bool ImportReadsAsItGoes(const QString &suffix)
{
    const ImportLimit *entry = FindImportLimit(suffix);
    return entry && entry->readAsItGoes;
}

// Entries have to be in lower case without a dot: IsImageFile lowers the name and then compares
// exactly.
const QStringList &ImageFileExtensions()
{
    static const QStringList list = {
        QStringLiteral("bmp"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("png"), QStringLiteral("gif"),  QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("tga"), QStringLiteral("webp"),
    };
    return list;
}

bool IsImageFile(const QString &name)
{
    return ImageFileExtensions().contains(LastSuffix(name));
}

// Expects a suffix without its dot; ".svg" would match no descriptor. The same argument works for
// pictures because LastSuffix returns a name without a dot unchanged but for its case.
bool IsImportableFile(const QString &suffix)
{
    return FindTranslatorDescriptor(suffix, TranslatorImport) || IsImageFile(suffix);
}

// One run of patterns in registry order, starting "*.ai *.pdf *.sc *.dxf", with no label or
// brackets, so that ImportFileFilters can join it to the pictures' patterns.
QString TranslatorImportFilter()
{
    QStringList extensions;
    for (const TranslatorDescriptor *d = TranslatorDescriptor::First(); d; d = d->Next())
        if (d->importFlag)
            extensions << d->extensions;
    return Patterns(extensions);
}

// One filter for each format that exports, such as "AutoCAD DXF Files (*.dxf)". The label comes
// from the descriptor's displayName, so renaming a format changes the dialog.
QStringList TranslatorExportFilters()
{
    QStringList filters;
    for (const TranslatorDescriptor *d = TranslatorDescriptor::First(); d; d = d->Next())
        if (d->exportFlag)
            filters << d->displayName + QStringLiteral(" Files (") + Patterns(d->extensions)
                           + QLatin1Char(')');
    return filters;
}

QString ImageFileFilter()
{
    return Patterns(ImageFileExtensions());
}

QStringList ImportFileFilters()
{
    const QString vectors = TranslatorImportFilter();
    const QString images = ImageFileFilter();
    // The combined filter comes first in the list, ahead of the two narrower ones.
    return {QStringLiteral("All supported (%1)").arg(vectors + QLatin1Char(' ') + images),
            QStringLiteral("Image files (%1)").arg(images),
            QStringLiteral("Vector files (%1)").arg(vectors)};
}

QString UnknownExtensionMessage(const QString &suffix, const QString &path)
{
    // The three values go in by a single arg call, which replaces the markers in one pass; with
    // chained calls a "%2" inside a file name would be taken for a marker. The context and the
    // text together are the key of the translation, so changing either loses it.
    return QCoreApplication::translate("MainWindow", "%1 doesn't recognize the extension %2\nin filename: %3")
        .arg(QStringLiteral("KerfXpert"), suffix, QDir::toNativeSeparators(path));
}
