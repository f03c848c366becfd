#include "core/projectio/PathTextBodies.h"

#include "core/base/ThreadedBlocks.h"
#include "core/projectio/PathDataText.h"

#include <QChar>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string.h> // memmem
#include <new>
#include <system_error>
#include <thread>

namespace {

// The element name at p ("VertList>" or "PrimList>" after the '<'), or null.
const char *ListTag(const char *p, const char *end)
{
    static const char *const names[] = {"VertList>", "PrimList>"};
    for (const char *name : names) {
        const size_t n = std::strlen(name);
        if (size_t(end - p) >= n && std::memcmp(p, name, n) == 0)
            return name;
    }
    return nullptr;
}

} // namespace

namespace {

// The file is searched in pieces of this size, on a few threads when there are several.
constexpr size_t kLiftPiece = size_t(4) << 20;

// Calls work(i) for every piece below count, on a few threads when there are enough; a
// thread that runs out of memory stops its work, and the caller gets std::bad_alloc.
template <class Work>
void ForEachPiece(size_t count, const Work &work)
{
    std::atomic<bool> outOfMemory{false};
    const auto guarded = [&](size_t i) {
        if (outOfMemory.load(std::memory_order_relaxed))
            return;
        try {
            work(i);
        } catch (const std::bad_alloc &) {
            outOfMemory = true;
        }
    };
    if (!RunInThreadedBlocks(count, 2, guarded, 1)) {
        for (size_t i = 0; i < count; ++i)
            work(i);
    }
    if (outOfMemory)
        throw std::bad_alloc();
}

// A body to lift: where it starts in the file, its length, whether it is a "VertList", and
// how many line breaks it holds.
struct FoundBody
{
    int offset;
    int length;
    bool verts;
    int breaks;
};

// What one piece of the file holds: the bodies after the '<' characters that lie in it, and
// whether one of those begins a CDATA section.
struct PieceBodies
{
    std::vector<FoundBody> bodies;
    bool cdata = false;
};

// The bodies after every '<' in [from, to): each '<' is judged on the bytes after it alone,
// so that the pieces of a file together find what one pass over it would.
void FindBodies(const char *begin, const char *end, const char *from, const char *to,
                PieceBodies &found)
{
    static const char cdata[] = "<![CDATA[";
    const char *p = from;
    while (p < to && (p = static_cast<const char *>(std::memchr(p, '<', size_t(to - p))))) {
        if (size_t(end - p) >= sizeof cdata - 1 && std::memcmp(p, cdata, sizeof cdata - 1) == 0) {
            found.cdata = true;
            return;
        }
        ++p;
        const char *name = ListTag(p, end);
        if (!name)
            continue;
        const size_t nameLength = std::strlen(name);
        const char *body = p + nameLength;
        const char *close = static_cast<const char *>(std::memchr(body, '<', size_t(end - body)));
        if (!close)
            return;
        // Only a body closed by its own end tag and free of references is lifted.
        const bool own = end - close >= 2 && close[1] == '/'
                         && size_t(end - close - 2) >= nameLength
                         && std::memcmp(close + 2, name, nameLength) == 0;
        if (!own || std::memchr(body, '&', size_t(close - body)) || close - body > 0x7fffffff) {
            p = close;
            continue;
        }
        const size_t length = size_t(close - body);
        int breaks = 0;
        if (std::memchr(body, '\n', length) || std::memchr(body, '\r', length)) {
            for (const char *c = body; c < close; ++c)
                breaks += *c == '\n' || *c == '\r';
        }
        found.bodies.push_back(FoundBody{int(body - begin), int(length), name[0] == 'V', breaks});
        p = close;
    }
}

// Whether the token occurs in the file, searched piece by piece.
bool FileHolds(const QByteArray &file, const QByteArray &token, size_t pieces)
{
    const char *const begin = file.constData();
    const size_t size = size_t(file.size());
    std::vector<char> holds(pieces, 0);
    ForEachPiece(pieces, [&](size_t i) {
        const size_t from = i * kLiftPiece;
        const size_t to = std::min(size, from + kLiftPiece + size_t(token.size()) - 1);
        holds[i] = memmem(begin + from, to - from, token.constData(), size_t(token.size())) != nullptr;
    });
    return std::find(holds.begin(), holds.end(), 1) != holds.end();
}

} // namespace

QByteArray PathTextBodies::Lift(const QByteArray &file)
{
    Clear();
    const char *const begin = file.constData();
    const char *const end = begin + file.size();
    const size_t pieces = std::max<size_t>(1, (size_t(file.size()) + kLiftPiece - 1) / kLiftPiece);
    // A token no file can know, so that no text of the file passes for a stand-in.
    do
        token = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    while (FileHolds(file, token, pieces));

    // Every '<' of the file outside the lifted bodies (which hold none) is looked at once.
    std::vector<PieceBodies> found(pieces);
    ForEachPiece(pieces, [&](size_t i) {
        const char *from = begin + std::min(size_t(file.size()), i * kLiftPiece);
        const char *to = begin + std::min(size_t(file.size()), (i + 1) * kLiftPiece);
        FindBodies(begin, end, from, to, found[i]);
    });
    std::vector<FoundBody> bodies;
    for (PieceBodies &piece : found) {
        if (piece.cdata)
            return QByteArray();
    }
    for (PieceBodies &piece : found) {
        bodies.insert(bodies.end(), piece.bodies.begin(), piece.bodies.end());
        std::vector<FoundBody>().swap(piece.bodies);
    }
    if (bodies.empty())
        return QByteArray();

    // Where each body's stand-in goes in the new text: the bytes since the last body, then
    // "#", the token, ".", the number and the body's line breaks.
    std::vector<qint64> at(bodies.size() + 1);
    qint64 size = 0;
    int copied = 0;
    for (size_t k = 0; k < bodies.size(); ++k) {
        at[k] = size;
        size += bodies[k].offset - copied + 2 + token.size() + bodies[k].breaks;
        for (size_t n = k; n >= 10; n /= 10)
            ++size;
        ++size;
        copied = bodies[k].offset + bodies[k].length;
    }
    at[bodies.size()] = size;
    size += file.size() - copied;
    if (size > std::numeric_limits<int>::max() - 64)
        throw std::bad_alloc();
    QByteArray out(int(size), Qt::Uninitialized);
    char *const target = out.data();
    // Each piece of bodies writes its own stretch of the new text.
    const size_t perPiece = 4096;
    ForEachPiece((bodies.size() + perPiece - 1) / perPiece, [&](size_t i) {
        const size_t last = std::min(bodies.size(), (i + 1) * perPiece);
        for (size_t k = i * perPiece; k < last; ++k) {
            const FoundBody &b = bodies[k];
            const int from = k == 0 ? 0 : bodies[k - 1].offset + bodies[k - 1].length;
            char *o = target + at[k];
            std::memcpy(o, begin + from, size_t(b.offset - from));
            o += b.offset - from;
            *o++ = '#';
            std::memcpy(o, token.constData(), size_t(token.size()));
            o += token.size();
            *o++ = '.';
            char digits[24];
            int d = 0;
            for (size_t n = k; ; n /= 10) {
                digits[d++] = char('0' + n % 10);
                if (n < 10)
                    break;
            }
            while (d > 0)
                *o++ = digits[--d];
            if (b.breaks > 0) {
                for (const char *c = begin + b.offset, *e = c + b.length; c < e; ++c) {
                    if (*c == '\n' || *c == '\r')
                        *o++ = *c;
                }
            }
        }
    });
    std::memcpy(target + at[bodies.size()], begin + copied, size_t(file.size() - copied));

    spans.reserve(bodies.size());
    vertBodies.reserve(bodies.size());
    for (const FoundBody &b : bodies) {
        spans.emplace_back(b.offset, b.length);
        vertBodies.push_back(b.verts);
    }
    source = file;
    taken.assign(spans.size(), 0);
    return out;
}

namespace {

constexpr size_t kBatch = 64;

} // namespace

void PathTextBodies::Clear()
{
    stopping = true;
    for (std::thread &t : workers)
        t.join();
    workers.clear();
    stopping = false;
    batches.reset();
    batchCount = 0;
    nextBatch = 0;
    lists.clear();
    listOfBody.clear();
    parsed.clear();
    parsedState.clear();
    source.clear();
    spans.clear();
    taken.clear();
    vertBodies.clear();
    generated.clear();
}

void PathTextBodies::ParseVertListsAhead()
{
    for (size_t i = 0; i < spans.size(); ++i) {
        if (vertBodies[i])
            lists.push_back(int(i));
    }
    const unsigned processors = threadedblocks::ProcessorsFree();
    // The reader's thread parses the batches that no other has begun.
    const size_t threads = std::min<size_t>(std::min(processors, 8u) - 1, lists.size() / 1024);
    if (threads < 1 || workers.size() > 0) {
        lists.clear();
        return;
    }
    listOfBody.assign(spans.size(), -1);
    for (size_t k = 0; k < lists.size(); ++k)
        listOfBody[size_t(lists[k])] = int(k);
    parsed.assign(spans.size(), VertexArray());
    parsedState.assign(spans.size(), 0);
    batchCount = (lists.size() + kBatch - 1) / kBatch;
    batches.reset(new std::atomic<int>[batchCount]);
    for (size_t b = 0; b < batchCount; ++b)
        batches[b].store(Waiting, std::memory_order_relaxed);
    nextBatch = 0;
    try {
        for (size_t t = 0; t < threads; ++t)
            workers.emplace_back([this] { Work(); });
    } catch (const std::system_error &) {
        // Fewer threads: the reader's parses what they leave.
    }
}

void PathTextBodies::ParseBatch(size_t batch)
{
    const size_t end = std::min(lists.size(), (batch + 1) * kBatch);
    for (size_t k = batch * kBatch; k < end; ++k) {
        const size_t i = size_t(lists[k]);
        const QByteArray body =
            QByteArray::fromRawData(source.constData() + spans[i].first, spans[i].second);
        QVector<Vert> verts;
        const bool good = ParseVertList(body, verts);
        parsedState[i] = good ? 1 : 2;
        if (good && !verts.isEmpty()) {
            parsed[i] = VertexArray(verts);
            parsed[i].Digest(); // while the list is in this thread's cache
        }
    }
}

void PathTextBodies::Work()
{
    while (!stopping.load(std::memory_order_relaxed)) {
        const size_t b = nextBatch.fetch_add(1);
        if (b >= batchCount)
            return;
        int expected = Waiting;
        if (!batches[b].compare_exchange_strong(expected, Parsing))
            continue;
        int state = Parsed;
        try {
            ParseBatch(b);
        } catch (const std::bad_alloc &) {
            state = OutOfMemory;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            batches[b].store(state, std::memory_order_release);
        }
        batchDone.notify_all();
        if (state == OutOfMemory)
            return;
    }
}

bool PathTextBodies::TakeParsedVerts(int index, VertexArray &verts, bool &good)
{
    if (!batches || index < 0 || size_t(index) >= listOfBody.size() || listOfBody[size_t(index)] < 0)
        return false;
    const size_t b = size_t(listOfBody[size_t(index)]) / kBatch;
    int state = batches[b].load(std::memory_order_acquire);
    if (state == Waiting) {
        int expected = Waiting;
        if (batches[b].compare_exchange_strong(expected, Parsing)) {
            ParseBatch(b);
            batches[b].store(Parsed, std::memory_order_release);
            state = Parsed;
        } else {
            state = expected;
        }
    }
    if (state == Parsing) {
        std::unique_lock<std::mutex> lock(mutex);
        batchDone.wait(lock, [&] { return batches[b].load(std::memory_order_acquire) != Parsing; });
        state = batches[b].load(std::memory_order_acquire);
    }
    if (state == OutOfMemory)
        throw std::bad_alloc();
    good = parsedState[size_t(index)] == 1;
    verts = std::move(parsed[size_t(index)]);
    return true;
}

bool PathTextBodies::Take(const QChar *text, int size, QByteArray &body, int *bodyIndex)
{
    const int head = token.size() + 2; // "#", the token, "."
    if (token.isEmpty() || size <= head || text[0] != QLatin1Char('#') || text[head - 1] != QLatin1Char('.'))
        return false;
    for (int k = 0; k < token.size(); ++k)
        if (text[k + 1] != QLatin1Char(token.at(k)))
            return false;
    qulonglong index = 0;
    int i = head;
    for (; i < size && text[i].unicode() >= '0' && text[i].unicode() <= '9' && i < head + 11; ++i)
        index = index * 10 + (text[i].unicode() - '0');
    if (i == head)
        return false;
    for (; i < size; ++i) {
        if (text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
            return false;
    }
    if (index >= spans.size() || taken[size_t(index)])
        return false;
    taken[size_t(index)] = 1;
    if (bodyIndex)
        *bodyIndex = int(index);
    const auto &span = spans[size_t(index)];
    body = QByteArray::fromRawData(source.constData() + span.first, span.second);
    return true;
}

const PrimitiveArray &PathTextBodies::GeneratedPrims(bool closed, int m)
{
    const auto key = std::make_pair(closed, m);
    std::lock_guard<std::mutex> lock(generatedMutex);
    auto it = generated.find(key);
    if (it == generated.end()) {
        QVector<Prim> prims;
        ParsePrimList(closed ? QByteArrayLiteral("LineClosed") : QByteArrayLiteral("LineOpen"), m,
                      prims);
        it = generated.emplace(key, PrimitiveArray(prims)).first;
        it->second.Digest(); // now, before threads share the list
    }
    return it->second;
}
