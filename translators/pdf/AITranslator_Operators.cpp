/*
 * Runs the operators of a page's or form's content stream and turns what they draw into shapes.
 * The stream is cut into lines and each line into tokens; operands pile up on a stack until an
 * operator token uses them. Path operators build paths that wait in `pending`, and a painting
 * operator colours them, cuts them to the clips in force and puts them under `current`. Transform,
 * clips, colours and layer state are members, so they carry over from line to line and into a
 * form, which is run by the same code one level deeper. A clip operator only leaves a mark, and
 * the next paint or `n` builds the clip, so the pending paths must still be there then.
 */
#include "translators/pdf/AITranslator.h"

#include "core/geometry/Distance.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "translators/pdf/PdfDebug.h"
#include "translators/pdf/PdfLimits.h"
#include "translators/pdf/PdfSyntax.h"
#include "translators/ImportClip.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>

namespace {

// Measured between points that have already been through MapPoint, so it is a distance in the
// drawing and not in the numbers of the stream.
constexpr float kSameTolerance = 0.0025f;

bool IsSpace(char c)
{
    // The cast keeps a byte from 0x80 up from becoming a negative number where char is signed.
    return IsPdfSpace(uchar(c));
}

// Whether the token is the literal: compared in line, the literal's length known here.
template <size_t N>
inline bool Is(std::string_view token, const char (&literal)[N])
{
    // N counts the literal's closing zero, so "BDC" has N = 4 and three bytes are compared. The
    // length is tested first, so memcmp does not read past a shorter token.
    return token.size() == N - 1 && std::memcmp(token.data(), literal, N - 1) == 0;
}

// ASCII letters and '*', the bytes an operator starts with; the others go to std::isalpha.
const std::array<bool, 0x80> kAsciiLetterOrStar = [] {
    std::array<bool, 0x80> t{};
    for (int c = 'a'; c <= 'z'; ++c)
        t[size_t(c)] = t[size_t(c - 'a' + 'A')] = true;
    t['*'] = true;
    return t;
}();

// Turns a colour part from 0 to 1 into a byte: 0.5 gives 127.5, which rounds to 128. Values
// outside the range end at 0 or 255.
int Nearest(float v)
{
    const float x = std::round(255.0f * v); // halves away from zero
    // Written as a negated test so that a NaN lands here too. Both this test and the upper limit
    // come before the cast, since casting a NaN or a number too large for int is undefined.
    if (!(x >= 0.0f))
        return 0;
    return x > 255.0f ? 255 : int(x);
}

// Each channel is what the ink and the black leave of white. With c = 0.5 and k = 0.2 the red part
// is 1 - (0.5 * 0.8 + 0.2) = 0.4, which gives 102.
QColor CmykColor(float c, float m, float y, float k)
{
    auto channel = [k](float v) {
        return Nearest(qBound(0.0f, 1.0f - (v * (1.0f - k) + k), 1.0f));
    };
    return QColor(channel(c), channel(m), channel(y), 255);
}

// The handles get the same (1, 0) wherever the point lies, so they say nothing about a curve until
// a curve operator writes them. HullInside reads handles only for cubics for that reason.
Vert NewVert(const Point2 &p)
{
    Vert v;
    v.pos = p;
    v.out = Point2(1, 0);
    v.in = Point2(1, 0);
    v.flag = 0;
    return v;
}

// start and end are indexes into the path's verts, not positions. Whoever removes a vertex has to
// correct the prims that name it, as Paint does when it drops a closing vertex.
void AddPrim(PathShape *path, int kind, int start, int end)
{
    Prim p;
    p.kind = kind;
    p.start = start;
    p.end = end;
    path->prims.Writable().append(p);
}

float Distance(const Point2 &a, const Point2 &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance(a, b) <= tol and Distance(a, b) > tol, told without the square root when one axis
// alone is farther: the hypotenuse is never shorter than either side. A NaN, which the root
// may turn into anything, always takes it.
bool WithinDistance(const Point2 &a, const Point2 &b, float tol)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    if (!std::isnan(dx) && !std::isnan(dy) && (std::fabs(dx) > tol || std::fabs(dy) > tol))
        return false;
    return Distance(a, b) <= tol;
}

bool FartherThan(const Point2 &a, const Point2 &b, float tol)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    if (!std::isnan(dx) && !std::isnan(dy) && (std::fabs(dx) > tol || std::fabs(dy) > tol))
        return true;
    return Distance(a, b) > tol;
}

// Whether the path, untransformed, lies inside the rectangle by a margin that the rounding of
// bounds cannot cross: its vertex 0, its prims' ends and its cubics' controls hold every point
// its bounds are made of.
bool HullInside(const PathShape &path, const Rect2 &r)
{
    const float right = r.x + r.width, bottom = r.y + r.height;
    // The margin grows with the largest coordinate, as float rounding does: a rectangle reaching
    // to 1000 gets 0.1, and one within 1 of the origin gets 0.0001.
    const float margin = 1e-4f * std::max({1.0f, std::fabs(r.x), std::fabs(r.y), std::fabs(right),
                                           std::fabs(bottom)});
    const float x0 = r.x + margin, y0 = r.y + margin, x1 = right - margin, y1 = bottom - margin;
    // A NaN fails every comparison, so a path with such a point counts as not inside.
    auto in = [&](const Point2 &p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
    const Vert *v = path.verts.constData();
    if (path.verts.isEmpty() || !in(v[0].pos))
        return false;
    for (const Prim &p : path.prims) {
        if (!in(v[p.start].pos) || !in(v[p.end].pos))
            return false;
        // A cubic needs both its handles inside as well. A prim that is neither a cubic nor a line
        // gives false, and the caller then goes by the bounds instead.
        if (p.kind == PRIM_CUBIC ? !in(v[p.start].out) || !in(v[p.end].in) : p.kind != PRIM_LINE)
            return false;
    }
    return true;
}

} // namespace

// Cuts a line into words, names, strings and dictionaries: "/F1 12 Tf" gives "/F1", "12" and "Tf",
// and "/a/b" gives "/a" and "/b". Square brackets are ordinary bytes here, so "[1 2]" comes out as
// "[1" and "2]". SplitOperatorViews makes the same cuts, so a change to one belongs in the other.
void SplitOperatorTokens(const QByteArray &line, QList<QByteArray> &tokens)
{
    tokens.clear();
    QByteArray token;
    auto flush = [&]() {
        // Several spaces in a row flush several times, so the empty word has to be passed over.
        if (!token.isEmpty())
            tokens.append(token);
        token.clear();
    };
    const int n = line.size();
    for (int i = 0; i < n; ++i) {
        const char c = line[i];
        if (IsSpace(c)) {
            flush();
        } else if (c == '/') {
            flush();
            // The slash ends the word before it but stays as the first byte of its own, which is
            // how a name is told from a number or an operator later on.
            token.append(c);
        } else if (c == '(') {
            flush();
            int end = i + 1;
            // A bracket with a backslash right before it does not end the string. If no end is
            // found, the string takes the rest of the line.
            while (end < n && !(line[end] == ')' && line[end - 1] != '\\'))
                ++end;
            QByteArray s = line.mid(i, end < n ? end - i + 1 : n - i);
            s.replace("\\(", "(").replace("\\)", ")");
            tokens.append(s);
            // Left on the last byte used, because the loop's own step moves past it.
            i = end < n ? end : n;
        } else if (c == '<' && i + 1 < n && line[i + 1] == '<') {
            flush();
            // The search starts after the two opening brackets and stops at the first '>', taking
            // a second one if it follows. Without any, the dictionary runs to the end of the line.
            int end = line.indexOf('>', i + 2);
            if (end < 0)
                end = n - 1;
            else if (end + 1 < n && line[end + 1] == '>')
                ++end;
            tokens.append(line.mid(i, end - i + 1));
            i = end;
        } else {
            // A single '<' also lands here, so "<41>" stays one word.
            token.append(c);
        }
    }
    flush();
}

// The tokens look into `line` or into `rewritten`, so both must outlive them. A deque leaves its
// elements in place when it grows at the end, which keeps the views of earlier strings good.
// `rewritten` is only added to here; emptying it is up to the caller.
void SplitOperatorViews(std::string_view line, std::vector<std::string_view> &tokens,
                        std::deque<QByteArray> &rewritten)
{
    // The cuts of SplitOperatorTokens, as views into the line; only a string with escaped
    // brackets gets bytes of its own.
    tokens.clear();
    const char *d = line.data();
    const int n = int(line.size());
    // Bytes that neither end a token nor start one of their own, looked up once.
    static const auto plain = [] {
        std::array<bool, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[size_t(c)] = !IsSpace(char(c)) && c != '/' && c != '(' && c != '<';
        return t;
    }();
    auto opensDictionary = [&](int i) { return d[i] == '<' && i + 1 < n && d[i + 1] == '<'; };
    for (int i = 0; i < n;) {
        const char c = d[i];
        if (IsSpace(c)) {
            ++i;
        } else if (c == '(') {
            int end = i + 1;
            while (end < n && !(d[end] == ')' && d[end - 1] != '\\'))
                ++end;
            const std::string_view s(d + i, size_t(end < n ? end - i + 1 : n - i));
            // Looked for first so that the usual string, without escaped brackets, costs no copy.
            if (s.find("\\(") != std::string_view::npos || s.find("\\)") != std::string_view::npos) {
                QByteArray copy(s.data(), int(s.size()));
                copy.replace("\\(", "(").replace("\\)", ")");
                rewritten.push_back(copy);
                tokens.emplace_back(rewritten.back().constData(), size_t(rewritten.back().size()));
            } else {
                tokens.push_back(s);
            }
            i = end < n ? end + 1 : n;
        } else if (opensDictionary(i)) {
            // The guard covers a line that ends right after "<<", where nothing is left to search.
            const void *gt = i + 2 < n ? std::memchr(d + i + 2, '>', size_t(n - i - 2)) : nullptr;
            int end = gt ? int(static_cast<const char *>(gt) - d) : -1;
            if (end < 0)
                end = n - 1;
            else if (end + 1 < n && d[end + 1] == '>')
                ++end;
            tokens.emplace_back(d + i, size_t(end - i + 1));
            // One past the last byte used, unlike in SplitOperatorTokens, because this loop has no
            // step of its own.
            i = end + 1;
        } else {
            // A word: this byte (a slash too), then plain bytes and any '<' that opens no
            // dictionary.
            const int start = i++;
            // "a<b" stays one word, while "a<<b" is cut before the "<<".
            while (i < n && (plain[uchar(d[i])] || (d[i] == '<' && !opensDictionary(i))))
                ++i;
            tokens.emplace_back(d + start, size_t(i - start));
        }
    }
}

float AITranslator::Number(int index) const
{
    // An operand that is not there reads as 0. Operators such as Xx rely on this: they need only
    // one operand to run, yet may ask for index 3 or for n - 6, which can be negative.
    if (index < 0 || index >= operands.size())
        return 0.0f;
    return operands.Number(index);
}

void AITranslator::RunContentStream(PDFObject_Dictionary *owner, const QByteArray &content,
                                    qint64 start)
{
    // Each run starts without an open path, so a form does not go on with the path of its caller.
    // The list of pending paths is a member, though, and is shared between them.
    PathShape *path = nullptr;
    Point2 point(0, 0);
    int vertex = -1;
    const qint64 n = content.size();
    qint64 at = qMax<qint64>(start, 0);
    // A failure recorded by an operator, also one inside a nested form, ends the loop before the
    // next line.
    while (at < n && failure.isEmpty()) {
        const char *bytes = content.constData();
        // The line ends at the first CR or LF: the LF found first, then a CR before it.
        const void *lf = std::memchr(bytes + at, '\n', size_t(n - at));
        qint64 end = lf ? static_cast<const char *>(lf) - bytes : n;
        if (const void *cr = std::memchr(bytes + at, '\r', size_t(end - at)))
            end = static_cast<const char *>(cr) - bytes;
        qint64 next = end;
        // CR and LF together count as one line end: in "q\r\nQ" the line ends at 1 and the next
        // starts at 3.
        if (next < n)
            next += (bytes[next] == '\r' && next + 1 < n && bytes[next + 1] == '\n') ? 2 : 1;
        qint64 last = end;
        // Trailing blanks go first, so that the text after the last space is the last word and not
        // an empty one.
        while (last > at && IsSpace(bytes[last - 1]))
            --last;
        // The token splitter counts in int, so a longer line is cut to what an int can hold.
        const std::string_view line(bytes + at, size_t(qMin<qint64>(last - at, INT_MAX)));
        const size_t space = line.rfind(' ');
        const std::string_view word = space == std::string_view::npos ? line : line.substr(space + 1);
        // Moved on before the tests below: both of them skip the rest of the loop, and
        // ReadInlineImage has to start after the BI line.
        at = next;
        // A marked-content line is passed over whole, so its tag and properties do not end up on
        // the operand stack.
        if (Is(word, "BDC") || Is(word, "EMC"))
            continue;
        if (Is(word, "BI")) {
            ReadInlineImage(owner, content, at);
            continue;
        }
        RunOperatorLine(line, path, point, vertex, owner);
    }
}

void AITranslator::SetColor(bool fill, const QColor &colour)
{
    (fill ? fillColor : strokeColor) = colour;
}

// Works from the operator's first letter alone. Every pending path is either deleted here or
// handed to PlaceClipped, except for `h`, which closes the newest path and leaves the list as it
// is. `path` and `vertex` are the caller's and are changed to match.
bool AITranslator::Paint(std::string_view op, PathShape *&path, int &vertex)
{
    QColor colour = fillColor;
    if (op[0] == 'S' || op[0] == 's')
        colour = strokeColor;
    else if (op[0] == 'B' || op[0] == 'b')
        colour = fillColor == QColor(255, 255, 255, 255) ? strokeColor : fillColor;
    // A lower-case first letter closes the path: s, b, f and h do, S, B and F do not.
    const bool close = !std::isupper(uchar(op[0]));
    const bool onlyClose = op[0] == 'h';
    const Prefs *prefs = Prefs::Singleton();
    const float autoClose = prefs ? prefs->DXFAutoClose : 0.01f;
    // A clip set with this paint cuts what comes after it, not the paint itself.
    const bool setsClip = !onlyClose && clipPending;
    std::vector<std::shared_ptr<const ImportClipArea>> nextClip;
    if (setsClip) {
        const std::vector<std::shared_ptr<const ImportClipArea>> before = clipAreas;
        // Has to run before the loop below, which gives the pending paths away. The new list is
        // set aside and the old one put back, so PlaceClipped still cuts this paint by the earlier
        // clips only.
        TakeClip();
        nextClip = clipAreas;
        clipAreas = before;
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        PathShape *p = pending[i];
        const bool last = i + 1 == pending.size();
        if (last) {
            if (p->prims.isEmpty()) {
                if (!onlyClose) {
                    // A lone `m` leaves a path with nothing to draw. A paint drops it, while `h`
                    // keeps it, since lines may still follow.
                    delete p;
                    continue;
                }
            } else {
                QVector<Vert> &vs = p->verts.Writable();
                QVector<Prim> &ps = p->prims.Writable();
                const int e = ps.last().end;
                // Joins an end that falls on the start. The path of `re` has vertices 0 to 4 with
                // 4 on top of 0: vertex 4 goes, the fourth line ends at 0, and four vertices with
                // four lines are left. An end of 0 means the path is already joined.
                if (e != 0 && e < vs.size() && WithinDistance(vs[e].pos, vs[0].pos, autoClose)) {
                    // The last prim will now end at vertex 0, and if it is a cubic its arriving
                    // handle has to move there with it.
                    vs[0].in = vs[e].in;
                    if (e == vs.size() - 1) {
                        vs.removeLast();
                        // The open vertex was the one just removed, so an `l` after `h` has to go
                        // on from vertex 0.
                        if (p == path)
                            vertex = 0;
                    }
                    ps.last().end = 0;
                }
                const int end = ps.last().end;
                // A path already joined has end 0 and compares equal to itself, so it gets no
                // second closing line.
                if (close && end < vs.size() && !(vs[end].pos == vs[0].pos))
                    AddPrim(p, PRIM_LINE, end, 0);
            }
        }
        if (onlyClose)
            continue; // h keeps every pending path
        // Nothing to draw, a hidden layer or no group to put it in: the path ends here, as nobody
        // else owns it.
        if (p->prims.isEmpty() || (inLayer && !layerShown) || !current) {
            delete p;
            continue;
        }
        PlaceClipped(p, &colour);
    }
    if (!onlyClose)
        pending.clear();
    // From here on the clip built from these paths is in force for what is painted next.
    if (setsClip)
        clipAreas = std::move(nextClip);
    if (!onlyClose) {
        // The path has been deleted or belongs to the drawing now, so the caller must not add to
        // it any more.
        path = nullptr;
        vertex = -1;
    }
    return true;
}

bool AITranslator::RunOperatorLine(const QByteArray &line, PathShape *&path, Point2 &point,
                                   int &vertex, PDFObject_Dictionary *owner)
{
    return RunOperatorLine(std::string_view(line.constData(), size_t(line.size())), path, point,
                           vertex, owner);
}

// The operand stack is a member and outlives the call, so "0 0" on one line and "m" on the next
// work together. The result is false only for a `u` without a group or a `U` without a parent, and
// the rest of that line is then not run.
bool AITranslator::RunOperatorLine(std::string_view line, PathShape *&path, Point2 &point,
                                   int &vertex, PDFObject_Dictionary *owner)
{
    // The line's tokens live in the members' storage; a form run from this line (Do) keeps
    // its own, made only then. The operands still on the stack afterwards no longer view the
    // line.
    struct Borrowed
    {
        AITranslator &t;
        std::vector<std::string_view> *tokens;
        std::deque<QByteArray> *store;
        std::vector<std::string_view> nestedTokens;
        std::optional<std::deque<QByteArray>> nestedStore;
        explicit Borrowed(AITranslator &owner) : t(owner)
        {
            // Only the outermost line may use the members. A form started by Do runs its own lines
            // while the tokens of the outer line are still being walked, and would overwrite them.
            if (t.lineDepth++ == 0) {
                tokens = &t.lineTokens;
                store = &t.lineStore;
                if (!store->empty())
                    store->clear();
            } else {
                tokens = &nestedTokens;
                store = &nestedStore.emplace();
            }
        }
        ~Borrowed()
        {
            // Runs however the function is left, the early returns included. A destructor's body
            // comes before its members are destroyed, so the views into nestedStore can still be
            // read here.
            t.operands.Keep();
            --t.lineDepth;
        }
    } borrowed(*this);
    std::vector<std::string_view> &tokens = *borrowed.tokens;
    std::deque<QByteArray> &lineStore = *borrowed.store;
    SplitOperatorViews(line, tokens, lineStore);
    size_t firstToken = 0;
    if (!tokens.empty() && Is(tokens.front(), "BX")) {
        const auto ex = std::find(tokens.begin(), tokens.end(), std::string_view("EX"));
        // Everything up to EX is skipped: in "BX 1 2 foo EX 0 0 m" the EX is token 4, so the walk
        // starts at 5. Without an EX nothing on the line is run.
        firstToken = ex == tokens.end() ? tokens.size() : size_t(ex - tokens.begin()) + 1;
    }
    for (size_t t = firstToken; t < tokens.size(); ++t) {
        std::string_view token = tokens[t];
        const uchar first = uchar(token[0]);
        // The splitter yields no empty token, so there is a first byte to go by. Whatever does not
        // start with a letter or a star is an operand: numbers, names, strings, arrays. The table
        // has 0x80 entries, so higher bytes must not index it.
        if (!(first < 0x80 ? kAsciiLetterOrStar[first] : std::isalpha(first) != 0)) {
            if (Is(token, ";")) {
                operands.clear();
                continue;
            }
            if (token[0] == '(' && token.back() != ')') {
                QByteArray joined(token.data(), int(token.size()));
                while (t + 1 < tokens.size() && !joined.endsWith(')')) {
                    const std::string_view more = tokens[++t];
                    joined += ' ';
                    joined.append(more.data(), int(more.size()));
                }
                lineStore.push_back(joined);
                // The view must look at the copy in lineStore, because `joined` is gone at the end
                // of this block.
                token = std::string_view(lineStore.back().constData(), size_t(joined.size()));
            } else if (token[0] == '[') {
                // Arrays are flattened: "[1" is stacked as "1" and "2]" as "2", so the operators
                // find plain numbers.
                token.remove_prefix(1);
            } else if (token.back() == ']') {
                token.remove_suffix(1);
            }
            // A bracket standing alone is empty by now and is not stacked.
            if (!token.empty())
                operands.append(token);
            continue;
        }
        // A star in front of a longer word is ignored, so "*u" runs as "u"; a lone star keeps its
        // own meaning.
        const std::string_view op = (first == '*' && token.size() > 1) ? token.substr(1) : token;
        const int n = operands.size();
        // A form's content may have painted or dropped the pending paths.
        if (path && (pending.empty() || pending.back() != path)) {
            path = nullptr;
            vertex = -1;
        }
        // After an operator the stack is emptied, also after one that is not known, so that its
        // operands do not reach the next. The operators that leave the stack alone set this.
        bool keepOperands = false;
        auto pointAt = [&](int i) { return MapPoint(Number(i), Number(i + 1)); };
        // Line and curve operators need a start point. One that comes before any `m` or `re`, or
        // after the path was painted, fails this test and draws nothing.
        auto validVertex = [&]() { return path && vertex >= 0 && vertex < path->verts.size(); };
        auto beginPath = [&]() {
            // A path that has no prims yet is used again, so "0 0 m 5 5 m" leaves one path that
            // starts at the second point. One with prims stays pending, and a new path is added
            // after it.
            if (!path || !path->prims.isEmpty()) {
                path = new PathShape;
                // Room for a short path, which most are, saves the first two regrowths.
                path->verts.reserve(4);
                path->prims.reserve(4);
                pending.push_back(path);
            } else {
                path->verts.Writable().clear();
            }
        };
        auto appendVertex = [&](const Vert &v) {
            path->verts.Writable().append(v);
            return path->verts.size() - 1;
        };

        // By the first byte, then in the order the operators were always tried.
        switch (op[0]) {
        case '*':
            if (Is(token, "*")) {
                ClearPending();
                path = nullptr;
                vertex = -1;
            }
            break;
        case 'm':
            if (Is(op, "m")) {
                if (n == 2) {
                    beginPath();
                    point = pointAt(0);
                    vertex = appendVertex(NewVert(point));
                }
            }
            break;
        case 'l':
        case 'L':
            if (Is(op, "l") || Is(op, "L")) {
                if (n == 2 && validVertex()) {
                    const Point2 p = pointAt(0);
                    const Point2 at = path->verts[vertex].pos;
                    // Compared with the last vertex and not with the last point asked for, so tiny
                    // steps add up. With steps of 0.001 the first two are dropped, and the third,
                    // at 0.003, draws a line.
                    if (FartherThan(p, at, kSameTolerance)) {
                        const int v = appendVertex(NewVert(p));
                        AddPrim(path, PRIM_LINE, vertex, v);
                        vertex = v;
                        point = p;
                    } else {
                        point = at;
                    }
                }
            } else if (Is(op, "Lb")) {
                if (n >= 3) {
                    inLayer = 1;
                    layerShown = operands[2].toInt() != 0 ? 1 : 0;
                    const Prefs *prefs = Prefs::Singleton();
                    // A layer is shown when its third operand is not 0 and, unless the preference
                    // lets hidden layers in, its first is not 0 either. Paint drops the paths of a
                    // layer that is not shown.
                    if (!(prefs && prefs->ImportHiddenAILayers) && operands[0].toInt() == 0)
                        layerShown = 0;
                }
            } else if (Is(op, "LB")) {
                inLayer = 0;
            } else if (Is(op, "Ln")) {
            }
            break;
        case 'c':
        case 'C':
            if (Is(op, "c") || Is(op, "C") || Is(op, "curveto")) {
                if (n == 6 && validVertex()) {
                    const Point2 p1 = pointAt(0), p2 = pointAt(2), p3 = pointAt(4);
                    if (WithinDistance(p1, point, kSameTolerance)
                        && WithinDistance(p2, point, kSameTolerance)
                        && WithinDistance(p3, point, kSameTolerance)) {
                        // shorter than the tolerance everywhere: dropped
                    } else {
                        int v;
                        // A curve whose controls lie on the straight way to its end becomes a
                        // line: from (0, 0) with controls (1, 0) and (2, 0) to (3, 0) there is
                        // nothing to bend.
                        if (PointSegmentDistance(p1, point, p3) <= kSameTolerance
                            && PointSegmentDistance(p2, point, p3) <= kSameTolerance) {
                            v = appendVertex(NewVert(p3));
                            AddPrim(path, PRIM_LINE, vertex, v);
                        } else {
                            // The first control belongs to the vertex the curve leaves, the second
                            // to the one it reaches.
                            path->verts.Writable()[vertex].out = p1;
                            Vert nv = NewVert(p3);
                            nv.in = p2;
                            v = appendVertex(nv);
                            AddPrim(path, PRIM_CUBIC, vertex, v);
                        }
                        point = p3;
                        vertex = v;
                    }
                }
            } else if (Is(op, "cm")) {
                if (n >= 6) {
                    // Takes the last six operands, so extra ones before them do no harm. The new
                    // matrix goes in front of the current one, the same order PlaceXObject uses
                    // for a form's matrix.
                    const XForm m{Number(n - 6), Number(n - 5), Number(n - 4),
                                  Number(n - 3), Number(n - 2), Number(n - 1)};
                    transform = XForm::Multiply(m, transform);
                }
            } else if (Is(op, "cs") || Is(op, "CS")) {
                if (n == 1)
                    ColorSpaceOperator(
                        operands[0].startsWith('/') ? operands[0].mid(1) : operands[0], owner);
            }
            break;
        case 'v':
        case 'V':
        case 'y':
        case 'Y':
            if (op.size() == 1) {
                if (n == 4 && validVertex()) {
                    const Point2 pa = pointAt(0), p3 = pointAt(2);
                    const bool isV = Is(op, "v") || Is(op, "V");
                    QVector<Vert> &vs = path->verts.Writable();
                    // `v` leaves out the first control, which is then the current point; `y`
                    // leaves out the second, which is then the end. From (0, 0), the operands 1 2
                    // 3 0 give the handles (0, 0) and (1, 2) with `v`, and (1, 2) and (3, 0) with
                    // `y`.
                    vs[vertex].out = isV ? vs[vertex].pos : pa;
                    Vert nv = NewVert(p3);
                    nv.in = isV ? pa : p3;
                    const int v = appendVertex(nv);
                    AddPrim(path, PRIM_CUBIC, vertex, v);
                    point = p3;
                    vertex = v;
                }
            }
            break;
        case 'r':
        case 'R':
            if (Is(op, "re")) {
                if (n >= 4) {
                    const float x = Number(0), y = Number(1), w = Number(2), h = Number(3);
                    beginPath();
                    // Each corner is mapped by itself, so a rotated or skewed rectangle comes out
                    // right. "10 20 30 40 re" has the corners (10, 20), (40, 20), (40, 60) and
                    // (10, 60), then (10, 20) again as vertex 4, which Paint joins to vertex 0.
                    const Point2 corners[5] = {MapPoint(x, y), MapPoint(x + w, y),
                                               MapPoint(x + w, y + h), MapPoint(x, y + h),
                                               MapPoint(x, y)};
                    for (const Point2 &c : corners)
                        appendVertex(NewVert(c));
                    for (int i = 0; i < 4; ++i)
                        AddPrim(path, PRIM_LINE, i, i + 1);
                    vertex = 4;
                    point = path->verts[4].pos;
                }
            } else if (Is(op, "rg") || Is(op, "RG")) {
                if (n >= 3)
                    SetColor(Is(op, "rg"), QColor(Nearest(Number(n - 3)), Nearest(Number(n - 2)),
                                                Nearest(Number(n - 1)), 255));
            }
            break;
        case 'h':
            Paint(op, path, vertex);
            break;
        case 'W':
            if (Is(op, "W") || Is(op, "W*")) {
                // Only a mark: the path may still be painted, and the clip is built from it by the
                // next paint or `n`. W and W* set the same mark.
                clipPending = 1;
            }
            break;
        case 'n':
        case 'N':
            // Comes before ClearPending because the clip is made of the pending paths.
            TakeClip();
            ClearPending();
            path = nullptr;
            vertex = -1;
            break;
        case 'q':
            if (Is(op, "q")) {
                // The two stacks grow and shrink together and share stackFloor, so a push or pop
                // on one needs the same on the other.
                transformStack.push_back(transform);
                clipStack.push_back(clipAreas);
            }
            break;
        case 'Q':
            if (Is(op, "Q")) {
                // A Q without its q goes back to the state the page or form started with.
                if (transformStack.size() <= stackFloor) {
                    transform = baseTransform;
                } else {
                    transform = transformStack.back();
                    transformStack.pop_back();
                }
                if (clipStack.size() <= stackFloor) {
                    clipAreas = baseClips;
                } else {
                    clipAreas = std::move(clipStack.back());
                    clipStack.pop_back();
                }
            }
            break;
        case 'g':
        case 'G':
            if (Is(op, "g") || Is(op, "G")) {
                if (n >= 1) {
                    const int v = Nearest(Number(n - 1));
                    SetColor(Is(op, "g"), QColor(v, v, v, 255));
                }
            } else if (Is(op, "gs")) {
            }
            break;
        case 'k':
        case 'K':
            if (n == 4)
                SetColor(op[0] == 'k', CmykColor(Number(0), Number(1), Number(2), Number(3)));
            else
                keepOperands = true;
            break;
        case 's':
        case 'S':
            // These share their first letter with the painting operators s and S. They have to be
            // told apart here, because Paint looks at that letter only.
            if (Is(op, "sc") || Is(op, "scn") || Is(op, "SC") || Is(op, "SCN")) {
                const bool fill = op[0] == 's';
                QColor colour(0, 0, 0, 255);
                if (colorSpaceKind == 1 && n >= 3) {
                    colour = QColor(Nearest(Number(0)), Nearest(Number(1)), Nearest(Number(2)),
                                    255);
                } else if (colorSpaceKind == 1 && n >= 1) {
                    const int v = Nearest(Number(0));
                    colour = QColor(v, v, v, 255);
                } else if (colorSpaceKind == 2 && n >= 4) {
                    colour = CmykColor(Number(0), Number(1), Number(2), Number(3));
                }
                SetColor(fill, colour);
            } else {
                Paint(op, path, vertex);
            }
            break;
        case 'X':
            if (Is(op, "Xa") || Is(op, "XA")) {
                if (n >= 3)
                    SetColor(Is(op, "Xa"), QColor(Nearest(Number(n - 3)), Nearest(Number(n - 2)),
                                                Nearest(Number(n - 1)), 255));
            } else if (Is(op, "Xk") || Is(op, "XK")) {
                if (n >= 4)
                    SetColor(Is(op, "Xk"), CmykColor(Number(0), Number(1), Number(2), Number(3)));
            } else if (Is(op, "Xx") || Is(op, "XX")) {
                if (n >= 1) {
                    // The last operand tells how the colour is given. For "1 0 0 (name) 0 1 Xx" n
                    // is 6 and the last operand 1, so red, green and blue are read from index 0 on
                    // and give 255, 0, 0. With 0 the first four operands are CMYK.
                    const float sel = Number(n - 1);
                    QColor colour(0, 0, 0, 255);
                    if (sel == 0.0f)
                        colour = CmykColor(Number(0), Number(1), Number(2), Number(3));
                    else if (sel == 1.0f)
                        colour = QColor(Nearest(Number(n - 6)), Nearest(Number(n - 5)),
                                        Nearest(Number(n - 4)), 255);
                    SetColor(Is(op, "Xx"), colour);
                }
            } else if (Is(op, "XR")) {
            } else if (Is(op, "XI")) {
                if (n >= 17)
                    ReadRasterImage();
            }
            break;
        case 'D':
            if (Is(op, "Do")) {
                if (n >= 1) {
                    // Taken off before the form runs, since the form's own operators empty the
                    // same stack.
                    QByteArray name = operands.takeLast();
                    const int slash = name.indexOf('/');
                    if (slash >= 0)
                        name.remove(0, slash + 1);
                    PlaceXObject(name, owner);
                }
            }
            break;
        case 'u':
            if (Is(op, "u")) {
                keepOperands = true;
                if (!current) {
                    PdfDebug("no group to add to");
                    return false;
                }
                auto *group = new GroupShape;
                // The group joins its parent at once and becomes the place where the next shapes
                // go, until the matching U steps back out.
                current->AddChild(group, false);
                current = group;
            }
            break;
        case 'U':
            if (Is(op, "U")) {
                keepOperands = true;
                GroupShape *parent = current ? current->parent : nullptr;
                // The outermost group has no parent and stays open, so a U too many cannot leave
                // `current` empty.
                if (!parent) {
                    PdfDebug("no group to remove from");
                    return false;
                }
                GroupShape *closed = current;
                current = parent;
                // A group that got no shapes is taken out and deleted. By then `current` is
                // already the parent, so it does not point at what is deleted.
                if (!closed->FirstChild()) {
                    parent->RemoveChild(closed, false);
                    delete closed;
                }
            }
            break;
        case 'B':
            // BT and BX begin like the painting operators but must not paint; the other words with
            // B go to Paint.
            if (Is(op, "BT")) {
                keepOperands = true;
            } else if (Is(op, "BX")) {
            } else {
                Paint(op, path, vertex);
            }
            break;
        case 'T':
            if (Is(op, "To")) {
                textSkip = 1;
            } else if (Is(op, "TO")) {
                textSkip = 0;
            } else if (Is(op, "Tf") || Is(op, "Tm") || Is(op, "Td") || Is(op, "Tx")
                       || Is(op, "Tj") || Is(op, "Tp") || Is(op, "TP")) {
            }
            break;
        case 'E':
            if (Is(op, "EX")) {
            }
            break;
        case 'b':
        case 'F':
        case 'f':
            Paint(op, path, vertex);
            break;
        default:
            break;
        }
        if (!keepOperands)
            operands.clear();
    }
    return true;
}

void AITranslator::ColorSpaceOperator(const QByteArray &name, PDFObject_Dictionary *owner)
{
    // Sets the kind that sc and scn go by: 0 for gray, 1 for RGB, 2 for CMYK. An unknown name
    // changes nothing and gives false, which sends the caller on to the resources.
    auto setByName = [this](const QByteArray &n) {
        if (n == "DeviceRGB")
            colorSpaceKind = 1;
        else if (n == "DeviceGray")
            colorSpaceKind = 0;
        else if (n == "DeviceCMYK")
            colorSpaceKind = 2;
        else
            return false;
        return true;
    };
    if (setByName(name) || !owner)
        return;
    auto *resources = static_cast<PDFObject_Dictionary *>(
        GetDictEntry(owner, "Resources", PDFObject::Kind_Dictionary));
    auto *spaces = static_cast<PDFObject_Dictionary *>(
        GetDictEntry(resources, "ColorSpace", PDFObject::Kind_Dictionary));
    if (!spaces)
        return;
    if (auto *array = static_cast<PDFObject_Array *>(
            GetDictEntry(spaces, name, PDFObject::Kind_Array))) {
        QByteArray first;
        PDFObject *reference = nullptr;
        // Keeps the first name and the first reference, whatever stands between them: "[/ICCBased
        // 8 0 R]" gives "ICCBased" and the reference to the profile's stream.
        for (const auto &item : array->items) {
            if (!item)
                continue;
            if (item->kind == PDFObject::Kind_Name && first.isEmpty())
                first = static_cast<PDFObject_Name *>(item.get())->value;
            else if (item->kind == PDFObject::Kind_Reference && !reference)
                reference = item.get();
        }
        PDFObject *profile = Resolve(reference);
        if (first == "ICCBased" && profile && profile->kind == PDFObject::Kind_Stream) {
            const QByteArray &bytes = StreamData(static_cast<PDFObject_Stream *>(profile));
            // An ICC profile names its colour space in bytes 16 to 19 of its header, so at least
            // 20 bytes are needed. The names are four bytes long, which is why "RGB " ends in a
            // space.
            if (bytes.size() > 19) {
                const QByteArray sig = bytes.mid(16, 4);
                if (sig == "CMYK")
                    colorSpaceKind = 2;
                else if (sig == "RGB ")
                    colorSpaceKind = 1;
                else if (sig == "GRAY")
                    colorSpaceKind = 0;
            }
        }
        return;
    }
    // The entry may also be just another name for a device space. An unknown one leaves the kind
    // as it was.
    if (auto *n = static_cast<PDFObject_Name *>(GetDictEntry(spaces, name, PDFObject::Kind_Name)))
        setByName(n->value);
}

void AITranslator::PlaceXObject(const QByteArray &name, PDFObject_Dictionary *owner)
{
    auto *resources = static_cast<PDFObject_Dictionary *>(
        GetDictEntry(owner, "Resources", PDFObject::Kind_Dictionary));
    // An owner without resources of its own falls back on those at the root of the page tree.
    if (!resources) {
        PDFObject_Dictionary *catalog = Catalog();
        auto *pages = static_cast<PDFObject_Dictionary *>(
            GetDictEntry(catalog, "Pages", PDFObject::Kind_Dictionary));
        resources = static_cast<PDFObject_Dictionary *>(
            GetDictEntry(pages, "Resources", PDFObject::Kind_Dictionary));
    }
    auto *xobjects = static_cast<PDFObject_Dictionary *>(
        GetDictEntry(resources, "XObject", PDFObject::Kind_Dictionary));
    PDFObject *ref = xobjects ? xobjects->Value(name) : nullptr;
    // A stream can only be an indirect object in PDF, so an entry that is not a reference cannot
    // be one to draw.
    if (!ref || ref->kind != PDFObject::Kind_Reference)
        return;
    PDFObject *object = Resolve(ref);
    if (!object || object->kind != PDFObject::Kind_Stream)
        return;
    auto *stream = static_cast<PDFObject_Stream *>(object);
    if (!stream->dict)
        return;
    if (stream->dict->HasNameValue("Subtype", "Form")) {
        // activeForms holds the forms being run at this moment, so a form that reaches itself,
        // directly or through others, is caught, while placing the same form twice in a row is
        // allowed. The depth limit keeps a long chain of different forms from using up the call
        // stack.
        if (activeForms.count(stream) || formDepth >= kPdfMaxFormNesting) {
            Fail(QCoreApplication::translate("PDF_Import", "A form of the file draws itself."));
            return;
        }
        // Depth alone does not bound the work: a form that places a second ten times, which places
        // a third ten times, runs the third 100 times. The count is not lowered when a form ends.
        if (++formPlacements > kPdfMaxFormPlacements) {
            Fail(QCoreApplication::translate("PDF_Import",
                                             "The file places more than %1 forms.")
                     .arg(kPdfMaxFormPlacements));
            return;
        }
        if (!current)
            return;
        auto *group = new GroupShape;
        current->AddChild(group, false);
        current = group;
        activeForms.insert(stream);
        ++formDepth;
        // The form draws in a state of its own: its matrix on the current transform, and
        // whatever it leaves on the stacks is dropped.
        const XForm savedTransform = transform, savedBase = baseTransform;
        const std::vector<std::shared_ptr<const ImportClipArea>> savedClips = clipAreas,
                                                                 savedBaseClips = baseClips;
        const size_t savedFloor = stackFloor;
        transform = XForm::Multiply(FormMatrix(stream->dict.get()), transform);
        baseTransform = transform;
        baseClips = clipAreas;
        // With the floor at the current height, a Q too many inside the form goes back to the
        // form's own start and does not pop what the caller saved.
        stackFloor = transformStack.size();
        RunContentStream(stream->dict.get(), StreamData(stream), 0);
        // Drops what a `q` without its `Q` left behind. Q does not pop below the floor, so both
        // stacks are at least this high and only shrink. This must come before the caller's floor
        // is put back.
        transformStack.resize(stackFloor);
        clipStack.resize(stackFloor);
        transform = savedTransform;
        baseTransform = savedBase;
        clipAreas = savedClips;
        baseClips = savedBaseClips;
        stackFloor = savedFloor;
        --formDepth;
        activeForms.erase(stream);
        if (current && current->parent)
            current = current->parent;
    } else if (stream->dict->HasNameValue("Subtype", "Image")) {
        // The shape is owned here until PlaceClipped takes it over; without a current group it is
        // deleted at the end of the block. It is passed without a colour.
        if (std::unique_ptr<BitmapShape> shape = ImportImageXObject(stream->dict.get(), StreamData(stream))) {
            if (current)
                PlaceClipped(shape.release(), nullptr);
        }
    }
}

// Gives the identity unless the entry is an array of exactly six numbers; a single wrong item
// discards the whole matrix rather than using part of it.
XForm AITranslator::FormMatrix(const PDFObject_Dictionary *form) const
{
    auto *array = static_cast<PDFObject_Array *>(GetDictEntry(form, "Matrix", PDFObject::Kind_Array));
    float m[6];
    if (!array || array->items.size() != 6)
        return XForm::Identity;
    for (int i = 0; i < 6; ++i) {
        const PDFObject *o = array->items[size_t(i)].get();
        if (o && o->kind == PDFObject::Kind_Int)
            m[i] = float(static_cast<const PDFObject_Int *>(o)->value);
        else if (o && o->kind == PDFObject::Kind_Real)
            m[i] = static_cast<const PDFObject_Real *>(o)->value;
        else
            return XForm::Identity;
    }
    return XForm{m[0], m[1], m[2], m[3], m[4], m[5]};
}

// Turns the pending paths into one clip area and adds it to the list. PlaceClipped cuts by every
// area in the list, so a new clip can only narrow what is shown. The pending paths themselves are
// left as they are, for the caller to paint or clear.
void AITranslator::TakeClip()
{
    if (!clipPending)
        return;
    // Taken back even if no area comes out of it, so the mark does not pass to a later path.
    clipPending = 0;
    // Each subpath of a clip is closed; together they are one area, a subpath inside another
    // a hole.
    auto outline = std::make_unique<PathShape>();
    for (PathShape *p : pending) {
        if (p->prims.isEmpty())
            continue;
        // Closed on a copy, because the same path may be about to be painted and must not get the
        // extra line.
        std::unique_ptr<PathShape> copy(static_cast<PathShape *>(p->Clone()));
        const int end = copy->prims.last().end;
        // Compares vertex indexes, not positions: a path from `re` still ends at vertex 4 here and
        // gets a line of no length back to 0.
        if (end != copy->prims.first().start)
            AddPrim(copy.get(), PRIM_LINE, end, copy->prims.first().start);
        outline->AppendFrom(*copy);
    }
    // A clip of no path (a damaged file) is left out rather than hiding everything.
    if (outline->prims.isEmpty())
        return;
    outline->InvalidateAll();
    // Shared and const, so the copies of the list made by q and by forms point at the same area
    // instead of each holding its own.
    clipAreas.push_back(std::make_shared<const ImportClipArea>(outline.get()));
}

// Takes over the shape; `current` must not be null, which both callers test first. The colour is
// added after the shape has its parent, in each branch below.
void AITranslator::PlaceClipped(Shape *shape, const QColor *colour)
{
    if (shape->Type() != Shape::Type_Path || !PdfNearFinite(*static_cast<PathShape *>(shape)))
        placedUnchecked = true;
    if (clipAreas.empty()) {
        current->AddChild(shape, false);
        if (colour)
            AddShapeColor(*colour, shape);
        return;
    }
    // A path inside every clip, each a rectangle, is kept as it is, as ClipToArea keeps it;
    // that takes no group of its own and no second walk.
    if (shape->Type() == Shape::Type_Path) {
        // Most often its points tell, and its bounds need not be worked out.
        const auto *path = static_cast<const PathShape *>(shape);
        auto holds = [path](const std::shared_ptr<const ImportClipArea> &area) {
            return area->box && !area->pieces.empty() && HullInside(*path, area->bounds);
        };
        // HullInside reads the points as stored, so the quick test holds only for a path without a
        // transform of its own.
        if (path->xform == XForm::Identity
            && std::all_of(clipAreas.begin(), clipAreas.end(), holds)) {
            current->AddChild(shape, false);
            if (colour)
                AddShapeColor(*colour, shape);
            return;
        }
        const Rect2 &b = shape->Bounds();
        // Catches what the margin of the quick test turned away: a path from 0 to 100 in a clip
        // from 0 to 100 misses the margin of 0.01, but its bounds do fit.
        const bool inside = std::all_of(
            clipAreas.begin(), clipAreas.end(),
            [&b](const std::shared_ptr<const ImportClipArea> &area) {
                const Rect2 &r = area->bounds;
                return area->box && !area->pieces.empty() && Rect2::Intersects(b, r)
                       && b.x >= r.x && b.y >= r.y && b.x + b.width <= r.x + r.width
                       && b.y + b.height <= r.y + r.height;
            });
        if (inside) {
            current->AddChild(shape, false);
            if (colour)
                AddShapeColor(*colour, shape);
            return;
        }
    }
    placedUnchecked = true; // the clip may put what it cuts in its place
    // A group for the time of the cut: ClipToArea works on its children, so the shape can be
    // replaced by its pieces, or vanish, without touching the others in `current`.
    GroupShape piece;
    piece.AddChild(shape, false);
    if (colour)
        AddShapeColor(*colour, shape);
    ImportClipReport report;
    for (const std::shared_ptr<const ImportClipArea> &area : clipAreas) {
        // Each clip cuts what the one before it left, and once nothing is left the others have no
        // work.
        if (!piece.FirstChild())
            break;
        ClipToArea(*this, &piece, *area, ImportClipHooks(), report);
    }
    // One report gathers the results of every clip, so a shape cut by several adds the note once.
    if (report.pictures)
        Note(QCoreApplication::translate("PDF_Import",
                                         "Pictures that a clip path cuts are imported whole."));
    if (report.failed)
        Note(QCoreApplication::translate("PDF_Import",
                                         "Some shapes could not be clipped and are imported "
                                         "whole."));
    // Taking a child out also brings the next one to the front, which ends the loop and keeps the
    // order. The pieces have to leave before the temporary group is destroyed.
    while (Shape *s = piece.FirstChild()) {
        piece.RemoveChild(s, false);
        current->AddChild(s, false);
    }
}

void AITranslator::Note(const QString &text)
{
    // The same text is noted once however many shapes cause it, and different texts stand on lines
    // of their own.
    if (!warning.contains(text))
        warning += (warning.isEmpty() ? QString() : QStringLiteral("\n")) + text;
}
