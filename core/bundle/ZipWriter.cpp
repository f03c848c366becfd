/*
 * Builds a zip archive in the order Open, AddData or AddFile, Close. Adding only registers a
 * source with libzip; the content is read and compressed in Close. A failure on the way is kept by
 * Fail, and Close then discards the archive instead of writing it.
 */
#include "core/bundle/ZipWriter.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

ZipWriter::~ZipWriter()
{
    Close();
}

void ZipWriter::Fail(const QString &text)
{
    // Keeps the first text only. Close takes any text here as the sign that something failed.
    if (error.isEmpty())
        error = text;
}

bool ZipWriter::Open(const QString &target)
{
    state = StateNotOpen;
    path = target;
    // libzip only finds out at close time that the folder is missing.
    const QFileInfo folder(QFileInfo(target).absolutePath());
    int code = 0;
    // Truncating starts from an empty archive even when the target exists; its old entries aren't
    // carried over.
    if (folder.isDir() && folder.isWritable() && !QFileInfo(target).isDir())
        archive = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        qCDebug(lcKerfXpert).noquote() << "zip file" << target << "failed to open";
        Fail(QObject::tr("The file '%1' could not be created.").arg(target));
        return false;
    }
    state = StateOpen;
    return true;
}

bool ZipWriter::AddSource(const QString &entryName, zip_source *source)
{
    if (!source) {
        Fail(QObject::tr("'%1' could not be read.").arg(entryName));
        return false;
    }
    // Once added, the source belongs to the archive; when adding fails it is still ours, hence the
    // free below. An entry of the same name is replaced.
    const zip_int64_t index = zip_file_add(archive, entryName.toUtf8().constData(), source,
                                           ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        Fail(QObject::tr("'%1' could not be added.").arg(entryName));
        return false;
    }
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level));
    return true;
}

bool ZipWriter::AddData(const QString &entryName, const QByteArray &bytes)
{
    if (state != StateOpen)
        return false;
    // libzip is given a pointer, not a copy, so the bytes must live until zip_close. Elements of a
    // std::list stay in place as more are added.
    buffers.push_back(bytes);
    const QByteArray &kept = buffers.back();
    return AddSource(entryName, zip_source_buffer(archive, kept.constData(), zip_uint64_t(kept.size()), 0));
}

bool ZipWriter::AddFile(const QString &entryName, const QString &sourcePath)
{
    if (state != StateOpen)
        return false;
    // Read when the archive is written (libraries may be large); a file that goes missing by
    // then fails the whole archive, which Close reports.
    const QFileInfo info(sourcePath);
    if (!info.isFile() || !info.isReadable()) {
        Fail(QObject::tr("'%1' could not be read.").arg(sourcePath));
        return false;
    }
    // Start 0 and length -1 take the file from its beginning to its end.
    return AddSource(entryName, zip_source_file(archive, QFile::encodeName(sourcePath).constData(), 0, -1));
}

bool ZipWriter::Close()
{
    // A repeated call does nothing, so the destructor may follow an explicit Close. It reports
    // true only if no failure was recorded.
    if (state != StateOpen)
        return state == StateNotOpen && error.isEmpty();
    if (!error.isEmpty()) {
        // An entry is missing: keep what was at the path rather than write half a bundle.
        zip_discard(archive);
        archive = nullptr;
        buffers.clear();
        state = StateCloseFailed;
        qCDebug(lcKerfXpert).noquote() << "zip file" << path << "failed to close";
        return false;
    }
    const bool ok = zip_close(archive) == 0;
    if (!ok) {
        // A failed zip_close leaves the archive open, so it still has to be freed.
        zip_discard(archive);
        Fail(QObject::tr("The file '%1' could not be written.").arg(path));
        qCDebug(lcKerfXpert).noquote() << "zip file" << path << "failed to close";
    }
    archive = nullptr;
    // Released only now, since zip_close reads from these buffers.
    buffers.clear();
    state = ok ? StateNotOpen : StateCloseFailed;
    return ok;
}
