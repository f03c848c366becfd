#include "core/projectio/ProjectFile.h"

#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/VersionStamp.h"
#include "core/projectio/PathTextBodies.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("ProjectFile", text);
}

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
        return fail(Tr("%1 is damaged or incomplete: %2 (offset %3).")
                        .arg(path, parse.errorString())
                        .arg(parse.offset));
    const QJsonObject root = doc.object();
    const QJsonObject object = root.value(QLatin1String("Project")).toObject();
    if (!root.contains(QLatin1String("AppVersion")) || object.isEmpty())
        return fail(Tr("%1 is not a project file.").arg(path));
    const QJsonValue stamp = root.value(QLatin1String("AppVersion"));
    const QString version = stamp.isString() ? stamp.toString() : QString();
    if (!version.isEmpty() && IsNewer(version)
        && !(options.acceptNewer && options.acceptNewer(version)))
        return fail(Tr("%1 was written by a newer version (%2) of the program.").arg(path, version));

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

bool OnlySpace(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'))
            return false;
    }
    return true;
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

std::unique_ptr<Project> OpenProjectFile(const QString &path, QString *error,
                                         const ProjectOpenOptions &options)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::unique_ptr<Project>();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Tr("Could not open %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(Tr("Could not read %1: %2").arg(path, file.errorString()));
    file.close();
    if (OnlySpace(bytes))
        return fail(Tr("%1 is empty.").arg(path));
    if (ProjectFormatForPath(path) == 2)
        return OpenJsonProject(path, bytes, error, options);

    // The root decides whether the file is a project at all. Read through a device, the
    // reader decodes the text a block at a time instead of all of it up front.
    // The path lists' texts are lifted out first: the reader steps over stand-ins and the
    // lists are parsed from the bytes.
    PathTextBodies pathTexts;
    const QByteArray lifted = pathTexts.Lift(bytes);
    QBuffer source;
    source.setData(lifted.isNull() ? bytes : lifted);
    source.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&source);
    if (!reader.readNextStartElement())
        return fail(Tr("%1 is not a project file.").arg(path));
    if (reader.name() != QLatin1String("KerfXpertProject"))
        return fail(Tr("%1 is not a project file.").arg(path));
    const QString version = reader.attributes().value(QLatin1String("AppVersion")).toString();
    if (!version.isEmpty() && IsNewer(version)
        && !(options.acceptNewer && options.acceptNewer(version)))
        return fail(Tr("%1 was written by a newer version (%2) of the program.").arg(path, version));

    // One pass reads and checks the rest. Only the new project changes while it goes; what
    // the file says of program-wide state waits until the whole file has been read.
    LayerTables &tables = LayerTables::Current();
    const UseCounts counts = TakeUseCounts(tables);
    auto damaged = [&](const QXmlStreamReader &r) {
        return fail(Tr("%1 is damaged or incomplete: %2 (line %3).")
                        .arg(path, r.errorString())
                        .arg(r.lineNumber()));
    };
    Project *const previous = CurrentProject();
    auto project = std::make_unique<Project>();
    project->filePath = path;
    project->xmlRead.deferGlobals = true;
    project->xmlRead.pathTexts = &pathTexts;
    const qint64 total = source.size();
    if (options.progress) {
        project->xmlRead.progress = [&options, previous, total](qint64 offset) {
            CurrentProjectScope back(previous);
            options.progress(std::min(offset, total), total);
        };
    }
    {
        CurrentProjectScope current(project.get());
        project->ReadXml(reader);
        project->xmlRead = Project::XmlReadOptions();
    }
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    bool wellFormed = !reader.hasError();
    if (!wellFormed && reader.error() != QXmlStreamReader::NotWellFormedError
        && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        // The reader stopped on content it could not use, which is a load warning; the rest
        // of the file is checked on its own.
        QXmlStreamReader check(bytes);
        while (!check.atEnd())
            check.readNext();
        if (check.hasError()) {
            {
                CurrentProjectScope current(project.get());
                project.reset();
            }
            PutUseCounts(counts);
            return damaged(check);
        }
        wellFormed = true;
    }
    if (!wellFormed) {
        {
            CurrentProjectScope current(project.get());
            project.reset();
        }
        PutUseCounts(counts);
        return damaged(reader);
    }

    if (options.beforeRead)
        options.beforeRead();
    CurrentProjectScope current(project.get());
    project->ApplyDeferredGlobals();
    project->modified = false;
    return project;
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
            *error = Tr("Could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    const bool written = project.Save(file, format);
    if (!written || file.error() != QFileDevice::NoError) {
        const QString why = file.error() != QFileDevice::NoError ? file.errorString()
                                                                 : Tr("the project could not be written");
        file.cancelWriting();
        if (error)
            *error = Tr("Could not save %1: %2").arg(path, why);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = Tr("Could not save %1: %2").arg(path, file.errorString());
        return false;
    }
    project.filePath = path;
    project.modified = false;
    return true;
}
