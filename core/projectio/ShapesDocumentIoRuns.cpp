#include "core/projectio/ShapesDocumentIoRuns.h"

#include "core/projectio/PathDataText.h"
#include "core/projectio/ShapeChunks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <thread>

#include <QRandomGenerator>

namespace {

// Fewer elements than this are left to the reader.
constexpr int kMinRun = 4;

inline bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// A number in the form the writer gives: digits with an optional sign, point and exponent.
const char *NumberEnd(const char *p, const char *end, bool integer)
{
    // Null means no number: "-1.5e3" is taken whole, while ".5", "+1", "1." and "2e" are refused
    // because each part needs at least one digit.
    const char *q = p;
    if (q < end && *q == '-')
        ++q;
    const char *digits = q;
    while (q < end && *q >= '0' && *q <= '9')
        ++q;
    if (q == digits)
        return nullptr;
    // For "1.5" this stops at the point; the caller then finds no closing quote there and refuses
    // the value.
    if (integer)
        return q;
    if (q < end && *q == '.') {
        const char *fraction = ++q;
        while (q < end && *q >= '0' && *q <= '9')
            ++q;
        if (q == fraction)
            return nullptr;
    }
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char *exponent = q;
        while (q < end && *q >= '0' && *q <= '9')
            ++q;
        if (q == exponent)
            return nullptr;
    }
    return q;
}

// ` key="` at p: the start of the value, else null.
inline const char *Key(const char *p, const char *end, const char *key, size_t length)
{
    // The 3 covers the space, the equals sign and the opening quote, so vx needs 5 bytes. The
    // length is tested first to keep the comparison inside the buffer.
    if (size_t(end - p) < length + 3 || p[0] != ' ' || std::memcmp(p + 1, key, length) != 0
        || p[length + 1] != '=' || p[length + 2] != '"')
        return nullptr;
    return p + length + 3;
}

// A float attribute's value, as the reader takes it (a number past the float range is 0);
// the position after its closing quote, else null.
const char *FloatValue(const char *p, const char *end, float &out)
{
    const char *q = NumberEnd(p, end, false);
    if (!q || q >= end || *q != '"')
        return nullptr;
    bool ok = false;
    const float f = float(ParseDecimal(p, q, &ok));
    if (!ok)
        return nullptr;
    out = std::isfinite(f) ? f : 0.0f;
    return q + 1;
}

const char *IntValue(const char *p, const char *end, int &out)
{
    const char *q = NumberEnd(p, end, true);
    if (!q || q >= end || *q != '"')
        return nullptr;
    // Digits alone are not enough: a value such as 99999999999 does not fit an int, and from_chars
    // reports it as an error.
    const auto r = std::from_chars(p, q, out);
    if (r.ec != std::errc() || r.ptr != q)
        return nullptr;
    return q + 1;
}

// One `<V .../>` at p into v; the position after it, else null.
const char *VertElement(const char *p, const char *end, Vert &v)
{
    // The caller reuses one Vert for the whole run, so it is reset each time. Absent handle
    // attributes then read as (1, 0) instead of the previous vertex's values.
    v = Vert();
    v.out = Point2(1.0f, 0.0f);
    v.in = Point2(1.0f, 0.0f);
    // Steps over the bracket and the name and leaves p on the space that Key expects.
    p += 2;
    const struct
    {
        const char *key;
        size_t length;
        float *member;
    } keys[] = {{"vx", 2, &v.pos.x}, {"vy", 2, &v.pos.y}, {"c0x", 3, &v.out.x},
                {"c0y", 3, &v.out.y}, {"c1x", 3, &v.in.x}, {"c1y", 3, &v.in.y}};
    // Attributes may be missing but not reordered. With vy before vx, the vx test fails, vy is
    // taken, and the leftover vx makes the closing test below refuse the element.
    for (const auto &k : keys) {
        if (const char *value = Key(p, end, k.key, k.length)) {
            p = FloatValue(value, end, *k.member);
            if (!p)
                return nullptr;
        }
    }
    if (const char *value = Key(p, end, "sm", 2)) {
        int flag = 0;
        p = IntValue(value, end, flag);
        if (!p)
            return nullptr;
        v.flag = flag != 0 ? 1 : 0;
    }
    if (end - p < 2 || p[0] != '/' || p[1] != '>')
        return nullptr;
    return p + 2;
}

const char *PrimElement(const char *p, const char *end, Prim &prim)
{
    prim = Prim();
    p += 2;
    if (const char *value = Key(p, end, "T", 1)) {
        if (end - value < 2 || value[1] != '"' || (value[0] != 'L' && value[0] != 'B'))
            return nullptr;
        prim.kind = value[0] == 'B' ? PRIM_CUBIC : PRIM_LINE;
        p = value + 2;
    }
    // Both indexes are required, unlike T. The combined test catches an absent attribute and a
    // malformed value alike, before p is used again.
    const char *value = Key(p, end, "p0", 2);
    if (value)
        p = IntValue(value, end, prim.start);
    if (!value || !p)
        return nullptr;
    value = Key(p, end, "p1", 2);
    if (value)
        p = IntValue(value, end, prim.end);
    if (!value || !p)
        return nullptr;
    if (end - p < 2 || p[0] != '/' || p[1] != '>')
        return nullptr;
    return p + 2;
}

// The space after the name keeps longer names that start with the same letter from matching.
inline bool ElementAt(const char *p, const char *end, char name)
{
    return end - p > 2 && p[0] == '<' && p[1] == name && p[2] == ' ';
}

// The run of elements at p: as many as follow the layout; its end, or p when none does.
const char *ReadRun(const char *p, const char *end, PathElementRuns::Run &run)
{
    // Blanks after the final element are not part of the run, so they stay in the document text.
    const char *last = p; // after the last element taken
    const char *q = p;
    bool prims = false;
    Vert v;
    Prim prim;
    while (q < end) {
        const char *next = nullptr;
        // Once a prim has been taken, a further vertex ends the run.
        if (!prims && ElementAt(q, end, 'V')) {
            next = VertElement(q, end, v);
            if (next)
                run.verts.append(v);
        } else if (ElementAt(q, end, 'P')) {
            next = PrimElement(q, end, prim);
            // Indexes are checked against the vertices read so far, which are all the run will
            // have: with 4 vertices, 0 to 3 pass and 4 ends the run before this prim.
            if (next && (prim.start < 0 || prim.start >= run.verts.size() || prim.end < 0
                         || prim.end >= run.verts.size()))
                next = nullptr;
            if (next) {
                prims = true;
                run.prims.append(prim);
            }
        }
        if (!next)
            break;
        last = q = next;
        while (q < end && IsBlank(*q))
            ++q;
    }
    return last;
}

// The runs in document[from, to), which starts where no element is open; false when a "<!"
// or a "<?" past the document's first byte opens there (a run holds neither).
bool FindRuns(const char *begin, int from, int to, int size, std::vector<PathElementRuns::Run> &out)
{
    const char *p = begin + from;
    const char *end = begin + to;
    while (p < end) {
        p = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
        if (!p)
            break;
        // Tested against the whole size and not the stretch's end, so that a bracket on the last
        // byte of a stretch still sees the byte after it.
        if (p + 1 < begin + size && (p[1] == '!' || (p[1] == '?' && p > begin)))
            return false;
        if (!ElementAt(p, end, 'V')) {
            ++p;
            continue;
        }
        PathElementRuns::Run run;
        const char *after = ReadRun(p, end, run);
        // Two vertices and one prim make 3 and stay in the text; three vertices and one prim make
        // 4 and are lifted.
        if (run.verts.size() + run.prims.size() >= kMinRun) {
            run.offset = int(p - begin);
            run.length = int(after - p);
            run.breaks = int(std::count(p, after, '\n'));
            out.push_back(std::move(run));
        }
        // A refused element gives after == p, and the scan must then move one byte on or it would
        // never end.
        p = after > p ? after : p + 1;
    }
    return true;
}

} // namespace

QByteArray PathElementRuns::Lift(const QByteArray &document)
{
    // While runs is empty Take refuses every value, so the early returns below leave nothing to
    // hand out.
    runs.clear();
    const char *begin = document.constData();
    const int size = document.size();
    // Stretches that start at a shape's element, scanned on a few threads for large documents.
    const int threads = size < (1 << 20) ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<int> cuts{0};
    for (int k = 1; k < threads; ++k) {
        // Searching from past the last cut keeps the cuts increasing even when one shape spans
        // several targets. No run is split, since a run holds only V and P elements and blanks.
        // The product is taken in 64 bits because size times k can exceed an int.
        const int at = document.indexOf("<Shape ", std::max(cuts.back() + 1, int(qint64(size) * k / threads)));
        if (at < 0)
            break;
        cuts.push_back(at);
    }
    cuts.push_back(size);
    // A token drawn now, checked against each stretch with the overlap a match across a cut needs.
    const QByteArray drawn = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    struct Stretch
    {
        std::vector<Run> runs;
        bool markup = false; // "<!" anywhere, or "<?" past the first byte
        bool drawnFound = false;
    };
    // Sized before the threads start and not resized while they run; each scan writes only its own
    // entry.
    std::vector<Stretch> found(cuts.size() - 1);
    const auto scan = [&](size_t k) {
        Stretch &stretch = found[k];
        const int from = cuts[k];
        // A 12-character token is searched for up to 11 bytes past the cut, so that one lying
        // across it is found by the stretch where it starts.
        const int tokenTo = std::min(size, cuts[k + 1] + drawn.size() - 1);
        stretch.drawnFound = memmem(begin + from, size_t(tokenTo - from), drawn.constData(), size_t(drawn.size()));
        stretch.markup = !FindRuns(begin, from, cuts[k + 1], size, stretch.runs);
    };
    std::vector<std::thread> workers;
    for (size_t k = 1; k < found.size(); ++k)
        workers.emplace_back(scan, k);
    // This thread scans the first stretch itself, so a document with a single stretch starts no
    // thread.
    scan(0);
    for (std::thread &t : workers)
        t.join();
    bool drawnFound = false;
    for (Stretch &stretch : found) {
        // One such stretch gives up the whole document, including runs already gathered from
        // earlier stretches.
        if (stretch.markup) {
            runs.clear();
            return QByteArray();
        }
        drawnFound = drawnFound || stretch.drawnFound;
        std::move(stretch.runs.begin(), stretch.runs.end(), std::back_inserter(runs));
    }
    if (runs.empty())
        return QByteArray();

    token = drawnFound ? StandInToken(document.constData(), size_t(document.size())) : drawn;
    QByteArray out;
    // Only an estimate: 1000 runs in 8000000 bytes reserve 64000 + 1000000, and never more than
    // the document's own size.
    out.reserve(int(std::min<qint64>(size, qint64(runs.size()) * 64 + size / 8)));
    int copied = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
        const Run &run = runs[k];
        // Copies the text between runs: for a first run at offset 100 with length 300, bytes 0 to
        // 99 go out here, and copied then becomes 400.
        out.append(begin + copied, run.offset - copied);
        out.append("<V KxRun=\"");
        out.append(token);
        out.append('.');
        out.append(QByteArray::number(qulonglong(k)));
        out.append("\"/>");
        out.append(QByteArray(run.breaks, '\n'));
        copied = run.offset + run.length;
    }
    out.append(begin + copied, size - copied);
    return out;
}

bool PathElementRuns::Take(QStringView value, QVector<Vert> &verts, QVector<Prim> &prims)
{
    const QString text = value.toString();
    // The number follows the last point, so a value ending in ".12" names run 12 and everything
    // before that point must equal the token.
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || token.isEmpty() || text.left(dot).toLatin1() != token)
        return false;
    bool ok = false;
    const qulonglong k = text.mid(dot + 1).toULongLong(&ok);
    if (!ok || k >= runs.size() || runs[k].taken)
        return false;
    Run &run = runs[k];
    run.taken = true;
    // Added to what the lists already hold; prim indexes go in as they stand, without a shift.
    verts += run.verts;
    prims += run.prims;
    // Drops the run's own hold on the lists, so that the caller's can be changed later without a
    // copy on its account.
    run.verts = QVector<Vert>();
    run.prims = QVector<Prim>();
    return true;
}
