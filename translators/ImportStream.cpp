/*
 * Keeps a sliding window over a device, or a fixed one over bytes in memory, and finds lines in
 * it. The reading methods go through Ensure, which calls Fill when too few bytes are left from the
 * position on. Fill may move or reallocate the window, so a pointer into it is good until the next
 * call that reads. The position in the data is start + cursor, and whatever shifts the window has
 * to keep that sum right.
 */
#include "translators/ImportStream.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// What one read from the device asks for.
constexpr qint64 kChunk = qint64(256) << 10;

} // namespace

ImportStream::ImportStream(QIODevice &source) : device(&source)
{
    // Positions count as the device counts them, so that Seek can hand them back to it.
    start = source.pos();
}

ImportStream::ImportStream(const char *data, qint64 length)
    : base(data), end(data ? std::max<qint64>(length, 0) : 0)
{
}

// With cursor 100 and end 120, the 20 bytes left move to the front, start grows by 100, cursor
// becomes 0 and end 20; the position stays the same. After a failure what is left can still be
// read.
qint64 ImportStream::Fill(qint64 n)
{
    if (!device || failed)
        return end - cursor;
    // What the reader has passed goes; the rest moves to the front.
    const qint64 kept = end - cursor;
    const qint64 capacity = std::max(kChunk, n);
    if (window.size() < capacity)
        window.resize(int(capacity));
    char *data = window.data();
    if (cursor > 0 && kept > 0)
        std::memmove(data, data + cursor, size_t(kept));
    start += cursor;
    cursor = 0;
    end = kept;
    base = data;
    while (end < n) {
        const qint64 got = device->read(data + end, window.size() - end);
        if (got < 0) {
            failed = true;
            error = device->errorString();
            break;
        }
        // No bytes is taken as the end of the data, not as a failure.
        if (got == 0)
            break;
        end += got;
    }
    return end;
}

void ImportStream::Skip(qint64 n)
{
    while (n > 0) {
        const qint64 here = Ensure(1);
        if (here == 0)
            return;
        const qint64 step = std::min(n, end - cursor);
        cursor += step;
        n -= step;
    }
}

bool ImportStream::Seek(qint64 position)
{
    // The end of the window counts as inside: nothing is dropped, and the next read carries on
    // from there.
    if (position >= start && position <= start + end) {
        cursor = position - start;
        return true;
    }
    if (!device || position < 0 || !device->seek(position))
        return false;
    start = position;
    cursor = 0;
    end = 0;
    return true;
}

ImportStream::Line ImportStream::ReadLine(QByteArray &line, qint64 limit)
{
    line.resize(0);
    while (Ensure(1) > 0) {
        const char *p = base + cursor;
        // One byte past the limit tells a line that is too long.
        const char *e = p + std::min(end - cursor, limit - line.size() + 1);
        const char *q = p;
        while (q < e && *q != '\n' && *q != '\r')
            ++q;
        const qint64 n = q - p;
        if (line.size() + n > limit) {
            const qint64 take = limit - line.size();
            line.append(p, int(take));
            cursor += take;
            return Line::TooLong;
        }
        line.append(p, int(n));
        cursor += n;
        if (q < e) {
            ++cursor;
            // *q is tested before Peek, which may refill the window and move the bytes under q.
            if (*q == '\r' && Peek() == '\n')
                ++cursor;
            return Line::Ended;
        }
    }
    return Line::AtEnd;
}

ImportStream::Line ImportStream::PeekLine(const char *&text, qint64 &length, qint64 limit)
{
    // One byte past the limit tells a line that is too long.
    for (qint64 scanned = 0;;) {
        // Asking for one byte more than was scanned fetches more only when the window is used up;
        // scanned is an offset, so it outlives a move of the window.
        const qint64 want = std::min(scanned + 1, limit + 1);
        const qint64 have = Ensure(want);
        const char *p = base + cursor;
        text = p;
        if (have < want) {
            length = have;
            return Line::AtEnd;
        }
        const char *q = p + scanned;
        const char *e = p + std::min(have, limit + 1);
        while (q < e && *q != '\n' && *q != '\r')
            ++q;
        scanned = q - p;
        if (q < e) {
            length = scanned;
            return Line::Ended;
        }
        if (scanned > limit) {
            length = limit;
            return Line::TooLong;
        }
    }
}

void ImportStream::SkipLine()
{
    while (Ensure(1) > 0) {
        const char *p = base + cursor;
        const qint64 n = end - cursor;
        // Searched for by memchr, so a long run of padding costs little.
        const char *q = static_cast<const char *>(std::memchr(p, '\n', size_t(n)));
        // A '\r' before the '\n' found ends the line first: in "a\rb\n" the stop is after "a".
        if (const void *r = std::memchr(p, '\r', size_t(q ? q - p : n)))
            q = static_cast<const char *>(r);
        if (!q) {
            cursor = end;
            continue;
        }
        cursor += q - p + 1;
        if (*q == '\r' && Peek() == '\n')
            ++cursor;
        return;
    }
}
