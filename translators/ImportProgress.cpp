/*
 * Reports how far a read has come before it gives bytes, and turns a refusal into an end of data;
 * a cancel sticks, with no further reports.
 */
#include "translators/ImportProgress.h"

bool ImportProgress::Advance(qint64 done, qint64 total)
{
    if (!cancelled && report && !report(done, total))
        cancelled = true;
    return !cancelled;
}

qint64 ProgressFile::readData(char *data, qint64 maxSize)
{
    if (!progress.Advance(pos(), size()))
        return 0;
    return QFile::readData(data, maxSize);
}

qint64 ProgressBuffer::readData(char *data, qint64 maxSize)
{
    if (!progress.Advance(pos(), total))
        return 0;
    return QBuffer::readData(data, maxSize);
}
