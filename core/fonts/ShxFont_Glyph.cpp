// The glyph interpreter: runs a glyph's byte-code with bounds checks on every operand.

#include "core/fonts/ShxFont.h"
#include "core/fonts/ShxStrokeSink.h"

#include <algorithm>
#include <cmath>

namespace {

// Vector directions counter-clockwise from +x. The larger component is 1 rather than the length,
// so a diagonal of length 3 moves by (3, 3).
const Point2 kDirections[16] = {
    {1.0f, 0.0f},   {1.0f, 0.5f},   {1.0f, 1.0f},   {0.5f, 1.0f},
    {0.0f, 1.0f},   {-0.5f, 1.0f},  {-1.0f, 1.0f},  {-1.0f, 0.5f},
    {-1.0f, 0.0f},  {-1.0f, -0.5f}, {-1.0f, -1.0f}, {-0.5f, -1.0f},
    {0.0f, -1.0f},  {0.5f, -1.0f},  {1.0f, -1.0f},  {1.0f, -0.5f},
};

// Operands are two's complement bytes: 0xFE is -2.
inline float Signed(uchar b) { return float(static_cast<signed char>(b)); }

inline float OctantRadians(float degrees) { return degrees * 3.1415927f / 180.0f; }

void Move(ShxPenState &st, const Point2 &d, ShxStrokeSink *sink)
{
    const Point2 end = st.pen + d;
    if (st.penDown && sink)
        sink->Line(st.pen, end);
    // The pen moves even when nothing is drawn; measuring with a null sink depends on this.
    st.pen = end;
}

void CircleArc(ShxPenState &st, float radius, float a0, float a1, bool clockwise,
               ShxStrokeSink *sink)
{
    // The pen is the arc's start, so the centre lies one radius back along a0. With the pen at
    // (10, 0), radius 5 and angles 0 to 90 degrees, the centre is (5, 0) and the end (5, 5).
    const Point2 centre = st.pen - Point2(std::cos(a0), std::sin(a0)) * radius;
    const Point2 end = centre + Point2(std::cos(a1), std::sin(a1)) * radius;
    if (st.penDown && sink)
        sink->Arc(st.pen, end, centre, radius, a0, a1, clockwise);
    st.pen = end;
}

// Code 10: radius byte, octant byte (start octant in bits 4-6, count in bits 0-2, bit 7 cw).
void OctantArc(ShxPenState &st, uchar radius, uchar octant, ShxStrokeSink *sink)
{
    const float r = float(radius) * st.vectorScale;
    const int s = (octant >> 4) & 7;
    // A count of 0 stands for all eight octants, a full circle.
    const int n = (octant & 7) ? (octant & 7) : 8;
    const bool cw = octant & 0x80;
    const float d0 = 45.0f * float(s);
    // The end angle is not wrapped, so its difference from d0 keeps the sweep and its direction:
    // octant byte 0x92 starts at 45 degrees and runs clockwise to -45.
    const float d1 = cw ? d0 - 45.0f * float(n) : d0 + 45.0f * float(n);
    CircleArc(st, r, OctantRadians(d0), OctantRadians(d1), cw, sink);
}

// Code 11: start offset, end offset, radius high, radius low, octant byte.
void FractionalArc(ShxPenState &st, const uchar *p, ShxStrokeSink *sink)
{
    const int so = p[0], eo = p[1], rh = p[2], rl = p[3];
    const uchar octant = p[4];
    const int s = (octant >> 4) & 7;
    const int n = (octant & 7) ? (octant & 7) : 8;
    const bool cw = octant & 0x80;
    const int m = cw ? -1 : 1;
    const float r = float(256 * rh + rl) * st.vectorScale;
    // The start offset counts 256ths of an octant in the direction of travel: octant 1 with offset
    // 128 starts at 67.5 degrees counter-clockwise.
    const float a0 = 45.0f * float(s) + float(m) * float(so) * 45.0f / 256.0f;
    // The added 8 keeps the octant in 0..7 when a clockwise arc passes below 0, since % keeps the
    // sign.
    const int e = (((s + m * n) % 8) + 8) % 8;
    float a1 = 45.0f * float(e);
    // A nonzero end offset puts the end inside the last octant. Start octant 1, count 2 and end
    // offset 64 counter-clockwise give 135 - (45 - 11.25) = 101.25 degrees; an offset of 0 ends on
    // the octant boundary.
    if (eo != 0)
        a1 -= float(m) * (45.0f - float(eo) * 45.0f / 256.0f);
    if (!cw && a0 > a1)
        a1 += 360.0f;
    else if (cw && a1 > a0)
        a1 -= 360.0f;
    CircleArc(st, r, a0 * 0.017453292f, a1 * 0.017453292f, cw, sink);
}

// Codes 12 and 13: displacement with a bulge of -127..127 (half the chord times bulge/127).
void BulgeArc(ShxPenState &st, float dx, float dy, float bulge, ShxStrokeSink *sink)
{
    const Point2 d = Point2(dx, dy) * st.vectorScale;
    if (st.penDown && sink) {
        // At bulge 127 the arc's height is half the chord, a semicircle; a negative bulge gives a
        // negative height.
        const float h = Point2::Length(d) * 0.5f * bulge / 127.0f;
        sink->SagittaArc(st.pen, st.pen + d, h);
    }
    st.pen += d;
}

} // namespace

void ShxFont::RunTopGlyph(int index, ShxPenState &st, ShxStrokeSink *sink) const
{
    if (!m_table || index < 0 || index >= m_table->glyphs.size())
        return;
    // One slot for each depth from 0 to MaxCallDepth, naming the glyphs now running.
    int active[MaxCallDepth + 1];
    int budget = MaxCommandsPerGlyph;
    RunGlyph(index, st, sink, 0, active, budget);
}

// Reads commands byte by byte and calls itself for code 7. Caller and called glyph share st, so
// pen position, pen state, vector scale and stack carry back to the caller.
bool ShxFont::RunGlyph(int index, ShxPenState &st, ShxStrokeSink *sink, int depth, int *active,
                       int &budget) const
{
    const ShxGlyph &g = m_table->glyphs[index];
    const uchar *b = reinterpret_cast<const uchar *>(g.bytes.constData());
    // The stated length may exceed the bytes present or be negative; the loop must stay within the
    // smaller.
    const int len = std::max(0, std::min<int>(g.length, g.bytes.size()));
    active[depth] = index;
    // Called glyphs start pen down as well, whatever the caller had set.
    st.penDown = true;
    bool skip = false;

    int i = 0;
    while (i < len) {
        // The top glyph's own commands always run; the budget bounds what calls add.
        if (depth > 0 && --budget < 0)
            return false;
        const int cmd = b[i++];
        // Code 14 suppresses the next command only. That command must still consume its operands,
        // or they would be run as commands: in 14, 3, 2 the divisor 2 is read but not applied.
        const bool act = !skip;
        skip = false;
        switch (cmd) {
        // Does not end the glyph; the loop runs on to len.
        case 0:
            break;
        case 1:
            if (act)
                st.penDown = true;
            break;
        case 2:
            if (act)
                st.penDown = false;
            break;
        case 3:
            if (i < len) {
                const int n = b[i++];
                // A divisor of 0 would make every later coordinate infinite: ignored.
                if (act && n != 0)
                    st.vectorScale /= float(n);
            }
            break;
        case 4:
            if (i < len) {
                // Bounded so that displacements stay finite.
                const float v = st.vectorScale * float(b[i++]);
                // A product over the limit is dropped and the old scale kept, not clamped.
                if (act && v <= MaxVectorScale)
                    st.vectorScale = v;
            }
            break;
        case 5:
            if (act && st.stack.size() < MaxStackDepth)
                st.stack.append(st.pen);
            break;
        case 6:
            if (act && !st.stack.isEmpty())
                st.pen = st.stack.takeLast();
            break;
        case 7:
            if (i < len) {
                const int sub = GlyphIndex(b[i++]);
                // Refuses a glyph already in the chain of callers, which would recurse; calling
                // the same glyph twice in a row is fine. The depth test also keeps active within
                // its bounds.
                if (!act || sub < 0 || depth >= MaxCallDepth
                    || std::find(active, active + depth + 1, sub) != active + depth + 1)
                    break;
                // An exhausted budget unwinds every called glyph, while the top glyph carries on
                // with its own commands.
                if (!RunGlyph(sub, st, sink, depth + 1, active, budget) && depth > 0)
                    return false;
            }
            break;
        case 8: {
            Point2 d;
            if (i + 2 <= len)
                d = Point2(Signed(b[i]), Signed(b[i + 1]));
            // With fewer than two operand bytes left this passes len and ends the loop, and the
            // displacement stays zero.
            i += 2;
            if (act)
                Move(st, d * st.vectorScale, sink);
            break;
        }
        case 9:
            // Pairs up to a (0, 0) terminator, which is consumed. A preceding code 14 suppresses
            // the whole run.
            while (i + 2 <= len) {
                const float dx = Signed(b[i]), dy = Signed(b[i + 1]);
                i += 2;
                if (dx == 0.0f && dy == 0.0f)
                    break;
                if (act)
                    Move(st, Point2(dx, dy) * st.vectorScale, sink);
            }
            break;
        case 10:
            if (i + 2 <= len) {
                if (act)
                    OctantArc(st, b[i], b[i + 1], sink);
                i += 2;
            }
            break;
        case 11:
            if (i + 5 <= len) {
                if (act)
                    FractionalArc(st, b + i, sink);
                i += 5;
            }
            break;
        case 12:
            if (i + 3 <= len) {
                if (act)
                    BulgeArc(st, Signed(b[i]), Signed(b[i + 1]), Signed(b[i + 2]), sink);
                i += 3;
            }
            break;
        case 13:
            while (i + 2 <= len) {
                const float dx = Signed(b[i]), dy = Signed(b[i + 1]);
                // The terminator is a pair without a bulge byte, so it must be recognised before
                // the third byte is required.
                if (dx == 0.0f && dy == 0.0f) {
                    i += 2;
                    break;
                }
                if (i + 3 > len)
                    break;
                if (act)
                    BulgeArc(st, dx, dy, Signed(b[i + 2]), sink);
                i += 3;
            }
            break;
        case 14:
            skip = true;
            break;
        default:
            // The high four bits are the length, the low four the direction: 0x34 moves 3 units
            // straight up, times the vector scale.
            if (act)
                Move(st, kDirections[cmd & 15] * float(cmd >> 4) * st.vectorScale, sink);
            break;
        }
    }
    return true;
}

void ShxFont::DrawGlyph(int index, ShxStrokeSink *sink)
{
    // Runs on the font's own state, so the pen stays where the glyph ended and the next call
    // continues from there.
    RunTopGlyph(index, m_state, sink);
}
