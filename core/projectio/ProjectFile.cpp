#include "core/projectio/ProjectFile.h"

#include "core/base/FileRead.h"
#include "core/base/ThreadedBlocks.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/VersionStamp.h"
#include "core/projectio/PathTextBodies.h"
#include "core/projectio/ShapeChunks.h"
#include "core/shapes/Shape.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Newer when the file's stamp is at least ours and differs from it.
bool IsNewer(const QString &fileVersion)
{
    const QString ours = ApplicationVersion();
    return fileVersion != ours && IsVersionAtLeast(fileVersion, ours);
}

// The whole JSON document is parsed and checked before anything changes.
std::unique_ptr<Project> OpenJsonProject(const QString &path, const QByteArray &bytes,
                                         QString *error, const ProjectOpenOptions &options)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::unique_ptr<Project>();
    };
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return fail(QCoreApplication::translate("ProjectFile", "%1 is damaged or incomplete: %2 (offset %3).")
                        .arg(path, parse.errorString())
                        .arg(parse.offset));
    const QJsonObject root = doc.object();
    const QJsonObject object = root.value(QLatin1String("Project")).toObject();
    if (!root.contains(QLatin1String("AppVersion")) || object.isEmpty())
        return fail(QCoreApplication::translate("ProjectFile", "%1 is not a project file.").arg(path));
    const QJsonValue stamp = root.value(QLatin1String("AppVersion"));
    const QString version = stamp.isString() ? stamp.toString() : QString();
    if (!version.isEmpty() && IsNewer(version)
        && !(options.acceptNewer && options.acceptNewer(version)))
        return fail(QCoreApplication::translate("ProjectFile", "%1 was written by a newer version (%2) of the program.").arg(path, version));

    if (options.beforeRead)
        options.beforeRead();
    auto project = std::make_unique<Project>();
    project->filePath = path;
    CurrentProjectScope current(project.get());
    project->loadWarnings.clear();
    project->ReadJson(object);
    project->modified = false;
    return project;
}

// The use counts of the layer entries and records, which the shapes of a read raise.
using UseCounts = std::vector<std::pair<int *, int>>;

UseCounts TakeUseCounts(LayerTables &tables)
{
    UseCounts c;
    std::set<LayerInfo *> records(tables.layers.begin(), tables.layers.end());
    records.insert(tables.virtArrayLayer);
    for (bool image : {false, true}) {
        for (CutSetting *cs : tables.Table(image)) {
            if (!cs)
                continue;
            c.emplace_back(&cs->useCount, cs->useCount);
            records.insert(cs->layer);
        }
    }
    for (LayerInfo *l : records)
        if (l)
            c.emplace_back(&l->useCount, l->useCount);
    return c;
}

void PutUseCounts(const UseCounts &c)
{
    for (const auto &entry : c)
        *entry.first = entry.second;
}

// The bounds of the paths read, which the window needs first, worked out on a few threads
// for a large project: each path's own, so no two threads touch one shape.
void PreparePathBounds(const Project &project)
{
    std::vector<Shape *> paths;
    for (Shape *shape : project.LeafShapes(false)) {
        if (shape->Type() == Shape::Type_Path)
            paths.push_back(shape);
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    RunInThreadedBlocks(paths.size(), 512, [&](size_t i) { paths[i]->Bounds(); });
}

// A file from this size on is read in slices of kReadSlice bytes on a few threads, each with
// its own handle: the copying and the pages of the buffer are shared out.
constexpr qint64 kSlicedReadBytes = qint64(32) << 20;
constexpr qint64 kReadSlice = qint64(8) << 20;

// The whole open file (total bytes as it said); false when a read failed, with the file's
// error. A file whose size turns out other than total while it is read in slices is read again
// from its start in one piece.
bool ReadWhole(QFile &file, qint64 total, QByteArray &bytes)
{
    if (total >= kSlicedReadBytes && total <= std::numeric_limits<int>::max() - 64) {
        QByteArray whole(int(total), Qt::Uninitialized);
        char *const target = whole.data();
        const QString name = file.fileName();
        const size_t slices = size_t((total + kReadSlice - 1) / kReadSlice);
        std::vector<char> good(slices, 0);
        const bool sliced = RunInThreadedBlocks(slices, 2, [&](size_t i) {
            try {
                QFile part(name);
                const qint64 from = qint64(i) * kReadSlice;
                const qint64 length = std::min(kReadSlice, total - from);
                good[i] = part.open(QIODevice::ReadOnly) && part.seek(from)
                          && part.read(target + from, length) == length;
            } catch (const std::bad_alloc &) {
                good[i] = 0;
            }
        }, 1);
        char more = 0;
        if (sliced && std::find(good.begin(), good.end(), 0) == good.end() && file.seek(total)
            && file.read(&more, 1) == 0 && file.error() == QFileDevice::NoError) {
            bytes = whole;
            return true;
        }
        if (!file.seek(0))
            return false;
    }
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool OnlySpace(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'))
            return false;
    }
    return true;
}

} // namespace

namespace {

// A file no longer than this that holds only white space is empty.
constexpr qint64 kEmptyCheckBytes = 4096;
// The JSON form is parsed whole, so it is read only up to this size.
constexpr qint64 kJsonProjectLimit = qint64(256) << 20;
// An XML project up to this size is read whole (the quicker way); a larger one streams.
constexpr qint64 kWholeReadLimit = qint64(512) << 20;

} // namespace

namespace {

// Thrown by a read ahead's progress once its time is up; the read lets go of what it read.
struct ReadStopped
{
};

// What the file says of program-wide state is applied once the file has read cleanly;
// withBounds: the paths' bounds are still to be worked out.
std::unique_ptr<Project> FinishXmlProject(std::unique_ptr<Project> project,
                                          const ProjectOpenOptions &options, bool withBounds)
{
    if (options.beforeRead)
        options.beforeRead();
    CurrentProjectScope current(project.get());
    project->ApplyDeferredGlobals();
    if (withBounds)
        PreparePathBounds(*project);
    project->modified = false;
    return project;
}

// A file's bytes read with its path lists lifted and its runs split out, as ReadXmlProject
// would do first; made on a thread of its own while the window is built (ReadProjectBytesAhead).
struct PreparedText
{
    bool read = false; // bytes hold the whole file
    QByteArray bytes;
    PathTextBodies pathTexts;
    QByteArray lifted; // null: nothing lifted
    std::unique_ptr<ShapeChunks> chunks;
    QByteArray split; // null with no chunks
};

void PrepareText(const QString &path, qint64 total, PreparedText &text)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() != total || !ReadWhole(file, total, text.bytes))
            return;
        text.read = true;
        text.lifted = text.pathTexts.Lift(text.bytes);
        if (!text.lifted.isNull()) {
            text.chunks = std::make_unique<ShapeChunks>();
            text.split = text.chunks->Split(text.lifted);
            if (text.split.isNull())
                text.chunks.reset();
        }
    } catch (const std::bad_alloc &) {
        // The read ahead reads the file itself.
        text.chunks.reset();
        text.pathTexts.Clear();
        text.lifted = text.split = text.bytes = QByteArray();
        text.read = false;
    }
}

// Reads the XML form from bytes (the whole file), or from the file when bytes is null. With
// shareOut, runs of plain path elements are read on other threads; when one did not read as
// the single reader would have, again is set and nothing has changed, and the caller reads
// once more without. acceptedNewer: the newer version was accepted (and is not asked again).
// With held, the project read is given before anything program-wide changes (for
// FinishXmlProject later), and held keeps the use counts from before the read.
std::unique_ptr<Project> ReadXmlProject(const QString &path, QFile &file, const QByteArray *bytes,
                                        QString *error, const ProjectOpenOptions &options,
                                        bool shareOut, bool &acceptedNewer, bool &again,
                                        UseCounts *held, PreparedText *prepared = nullptr)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::unique_ptr<Project>();
    };
    // The path lists' texts are lifted out first: the reader steps over stand-ins and the
    // lists are parsed from the bytes. With shareOut, runs of plain path elements are read on
    // other threads as well.
    // prepared (of bytes) holds that first step done already.
    PathTextBodies ownTexts;
    PathTextBodies &pathTexts = prepared ? prepared->pathTexts : ownTexts;
    std::unique_ptr<ShapeChunks> chunks;
    QBuffer source;
    QIODevice *input = &file;
    if (bytes) {
        try {
            QByteArray lifted, split;
            if (prepared) {
                lifted = prepared->lifted;
                if (shareOut) {
                    chunks = std::move(prepared->chunks);
                    split = prepared->split;
                }
            } else {
                lifted = pathTexts.Lift(*bytes);
                if (shareOut && !lifted.isNull()) {
                    chunks = std::make_unique<ShapeChunks>();
                    split = chunks->Split(lifted);
                    if (split.isNull())
                        chunks.reset();
                }
            }
            // The threads reading runs parse their own lists.
            if (!chunks)
                pathTexts.ParseVertListsAhead();
            source.setData(!split.isNull() ? split : !lifted.isNull() ? lifted : *bytes);
            source.open(QIODevice::ReadOnly);
            input = &source;
        } catch (const std::bad_alloc &) {
            chunks.reset();
            pathTexts.Clear();
            if (!file.seek(0))
                return fail(QCoreApplication::translate("ProjectFile", "Could not read %1: %2").arg(path, file.errorString()));
        }
    } else if (!file.seek(0)) {
        return fail(QCoreApplication::translate("ProjectFile", "Could not read %1: %2").arg(path, file.errorString()));
    }
    QXmlStreamReader reader(input);
    if (!reader.readNextStartElement())
        return fail(QCoreApplication::translate("ProjectFile", "%1 is not a project file.").arg(path));
    if (reader.name() != QLatin1String("KerfXpertProject"))
        return fail(QCoreApplication::translate("ProjectFile", "%1 is not a project file.").arg(path));
    const QString version = reader.attributes().value(QLatin1String("AppVersion")).toString();
    if (!version.isEmpty() && IsNewer(version) && !acceptedNewer) {
        if (!(options.acceptNewer && options.acceptNewer(version)))
            return fail(QCoreApplication::translate("ProjectFile", "%1 was written by a newer version (%2) of the program.").arg(path, version));
        acceptedNewer = true;
    }

    // One pass reads and checks the rest. Only the new project changes while it goes; what
    // the file says of program-wide state waits until the whole file has been read.
    LayerTables &tables = LayerTables::Current();
    const UseCounts counts = TakeUseCounts(tables);
    auto damaged = [&](const QXmlStreamReader &r) {
        return fail(QCoreApplication::translate("ProjectFile", "%1 is damaged or incomplete: %2 (line %3).")
                        .arg(path, r.errorString())
                        .arg(r.lineNumber()));
    };
    Project *const previous = CurrentProject();
    auto project = std::make_unique<Project>();
    auto drop = [&] {
        {
            CurrentProjectScope current(project.get());
            project.reset();
        }
        PutUseCounts(counts);
    };
    project->filePath = path;
    project->xmlRead.deferGlobals = true;
    project->xmlRead.pathTexts = &pathTexts;
    project->xmlRead.chunks = chunks.get();
    const qint64 inputSize = input->size();
    if (options.progress) {
        project->xmlRead.progress = [&options, previous, inputSize](qint64 offset) {
            CurrentProjectScope back(previous);
            options.progress(std::min(offset, inputSize), inputSize);
        };
    }
    bool wellFormed = false;
    try {
        {
            CurrentProjectScope current(project.get());
            project->ReadXml(reader);
            project->xmlRead = Project::XmlReadOptions();
        }
        while (!reader.atEnd() && !reader.hasError())
            reader.readNext();
        // A run that did not read as this reader would have read it, or an error anywhere:
        // the file is read again by this reader alone, which words any message.
        if (chunks && (!chunks->AllTaken() || reader.hasError())) {
            chunks.reset();
            drop();
            again = true;
            return nullptr;
        }
        chunks.reset();
        wellFormed = !reader.hasError();
        if (!wellFormed && reader.error() != QXmlStreamReader::NotWellFormedError
            && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
            // The reader stopped on content it could not use, which is a load warning; the
            // rest of the file is checked on its own.
            if (!input->seek(0)) {
                drop();
                return fail(QCoreApplication::translate("ProjectFile", "Could not read %1: %2").arg(path, input->errorString()));
            }
            QXmlStreamReader check(input);
            while (!check.atEnd())
                check.readNext();
            if (check.hasError()) {
                drop();
                return damaged(check);
            }
            wellFormed = true;
        }
    } catch (const std::bad_alloc &) {
        drop();
        return fail(QCoreApplication::translate("ProjectFile", "%1 could not be read: there was not enough memory.").arg(path));
    } catch (const ReadStopped &) {
        drop();
        return nullptr;
    }
    if (!wellFormed) {
        drop();
        return damaged(reader);
    }

    if (held) {
        PreparePathBounds(*project);
        *held = counts;
        return project;
    }
    return FinishXmlProject(std::move(project), options, true);
}

// A project read ahead of its opening, with what identifies the file it was read from.
struct ReadAhead
{
    QString path; // absolute
    qint64 size = -1;
    QDateTime modified;
    std::unique_ptr<Project> project;
    UseCounts counts;
    int shapes = 0;
};

// The one read held; never destroyed at exit (the layer tables may be gone by then).
ReadAhead *&HeldRead()
{
    static ReadAhead *held = nullptr;
    return held;
}

void DropHeldRead()
{
    ReadAhead *&held = HeldRead();
    if (!held)
        return;
    {
        CurrentProjectScope current(held->project.get());
        held->project.reset();
    }
    PutUseCounts(held->counts);
    delete held;
    held = nullptr;
}

bool SameFile(const ReadAhead &held, const QString &path)
{
    const QFileInfo info(path);
    return held.path == info.absoluteFilePath() && held.size == info.size()
           && held.modified == info.lastModified();
}

// The bytes being read for a read ahead (ReadProjectBytesAhead), with what identifies the
// file; never destroyed at exit, as HeldRead.
struct BytesAhead
{
    QString path; // absolute
    qint64 size = -1;
    QDateTime modified;
    std::thread reading;
    std::unique_ptr<PreparedText> text;
};

BytesAhead *&HeldBytes()
{
    static BytesAhead *held = nullptr;
    return held;
}

// The bytes read ahead for path once their thread is done, when the file is still the one
// read; null otherwise. Any bytes held are let go.
std::unique_ptr<PreparedText> TakePreparedText(const QString &path)
{
    BytesAhead *&held = HeldBytes();
    if (!held)
        return nullptr;
    if (held->reading.joinable())
        held->reading.join();
    std::unique_ptr<PreparedText> text = std::move(held->text);
    const QFileInfo info(path);
    const bool same = held->path == info.absoluteFilePath() && held->size == info.size()
                      && held->modified == info.lastModified();
    delete held;
    held = nullptr;
    return same ? std::move(text) : nullptr;
}

} // namespace

int ProjectFormatForPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("kxpt2"))
        return 1;
    if (suffix == QLatin1String("kxptx"))
        return 2;
    return 0;
}

namespace {

// OpenProjectFile's read; with held (the XML forms only), as ReadXmlProject with held.
std::unique_ptr<Project> ReadProjectFile(const QString &path, QString *error,
                                         const ProjectOpenOptions &options, UseCounts *held)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::unique_ptr<Project>();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QCoreApplication::translate("ProjectFile", "Could not open %1: %2").arg(path, file.errorString()));
    const qint64 total = file.size();
    const QByteArray head = file.peek(kEmptyCheckBytes);
    if (file.error() != QFileDevice::NoError)
        return fail(QCoreApplication::translate("ProjectFile", "Could not read %1: %2").arg(path, file.errorString()));
    if (total <= kEmptyCheckBytes && OnlySpace(head))
        return fail(QCoreApplication::translate("ProjectFile", "%1 is empty.").arg(path));
    if (ProjectFormatForPath(path) == 2) {
        QByteArray bytes;
        QString why;
        if (!ReadFileWithin(file, kJsonProjectLimit, bytes, &why))
            return fail(why);
        return OpenJsonProject(path, bytes, error, options);
    }

    // A file that fits in memory is read whole; a larger one is read from the file as the
    // reader goes, so that its size costs no memory of its own. A read ahead takes the bytes
    // read for it while the window was built.
    QByteArray bytes;
    bool whole = false;
    std::unique_ptr<PreparedText> prepared = held ? TakePreparedText(path) : nullptr;
    if (prepared && prepared->read && prepared->bytes.size() == total) {
        bytes = prepared->bytes;
        whole = true;
    } else if (total <= kWholeReadLimit) {
        prepared.reset();
        try {
            if (!ReadWhole(file, total, bytes))
                return fail(QCoreApplication::translate("ProjectFile", "Could not read %1: %2").arg(path, file.errorString()));
            whole = true;
        } catch (const std::bad_alloc &) {
            bytes.clear();
            if (!file.seek(0))
                return fail(QCoreApplication::translate("ProjectFile", "Could not read %1: %2").arg(path, file.errorString()));
        }
    }
    bool acceptedNewer = false;
    bool again = false;
    std::unique_ptr<Project> project = ReadXmlProject(path, file, whole ? &bytes : nullptr, error,
                                                      options, true, acceptedNewer, again, held,
                                                      prepared.get());
    if (again)
        project = ReadXmlProject(path, file, whole ? &bytes : nullptr, error, options, false,
                                 acceptedNewer, again, held);
    return project;
}

} // namespace

std::unique_ptr<Project> OpenProjectFile(const QString &path, QString *error,
                                         const ProjectOpenOptions &options)
{
    TakePreparedText(QString());
    if (ReadAhead *held = HeldRead()) {
        if (SameFile(*held, path)) {
            std::unique_ptr<Project> project = std::move(held->project);
            delete held;
            HeldRead() = nullptr;
            return FinishXmlProject(std::move(project), options, false);
        }
        DropHeldRead();
    }
    return ReadProjectFile(path, error, options, nullptr);
}

void ReadProjectBytesAhead(const QString &path)
{
    TakePreparedText(QString());
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if ((suffix != QLatin1String("kxpt") && suffix != QLatin1String("kxpt2")) || !info.isFile()
        || info.size() > kWholeReadLimit)
        return;
    auto held = std::make_unique<BytesAhead>();
    held->path = info.absoluteFilePath();
    held->size = info.size();
    held->modified = info.lastModified();
    held->text = std::make_unique<PreparedText>();
    try {
        held->reading = std::thread([path, total = held->size, text = held->text.get()] {
            PrepareText(path, total, *text);
        });
    } catch (const std::system_error &) {
        return; // the read ahead reads the file itself
    }
    HeldBytes() = held.release();
}

void ReadProjectAhead(const QString &path, const std::function<void(Project &)> &prepare,
                      const QDeadlineTimer &deadline)
{
    DropHeldRead();
    const QFileInfo info(path);
    // A file too large to be read whole streams from the disk with its progress shown, as
    // the window's open reads it.
    if (ProjectFormatForPath(path) == 2 || info.size() > kWholeReadLimit)
        return;
    auto held = std::make_unique<ReadAhead>();
    held->path = info.absoluteFilePath();
    held->size = info.size();
    held->modified = info.lastModified();
    const int shapesBefore = Shape::liveCount;
    // Past the deadline the read goes on while it looks to end within twice the time it was
    // given (the open would take longer to read the file anew); else it stops. Its pace is
    // that of the XML pass so far, the rest of the read being done by then.
    QElapsedTimer clock;
    clock.start();
    const qint64 given = deadline.isForever() ? -1 : deadline.remainingTime();
    qint64 passStart = -1, passFrom = 0;
    ProjectOpenOptions options;
    options.progress = [&deadline, &clock, given, &passStart, &passFrom](qint64 done, qint64 total) {
        if (passStart < 0) {
            passStart = clock.elapsed();
            passFrom = done;
        }
        if (!deadline.hasExpired())
            return;
        const qint64 now = clock.elapsed();
        if (given > 0 && done > passFrom
            && now + (now - passStart) * (total - done) / (done - passFrom) <= 2 * given)
            return;
        throw ReadStopped();
    };
    held->project = ReadProjectFile(path, nullptr, options, &held->counts);
    if (!held->project)
        return;
    held->shapes = Shape::liveCount - shapesBefore;
    // The file must be the one read (no write while it was read).
    if (!SameFile(*held, path)) {
        HeldRead() = held.release();
        DropHeldRead();
        return;
    }
    // Past the time, the open does what prepare would.
    if (prepare && !deadline.hasExpired())
        prepare(*held->project);
    HeldRead() = held.release();
}

int ShapesReadAhead(const QString &path)
{
    const ReadAhead *held = HeldRead();
    return held && SameFile(*held, path) ? held->shapes : 0;
}

bool ReadAheadOpensQuietly(const QString &path)
{
    const ReadAhead *held = HeldRead();
    return held && held->project && SameFile(*held, path) && held->project->loadWarnings.isEmpty()
           && held->project->showNotesOnLoad != 1;
}

bool SaveProjectFile(Project &project, const QString &path, QString *error,
                     const Project::ThumbnailRenderer &thumbnail)
{
    const int format = ProjectFormatForPath(path);
    if (thumbnail)
        project.BuildThumbnail(thumbnail);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QCoreApplication::translate("ProjectFile", "Could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    const bool written = project.Save(file, format);
    if (!written || file.error() != QFileDevice::NoError) {
        const QString why = file.error() != QFileDevice::NoError ? file.errorString()
                                                                 : QCoreApplication::translate("ProjectFile", "the project could not be written");
        file.cancelWriting();
        if (error)
            *error = QCoreApplication::translate("ProjectFile", "Could not save %1: %2").arg(path, why);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = QCoreApplication::translate("ProjectFile", "Could not save %1: %2").arg(path, file.errorString());
        return false;
    }
    project.filePath = path;
    project.modified = false;
    return true;
}
