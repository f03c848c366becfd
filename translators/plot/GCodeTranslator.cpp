#include "translators/plot/GCodeTranslator.h"

#include "core/document/LayerTables.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathShape.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kMaxSValues = 16;

bool IsNumberChar(char c)
{
    return c == '+' || c == '-' || c == '.' || c == 'e' || (c >= '0' && c <= '9');
}

// The number starting at line[i]; i moves past it. False for an empty or unreadable run.
bool ReadNumber(const char *line, int length, int &i, float &value)
{
    const int from = i;
    while (i < length && IsNumberChar(line[i]))
        ++i;
    if (i == from)
        return false;
    const QByteArray run(line + from, i - from);
    bool ok = false;
    value = run.toFloat(&ok);
    return ok;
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
    power = 0.0f;
    posX = posY = posZ = 0.0;
    leftOut = 0;
    fanSwitchesLaser = false;
    commentsDone = false;
}

Shape *GCodeTranslator::Import(const char *data, qint64 length)
{
    if (!data || length <= 0)
        return nullptr;
    Reset();
    std::unique_ptr<PathShape> result(new PathShape);
    result->cutSetting = CutSettingForLayer(0, false);
    path = result.get();
    qint64 pos = 0;
    while (pos < length) {
        while (pos < length && std::isspace(static_cast<unsigned char>(data[pos])))
            ++pos;
        qint64 end = pos;
        while (end < length && data[end] != '\n' && data[end] != '\r')
            ++end;
        if (end > pos)
            ReadLine(data + pos, int(qMin<qint64>(end - pos, INT_MAX)));
        pos = end;
        while (pos < length && (data[pos] == '\n' || data[pos] == '\r'))
            ++pos;
    }
    path = nullptr;
    if (leftOut > 0)
        AskYesNo(QCoreApplication::translate("GCodeTranslator", "G-code import"),
                 MovesLeftOutNote(leftOut), false, false);
    if (result->verts.isEmpty() || result->prims.isEmpty())
        return nullptr;
    result->MarkOutlineDirty();
    return result.release();
}

void GCodeTranslator::ReadLine(const char *line, int length)
{
    bool has[3] = {false, false, false};
    double axis[3] = {0, 0, 0};
    bool hadS = false;
    float sValues[kMaxSValues];
    int sCount = 0;

    int i = 0;
    while (i < length) {
        const char c = line[i];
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
            break;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c < 'A' || c > 'Z')
            break;
        ++i;
        float value = 0.0f;
        if (!ReadNumber(line, length, i, value))
            break;
        switch (c) {
        case 'G': {
            const int g = WordCode(value);
            if (g >= 0 && g <= 4)
                motionMode = quint8(g);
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
        default:
            break;
        }
    }

    if (hadS && sCount > 0)
        power = sValues[0];
    if (!has[0] && !has[1] && !has[2])
        return;
    if (!millimetres)
        for (double &v : axis)
            v *= 25.4;
    double target[3] = {posX, posY, posZ};
    const double current[3] = {posX, posY, posZ};
    if (motionMode <= 1)
        for (int k = 0; k < 3; ++k)
            if (has[k])
                target[k] = relative ? current[k] + axis[k] : axis[k];
    // A move past the float range is left out; the position stays.
    for (const double t : target)
        if (!std::isfinite(float(t))) {
            ++leftOut;
            return;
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
