/*
 * Keeps a sorted list of named graphics backed by one file: an 8-byte header, the thumbnail and
 * document blobs, and an index of fixed-size records. Load reads just the header and index; blobs
 * are fetched from the file on demand. Adding, renaming and removing change memory only, with new
 * blobs held in a pending list that runs parallel to the entries, until Save rewrites the whole
 * file and drops the pending records. Entries stay in NaturalCompare order with no two equal
 * names, because lookup is a binary search that also yields the insertion place.
 */
#include "core/document/ArtLibrary.h"

#include "core/document/CurrentProject.h"
#include "core/platform/NaturalCompare.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeCloner.h"
#include "core/geometry/DebugFlag.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Big-endian, matching what QDataStream writes in Save. The bytes go through uchar because a plain
// char may be signed, and 0xF0 would then spread its sign into the higher bits.
quint32 ReadU32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// High word first: the bytes 40 59 followed by six zeros give 100.0. The bits are copied with
// memcpy, since reading them through a double pointer would break the aliasing rules.
double ReadDouble(const char *p)
{
    const quint64 bits = (quint64(ReadU32(p)) << 32) | ReadU32(p + 4);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Summed in 64 bits: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and seem to fit.
bool FitsInFile(quint32 offset, quint32 length, qint64 size)
{
    return qint64(offset) + qint64(length) <= size;
}

// Copies length bytes from the source at offset to the target through one buffer.
bool CopyRange(QFile &source, qint64 offset, qint64 length, QIODevice &target, QByteArray &buffer)
{
    if (!source.seek(offset))
        return false;
    while (length > 0) {
        // With a 1 MiB buffer, 2.5 MiB go in three chunks. The buffer must not be empty, or the
        // chunk would be 0 and the length would never fall.
        const qint64 chunk = std::min<qint64>(length, buffer.size());
        if (source.read(buffer.data(), chunk) != chunk || target.write(buffer.constData(), chunk) != chunk)
            return false;
        length -= chunk;
    }
    return true;
}

} // namespace

// The name as the index can hold it: cut at the first zero character, where Load stops reading,
// and at kNameUnits UTF-16 units. Callers shorten a name before looking it up, so two names that
// differ only past the cut are seen as the same entry now and not first after reloading.
QString ArtLibrary::StoredName(const QString &name)
{
    QString out = name;
    const int zero = out.indexOf(QChar(0));
    if (zero >= 0)
        out.truncate(zero);
    if (out.size() > kNameUnits)
        out.truncate(kNameUnits);
    return out;
}

// The result is a 4-byte big-endian length followed by a zlib stream, which Decompress takes
// apart; -1 selects zlib's default level.
QByteArray ArtLibrary::Compress(const QByteArray &bytes)
{
    return qCompress(bytes, -1);
}

// Unpacks what Compress made without trusting the length in front. On failure the output is left
// empty.
bool ArtLibrary::Decompress(const QByteArray &packed, QByteArray &out)
{
    out.clear();
    if (packed.size() < 4)
        return false;
    const quint32 expected = ReadU32(packed.constData());
    // Checked before the buffer is allocated, so a damaged length cannot demand gigabytes.
    if (expected > kMaxDocumentBytes)
        return false;
    // Empty input is packed as a bare zero length with no stream behind it, so there is nothing to
    // inflate.
    if (expected == 0)
        return true;
    QByteArray result(int(expected), Qt::Uninitialized);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData() + 4));
    zs.avail_in = uInt(packed.size() - 4);
    zs.next_out = reinterpret_cast<Bytef *>(result.data());
    zs.avail_out = uInt(expected);
    // The output buffer has exactly the promised size, so Z_FINISH reaches the stream's end only
    // if the data fits; a longer stream gives another status and a shorter one a smaller total.
    const int status = inflate(&zs, Z_FINISH);
    const uLong produced = zs.total_out;
    inflateEnd(&zs);
    // The stream must end exactly at the length the header promised.
    if (status != Z_STREAM_END || produced != expected)
        return false;
    out = result;
    return true;
}

void ArtLibrary::SetPath(const QString &file)
{
    path = file;
    name = QFileInfo(file).completeBaseName();
}

void ArtLibrary::RecordModified()
{
    modified = QFileInfo(path).lastModified();
}

// Entries and pending records are matched by index, so both lists must change together; Erase is
// the counterpart. A null record means the blobs are in the file.
void ArtLibrary::Insert(int at, ArtLibraryEntry entry, std::unique_ptr<PendingEntry> record)
{
    entries.insert(entries.begin() + at, std::move(entry));
    pending.insert(pending.begin() + at, std::move(record));
}

void ArtLibrary::Erase(int index)
{
    entries.erase(entries.begin() + index);
    pending.erase(pending.begin() + index);
}

// Replaces the list by the content of a file. The old entries go first, so after a failure the
// library is empty, has the new path and carries the reason in lastError.
bool ArtLibrary::Load(const QString &file)
{
    entries.clear();
    pending.clear();
    lastError.clear();
    SetPath(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        lastError = QCoreApplication::translate("ArtLibrary", "The art library \"%1\" could not be opened: %2").arg(file, f.errorString());
        return false;
    }
    // Returns false so that each check can report and leave in one statement.
    auto damaged = [&](const QString &why) {
        lastError = QCoreApplication::translate("ArtLibrary", "The art library \"%1\" is damaged (%2) and was not opened.").arg(file, why);
        return false;
    };
    const qint64 size = f.size();
    const QByteArray header = f.read(8);
    if (header.size() != 8)
        return damaged(QCoreApplication::translate("ArtLibrary", "it is shorter than its header"));
    const quint32 indexOffset = ReadU32(header.constData());
    const quint32 count = ReadU32(header.constData() + 4);
    // Bounds the count before it sizes the index read and the reserve below.
    if (count > kMaxEntries)
        return damaged(QCoreApplication::translate("ArtLibrary", "it claims %1 graphics").arg(count));
    // An index starting before byte 8 would overlap the header. With no graphics, offset 8 in an
    // 8-byte file is valid.
    if (indexOffset < 8 || qint64(indexOffset) + qint64(count) * kIndexRecordSize > size)
        return damaged(QCoreApplication::translate("ArtLibrary", "its index lies outside the file"));
    if (!f.seek(indexOffset))
        return damaged(QCoreApplication::translate("ArtLibrary", "its index cannot be read"));
    const QByteArray index = f.read(qint64(count) * kIndexRecordSize);
    if (index.size() != int(qint64(count) * kIndexRecordSize))
        return damaged(QCoreApplication::translate("ArtLibrary", "its index is cut short"));

    // Records gather in a local list, so one bad record cannot leave a half-filled library.
    std::vector<ArtLibraryEntry> read;
    read.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const char *p = index.constData() + qint64(i) * kIndexRecordSize;
        QString entryName;
        // Names are big-endian UTF-16 padded with zeros; a name that fills the whole field has no
        // terminator, hence the limit on the loop.
        for (int u = 0; u < kNameUnits; ++u) {
            const ushort unit = ushort((uchar(p[2 * u]) << 8) | uchar(p[2 * u + 1]));
            if (unit == 0)
                break;
            entryName.append(QChar(unit));
        }
        ArtLibraryEntry e;
        e.name = entryName;
        e.thumbnailOffset = ReadU32(p + 104);
        e.thumbnailLength = ReadU32(p + 108);
        e.dataOffset = ReadU32(p + 112);
        e.dataLength = ReadU32(p + 116);
        const double w = ReadDouble(p + 120);
        const double h = ReadDouble(p + 128);
        if (!FitsInFile(e.thumbnailOffset, e.thumbnailLength, size)
            || !FitsInFile(e.dataOffset, e.dataLength, size))
            return damaged(QCoreApplication::translate("ArtLibrary", "graphic \"%1\" lies outside the file").arg(entryName));
        // The size is kept as a float: a double beyond its range would be saved as infinity.
        e.width = float(w);
        e.height = float(h);
        if (!std::isfinite(e.width) || !std::isfinite(e.height))
            return damaged(QCoreApplication::translate("ArtLibrary", "graphic \"%1\" has no valid size").arg(entryName));
        read.push_back(std::move(e));
    }
    // Sorted once; of names equal under the name order the first in the file stays.
    std::stable_sort(read.begin(), read.end(), [](const ArtLibraryEntry &a, const ArtLibraryEntry &b) {
        return NaturalCompare(a.name, b.name) < 0;
    });
    // Equal names are neighbours after the sort, so comparing with the last kept entry finds them
    // all. A dropped duplicate also disappears from the file at the next Save, which writes only
    // the kept entries.
    for (ArtLibraryEntry &e : read) {
        if (!entries.empty() && NaturalCompare(entries.back().name, e.name) == 0) {
            qCDebug(lcKerfXpert) << "Duplicate entry?  This shouldn't happen";
            continue;
        }
        entries.push_back(std::move(e));
    }
    // All null: every entry just read has its blobs in the file.
    pending.resize(entries.size());
    RecordModified();
    dirty = false;
    return true;
}

// For an empty library this writes offset 8 and count 0, which Load accepts as an index of no
// records.
bool ArtLibrary::CreateFile(const QString &file)
{
    SetPath(file);
    quint32 blobs = 8;
    for (const ArtLibraryEntry &e : entries)
        blobs += e.thumbnailLength + e.dataLength;
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        lastError = f.errorString();
        return false;
    }
    QDataStream out(&f);
    out << blobs << quint32(entries.size());
    if (!f.commit()) {
        lastError = f.errorString();
        return false;
    }
    RecordModified();
    dirty = false;
    return true;
}

// Index of the entry with an equal name, or the complement of the place where it belongs, which is
// always negative. With entries A and C, looking for B ends with low at 1 and returns ~1, that is
// -2; applying ~ again gives 1.
int ArtLibrary::IndexOf(const QString &entryName) const
{
    int low = 0;
    int high = int(entries.size()) - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int c = NaturalCompare(entries[size_t(middle)].name, entryName);
        if (c == 0)
            return middle;
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return ~low;
}

const ArtLibraryEntry *ArtLibrary::EntryAt(int index) const
{
    return index >= 0 && index < EntryCount() ? &entries[size_t(index)] : nullptr;
}

bool ArtLibrary::ReadEntryThumbnail(int index, QByteArray &out) const
{
    const ArtLibraryEntry *e = EntryAt(index);
    if (!e)
        return false;
    // A pending entry's blobs are not in the file yet, so its offsets must not be used before Save
    // sets them.
    if (const PendingEntry *p = pending[size_t(index)].get()) {
        out = p->thumbnail;
        return true;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(e->thumbnailOffset))
        return false;
    out = f.read(e->thumbnailLength);
    return true;
}

bool ArtLibrary::ReadEntryData(int index, QByteArray &out) const
{
    out.clear();
    const ArtLibraryEntry *e = EntryAt(index);
    if (!e)
        return false;
    if (const PendingEntry *p = pending[size_t(index)].get())
        return Decompress(p->data, out);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(e->dataOffset))
        return false;
    const QByteArray packed = f.read(e->dataLength);
    // A short read means the file was cut after Load; it is refused before unpacking.
    if (packed.size() != int(e->dataLength))
        return false;
    return Decompress(packed, out);
}

// False as well while the file does not exist, so a new library needs CreateFile before entries
// can be added.
bool ArtLibrary::IsWritable() const
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Saving writes a new file beside the old one, so the folder must take it too.
    return info.exists() && info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

// Stores copies of the shapes as a pending entry; the file changes only with Save. Refuses an
// empty selection, an empty name and a name already present.
bool ArtLibrary::AddEntry(const std::vector<Shape *> &shapes, const QString &entryName,
                          const Project::ThumbnailRenderer &thumbnail)
{
    const QString stored = StoredName(entryName);
    if (shapes.empty() || stored.isEmpty() || IndexOf(stored) >= 0 || !IsWritable())
        return false;
    auto record = std::make_unique<PendingEntry>();
    Rect2 bounds = shapes.front()->Bounds();
    {
        // The copies live in a scratch project that is current only inside this block, so cloning,
        // writing and drawing the thumbnail do not add to the user's project.
        Project scratch;
        CurrentProjectScope current(&scratch);
        ShapeCloner cloner;
        cloner.project = &scratch;
        cloner.Clone(shapes, 0);
        cloner.RelinkClones();
        for (Shape *clone : cloner.clones)
            scratch.AddShape(clone, false);
        cloner.RegisterLinks();
        for (Shape *clone : cloner.clones)
            Rect2::Unite(bounds, clone->Bounds());
        scratch.FormatVersion = 1;
        QByteArray document;
        document.reserve(32 * 1024);
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        scratch.WriteShapesDocument(buffer, cloner.clones);
        buffer.close();
        scratch.BuildThumbnail(thumbnail);
        record->name = stored;
        record->thumbnail = scratch.thumbnail;
        record->data = Compress(document);
        cloner.clones.clear(); // the scratch project deletes them
    }
    ArtLibraryEntry entry;
    entry.name = stored;
    // The sizes are read before the record is moved away below. Offsets stay unset until Save
    // places the blobs.
    entry.thumbnailLength = quint32(record->thumbnail.size());
    entry.dataLength = quint32(record->data.size());
    entry.width = bounds.width;
    entry.height = bounds.height;
    // The name was found absent above, so IndexOf is negative and its complement is the sorted
    // position.
    Insert(~IndexOf(stored), std::move(entry), std::move(record));
    dirty = true;
    return true;
}

// Drops the entry from memory; its bytes leave the file when Save rewrites it.
bool ArtLibrary::RemoveEntry(int index)
{
    if (!EntryAt(index) || !IsWritable())
        return false;
    Erase(index);
    dirty = true;
    return true;
}

// Renames and re-sorts an entry, reporting its index afterwards through newIndex if given. The
// same name succeeds without marking the library dirty; a name held by another entry is refused.
bool ArtLibrary::RenameEntry(int index, const QString &newName, int *newIndex)
{
    if (!IsWritable() || !EntryAt(index))
        return false;
    const QString stored = StoredName(newName);
    ArtLibraryEntry &e = entries[size_t(index)];
    if (stored == e.name) {
        if (newIndex)
            *newIndex = index;
        return true;
    }
    if (stored.isEmpty())
        return false;
    if (NaturalCompare(stored, e.name) == 0) {
        // Only the letter case changes: the entry keeps its place.
        e.name = stored;
        if (pending[size_t(index)])
            pending[size_t(index)]->name = stored;
        dirty = true;
        if (newIndex)
            *newIndex = index;
        return true;
    }
    const int found = IndexOf(stored);
    if (found >= 0)
        return false;
    // The place was found with the old entry still in the list, so it shifts down by one when that
    // entry lies before it. Renaming A to D in A, B, C finds place 3; after A is erased, D belongs
    // at 2.
    int at = ~found;
    if (at > index)
        --at;
    // Copied before Erase, which invalidates the reference e.
    ArtLibraryEntry moved = e;
    std::unique_ptr<PendingEntry> record = std::move(pending[size_t(index)]);
    Erase(index);
    moved.name = stored;
    if (record)
        record->name = stored;
    Insert(at, std::move(moved), std::move(record));
    dirty = true;
    if (newIndex)
        *newIndex = at;
    return true;
}

// The extra 1 makes a pending entry count even if both its blobs are empty: blobs of 100 and 400
// bytes count as 501.
qint64 ArtLibrary::PendingSize() const
{
    qint64 total = 0;
    for (const auto &p : pending)
        if (p)
            total += 1 + p->thumbnail.size() + p->data.size();
    return total;
}

bool ArtLibrary::HasPending() const
{
    return std::any_of(pending.begin(), pending.end(), [](const auto &p) { return bool(p); });
}

// Writes header, blobs and index to a new file, taking pending blobs from memory and the others
// from the old file. Memory is updated only after the commit, so after a failure the entries still
// match the old file and the pending blobs can be saved again.
bool ArtLibrary::Save()
{
    lastError.clear();
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        lastError = source.errorString();
        return false;
    }
    const qint64 sourceSize = source.size();
    // Written beside the library and put in its place only when complete: a failed save
    // leaves the old file as it was.
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly)) {
        lastError = target.errorString();
        return false;
    }
    QDataStream out(&target);
    // Holds the header's place; the index offset is known only after the blobs are written.
    out << quint32(0) << quint32(0);
    std::vector<ArtLibraryEntry> written = entries;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 offset = 8;
    for (size_t i = 0; i < written.size(); ++i) {
        ArtLibraryEntry &e = written[i];
        // Each thumbnail is followed directly by its data. A first entry of 100 and 400 bytes
        // lands at 8 and 108, and the next one starts at 508.
        const qint64 thumbAt = offset;
        const qint64 dataAt = offset + e.thumbnailLength;
        if (const PendingEntry *p = pending[i].get()) {
            if (target.write(p->thumbnail) != p->thumbnail.size() || target.write(p->data) != p->data.size()) {
                target.cancelWriting();
                lastError = target.errorString();
                return false;
            }
        } else if (!FitsInFile(e.thumbnailOffset, e.thumbnailLength, sourceSize)
                   || !FitsInFile(e.dataOffset, e.dataLength, sourceSize)
                   || !CopyRange(source, e.thumbnailOffset, e.thumbnailLength, target, buffer)
                   || !CopyRange(source, e.dataOffset, e.dataLength, target, buffer)) {
            // The old file no longer holds what its index said: nothing is written.
            target.cancelWriting();
            lastError = QCoreApplication::translate("ArtLibrary", "The art library \"%1\" changed on disk while it was saved.").arg(path);
            return false;
        }
        offset += qint64(e.thumbnailLength) + e.dataLength;
        // Tested in 64 bits before the casts below, since the file stores offsets in 32 bits.
        if (offset > qint64(0xFFFFFFFFu)) {
            target.cancelWriting();
            lastError = QCoreApplication::translate("ArtLibrary", "An art library cannot exceed 4 GiB.");
            return false;
        }
        e.thumbnailOffset = quint32(thumbAt);
        e.dataOffset = quint32(dataAt);
    }
    // The index must end within the same limit, not just start there.
    if (offset + qint64(written.size()) * kIndexRecordSize > qint64(0xFFFFFFFFu)) {
        target.cancelWriting();
        lastError = QCoreApplication::translate("ArtLibrary", "An art library cannot exceed 4 GiB.");
        return false;
    }
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    for (const ArtLibraryEntry &e : written) {
        const QString n = StoredName(e.name);
        // Every name takes the full field, padded with zeros, because Load finds records by
        // multiplying the index by a fixed size.
        for (int u = 0; u < kNameUnits; ++u)
            out << quint16(u < n.size() ? n.at(u).unicode() : 0);
        out << e.thumbnailOffset << e.thumbnailLength << e.dataOffset << e.dataLength << double(e.width)
            << double(e.height);
    }
    if (!target.seek(0)) {
        target.cancelWriting();
        return false;
    }
    // The blobs end where the index begins, so the running offset is the index offset.
    out << quint32(offset) << quint32(written.size());
    // Closed before the commit, because Windows does not let a file that is still open be
    // replaced.
    source.close();
    if (out.status() != QDataStream::Ok || !target.commit()) {
        lastError = target.errorString();
        return false;
    }
    entries = std::move(written);
    // The blobs are now in the file at the new offsets, so reads can go there.
    for (auto &p : pending)
        p.reset();
    RecordModified();
    dirty = false;
    return true;
}

// Adds the graphic in a file under the file's base name, asking the hook when that name is taken.
// True means the file was loaded, not that an entry was added: a cancelled conflict also returns
// true, and a non-empty entryName tells the difference. The new entry still needs a Save.
bool ArtLibrary::ImportFile(const QString &filePath, QString *entryName, const ImportHooks &hooks)
{
    if (entryName)
        entryName->clear();
    if (!IsWritable() || !hooks.loadFile)
        return false;
    std::unique_ptr<Shape> loaded(hooks.loadFile(filePath));
    if (!loaded)
        return false;
    // The entry stores copies: the read shapes go when this returns.
    std::vector<std::unique_ptr<Shape>> owned;
    // A group is split into its children unless the hooks ask to keep it. An empty group leaves no
    // shapes, which AddEntry refuses.
    if (loaded->Type() == Shape::Type_Group && !hooks.groupImportedShapes) {
        auto *group = static_cast<GroupShape *>(loaded.get());
        while (Shape *child = group->FirstChild()) {
            group->RemoveChild(child, false);
            // The child takes over the group's transform, which would otherwise be lost with the
            // group.
            child->SetXForm(XForm::Multiply(child->xform, group->xform));
            owned.emplace_back(child);
        }
        loaded.reset();
    } else {
        owned.push_back(std::move(loaded));
    }
    std::vector<Shape *> shapes;
    for (const std::unique_ptr<Shape> &s : owned)
        shapes.push_back(s.get());
    QString candidate = StoredName(QFileInfo(filePath).completeBaseName());
    bool added = false;
    for (;;) {
        const int found = IndexOf(candidate);
        if (found < 0) {
            added = AddEntry(shapes, candidate, hooks.thumbnail);
            if (added && entryName)
                *entryName = candidate;
            break;
        }
        QString renamed = candidate;
        // 0 gives up, 1 tries the name the hook returned, 2 replaces the existing entry. Without a
        // hook a conflict gives up.
        const int answer = hooks.resolveConflict ? hooks.resolveConflict(candidate, renamed) : 0;
        if (answer == 0)
            break;
        if (answer == 1) {
            candidate = StoredName(renamed);
        } else if (answer == 2) {
            // After a successful removal the next round finds the name free and adds the entry.
            // This Save also writes any other pending entries.
            if (!RemoveEntry(found) || !Save())
                break; // nothing to replace with: stop rather than ask for ever
        }
    }
    return true;
}
