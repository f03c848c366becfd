#include "translators/plot/GCodeTranslator.h"

#include "core/base/FileRead.h"
#include "core/document/LayerTables.h"
#include "core/geometry/Arcs.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathShape.h"
#include "translators/ImportStream.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cctype>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxSValues = 16;
// Bytes of a line that are read; the rest of a longer one is passed over.
constexpr qint64 kMaxLineBytes = qint64(1) << 20;
constexpr double kPi = 3.14159265358979323846;
// How far from the origin a move may reach: a sixteenth of the float range, so that the
// design's float geometry can still add, subtract and flatten what it holds.
constexpr double kMaxReach = double(FLT_MAX) / 16;

bool IsNumberChar(char c)
{
    return c == '+' || c == '-' || c == '.' || c == 'e' || (c >= '0' && c <= '9');
}

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigitOrPoint(char c)
{
    return c == '.' || (c >= '0' && c <= '9');
}

// The number starting at line[i]; i moves past it. Blanks before it and inside it are passed
// over as GRBL does ("X 4 0" is X40); a blank followed by anything but a digit or a point ends
// it. False for an empty or unreadable run.
bool ReadNumber(const char *line, int length, int &i, float &value)
{
    int at = i;
    while (at < length && IsBlank(line[at]))
        ++at;
    QByteArray run;
    while (at < length) {
        if (IsBlank(line[at])) {
            int next = at;
            while (next < length && IsBlank(line[next]))
                ++next;
            if (run.isEmpty() || next == length || !IsDigitOrPoint(line[next]))
                break;
            at = next;
        }
        if (!IsNumberChar(line[at]))
            break;
        run.append(line[at]);
        ++at;
    }
    if (run.isEmpty())
        return false;
    i = at;
    bool ok = false;
    value = run.toFloat(&ok);
    return ok;
}

// Passes over blanks and line breaks; false at the end of the data.
bool SkipBlanks(ImportStream &in)
{
    for (qint64 n = in.Ensure(1); n > 0; n = in.Ensure(1)) {
        const char *p = in.Here();
        qint64 k = 0;
        while (k < n && std::isspace(static_cast<unsigned char>(p[k])))
            ++k;
        in.Skip(k);
        if (k < n)
            return true;
    }
    return false;
}

// A G or M word's code; -1 for a number beyond any code (or beyond int).
int WordCode(float value)
{
    return std::fabs(value) < 1e6f ? int(value) : -1;
}

} // namespace

void GCodeTranslator::Reset()
{
    motionMode = 0;
    relative = 0;
    millimetres = 1;
    laserState = 0;
    plane = 17;
    power = 0.0f;
    posX = posY = posZ = 0.0;
    leftOut = 0;
    fanSwitchesLaser = false;
    commentsDone = false;
}

Shape *GCodeTranslator::Import(const char *data, qint64 length)
{
    ImportStream in(data, length);
    return Read(in);
}

Shape *GCodeTranslator::ImportFrom(QIODevice &device)
{
    ImportStream in(device);
    return Read(in);
}

Shape *GCodeTranslator::Read(ImportStream &in)
{
    if (in.AtEnd() && !in.Failed())
        return nullptr;
    Reset();
    std::unique_ptr<PathShape> result(new PathShape);
    result->cutSetting = CutSettingForLayer(0, false);
    path = result.get();
    int cutLines = 0;
    QByteArray line;
    while (SkipBlanks(in)) {
        const ImportStream::Line read = in.ReadLine(line, kMaxLineBytes);
        const bool ranOn = ReadLine(line.constData(), line.size());
        // Of a longer line the start is read; what is cut off counts when the words ran on.
        if (read == ImportStream::Line::TooLong) {
            if (ranOn)
                ++cutLines;
            in.SkipLine();
        }
    }
    path = nullptr;
    const QString title = QCoreApplication::translate("GCodeTranslator", "G-code import");
    if (in.Failed()) {
        AskYesNo(title,
                 QCoreApplication::translate("GCodeTranslator", "The file could not be read to its end: %1")
                     .arg(in.ErrorString()),
                 false, false);
        return nullptr;
    }
    if (leftOut > 0)
        AskYesNo(title, MovesLeftOutNote(leftOut), false, false);
    if (cutLines > 0)
        AskYesNo(title,
                 QCoreApplication::translate("GCodeTranslator",
                                             "%n line(s) longer than %1 were read only up to there.",
                                             nullptr, cutLines)
                     .arg(ByteSizeText(kMaxLineBytes)),
                 false, false);
    if (result->verts.isEmpty() || result->prims.isEmpty())
        return nullptr;
    result->MarkOutlineDirty();
    return result.release();
}

bool GCodeTranslator::ReadLine(const char *line, int length)
{
    bool has[3] = {false, false, false};
    double axis[3] = {0, 0, 0};
    bool hasOffset[3] = {false, false, false}, hasRadius = false;
    double offset[3] = {0, 0, 0}, radius = 0;
    bool hadS = false;
    float sValues[kMaxSValues];
    int sCount = 0;

    int i = 0;
    bool stopped = false;
    while (i < length) {
        // Words are read in either case, as GRBL, Marlin and Smoothieware read them.
        const char c = char(std::toupper(static_cast<unsigned char>(line[i])));
        if (c == ';') {
            if (!commentsDone) {
                const QByteArray comment(line + i + 1, length - i - 1);
                if (comment.contains("Smoothieware") || comment.contains("Vantorex 2")
                    || comment.contains("FabKit")) {
                } else if (comment.contains("Marlin") || comment.contains("LinuxCNC")) {
                    fanSwitchesLaser = true;
                } else if (comment.contains("Bounds: X")) {
                    commentsDone = true;
                }
            }
            stopped = true;
            break;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c < 'A' || c > 'Z') {
            stopped = true;
            break;
        }
        ++i;
        float value = 0.0f;
        if (!ReadNumber(line, length, i, value)) {
            stopped = i < length;
            break;
        }
        switch (c) {
        case 'G': {
            const int g = WordCode(value);
            // G90.1 and G91.1 choose how arc centres are given, not the coordinate mode.
            if (g < 0 || value != float(g))
                break;
            if (g >= 0 && g <= 4)
                motionMode = quint8(g);
            else if (g >= 17 && g <= 19)
                plane = quint8(g);
            else if (g == 20)
                millimetres = 0;
            else if (g == 21)
                millimetres = 1;
            else if (g == 90)
                relative = 0;
            else if (g == 91)
                relative = 1;
            break;
        }
        case 'M': {
            const int m = WordCode(value);
            if (m == 3)
                laserState = 3;
            else if (m == 4)
                laserState = 4;
            else if (m == 5)
                laserState = 0;
            else if (m == 106 && fanSwitchesLaser)
                laserState = 3;
            else if (m == 107 && fanSwitchesLaser)
                laserState = 0;
            break;
        }
        case 'S':
            hadS = true;
            if (sCount < kMaxSValues)
                sValues[sCount++] = value;
            while (i < length && line[i] == ':') {
                ++i;
                float next = 0.0f;
                if (!ReadNumber(line, length, i, next))
                    break;
                if (sCount < kMaxSValues)
                    sValues[sCount++] = next;
            }
            break;
        case 'X':
        case 'Y':
        case 'Z':
            has[c - 'X'] = true;
            axis[c - 'X'] = value;
            break;
        case 'I':
        case 'J':
        case 'K':
            hasOffset[c - 'I'] = true;
            offset[c - 'I'] = value;
            break;
        case 'R':
            hasRadius = true;
            radius = value;
            break;
        default:
            break;
        }
    }

    const bool ranOn = !stopped;
    if (hadS && sCount > 0)
        power = sValues[0];
    const bool arc = motionMode == 2 || motionMode == 3;
    if (!has[0] && !has[1] && !has[2]
        && !(arc && (hasOffset[0] || hasOffset[1] || hasOffset[2])))
        return ranOn;
    if (!millimetres) {
        for (double &v : axis)
            v *= 25.4;
        for (double &v : offset)
            v *= 25.4;
        radius *= 25.4;
    }
    double target[3] = {posX, posY, posZ};
    const double current[3] = {posX, posY, posZ};
    if (motionMode <= 3)
        for (int k = 0; k < 3; ++k)
            if (has[k])
                target[k] = relative ? current[k] + axis[k] : axis[k];
    // A move past what the design can hold is left out; the position stays.
    for (const double t : target)
        if (!(std::fabs(t) <= kMaxReach)) {
            ++leftOut;
            return ranOn;
        }
    if (arc) {
        const bool burn = laserState != 0 && power > 0.0f;
        // An arc that cannot be drawn (no centre, a radius too short for its chord) goes
        // straight to its end point, as controllers that accept it do. One whose circle
        // reaches past the float range is left out.
        bool tooLarge = false;
        if (!AddArc(target, offset, hasOffset, hasRadius, radius, motionMode == 2, burn, tooLarge)
            && burn && !tooLarge
            && (float(target[0]) != float(posX) || float(target[1]) != float(posY)))
            AddSegment(Point2(float(posX), float(posY)), Point2(float(target[0]), float(target[1])));
        if (tooLarge)
            ++leftOut;
        posX = target[0];
        posY = target[1];
        posZ = target[2];
        return ranOn;
    }

    if (motionMode == 1 && laserState != 0
        && (float(target[0]) != float(posX) || float(target[1]) != float(posY))) {
        const Point2 from{float(posX), float(posY)};
        const Point2 to{float(target[0]), float(target[1])};
        if (sCount < 2) {
            if (power > 0.0f)
                AddSegment(from, to);
        } else {
            const float stepX = (to.x - from.x) / sCount, stepY = (to.y - from.y) / sCount;
            int k = 0;
            while (k < sCount) {
                const float s = sValues[k];
                int last = k;
                if (s > 0.0f)
                    while (last + 1 < sCount && sValues[last + 1] == s)
                        ++last;
                if (s > 0.0f)
                    AddSegment(Point2(from.x + stepX * k, from.y + stepY * k),
                               Point2(from.x + stepX * (last + 1), from.y + stepY * (last + 1)));
                power = s;
                k = last + 1;
            }
        }
    }
    posX = target[0];
    posY = target[1];
    posZ = target[2];
    return ranOn;
}

bool GCodeTranslator::AddArc(const double target[3], const double offset[3],
                             const bool hasOffset[3], bool hasRadius, double radius,
                             bool clockwise, bool burn, bool &tooLarge)
{
    tooLarge = false;
    // The plane's two axes, in the order that makes G2 clockwise seen from its normal:
    // G17 X then Y, G18 Z then X, G19 Y then Z.
    const int a = plane == 18 ? 2 : plane == 19 ? 1 : 0;
    const int b = plane == 18 ? 0 : plane == 19 ? 2 : 1;
    const int normal = 3 - a - b;
    const double start[3] = {posX, posY, posZ};
    const double sa = start[a], sb = start[b], ea = target[a], eb = target[b];
    double ca, cb;
    if (hasRadius && !hasOffset[a] && !hasOffset[b]) {
        // R: the centre on the chord's bisector; a negative radius takes the longer arc.
        const double dx = ea - sa, dy = eb - sb, chord = std::hypot(dx, dy);
        const double r = std::fabs(radius);
        if (!(chord > 0) || !(r > 0) || chord > 2 * r * (1 + 1e-9) || !std::isfinite(r))
            return false;
        const double h = std::sqrt(qMax(0.0, r * r - chord * chord / 4));
        // Left of the chord for a short counter-clockwise arc.
        double side = clockwise ? -1 : 1;
        if (radius < 0)
            side = -side;
        ca = sa + dx / 2 - side * dy / chord * h;
        cb = sb + dy / 2 + side * dx / chord * h;
    } else if (hasOffset[a] || hasOffset[b]) {
        ca = sa + offset[a];
        cb = sb + offset[b];
    } else {
        return false;
    }
    const double r0 = std::hypot(sa - ca, sb - cb), r1 = std::hypot(ea - ca, eb - cb);
    // The circle's pieces reach up to twice the radius from the centre: all of that must lie
    // within what the design can hold.
    const double reach = std::max(std::fabs(ca), std::fabs(cb)) + 2 * std::max(r0, r1);
    if (!(reach <= kMaxReach)) {
        tooLarge = burn;
        return false;
    }
    if (!(r0 > 0))
        return false;
    const double a0 = std::atan2(sb - cb, sa - ca);
    double sweep = std::atan2(eb - cb, ea - ca) - a0;
    const double turn = 2 * kPi;
    if (clockwise) {
        while (sweep >= -1e-12)
            sweep -= turn;
    } else {
        while (sweep <= 1e-12)
            sweep += turn;
    }
    if (!burn)
        return true;
    const Point2 from{float(posX), float(posY)}, to{float(target[0]), float(target[1])};
    if (plane == 17) {
        // Start and end on one point make a full circle; an end a little off the circle is
        // met by the last piece.
        QVector<Point2> pts;
        const int n = ArcToCubics(Point2(float(ca), float(cb)), float(r0), float(a0),
                                  float(a0 + sweep), pts);
        if (n == 0)
            return false;
        const int count = path->verts.size();
        int prev = count - 1;
        if (count == 0 || !(path->verts[count - 1].pos == from)) {
            path->verts.Writable().append(PowerFactorVert(from));
            prev = count;
        }
        for (int i = 0; i < n; ++i) {
            path->verts.At(prev).out = pts[4 * i + 1];
            Vert v = PowerFactorVert(i == n - 1 ? to : pts[4 * i + 3]);
            v.in = pts[4 * i + 2];
            path->verts.Writable().append(v);
            AppendOutlinePrim(*path, PRIM_CUBIC, prev, prev + 1);
            prev = path->verts.size() - 1;
        }
        return true;
    }
    // An arc standing on the XY plane leaves its shadow there: without a move along the
    // normal a line along one axis, which turns back where the arc passes an extreme (at a
    // multiple of 90 degrees); a helix's shadow is followed in small steps.
    const bool helix = target[normal] != start[normal];
    std::vector<double> ts{0.0, 1.0};
    const double quarter = kPi / 2;
    for (double k = std::ceil(qMin(a0, a0 + sweep) / quarter);
         k * quarter < qMax(a0, a0 + sweep); ++k)
        ts.push_back((k * quarter - a0) / sweep);
    if (helix) {
        const int steps = int(std::ceil(std::fabs(sweep) / (kPi / 32)));
        for (int i = 1; i < steps; ++i)
            ts.push_back(double(i) / steps);
    }
    std::sort(ts.begin(), ts.end());
    std::vector<Point2> shadow;
    for (const double f : ts) {
        if (f < 0 || f > 1)
            continue;
        const double angle = a0 + sweep * f, r = r0 + (r1 - r0) * f;
        double p[3];
        p[a] = ca + r * std::cos(angle);
        p[b] = cb + r * std::sin(angle);
        p[normal] = start[normal] + (target[normal] - start[normal]) * f;
        const Point2 q = f == 0 ? from : f == 1 ? to : Point2(float(p[0]), float(p[1]));
        if (!shadow.empty() && q == shadow.back())
            continue;
        // On a line, a point the shadow passes straight through is not kept.
        if (!helix && shadow.size() >= 2) {
            const Point2 u = shadow.back() - shadow[shadow.size() - 2], v = q - shadow.back();
            if (u.x * v.x + u.y * v.y > 0) {
                shadow.back() = q;
                continue;
            }
        }
        shadow.push_back(q);
    }
    for (size_t i = 1; i < shadow.size(); ++i)
        AddSegment(shadow[i - 1], shadow[i]);
    return true;
}

void GCodeTranslator::AddSegment(const Point2 &a, const Point2 &b)
{
    const int count = path->verts.size();
    int from = count - 1;
    if (count == 0 || !(path->verts[count - 1].pos == a)) {
        path->verts.Writable().append(PowerFactorVert(a));
        from = count;
    }
    path->verts.Writable().append(PowerFactorVert(b));
    AppendOutlinePrim(*path, PRIM_LINE, from, path->verts.size() - 1);
}
