#include "core/projectio/ShapeChunks.h"

#include "core/base/ThreadedBlocks.h"
#include "core/document/Project.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <new>
#include <string.h> // memmem
#include <system_error>


QByteArray StandInToken(const char *text, size_t size)
{
    QByteArray token;
    do
        token = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    while (memmem(text, size, token.constData(), size_t(token.size())));
    return token;
}

namespace {

// A run holds at most this many elements, so that the threads share the work out evenly.
constexpr int kRunElements = 1024;
// Fewer plain path elements than this are read by the opener alone.
constexpr int kLeastElements = 4096;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool StartsWith(const char *p, const char *end, const char *prefix)
{
    // The length is checked first, so that memcmp never reads past the end of the text.
    const size_t n = std::strlen(prefix);
    return size_t(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

// The end of what begins at p and closes with the given text, or null.
const char *SkipPast(const char *p, const char *end, const char *close)
{
    const size_t n = std::strlen(close);
    const void *at = memmem(p, size_t(end - p), close, n);
    return at ? static_cast<const char *>(at) + n : nullptr;
}

struct Attribute
{
    QByteArray name;
    // The raw bytes between the quotes: entities are not decoded, so callers that compare a value
    // refuse one with '&'.
    QByteArray value;
};

// A start tag at p (its '<'): name, attributes, whether it closes itself, and the end of
// the tag; false for anything that is not a plain start tag.
struct Tag
{
    QByteArray name;
    std::vector<Attribute> attributes;
    bool empty = false;
    const char *end = nullptr;
};

// Returns p itself when no name stands there, which ParseTag refuses. '!' and '?' do not end a
// name, so callers must sort out "<!" and "<?" before calling ParseTag.
const char *NameEnd(const char *p, const char *end)
{
    while (p < end && !IsSpace(*p) && *p != '/' && *p != '>' && *p != '=' && *p != '<')
        ++p;
    return p;
}

// Needs p at a '<' and a fresh tag, as empty is only ever set to true here. Without attributes the
// syntax is still checked but nothing is copied, which keeps the walk through an element's
// children cheap.
bool ParseTag(const char *p, const char *end, Tag &tag, bool withAttributes)
{
    ++p;
    const char *nameEnd = NameEnd(p, end);
    if (nameEnd == p)
        return false;
    if (withAttributes)
        tag.name = QByteArray(p, int(nameEnd - p));
    p = nameEnd;
    for (;;) {
        while (p < end && IsSpace(*p))
            ++p;
        if (p >= end)
            return false;
        if (*p == '>') {
            tag.end = p + 1;
            return true;
        }
        if (*p == '/') {
            if (end - p < 2 || p[1] != '>')
                return false;
            tag.empty = true;
            tag.end = p + 2;
            return true;
        }
        const char *attrEnd = NameEnd(p, end);
        if (attrEnd == p)
            return false;
        const char *q = attrEnd;
        while (q < end && IsSpace(*q))
            ++q;
        if (q >= end || *q != '=')
            return false;
        ++q;
        while (q < end && IsSpace(*q))
            ++q;
        if (q >= end || (*q != '"' && *q != '\''))
            return false;
        const char quote = *q++;
        const char *close = static_cast<const char *>(std::memchr(q, quote, size_t(end - q)));
        // XML allows no '<' inside a value. Refusing it also keeps a missing quote from swallowing
        // the tags that follow.
        if (!close || std::memchr(q, '<', size_t(close - q)))
            return false;
        if (withAttributes)
            tag.attributes.push_back({QByteArray(p, int(attrEnd - p)), QByteArray(q, int(close - q))});
        p = close + 1;
    }
}

// The end of the element whose start tag ends at p, or null when its content is more than
// elements, text, comments and processing instructions.
const char *ElementEnd(const char *p, const char *end)
{
    // Counts open elements, the caller's included. For "<Shape><V/></Shape>" it starts at 1, stays
    // 1 over the self-closing V, and reaches 0 at "</Shape>".
    int depth = 1;
    while (p < end) {
        p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!p)
            return nullptr;
        if (StartsWith(p, end, "<!--")) {
            // The search starts after the opening four characters, so the dashes of "<!-->" do not
            // serve as its closing too.
            p = SkipPast(p + 4, end, "-->");
        } else if (StartsWith(p, end, "<?")) {
            p = SkipPast(p + 2, end, "?>");
        } else if (StartsWith(p, end, "<!")) {
            // A CDATA section may hold '<' that begins no tag, which would upset the depth.
            return nullptr;
        } else if (StartsWith(p, end, "</")) {
            p = static_cast<const char *>(std::memchr(p, '>', size_t(end - p)));
            if (!p)
                return nullptr;
            ++p;
            // Names of start and end tags are not compared here; a mismatched pair inside a run
            // makes the XML reader fail in ReadRun.
            if (--depth == 0)
                return p;
        } else {
            Tag tag;
            if (!ParseTag(p, end, tag, false))
                return nullptr;
            if (!tag.empty)
                ++depth;
            p = tag.end;
        }
        if (!p)
            return nullptr;
    }
    return nullptr;
}

// The pointer leads into tag and is good only while its attributes are unchanged. Null means
// absent, which differs from an empty value.
const QByteArray *Value(const Tag &tag, const char *name)
{
    for (const Attribute &a : tag.attributes) {
        if (a.name == name)
            return &a.value;
    }
    return nullptr;
}

// A path element whose attributes are only these: nothing it names is kept by the project.
bool IsPlainPath(const Tag &tag)
{
    if (tag.name != "Shape")
        return false;
    static const char *const plain[] = {"Type", "CutIndex", "LayerIndex", "CutOrder",
                                        "PowerScale", "Locked", "StartV", "Direction"};
    for (const Attribute &a : tag.attributes) {
        // The XML reader would decode "&#80;ath" to "Path", while the comparisons here see raw
        // bytes; such an element is left to the opener's reader.
        if (a.value.contains('&'))
            return false;
        if (std::none_of(std::begin(plain), std::end(plain), [&](const char *n) { return a.name == n; }))
            return false;
    }
    for (size_t i = 0; i < tag.attributes.size(); ++i) {
        // A repeated attribute is not well-formed XML, so the element stays in the text, where the
        // opener's reader meets it.
        for (size_t k = i + 1; k < tag.attributes.size(); ++k) {
            if (tag.attributes[i].name == tag.attributes[k].name)
                return false;
        }
    }
    const QByteArray *type = Value(tag, "Type");
    return type && *type == "Path";
}

// The root's start tag, when the file is one this reading follows: UTF-8 (or no declared
// encoding), no document type, no namespaces, format version 1.
const char *RootEnd(const char *p, const char *end)
{
    if (StartsWith(p, end, "\xEF\xBB\xBF"))
        p += 3;
    for (;;) {
        while (p < end && IsSpace(*p))
            ++p;
        // The white space after "<?xml" tells the declaration from instructions such as
        // "<?xml-stylesheet", which are skipped further down.
        if (StartsWith(p, end, "<?xml") && p + 5 < end && IsSpace(p[5])) {
            const char *close = SkipPast(p, end, "?>");
            if (!close)
                return nullptr;
            const QByteArray declaration(p, int(close - p));
            const int at = declaration.indexOf("encoding");
            if (at >= 0) {
                // Skips the 8 letters of "encoding". From encoding = "UTF-8" this leaves = "UTF-8"
                // and what follows, and the quoted name is then compared in lower case.
                const QByteArray rest = declaration.mid(at + 8).trimmed();
                if (!rest.startsWith('=')
                    || !(rest.mid(1).trimmed().toLower().startsWith("\"utf-8\"")
                         || rest.mid(1).trimmed().toLower().startsWith("'utf-8'")))
                    return nullptr;
            }
            p = close;
        } else if (StartsWith(p, end, "<!--")) {
            p = SkipPast(p + 4, end, "-->");
            if (!p)
                return nullptr;
        } else if (StartsWith(p, end, "<?")) {
            p = SkipPast(p + 2, end, "?>");
            if (!p)
                return nullptr;
        } else if (p < end && *p == '<' && !StartsWith(p, end, "<!")) {
            Tag root;
            if (!ParseTag(p, end, root, true) || root.empty || root.name != "KerfXpertProject")
                return nullptr;
            for (const Attribute &a : root.attributes) {
                if (a.name.startsWith("xmlns") || a.value.contains('&'))
                    return nullptr;
            }
            const QByteArray *version = Value(root, "FormatVersion");
            if (!version || *version != "1")
                return nullptr;
            return root.end;
        } else {
            return nullptr;
        }
    }
}

} // namespace

ShapeChunks::~ShapeChunks()
{
    // The workers write into runs, so they must be joined before the shapes are deleted. Take
    // swaps a run's shapes out, so what is left here was never handed over.
    Stop();
    for (Run &run : runs) {
        for (const auto &entry : run.shapes)
            delete entry.first;
    }
}

void ShapeChunks::Stop()
{
    // A worker looks at this flag only between runs, so the join may last as long as one run's
    // read.
    stopping = true;
    for (std::thread &t : workers)
        t.join();
    workers.clear();
    scratch.clear();
}

QByteArray ShapeChunks::Split(const QByteArray &file)
{
    const char *const begin = file.constData();
    const char *const end = begin + file.size();
    const char *p = RootEnd(begin, end);
    if (!p)
        return QByteArray();
    // The root's children: runs of plain path elements with nothing but white space between.
    std::vector<Run> found;
    Run run;
    int plain = 0;
    // Moving a run leaves its integers as they were, hence the reset to a new one. A run without
    // elements is not stored.
    auto flush = [&] {
        if (run.count > 0)
            found.push_back(std::move(run));
        run = Run();
    };
    while (p < end) {
        const char *q = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!q)
            break;
        // Text between two elements must keep its place in the output, so it ends the run before
        // it.
        if (std::any_of(p, q, [](char c) { return !IsSpace(c); }))
            flush();
        if (StartsWith(q, end, "</") || StartsWith(q, end, "<!") || StartsWith(q, end, "<?")) {
            flush();
            // The root's end tag, or a "<!" that is no comment, ends the scan; the rest of the
            // file is copied unchanged.
            if (!StartsWith(q, end, "<!--") && !StartsWith(q, end, "<?"))
                break;
            p = StartsWith(q, end, "<?") ? SkipPast(q + 2, end, "?>") : SkipPast(q + 4, end, "-->");
            if (!p)
                break;
            continue;
        }
        Tag tag;
        if (!ParseTag(q, end, tag, true))
            break;
        const char *after = tag.empty ? tag.end : ElementEnd(tag.end, end);
        if (!after) {
            flush();
            break;
        }
        if (IsPlainPath(tag)) {
            if (run.count == 0)
                run.begin = int(q - begin);
            run.end = int(after - begin);
            ++plain;
            // With nothing but white space between them, 5000 plain elements make four runs of
            // 1024 and one of 904.
            if (++run.count == kRunElements)
                flush();
        } else {
            flush();
        }
        p = after;
    }
    flush();
    // No member has been set yet, so after this return RunOf gives -1 and Start does nothing.
    if (plain < kLeastElements)
        return QByteArray();

    token = StandInToken(begin, size_t(file.size()));
    QByteArray out;
    out.reserve(file.size() / 4);
    int copied = 0;
    for (size_t k = 0; k < found.size(); ++k) {
        const Run &r = found[k];
        // What lies between the last run and this one is copied as it is.
        out.append(begin + copied, r.begin - copied);
        out.append("<_");
        out.append(token);
        out.append('.');
        out.append(QByteArray::number(qulonglong(k)));
        out.append("/>");
        // A line ends at "\r\n", "\n" or a lone "\r", as the reader counts them.
        for (const char *c = begin + r.begin, *e = begin + r.end; c < e; ++c) {
            // A run holding "\r\n", "\r" and "\n" gives three '\n': the pair counts once because c
            // steps over its second byte.
            c = std::find_if(c, e, [](char x) { return x == '\n' || x == '\r'; });
            if (c == e)
                break;
            if (*c == '\r' && c + 1 < e && c[1] == '\n')
                ++c;
            out.append('\n');
        }
        copied = r.end;
    }
    out.append(begin + copied, file.size() - copied);
    // Runs are kept as offsets, not pointers, and ReadRun applies them to this text.
    text = file;
    runs = std::move(found);
    return out;
}

int ShapeChunks::RunOf(const QStringRef &name) const
{
    // With the token "3xk", head is 5: in "_3xk.12" the dot is at 4 and the digits from 5 on give
    // run 12.
    const int head = token.size() + 2; // "_", the token, "."
    if (token.isEmpty() || name.size() <= head || name.at(0) != QLatin1Char('_')
        || name.at(head - 1) != QLatin1Char('.'))
        return -1;
    for (int k = 0; k < token.size(); ++k) {
        if (name.at(k + 1) != QLatin1Char(token.at(k)))
            return -1;
    }
    qulonglong index = 0;
    for (int i = head; i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        // At most ten digits are taken, so index cannot overflow before it is compared with the
        // number of runs.
        if (c < '0' || c > '9' || i >= head + 10)
            return -1;
        index = index * 10 + (c - '0');
    }
    return index < runs.size() ? int(index) : -1;
}

void ShapeChunks::Start(PathTextBodies *pathTexts)
{
    if (runs.empty() || !workers.empty())
        return;
    bodies = pathTexts;
    // All states must be set before the first thread starts; starting a thread makes these relaxed
    // stores visible to it.
    states.reset(new std::atomic<int>[runs.size()]);
    lastRun = runs.size() - 1;
    for (size_t k = 0; k < runs.size(); ++k)
        states[k].store(Waiting, std::memory_order_relaxed);
    const unsigned processors = threadedblocks::ProcessorsFree();
    // One processor is left to the opener: with 8 free and 20 runs there are 7 workers and 8
    // scratch projects.
    const size_t threads = std::min<size_t>(std::min(processors, 16u) - 1, runs.size());
    // The projects are made here, on the opener's thread, as a project's making reads the
    // preferences; the opener's own comes last.
    for (size_t t = 0; t <= threads; ++t) {
        auto project = std::make_unique<Project>();
        project->FormatVersion = 1;
        project->xmlRead.pathTexts = bodies;
        project->xmlRead.layersLater = true;
        scratch.push_back(std::move(project));
    }
    try {
        for (size_t t = 0; t < threads; ++t)
            workers.emplace_back([this, t] { Work(scratch[t].get()); });
    } catch (const std::system_error &) {
        // Fewer threads: the opener reads what they leave.
    }
}

int ShapeChunks::ReadRun(size_t k, Project &project)
{
    Run &run = runs[k];
    try {
        // An XML document has a single root, so the run's elements are wrapped in one.
        QByteArray doc;
        doc.reserve(run.end - run.begin + 8);
        doc.append("<R>");
        doc.append(text.constData() + run.begin, run.end - run.begin);
        doc.append("</R>");
        QXmlStreamReader reader(doc);
        if (!reader.readNextStartElement())
            return Failed;
        // The project is used for one run after another, and an earlier run's warning must not
        // fail this one.
        project.loadWarnings.clear();
        run.shapes.reserve(size_t(run.count));
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("Shape"))
                return Failed;
            Shape *shape = project.ReadShapeXml(reader, nullptr);
            if (!shape)
                return Failed;
            // The run owns the shape from here on, so the destructor frees it if a later step
            // fails or throws.
            run.shapes.emplace_back(shape, project.xmlRead.layerIndex);
            // What the window and the pools need first, while the path is at hand: its
            // bounds and its lists' digests (each list is this path's own, or made once per
            // read with its digest).
            shape->Bounds();
            if (shape->Type() == Shape::Type_Path) {
                static_cast<PathShape *>(shape)->verts.Digest();
                static_cast<PathShape *>(shape)->prims.Digest();
            }
            if (!project.loadWarnings.isEmpty() || reader.hasError())
                return Failed;
        }
        // The count from the byte scan must match what the XML reader found.
        if (reader.hasError() || int(run.shapes.size()) != run.count)
            return Failed;
        return Read;
    } catch (const std::bad_alloc &) {
        // Kept apart from Failed so that Take can throw it again on the opener's thread.
        return OutOfMemory;
    } catch (...) {
        // Read again by the opener's reader, which reports what went wrong.
        return Failed;
    }
}

void ShapeChunks::Work(Project *project)
{
    while (!stopping.load(std::memory_order_relaxed)) {
        const size_t k = nextRun.fetch_add(1);
        if (k >= runs.size())
            return;
        int expected = Waiting;
        // The opener may have claimed this run already, in Take; the exchange lets just one of
        // them read it.
        if (!states[k].compare_exchange_strong(expected, Reading))
            continue;
        const int state = ReadRun(k, *project);
        {
            // Stored under the mutex, or the change could fall between the opener's check and its
            // sleep, and the wake-up would be lost.
            std::lock_guard<std::mutex> lock(mutex);
            states[k].store(state, std::memory_order_release);
        }
        runDone.notify_all();
    }
}

bool ShapeChunks::Take(int k, std::vector<std::pair<Shape *, int>> &shapes)
{
    shapes.clear();
    // Taking before Start, a number out of range or a second take of a run counts as a failure,
    // and failed is never reset.
    if (!states || k < 0 || size_t(k) >= runs.size() || runs[size_t(k)].taken) {
        failed = true;
        return false;
    }
    int state = states[k].load(std::memory_order_acquire);
    if (state == Waiting) {
        int expected = Waiting;
        if (states[k].compare_exchange_strong(expected, Reading)) {
            state = ReadRun(size_t(k), *scratch.back());
            std::lock_guard<std::mutex> lock(mutex);
            states[k].store(state, std::memory_order_release);
        } else {
            // The failed exchange has put the actual state into expected: Reading, or already a
            // final one.
            state = expected;
        }
    }
    // While the run is read elsewhere, this thread reads the last runs that no thread has
    // begun, which it takes later.
    while (state == Reading) {
        // Counting down past 0 wraps to a huge number, which the test against runs.size() turns
        // away.
        const size_t last = lastRun.fetch_sub(1);
        int waiting = Waiting;
        if (last < runs.size() && last > size_t(k)
            && states[last].compare_exchange_strong(waiting, Reading)) {
            const int read = ReadRun(last, *scratch.back());
            {
                std::lock_guard<std::mutex> lock(mutex);
                states[last].store(read, std::memory_order_release);
            }
            state = states[k].load(std::memory_order_acquire);
            continue;
        }
        // That run was claimed by another thread, so the next one down is tried. Once the
        // countdown reaches k, nothing is left to help with and the opener sleeps.
        if (last < runs.size() && last > size_t(k))
            continue;
        std::unique_lock<std::mutex> lock(mutex);
        runDone.wait(lock, [&] { return states[k].load(std::memory_order_acquire) != Reading; });
        state = states[k].load(std::memory_order_acquire);
    }
    if (state == OutOfMemory)
        throw std::bad_alloc();
    Run &run = runs[size_t(k)];
    // Set for a failed run as well; failed is what makes AllTaken false then.
    run.taken = true;
    if (state != Read) {
        failed = true;
        return false;
    }
    shapes.swap(run.shapes);
    return true;
}

bool ShapeChunks::AllTaken() const
{
    return !failed && std::all_of(runs.begin(), runs.end(), [](const Run &r) { return r.taken; });
}
