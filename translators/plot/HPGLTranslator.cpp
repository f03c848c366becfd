#include "translators/plot/HPGLTranslator.h"

#include "core/document/LayerTables.h"
#include "core/geometry/Arcs.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathShape.h"
#include "translators/ImportStream.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QList>
#include <QVector>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr double kMmPerUnit = 25.4 / 1016.0;

// User units (SC) onto plotter units: plotter = offset + factor × user, per axis.
struct UserScale
{
    bool on = false;
    double fx = 1.0, fy = 1.0, ox = 0.0, oy = 0.0;
};

// One import's state: the group being filled and the stroke being drawn.
class PlotReader
{
public:
    PlotReader() : group(new GroupShape), cut(CurrentCutSetting(false)) {}

    // One command: its two-letter mnemonic in upper case and its numeric parameters.
    void Command(const char mnemonic[2], const std::vector<double> &params);
    // A pen move to (x, y) in current units (relative to the pen in relative mode).
    void MoveTo(double x, double y);
    // A point of an encoded polyline: relative to the pen unless absolute, drawn unless up;
    // the pen stays in the point's state.
    void EncodedPoint(double x, double y, bool up, bool absolute);
    Shape *Finish();
    // Commands read and not applied, by mnemonic.
    std::map<QByteArray, int> skipped;

private:
    void Start(const Point2 &p)
    {
        path.reset(new PathShape);
        path->cutSetting = cut;
        path->verts.Writable().append(PowerFactorVert(p));
    }
    void LineTo(const Point2 &p)
    {
        if (!path)
            Start(last);
        const int from = path->verts.size() - 1;
        path->verts.Writable().append(PowerFactorVert(p));
        AppendOutlinePrim(*path, PRIM_LINE, from, from + 1);
    }
    // A point in current units (user units while scaling is on) in millimetres.
    Point2 Mm(double x, double y) const
    {
        if (scale.on) {
            x = scale.ox + scale.fx * x;
            y = scale.oy + scale.fy * y;
        }
        return Point2(float(x * kMmPerUnit), float(y * kMmPerUnit));
    }
    // The pen in current units.
    void PenInUnits(double &x, double &y) const
    {
        x = penX;
        y = penY;
        if (scale.on) {
            x = (x - scale.ox) / scale.fx;
            y = (y - scale.oy) / scale.fy;
        }
    }
    void SetPen(double x, double y)
    {
        penX = scale.on ? scale.ox + scale.fx * x : x;
        penY = scale.on ? scale.oy + scale.fy * y : y;
    }
    void FinishPath();
    void Arc(double cx, double cy, float sweepDegrees);
    void Circle(double radius);
    void Rectangle(double x, double y);
    // IP and SC; false when the command cannot be applied.
    bool SetPoints(const std::vector<double> &params);
    bool SetScale(const std::vector<double> &params);
    bool UpdateScale();

    std::unique_ptr<GroupShape> group;
    std::unique_ptr<PathShape> path;
    CutSetting *cut = nullptr;
    bool penDown = false;
    bool relative = false;
    Point2 last;                 // the pen in millimetres
    double penX = 0, penY = 0;   // the pen in plotter units
    // Scaling points: their default depends on the plotter's paper, so SC is applied only
    // once IP has set them.
    bool pointsKnown = false;
    double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
    std::vector<double> scaleParams; // the SC in effect, empty when scaling is off
    UserScale scale;
};

void PlotReader::MoveTo(double x, double y)
{
    if (relative) {
        double ux = 0, uy = 0;
        PenInUnits(ux, uy);
        x += ux;
        y += uy;
    }
    SetPen(x, y);
    const Point2 p = Mm(x, y);
    if (penDown)
        LineTo(p);
    else if (path)
        FinishPath();
    last = p;
}

void PlotReader::EncodedPoint(double x, double y, bool up, bool absolute)
{
    if (!absolute) {
        double ux = 0, uy = 0;
        PenInUnits(ux, uy);
        x += ux;
        y += uy;
    }
    if (up) {
        if (penDown && path)
            FinishPath();
        penDown = false;
    } else {
        penDown = true;
    }
    const bool wasRelative = relative;
    relative = false;
    MoveTo(x, y);
    relative = wasRelative;
}

bool PlotReader::SetPoints(const std::vector<double> &params)
{
    if (params.size() >= 4) {
        p1x = params[0];
        p1y = params[1];
        p2x = params[2];
        p2y = params[3];
        pointsKnown = true;
    } else if (params.size() >= 2 && pointsKnown) {
        // P2 keeps its distance from P1.
        p2x += params[0] - p1x;
        p2y += params[1] - p1y;
        p1x = params[0];
        p1y = params[1];
    } else {
        pointsKnown = false; // back to the plotter's own points
    }
    // Scaling in effect maps onto the new points.
    return UpdateScale() || scaleParams.empty();
}

bool PlotReader::SetScale(const std::vector<double> &params)
{
    if (params.size() < 4) {
        scaleParams.clear();
        scale.on = false;
        return true;
    }
    scaleParams = params;
    return UpdateScale();
}

bool PlotReader::UpdateScale()
{
    scale.on = false;
    if (scaleParams.empty() || !pointsKnown)
        return false;
    const std::vector<double> &p = scaleParams;
    const int type = p.size() >= 5 ? int(p[4]) : 0;
    UserScale next;
    next.on = true;
    if (type == 2) {
        // Point factor: (xmin, ymin) at P1, the factors in plotter units per user unit.
        next.fx = p[1];
        next.fy = p[3];
        next.ox = p1x - p[0] * p[1];
        next.oy = p1y - p[2] * p[3];
    } else {
        const double ux = p[1] - p[0], uy = p[3] - p[2];
        if (ux == 0 || uy == 0)
            return false;
        next.fx = (p2x - p1x) / ux;
        next.fy = (p2y - p1y) / uy;
        next.ox = p1x - p[0] * next.fx;
        next.oy = p1y - p[2] * next.fy;
        if (type == 1) {
            // Isotropic: one factor, the smaller; the room left over is shared out by the
            // left and bottom percentages (50 each unless given).
            const double f = std::min(std::fabs(next.fx), std::fabs(next.fy));
            const double left = p.size() >= 7 ? p[5] : 50.0, bottom = p.size() >= 7 ? p[6] : 50.0;
            const double fx = std::copysign(f, next.fx), fy = std::copysign(f, next.fy);
            const double spareX = (p2x - p1x) - fx * ux, spareY = (p2y - p1y) - fy * uy;
            next.fx = fx;
            next.fy = fy;
            next.ox = p1x + spareX * left / 100.0 - p[0] * fx;
            next.oy = p1y + spareY * bottom / 100.0 - p[2] * fy;
        }
    }
    if (!(next.fx != 0 && next.fy != 0 && std::isfinite(next.fx) && std::isfinite(next.fy)
          && std::isfinite(next.ox) && std::isfinite(next.oy)))
        return false;
    scale = next;
    return true;
}

void PlotReader::FinishPath()
{
    std::unique_ptr<PathShape> done(path.release());
    if (!done || done->verts.size() < 2)
        return;
    if (done->verts.size() == 2) {
        const Vert &a = done->verts[0], &b = done->verts[1];
        if (a.pos == b.pos && a.out == b.out && a.in == b.in) {
            auto *dot = new EllipseShape;
            dot->radiusX = dot->radiusY = 0.1f;
            dot->cutSetting = done->cutSetting;
            XForm xf;
            XForm::SetTranslation(xf, a.pos);
            dot->SetXForm(xf);
            dot->MarkOutlineDirty();
            group->AddChild(dot, false);
            return;
        }
    }
    done->JoinGaps(0.001f, false);
    done->MarkOutlineDirty();
    group->AddChild(done.release(), false);
}

void PlotReader::Arc(double cx, double cy, float sweepDegrees)
{
    // Traced in current units and mapped: under unequal scaling the arc becomes elliptic.
    double sx = 0, sy = 0;
    PenInUnits(sx, sy);
    const double dx = sx - cx, dy = sy - cy;
    const double radius = std::sqrt(dx * dx + dy * dy);
    const double a0 = std::atan2(dy, dx);
    const double a1 = a0 + double(sweepDegrees) * 0.017453292519943295;
    const double ex = cx + radius * std::cos(a1), ey = cy + radius * std::sin(a1);
    const Point2 end = Mm(ex, ey);
    SetPen(ex, ey);
    // With the pen up an arc only moves the pen.
    if (!penDown) {
        if (path)
            FinishPath();
        last = end;
        return;
    }
    QVector<Point2> pts;
    const int n = ArcToCubics(Point2(0, 0), float(radius), float(a0), float(a1), pts);
    if (n == 0) {
        LineTo(end);
    } else {
        for (Point2 &q : pts)
            q = Mm(cx + double(q.x), cy + double(q.y));
        if (!path)
            Start(last);
        pts[0] = last;
        pts[4 * n - 1] = end;
        for (int i = 0; i < n; ++i) {
            const int from = path->verts.size() - 1;
            path->verts.At(from).out = pts[4 * i + 1];
            Vert v = PowerFactorVert(pts[4 * i + 3]);
            v.in = pts[4 * i + 2];
            path->verts.Writable().append(v);
            AppendOutlinePrim(*path, PRIM_CUBIC, from, from + 1);
        }
    }
    last = end;
}

void PlotReader::Circle(double radius)
{
    // A circle about the pen, drawn whatever the pen state; the pen stays where it was.
    QVector<Point2> pts;
    const float r = float(std::fabs(radius));
    if (!(r > 0) || ArcToCubics(Point2(0, 0), r, 0.0f, 6.2831855f, pts) == 0)
        return;
    double cx = 0, cy = 0;
    PenInUnits(cx, cy);
    for (Point2 &q : pts)
        q = Mm(cx + double(q.x), cy + double(q.y));
    if (path)
        FinishPath();
    std::unique_ptr<PathShape> circle(new PathShape);
    circle->cutSetting = cut;
    QVector<Vert> &vs = circle->verts.Writable();
    for (int i = 0; i < pts.size() / 4; ++i) {
        Vert v = PowerFactorVert(pts[4 * i]);
        v.out = pts[4 * i + 1];
        if (i > 0)
            v.in = pts[4 * i - 2];
        vs.append(v);
    }
    vs[0].in = pts[pts.size() - 2];
    for (int i = 0; i < vs.size(); ++i)
        AppendOutlinePrim(*circle, PRIM_CUBIC, i, (i + 1) % vs.size());
    circle->MarkOutlineDirty();
    group->AddChild(circle.release(), false);
}

void PlotReader::Rectangle(double x, double y)
{
    // An outline from the pen to the opposite corner, whatever the pen state.
    if (path)
        FinishPath();
    const Point2 corner = Mm(x, y);
    if (corner.x == last.x || corner.y == last.y)
        return;
    std::unique_ptr<PathShape> box(new PathShape);
    box->cutSetting = cut;
    const Point2 points[4] = {last, {corner.x, last.y}, corner, {last.x, corner.y}};
    for (const Point2 &p : points)
        box->verts.Writable().append(PowerFactorVert(p));
    for (int i = 0; i < 4; ++i)
        AppendOutlinePrim(*box, PRIM_LINE, i, (i + 1) % 4);
    box->MarkOutlineDirty();
    group->AddChild(box.release(), false);
}

void PlotReader::Command(const char mnemonic[2], const std::vector<double> &params)
{
    const auto is = [&](const char *m) { return mnemonic[0] == m[0] && mnemonic[1] == m[1]; };
    if (is("SP")) {
        const double n = params.empty() ? 0.0 : params[0];
        if (n >= 0 && n <= 23)
            if (CutSetting *c = CutSettingForLayer(int(n), false))
                cut = c;
        return;
    }
    if (is("PU") || is("PD") || is("PA") || is("PR")) {
        if (is("PU")) {
            if (penDown && path)
                FinishPath();
            penDown = false;
        } else if (is("PD")) {
            penDown = true;
        } else {
            relative = is("PR");
        }
        for (size_t i = 0; i + 1 < params.size(); i += 2)
            MoveTo(params[i], params[i + 1]);
        return;
    }
    if ((is("AA") || is("AR")) && params.size() >= 3) {
        double cx = params[0], cy = params[1];
        if (is("AR")) {
            double ux = 0, uy = 0;
            PenInUnits(ux, uy);
            cx += ux;
            cy += uy;
        }
        Arc(cx, cy, float(params[2]));
        return;
    }
    if (is("CI") && !params.empty()) {
        Circle(params[0]);
        return;
    }
    if ((is("EA") || is("ER") || is("RA") || is("RR")) && params.size() >= 2) {
        double x = params[0], y = params[1];
        if (is("ER") || is("RR")) {
            double ux = 0, uy = 0;
            PenInUnits(ux, uy);
            x += ux;
            y += uy;
        }
        Rectangle(x, y);
        return;
    }
    if (is("IN") || is("DF")) {
        if (path)
            FinishPath();
        penDown = false;
        relative = false;
        scaleParams.clear();
        scale.on = false;
        if (is("IN"))
            pointsKnown = false;
        return;
    }
    if (is("IP")) {
        if (!SetPoints(params))
            ++skipped[QByteArray("SC")];
        return;
    }
    if (is("SC")) {
        if (!SetScale(params))
            ++skipped[QByteArray("SC")];
        return;
    }
    // Commands that would change what is drawn and that this reader does not apply: labels,
    // wedges, and with parameters rotation and line types.
    static const char *const always[] = {"LB", "EW", "WG"};
    static const char *const withParams[] = {"RO", "LT"};
    bool counted = std::any_of(std::begin(always), std::end(always), is);
    if (!counted && !params.empty())
        counted = std::any_of(std::begin(withParams), std::end(withParams), is);
    if (counted)
        ++skipped[QByteArray(mnemonic, 2)];
}

Shape *PlotReader::Finish()
{
    FinishPath();
    if (const int leftOut = LeaveOutNonFinite(*group))
        AskYesNo(QCoreApplication::translate("HPGLTranslator", "HPGL import"),
                 NonFiniteNote(leftOut), false, false);
    const Prefs *prefs = Prefs::Singleton();
    XForm xf;
    if (prefs && prefs->MirrorX)
        xf.m11 = -1;
    if (prefs && prefs->MirrorY)
        xf.m22 = -1;
    // Children were linked without notification: setting the transform refreshes the group
    // and all of them once.
    group->SetXForm(xf);
    if (group->CountDeep() == 0)
        return nullptr;
    return group.release();
}

} // namespace

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsLetter(int c)
{
    return c >= 0 && IsLetter(char(c));
}

// Parameters a command keeps; no command reads more than seven. Pen moves take theirs in
// pairs as they come.
constexpr size_t kMaxParams = 16;
// Bytes a number is read over; a longer one is passed over whole.
constexpr qint64 kMaxNumberBytes = qint64(1) << 20;

// Passes over the bytes for which skip holds; the next byte, -1 at the end. Runs of zeros
// (the padding of a file cut short or written sparse) go eight at a time.
template <class Skip>
int SkipWhile(ImportStream &in, Skip skip)
{
    const bool zeros = skip('\0');
    for (qint64 n = in.Ensure(1); n > 0; n = in.Ensure(1)) {
        const char *p = in.Here();
        qint64 k = 0;
        while (k < n) {
            if (p[k] == '\0' && zeros) {
                quint64 word = 0;
                while (k + 8 <= n && (std::memcpy(&word, p + k, 8), word == 0))
                    k += 8;
                k += k < n && p[k] == '\0';
            } else if (skip(p[k])) {
                ++k;
            } else {
                break;
            }
        }
        in.Skip(k);
        if (k < n)
            return static_cast<unsigned char>(p[k]);
    }
    return -1;
}

bool StartsNumber(char d)
{
    return d == '+' || d == '-' || d == '.' || (d >= '0' && d <= '9');
}

// The number at the position (a '+' before it passed over) when one is there: true with
// the stream moved past it, inRange when it is a finite double. False with the stream
// unmoved. A number of more than kMaxNumberBytes is passed over whole, out of range.
bool ReadNumber(ImportStream &in, bool &inRange, double &value)
{
    const qint64 plus = *in.Here() == '+' ? 1 : 0;
    for (qint64 want = 4096;; want = std::min(want * 4, kMaxNumberBytes + 1)) {
        const qint64 have = in.Ensure(want);
        const char *begin = in.Here() + std::min(plus, have);
        const char *end = in.Here() + std::min(have, want);
        const auto r = std::from_chars(begin, end, value, std::chars_format::fixed);
        if (r.ptr == begin)
            return false;
        // A number that reaches the end of what was looked at may go on past it.
        if (r.ptr < end || have < want) {
            inRange = r.ec == std::errc() && std::isfinite(value);
            in.Skip(r.ptr - in.Here());
            return true;
        }
        if (want > kMaxNumberBytes) {
            in.Skip(end - in.Here());
            SkipWhile(in, [](char d) { return d == '.' || (d >= '0' && d <= '9'); });
            inRange = false;
            return true;
        }
    }
}

// An encoded polyline, up to its ";". Numbers are written least significant digit first, in
// base 64 (digits 63..126, the last one 191..254) or after the flag "7" in base 32 (63..94,
// the last 95..126), the sign in the lowest bit. Flags: ":" the pen that the next number
// selects, ">" the fractional bits of the coordinates that follow, "<" the next point is a
// pen-up move, "=" the next point is absolute. Points are relative to the pen otherwise;
// other bytes (line breaks, blanks) are passed over.
void ReadEncodedPolyline(ImportStream &in, PlotReader &reader)
{
    bool sevenBit = false, up = false, absolute = false;
    char valueFlag = 0;
    int fraction = 0;
    quint64 digits = 0;
    int shift = 0;
    bool overflow = false;
    bool haveX = false, pairOk = true;
    double x = 0;
    const auto number = [&](quint64 word) {
        const double magnitude = double(word >> 1);
        const double value = (word & 1) ? -magnitude : magnitude;
        if (valueFlag) {
            const char flag = valueFlag;
            valueFlag = 0;
            if (overflow)
                return;
            if (flag == ':')
                reader.Command("SP", {value});
            else if (value >= 0 && value <= 52)
                fraction = int(value);
            return;
        }
        const double coordinate = std::ldexp(value, -fraction);
        pairOk = pairOk && !overflow;
        if (!haveX) {
            x = coordinate;
            haveX = true;
            return;
        }
        // A number too long for 64 bits leaves its point out.
        if (pairOk)
            reader.EncodedPoint(x, coordinate, up, absolute);
        haveX = false;
        pairOk = true;
        up = absolute = false;
    };
    for (qint64 n = in.Ensure(1); n > 0; n = in.Ensure(1)) {
        const auto *p = reinterpret_cast<const unsigned char *>(in.Here());
        for (qint64 k = 0; k < n; ++k) {
            const unsigned b = p[k];
            int digit = -1;
            bool last = false;
            if (sevenBit && b >= 63 && b <= 126) {
                last = b >= 95;
                digit = int(b) - (last ? 95 : 63);
            } else if (!sevenBit && ((b >= 63 && b <= 126) || (b >= 191 && b <= 254))) {
                last = b >= 191;
                digit = int(b) - (last ? 191 : 63);
            }
            if (digit >= 0) {
                const int bits = sevenBit ? 5 : 6;
                if (shift >= 64 || (shift > 0 && (quint64(digit) >> (64 - shift)) != 0))
                    overflow = true;
                else
                    digits |= quint64(digit) << shift;
                shift += bits;
                if (last) {
                    number(digits);
                    digits = 0;
                    shift = 0;
                    overflow = false;
                }
                continue;
            }
            if (b == ';') {
                in.Skip(k + 1);
                return;
            }
            // A flag drops the digits of a number it cuts short.
            const bool flag = b == ':' || b == '>' || b == '<' || b == '=' || b == '7';
            if (flag) {
                digits = 0;
                shift = 0;
                overflow = false;
            }
            if (b == ':' || b == '>')
                valueFlag = char(b);
            else if (b == '<')
                up = true;
            else if (b == '=')
                absolute = true;
            else if (b == '7')
                sevenBit = true;
        }
        in.Skip(n);
    }
}

} // namespace

Shape *HPGLTranslator::Import(const char *data, qint64 length)
{
    ImportStream in(data, length);
    return Read(in);
}

Shape *HPGLTranslator::ImportFrom(QIODevice &device)
{
    ImportStream in(device);
    return Read(in);
}

Shape *HPGLTranslator::Read(ImportStream &in)
{
    warning.clear();
    if (in.AtEnd() && !in.Failed())
        return nullptr;
    // Mnemonics are two letters, in either case; parameters are numbers separated by commas,
    // blanks or their signs, and end at the next letter, at a ";" or at the end. A label's
    // text runs to its terminator (ETX unless DT chose another).
    PlotReader reader;
    char terminator = '\x03';
    std::vector<double> params;
    // Bytes that start no command are passed over.
    for (int c; (c = SkipWhile(in, [](char b) { return !IsLetter(b) && b != '\x1b'; })) >= 0;) {
        if (c == '\x1b') {
            // Device control: ESC . letter, parameters up to ":" or the next letter pair.
            in.Skip(2);
            if (IsLetter(in.Peek()))
                in.Skip(1);
            if (SkipWhile(in, [](char b) { return !IsLetter(b) && b != ':' && b != '\x1b'; }) == ':')
                in.Skip(1);
            continue;
        }
        const int second = in.Peek(1);
        if (!IsLetter(second)) {
            in.Skip(1);
            continue;
        }
        const char mnemonic[2] = {char(std::toupper(c)), char(std::toupper(second))};
        const auto is = [&](const char *m) { return mnemonic[0] == m[0] && mnemonic[1] == m[1]; };
        in.Skip(2);
        params.clear();
        // Text and encoded data may hold letters: they run to their own terminator.
        if (is("LB") || is("BL")) {
            const char end = terminator;
            SkipWhile(in, [end](char b) { return b != end; });
            in.Skip(1);
            reader.Command(mnemonic, params);
            continue;
        }
        if (is("PE")) {
            ReadEncodedPolyline(in, reader);
            continue;
        }
        if (is("DT")) {
            const int d = in.Peek();
            if (d >= 0 && d != ';') {
                terminator = char(d);
                in.Skip(1);
            } else {
                terminator = '\x03';
            }
            continue;
        }
        // A pen move applies its points as they come, so a long one holds none of them.
        const bool move = is("PU") || is("PD") || is("PA") || is("PR");
        if (move)
            reader.Command(mnemonic, params);
        bool pending = false;
        double pendingX = 0.0;
        for (int d; (d = SkipWhile(in, [](char b) {
                         return !IsLetter(b) && b != ';' && b != '\x1b' && !StartsNumber(b);
                     })) >= 0
                    && !IsLetter(d) && d != ';' && d != '\x1b';) {
            double value = 0.0;
            bool inRange = false;
            // A number out of range is passed over whole.
            if (!ReadNumber(in, inRange, value)) {
                in.Skip(1);
                continue;
            }
            if (!inRange)
                continue;
            if (!move) {
                if (params.size() < kMaxParams)
                    params.push_back(value);
            } else if (pending) {
                reader.MoveTo(pendingX, value);
                pending = false;
            } else {
                pendingX = value;
                pending = true;
            }
        }
        if (!move)
            reader.Command(mnemonic, params);
    }
    if (in.Failed()) {
        AskYesNo(QCoreApplication::translate("HPGLTranslator", "HPGL import"), QCoreApplication::translate("HPGLTranslator", "The file could not be read to its end: %1").arg(in.ErrorString()),
                 false, false);
        return nullptr;
    }
    std::unique_ptr<Shape> result(reader.Finish());
    if (!reader.skipped.empty()) {
        QStringList kinds;
        for (const auto &entry : reader.skipped)
            kinds << QStringLiteral("%1 %2").arg(entry.second).arg(QString::fromLatin1(entry.first));
        warning = QCoreApplication::translate("HPGLTranslator", "Commands not imported: %1.").arg(kinds.join(QStringLiteral(", ")));
        AskYesNo(QCoreApplication::translate("HPGLTranslator", "HPGL import"), warning, false, false);
    }
    return result.release();
}
