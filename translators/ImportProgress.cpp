#include "translators/ImportProgress.h"

#include <QCoreApplication>

bool ImportProgress::Advance(qint64 done, qint64 total)
{
    if (!cancelled && report && !report(done, total))
        cancelled = true;
    return !cancelled;
}

QString ImportProgress::CancelledText()
{
    return QCoreApplication::translate("ImportProgress", "The import was cancelled.");
}

qint64 ProgressFile::readData(char *data, qint64 maxSize)
{
    if (!progress.Advance(pos(), size())) {
        setErrorString(ImportProgress::CancelledText());
        return -1;
    }
    return QFile::readData(data, maxSize);
}

qint64 ProgressBuffer::readData(char *data, qint64 maxSize)
{
    if (!progress.Advance(pos(), total)) {
        setErrorString(ImportProgress::CancelledText());
        return -1;
    }
    return QBuffer::readData(data, maxSize);
}
