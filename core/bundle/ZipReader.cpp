/*
 * Looks up, reads, extracts and compares entries of an archive opened read-only in the
 * constructor. The entry methods first call Locate, which finds the entry, refuses links and
 * oversized entries and yields the index and declared size. All but EntrySize then call Stream,
 * which inflates the entry chunk by chunk into a sink that collects, writes or compares the bytes.
 * They share the error text, which Locate sets or clears at each call.
 */
#include "core/bundle/ZipReader.h"

#include "core/base/FileRead.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <limits>

#include <sys/stat.h>
#include <zip.h>

namespace {

// 65536 bytes, the most that Stream holds inflated at a time, whatever the entry's size.
constexpr qint64 kChunk = 1 << 16;

} // namespace

ZipReader::ZipReader(const QString &archivePath) : path(archivePath)
{
    int code = 0;
    // A folder or a missing path never reaches zip_open; the archive pointer then stays null and
    // the state StateNotOpen.
    if (QFileInfo(archivePath).isFile())
        archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        qCDebug(lcKerfXpert).noquote() << "zip file" << archivePath << "failed to open";
        return;
    }
    state = StateOpen;
    entryCount = zip_get_num_entries(archive, 0);
}

ZipReader::~ZipReader()
{
    if (state != StateOpen)
        return;
    // Read-only: closing writes nothing.
    zip_discard(archive);
    archive = nullptr;
    state = StateNotOpen;
}

// On success it stores the declared size and returns the index. The limit must not be negative,
// since it is compared as an unsigned number.
qint64 ZipReader::Locate(const QString &entryName, qint64 limit, qint64 *size)
{
    // The text is set before the tests it describes, so each plain return of -1 below already has
    // its reason; success clears it at the end.
    error = QCoreApplication::translate("ZipReader", "the bundle has no entry '%1'").arg(entryName);
    if (state != StateOpen || entryName.isEmpty())
        return -1;
    const zip_int64_t index = zip_name_locate(archive, entryName.toUtf8().constData(),
                                              ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    if (index < 0)
        return -1;
    error = QCoreApplication::translate("ZipReader", "the entry '%1' is a link or could not be read").arg(entryName);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // For entries made on Unix the upper 16 bits hold the file mode: attributes 0xA1FF0000 give
    // 0xA1FF, octal 120777, which is a symbolic link.
    if (zip_file_get_external_attributes(archive, zip_uint64_t(index), 0, &system, &attributes) == 0
        && system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16))
        return -1;
    zip_stat_t st;
    zip_stat_init(&st);
    // Without a declared size neither the limit nor the check in Stream would have anything to
    // compare with.
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return -1;
    if (st.size > zip_uint64_t(limit)) {
        // The size is unsigned, so it is capped at the largest qint64 before the cast; a larger
        // one would turn negative in the message.
        error = QCoreApplication::translate("ZipReader", "the entry '%1' inflates to %2, more than the %3 an entry of its kind may hold")
                    .arg(entryName, ByteSizeText(qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(std::numeric_limits<qint64>::max())))),
                         ByteSizeText(limit));
        return -1;
    }
    error.clear();
    *size = qint64(st.size);
    return index;
}

// True only when the sink took every chunk, exactly size bytes came and closing succeeded. The
// sink may have had part of the data by the time this fails, so callers must then drop what they
// collected.
template <class Sink>
bool ZipReader::Stream(qint64 index, qint64 size, Sink &&sink)
{
    zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file)
        return false;
    QByteArray chunk(int(kChunk), Qt::Uninitialized);
    qint64 total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        total += n;
        // libzip stops at the declared size; never trust more than that.
        if (total > size || !sink(chunk.constData(), qint64(n))) {
            ok = false;
            break;
        }
    }
    // Closing reports a CRC mismatch.
    if (zip_fclose(file) != 0)
        ok = false;
    // Catches an entry that ends early: 80 bytes where 100 were declared is a failure even without
    // a read error.
    return ok && total == size;
}

// An entry of zero bytes and a failure both give an empty array; Error tells them apart.
QByteArray ZipReader::ReadEntry(const QString &entryName, qint64 limit)
{
    qint64 size = 0;
    const qint64 index = Locate(entryName, limit, &size);
    if (index < 0)
        return QByteArray();
    QByteArray bytes;
    bytes.reserve(int(size));
    if (!Stream(index, size, [&bytes](const char *data, qint64 n) {
            bytes.append(data, int(n));
            return true;
        })) {
        error = QCoreApplication::translate("ZipReader", "the entry '%1' is damaged").arg(entryName);
        return QByteArray();
    }
    return bytes;
}

bool ZipReader::ExtractEntry(const QString &entryName, const QString &target, qint64 limit)
{
    qint64 size = 0;
    const qint64 index = Locate(entryName, limit, &size);
    if (index < 0)
        return false;
    // Tested before the QSaveFile is made, so nothing is written for a target that is refused.
    if (QFileInfo(target).isSymLink() || QFileInfo(target).isDir()) {
        error = QCoreApplication::translate("ZipReader", "'%1' is a link or a folder").arg(target);
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    // Records whether the sink was what failed, so the message can tell a write error on disk from
    // a damaged entry.
    bool written = true;
    if (!Stream(index, size, [&out, &written](const char *data, qint64 n) {
            written = out.write(data, n) == n;
            return written;
        })) {
        error = written ? QCoreApplication::translate("ZipReader", "the entry '%1' is damaged").arg(entryName) : out.errorString();
        out.cancelWriting();
        return false;
    }
    // Only the commit puts the new content at the target; until then it sits in the temporary
    // file.
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

qint64 ZipReader::EntrySize(const QString &entryName)
{
    // With the largest possible limit no entry is refused for its size, leaving missing, link and
    // unreadable entries to give -1.
    qint64 size = 0;
    return Locate(entryName, std::numeric_limits<qint64>::max(), &size) < 0 ? -1 : size;
}

bool ZipReader::EntryEquals(const QString &entryName, const QString &filePath)
{
    const QFileInfo info(filePath);
    if (!info.isFile() || info.isSymLink())
        return false;
    qint64 size = 0;
    // The file's size serves as the limit, so unequal sizes are settled without inflating. For a
    // file of 100 bytes, Locate refuses an entry of 120 and the next test one of 80.
    const qint64 index = Locate(entryName, info.size(), &size);
    if (index < 0 || size != info.size())
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return Stream(index, size, [&file](const char *data, qint64 n) {
        // A short read gives an array of another length, which compares unequal and stops the
        // stream. The raw-data wrapper spares a copy of the chunk.
        return file.read(n) == QByteArray::fromRawData(data, int(n));
    });
}
