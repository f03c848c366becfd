#pragma once

#include <QBuffer>
#include <QFile>

#include <functional>

// How far one import has come, and the user's wish to stop it. Readers report through it as
// they go; once the report answers false the import is cancelled and the readers stop.
class ImportProgress
{
public:
    // done of total (any unit); false asks the reader to stop.
    using Report = std::function<bool(qint64 done, qint64 total)>;
    explicit ImportProgress(Report report) : report(std::move(report)) {}

    // False once cancelled.
    bool Advance(qint64 done, qint64 total);
    bool Cancelled() const { return cancelled; }

private:
    Report report;
    bool cancelled = false;
};

// A file whose reads tell the progress how far they have come; once the import is cancelled
// its data ends, so a reader that takes its bytes as it goes stops there (and its caller,
// seeing the cancel, drops what was read).
class ProgressFile : public QFile
{
public:
    ProgressFile(const QString &path, ImportProgress &progress) : QFile(path), progress(progress) {}

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    ImportProgress &progress;
};

// The same over bytes in memory, read as the first part of a whole that has total units;
// the bytes stay the caller's.
class ProgressBuffer : public QBuffer
{
public:
    ProgressBuffer(QByteArray *bytes, ImportProgress &progress, qint64 total)
        : QBuffer(bytes), progress(progress), total(total)
    {
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    ImportProgress &progress;
    qint64 total;
};
