/*
 * Reads two JSON resources, one with connection settings and one with block templates, and fills
 * the gaps of a flavour from the one it inherits, down to base. The constructor reads and resolves
 * the settings at once; blocks take two more steps, LoadDefaults to read them and ApplyFlavor to
 * resolve them and hand the current flavour's texts to the engine. Both kinds pass through the
 * same Record maps, ForEachFlavor and Resolve. The raw maps stay as read and resolving works on
 * copies, so ApplyFlavor can run again after currentFlavor or blockOverrides change.
 */
#include "CoreGui/laser/GCodeProfileSet.h"

#include "CoreGui/laser/GCodeTemplateEngine.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares an external function and
// cannot be used inside a namespace.
static void InitGenericGCodeResources()
{
    Q_INIT_RESOURCE(GenericGCode);
}

namespace {

// A row's position is the flavour's index, so the order matters: GCodeFlavorHasVariablePower
// relies on "grbl_m3" being 2, and index 0 must stay base, where inheritance ends.
const struct
{
    const char *key;
    const char *label;
} kFlavors[] = {
    {"base", QT_TRANSLATE_NOOP("GCodeProfileSet", "ERROR")},
    {"grbl", QT_TRANSLATE_NOOP("GCodeProfileSet", "GRBL")},
    {"grbl_m3", QT_TRANSLATE_NOOP("GCodeProfileSet", "GRBL M3")},
    {"gerbil_stm", QT_TRANSLATE_NOOP("GCodeProfileSet", "GRBL-STM")},
    {"smoothie", QT_TRANSLATE_NOOP("GCodeProfileSet", "Smoothie")},
    {"marlin", QT_TRANSLATE_NOOP("GCodeProfileSet", "Marlin")},
    {"linuxcnc", QT_TRANSLATE_NOOP("GCodeProfileSet", "LinuxCNC")},
};
// Must equal the number of rows above; it bounds the loops over the table and also the depth of
// inheritance in ResolveOne.
constexpr int kFlavorCount = 7;

const char *const kConfigKeys[] = {"AllowComms", "DwellIsMilliseconds", "UseHardwareFlow",
                                   "EnableDTR", "IsTextBased", "S_Scale", "BaudRate",
                                   "TransferMode", "TargetBufferSize"};

// The document of a resource; null (after the debug line) when it does not parse.
QJsonObject ReadDocument(const QString &path, const char *what)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes, which the parser rejects too, so both
    // failures end in the same debug line and an empty object.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(lcKerfXpert).noquote() << what << error.errorString() << error.offset;
        return QJsonObject();
    }
    return doc.object();
}

} // namespace

GCodeProfileSet::GCodeProfileSet(GCodeTemplateEngine &e) : engine(e)
{
    InitGenericGCodeResources();
    for (int i = 0; i < kFlavorCount; ++i) {
        keyToIndex.insert(QLatin1String(kFlavors[i].key), i);
        indexToLabel.insert(i, QCoreApplication::translate("GCodeProfileSet", kFlavors[i].label));
    }
    // Needs keyToIndex filled, since flavours and their parents are found through it.
    ReadProfiles();
    for (auto it = keyToIndex.cbegin(); it != keyToIndex.cend(); ++it)
        indexToKey.insert(it.value(), it.key());
}

template <class F>
void GCodeProfileSet::ForEachFlavor(const QJsonObject &doc, const char *part, F &&take) const
{
    for (auto it = keyToIndex.cbegin(); it != keyToIndex.cend(); ++it) {
        if (!doc.contains(it.key()))
            continue;
        const QJsonObject entry = doc.value(it.key()).toObject();
        Record r;
        // A missing or unknown "inherits" gives 0, so such a flavour inherits from base.
        r.parent = keyToIndex.value(entry.value(QLatin1String("inherits")).toString(), 0);
        take(it.value(), r, entry.value(QLatin1String(part)).toObject());
    }
}

void GCodeProfileSet::ReadProfiles()
{
    rawSettings.clear();
    resolvedSettings.clear();
    const QJsonObject doc = ReadDocument(profilesPath, "Error parsing generic gcode profiles:");
    ForEachFlavor(doc, "config", [&](int index, Record &r, const QJsonObject &config) {
        for (const char *key : kConfigKeys) {
            if (config.contains(QLatin1String(key)))
                r.values.insert(QLatin1String(key), config.value(QLatin1String(key)).toVariant());
        }
        rawSettings.insert(index, r);
    });
    resolvedSettings = rawSettings;
    Resolve(resolvedSettings, settingsResolved, false);

    flavorSettings.clear();
    for (int i = 0; i < kFlavorCount; ++i) {
        const QMap<QString, QVariant> v = resolvedSettings.value(i).values;
        // Only a JSON true counts; the text "true" or the number 1 reads as false.
        auto flag = [&](const char *k) {
            const QVariant x = v.value(QLatin1String(k));
            return x.userType() == QMetaType::Bool && x.toBool();
        };
        auto number = [&](const char *k) { return v.value(QLatin1String(k)).toInt(); };
        GCodeFlavorSettings s;
        s.AllowComms = flag("AllowComms");
        s.DwellIsMilliseconds = flag("DwellIsMilliseconds");
        s.UseHardwareFlow = flag("UseHardwareFlow");
        s.EnableDTR = flag("EnableDTR");
        s.IsTextBased = flag("IsTextBased");
        s.S_Scale = number("S_Scale");
        s.BaudRate = number("BaudRate");
        s.TransferMode = number("TransferMode");
        s.TargetBufferSize = number("TargetBufferSize");
        flavorSettings.insert(i, s);
    }
}

void GCodeProfileSet::Resolve(QMap<int, Record> &records, QMap<int, bool> &marks, bool blocks)
{
    marks.clear();
    // Base counts as resolved from the start, which ends the recursion and leaves a parent named
    // by base itself unused.
    marks.insert(0, true);
    const QList<int> keys = records.keys();
    for (int index : keys)
        ResolveOne(index, records, marks, blocks, 0);
}

// Resolves the parent first and then copies in what this record lacks, so the value nearest to the
// flavour in the chain wins.
void GCodeProfileSet::ResolveOne(int index, QMap<int, Record> &records, QMap<int, bool> &marks,
                                 bool blocks, int depth)
{
    if (marks.value(index))
        return;
    Record own = records.value(index);
    // A chain longer than the flavour table loops: it ends at base.
    int parent = depth >= kFlavorCount ? 0 : own.parent;
    if (parent == index)
        parent = 0;
    ResolveOne(parent, records, marks, blocks, depth + 1);
    const Record p = records.value(parent);
    for (auto it = p.values.cbegin(); it != p.values.cend(); ++it) {
        const QVariant mine = own.values.value(it.key());
        // A null value inherits like an absent one. For blocks an empty text does too, so a
        // flavour cannot blank an inherited block that way; a setting of false or 0 is a value and
        // stays.
        const bool missing = !own.values.contains(it.key()) || mine.isNull()
            || (blocks && mine.toString().isEmpty());
        if (missing)
            own.values.insert(it.key(), it.value());
    }
    records.insert(index, own);
    marks.insert(index, true);
}

void GCodeProfileSet::LoadDefaults()
{
    rawBlocks.clear();
    const QJsonObject doc = ReadDocument(defaultsPath, "Error parsing generic gcode defaults:");
    ForEachFlavor(doc, "blocks", [&](int index, Record &r, const QJsonObject &blocks) {
        for (auto b = blocks.constBegin(); b != blocks.constEnd(); ++b) {
            QString text;
            // The pieces of a list are joined without a separator, so line breaks must be inside
            // them: "G0 X1\n" and "M5" give two lines. A value of another type becomes an empty
            // text, which later inherits.
            if (b.value().isArray()) {
                for (const QJsonValue &piece : b.value().toArray())
                    if (piece.isString())
                        text += piece.toString();
            } else if (b.value().isString()) {
                text = b.value().toString();
            }
            r.values.insert(b.key(), text);
        }
        rawBlocks.insert(index, r);
    });
}

void GCodeProfileSet::ApplyFlavor(bool defaultsOnly)
{
    // Without base there is nothing to inherit from; the engine then keeps the blocks it had.
    if (!rawBlocks.contains(0)) {
        qCDebug(lcKerfXpert) << "No base default gcode blocks found!";
        return;
    }
    resolvedBlocks = rawBlocks;
    Resolve(resolvedBlocks, blocksResolved, true);
    QMap<QString, QString> defaults, overrides;
    const QMap<QString, QVariant> own = resolvedBlocks.value(currentFlavor).values;
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        defaults.insert(it.key(), it.value().toString());
    // An override counts only for a name the resolved defaults hold. Unlike an empty text in the
    // resource, an empty override takes effect and blanks the block.
    if (!defaultsOnly) {
        for (auto it = blockOverrides.cbegin(); it != blockOverrides.cend(); ++it)
            overrides.insert(it.key(), it.value().toString());
    }
    engine.SetBlocks(defaults, overrides);
}

QMap<QString, QString> GCodeProfileSet::ResolvedBlocks(int index) const
{
    QMap<QString, QString> out;
    const QMap<QString, QVariant> own = resolvedBlocks.value(index).values;
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

QString GCodeProfileSet::FlavorKey(int index) const
{
    // Index 0 gives an empty text just as an index outside the table does, so base shows neither
    // its key nor its label.
    return index >= 1 && index < kFlavorCount ? indexToKey.value(index) : QString();
}

QString GCodeProfileSet::FlavorLabel(int index) const
{
    return index >= 1 && index < kFlavorCount ? indexToLabel.value(index) : QString();
}

GCodeFlavorSettings GCodeProfileSet::FlavorDefaults(int index) const
{
    if (flavorSettings.contains(index))
        return flavorSettings.value(index);
    if (flavorSettings.contains(0))
        return flavorSettings.value(0);
    GCodeFlavorSettings none;
    none.AllowComms = true;
    return none;
}
