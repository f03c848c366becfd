/*
 * Keeps cut settings filed by material, thickness and description, and moves them between memory
 * and an XML file. The map ordered by id owns the entries; the link index and the material counts
 * are derived from it and must follow when an entry's key fields change. Reading gathers parsed
 * entries in a separate list and adds them only once the whole document has proved readable, then
 * rebuilds the index. Saving writes a neighbouring file first and swaps it in by renaming.
 */
#include "core/document/CutLibrary.h"

#include "core/base/DisplayUnits.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace {

// Not owned. The library's destructor resets it when it points at that library.
CutLibrary *g_current = nullptr;

// Shared by link paths and the file's Thickness attribute, so both round alike: 3 becomes "3.0000"
// whatever the locale.
QString FourDecimals(double value)
{
    return QString::number(value, 'f', 4);
}

// An entry as read from a file, added to the library only when the whole file reads.
struct PendingEntry
{
    QString material;
    float thickness = 0.0f;
    QString desc;
    QString title;
    bool locked = false;
    // Owned here, so a refused file frees its settings along with the list; AddEntry takes a copy.
    std::unique_ptr<CutSetting> setting;
};

// Adds one pending entry per CutSetting child, all sharing the Entry's attributes; an Entry
// without such a child adds nothing. The attributes are read first because the loop moves the
// reader past the start tag.
void ReadEntry(QXmlStreamReader &reader, const QString &material,
               std::vector<PendingEntry> &out)
{
    const QXmlStreamAttributes attrs = reader.attributes();
    const QString title = attrs.value(QLatin1String("NoThickTitle")).toString();
    bool numeric = false;
    float thickness = attrs.value(QLatin1String("Thickness")).toFloat(&numeric);
    // A missing or unreadable thickness means none: reading it as 0 would give the entry a
    // link path ("…/0.0000/…") that no layer linked to it uses.
    if (!numeric)
        thickness = -1.0f;
    // Held as the file holds it after a save (four decimals), so the link path stays the
    // same across save and reload: -0.00001 would show as "-0.0000" and come back as "0.0000".
    else
        thickness = FourDecimals(double(thickness)).toFloat();
    // A missing or non-numeric value converts to 0, which means unlocked.
    const bool locked = attrs.value(QLatin1String("Locked")).toInt() == 1;
    const QString desc = attrs.value(QLatin1String("Desc")).toString();
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("CutSetting")) {
            reader.skipCurrentElement();
            continue;
        }
        PendingEntry e;
        e.material = material;
        e.thickness = thickness;
        e.desc = desc;
        e.title = title;
        e.locked = locked;
        e.setting = std::make_unique<CutSetting>();
        CutSetting::ReadXml(reader, e.setting.get());
        e.setting->doOutput = true;
        out.push_back(std::move(e));
    }
}

void ReadMaterial(QXmlStreamReader &reader, std::vector<PendingEntry> &out)
{
    const QString material = reader.attributes().value(QLatin1String("name")).toString();
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Entry"))
            ReadEntry(reader, material, out);
        else
            reader.skipCurrentElement();
    }
}

} // namespace

QString CutLibraryEntry::ThicknessText() const
{
    // The exact comparison works because -1 is assigned literally and "-1.0000" parses back to it.
    // Without a title the number itself goes into the key, as in "Ply/-1.0000/Cut".
    if (thickness == -1.0f && !noThicknessTitle.isEmpty())
        return noThicknessTitle;
    return FourDecimals(double(thickness));
}

QString CutLibraryEntry::LinkPath() const
{
    return QStringLiteral("%1/%2/%3").arg(material, ThicknessText(), desc);
}

QString CutLibraryEntry::DisplayPath() const
{
    QString shown;
    // Only the shown text is scaled to the display units. LinkPath stays in millimetres, so a
    // change of units breaks no link.
    if (thickness != -1.0f)
        shown = FourDecimals(double(thickness) * double(DistanceUnitScale)) + DistanceUnitLabel;
    else if (!noThicknessTitle.isEmpty())
        shown = noThicknessTitle;
    else
        shown = QCoreApplication::translate("CutLibrary", "no thickness");
    return QStringLiteral("%1 > %2 > %3").arg(material, shown, desc);
}

CutLibrary::CutLibrary() = default;

CutLibrary::~CutLibrary()
{
    Clear();
    // Otherwise Current would return a destroyed library; with null it goes back to its fallback.
    if (g_current == this)
        g_current = nullptr;
}

CutLibrary &CutLibrary::Current()
{
    if (g_current)
        return *g_current;
    // Edits made to this instance are not carried over to a library registered later.
    static CutLibrary fallback;
    return fallback;
}

void CutLibrary::SetCurrent(CutLibrary *library)
{
    // The caller keeps ownership, and null selects the fallback again.
    g_current = library;
}

const CutLibraryEntry *CutLibrary::FindEntry(const QString &linkPath) const
{
    const auto it = linkIndex.constFind(linkPath);
    return it == linkIndex.constEnd() ? nullptr : it.value();
}

void CutLibrary::Clear()
{
    // Pointers obtained earlier from EntryById, FindEntry or AddEntry dangle after this.
    for (auto &e : entries)
        delete e.second;
    entries.clear();
    materials.clear();
    linkIndex.clear();
    nextId = 1;
    modified = false;
}

void CutLibrary::Assign(const CutLibrary &other)
{
    // Clear would otherwise delete the entries about to be copied.
    if (&other == this)
        return;
    Clear();
    // Ids are handed out afresh, so entries 3 and 7 become 1 and 2.
    for (const auto &e : other.entries)
        AddEntryCopy(*e.second);
    // Set after the loop, because each AddEntry turns the flag on.
    modified = other.modified;
    path = other.path;
    name = other.name;
}

CutLibraryEntry *CutLibrary::EntryById(int id) const
{
    auto it = entries.find(id);
    return it == entries.end() ? nullptr : it->second;
}

void CutLibrary::AddMaterialRef(const QString &material)
{
    ++materials[material];
}

void CutLibrary::ReleaseMaterialRef(const QString &material)
{
    auto it = materials.find(material);
    if (it == materials.end())
        return;
    // The key goes with its last reference, so Materials doesn't list a material that is no longer
    // used.
    if (--it.value() <= 0)
        materials.erase(it);
}

CutLibraryEntry *CutLibrary::AddEntry(const QString &material, float thickness,
                                      const QString &desc, const QString &noThicknessTitle,
                                      const CutSetting &setting, bool locked)
{
    AddMaterialRef(material);
    auto *entry = new CutLibraryEntry;
    entry->material = material;
    entry->thickness = thickness;
    entry->desc = desc;
    entry->noThicknessTitle = noThicknessTitle;
    entry->setting.CopyFrom(setting, -1);
    entry->setting.doOutput = true;
    entry->setting.SetLayer(new LayerInfo);
    entry->setting.layer->index = 0;
    // Ids only rise, so a removed entry's id is not reused until Clear resets the counter.
    entry->id = nextId++;
    entry->locked = locked;
    // Must follow the assignments above, since the path is composed from those fields.
    entry->setting.LinkPath = entry->LinkPath();
    entry->setting.changed = true;
    entries[entry->id] = entry;
    // Inserting replaces what was filed under the same path, so a duplicate added later takes over
    // the link until the index is rebuilt.
    linkIndex.insert(entry->setting.LinkPath, entry);
    modified = true;
    return entry;
}

CutLibraryEntry *CutLibrary::AddEntryCopy(const CutLibraryEntry &entry)
{
    return AddEntry(entry.material, entry.thickness, entry.desc, entry.noThicknessTitle,
                    entry.setting, entry.locked);
}

void CutLibrary::RefileLinkPath(const QString &linkPath)
{
    linkIndex.remove(linkPath);
    for (const auto &e : entries) {
        if (e.second->LinkPath() == linkPath) {
            linkIndex.insert(linkPath, e.second);
            return;
        }
    }
}

bool CutLibrary::RemoveEntry(int id)
{
    auto it = entries.find(id);
    if (it == entries.end() || it->second->locked)
        return false;
    CutLibraryEntry *entry = it->second;
    // Taken while the entry still exists, because its path is needed after it has left the map.
    const QString linkPath = entry->LinkPath();
    ReleaseMaterialRef(entry->material);
    // Has to come before the refiling, which scans this map and could otherwise file the entry
    // about to be deleted.
    entries.erase(it);
    // Another entry filed under the same path keeps it findable.
    RefileLinkPath(linkPath);
    delete entry;
    modified = true;
    return true;
}

// Expects the fields to hold their new values already. Material counts are not adjusted here; that
// is done with AddMaterialRef and ReleaseMaterialRef.
void CutLibrary::RekeyEntry(CutLibraryEntry *entry, const QString &oldLinkPath)
{
    if (!entry)
        return;
    // The old path is given up only if it leads to this entry; if a duplicate is filed there, it
    // stays.
    if (linkIndex.value(oldLinkPath) == entry)
        RefileLinkPath(oldLinkPath);
    const QString now = entry->LinkPath();
    entry->setting.LinkPath = now;
    // After a thickness change from 3 to 4, "Ply/3.0000/Cut" is dropped or passes to another entry
    // that has it, and "Ply/4.0000/Cut" leads here.
    linkIndex.insert(now, entry);
    modified = true;
}

void CutLibrary::RebuildLinkIndex()
{
    linkIndex.clear();
    for (const auto &e : entries) {
        const QString key = e.second->LinkPath();
        // Entries come in ascending id, so keeping the first one found lets the lowest id win: of
        // 2 and 5 with one path, 2 is filed.
        if (!linkIndex.contains(key))
            linkIndex.insert(key, e.second);
    }
}

bool CutLibrary::ReadXml(QIODevice *device)
{
    lastError.clear();
    QXmlStreamReader reader(device);
    std::vector<PendingEntry> pending;
    QString displayName;
    bool hasDisplayName = false;
    bool sawRoot = false;
    if (reader.readNextStartElement()) {
        sawRoot = true;
        if (reader.name() != QLatin1String("KerfXpertLibrary")) {
            lastError = QCoreApplication::translate("CutLibrary", "Not a cut library file");
            return false;
        }
        const QXmlStreamAttributes attrs = reader.attributes();
        // Presence is tracked apart from the text: without the attribute the name set by Load
        // stays, while an empty attribute empties it.
        if (attrs.hasAttribute(QLatin1String("DisplayName"))) {
            hasDisplayName = true;
            displayName = attrs.value(QLatin1String("DisplayName")).toString();
        }
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Material"))
                ReadMaterial(reader, pending);
            else
                reader.skipCurrentElement();
        }
    }
    // Only a file with no element at all may end early: anything else cut short or broken
    // is refused whole, so a save never writes half of it back.
    if (reader.hasError()
        && !(reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !sawRoot)) {
        lastError = QStringLiteral("%1 on line %2").arg(reader.errorString()).arg(reader.lineNumber());
        qCDebug(lcKerfXpert).noquote() << "Cut library:" << lastError;
        return false;
    }
    if (hasDisplayName)
        name = displayName;
    for (const PendingEntry &e : pending)
        AddEntry(e.material, e.thickness, e.desc, e.title, *e.setting, e.locked);
    // AddEntry marked the library as modified, though its entries came from the file.
    modified = false;
    // Gives paths shared by several entries to the lowest id, where AddEntry had left the latest.
    RebuildLinkIndex();
    return true;
}

bool CutLibrary::WriteXml(QIODevice *device) const
{
    QXmlStreamWriter writer(device);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("KerfXpertLibrary"));
    if (!name.isEmpty())
        writer.writeAttribute(QStringLiteral("DisplayName"), name);
    // Entries of each material in id order, gathered in one pass.
    QMap<QString, std::vector<const CutLibraryEntry *>> byMaterial;
    for (const auto &e : entries)
        byMaterial[e.second->material].push_back(e.second);
    // This walks the counted materials, so an entry is written only while its material has a
    // count. A counted material without entries gives an empty element.
    for (auto m = materials.constBegin(); m != materials.constEnd(); ++m) {
        writer.writeStartElement(QStringLiteral("Material"));
        writer.writeAttribute(QStringLiteral("name"), m.key());
        for (const CutLibraryEntry *entry : byMaterial.value(m.key())) {
            writer.writeStartElement(QStringLiteral("Entry"));
            // Written even without a thickness: "-1.0000" reads back as exactly -1, and
            // ThicknessText then uses the title again.
            writer.writeAttribute(QStringLiteral("Thickness"), FourDecimals(double(entry->thickness)));
            if (entry->locked)
                writer.writeAttribute(QStringLiteral("Locked"), QStringLiteral("1"));
            writer.writeAttribute(QStringLiteral("Desc"), entry->desc);
            if (entry->thickness == -1.0f && !entry->noThicknessTitle.isEmpty())
                writer.writeAttribute(QStringLiteral("NoThickTitle"), entry->noThicknessTitle);
            writer.writeStartElement(QStringLiteral("CutSetting"));
            entry->setting.WriteXml(writer);
            writer.writeEndElement();
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return !writer.hasError();
}

bool CutLibrary::Load(const QString &filePath)
{
    const QString oldPath = path;
    const QString oldName = name;
    path = filePath;
    // Only a default, set before reading so that a DisplayName in the file can override it.
    name = QFileInfo(filePath).completeBaseName();
    QFile file(filePath);
    bool ok = false;
    if (!file.open(QIODevice::ReadOnly))
        lastError = QCoreApplication::translate("CutLibrary", "Couldn't open %1: %2")
                        .arg(QDir::toNativeSeparators(filePath), file.errorString());
    else
        ok = ReadXml(&file);
    if (!ok) {
        // A file that didn't load is never the one the next save goes to.
        path = oldPath;
        name = oldName;
    }
    return ok;
}

// Leaves path and the modified flag alone, so saving to some other file doesn't change where
// SaveToOwnPath writes.
bool CutLibrary::Save(const QString &filePath)
{
    lastError.clear();
    const QFileInfo info(filePath);
    QDir().mkpath(info.absolutePath());
    // Filled in before writing, so the file gets a DisplayName.
    if (name.isEmpty())
        name = info.completeBaseName();

    const QString newPath = filePath + QStringLiteral(".new");
    const QString oldPath = filePath + QStringLiteral(".old");
    {
        QFile out(newPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qWarning("Couldn't open library file for writing");
            lastError = QCoreApplication::translate("CutLibrary", "Couldn't open library file for writing");
            return false;
        }
        // Flushing brings out write errors, such as a full disk, while the previous file is still
        // untouched.
        const bool written = WriteXml(&out) && out.flush() && out.error() == QFileDevice::NoError;
        out.close();
        if (!written) {
            QFile::remove(newPath);
            lastError = QCoreApplication::translate("CutLibrary", "Couldn't write %1")
                            .arg(QDir::toNativeSeparators(filePath));
            return false;
        }
    }
    const bool hadFile = QFile::exists(filePath);
    if (hadFile) {
        // QFile::rename won't overwrite an existing file, so a leftover ".old" must go first. For
        // the same reason the current file is moved aside before the new one takes its name.
        QFile::remove(oldPath);
        if (!QFile::rename(filePath, oldPath)) {
            lastError = QCoreApplication::translate("CutLibrary", "Couldn't replace %1")
                            .arg(QDir::toNativeSeparators(filePath));
            return false;
        }
    }
    if (!QFile::rename(newPath, filePath)) {
        // Put the previous library back where it was.
        if (hadFile)
            QFile::rename(oldPath, filePath);
        lastError = QCoreApplication::translate("CutLibrary", "Couldn't replace %1")
                        .arg(QDir::toNativeSeparators(filePath));
        return false;
    }
    // The backup is dropped only now, with the new file in place.
    if (hadFile)
        QFile::remove(oldPath);
    return true;
}

bool CutLibrary::SaveToOwnPath()
{
    // An empty path fails without setting LastError; a failed Save sets it and leaves the library
    // marked as it was.
    if (path.isEmpty() || !Save(path))
        return false;
    modified = false;
    return true;
}
