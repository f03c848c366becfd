/*
 * Turns a scrambled job file into one group of paths. The import derives a key from the data,
 * unscrambles a private copy, tests its first two bytes and then walks the commands once from
 * front to back. RdByteReader hands out bytes and packed numbers, while RdReader keeps the pen
 * position and the path being built. Colour records fill layerColours and a layer switch looks its
 * colour up there, so a record counts only for switches that come after it.
 */
#include "translators/dsp/RDTranslator.h"

#include "core/base/DspScramble.h"
#include "core/document/LayerTables.h"
#include "core/document/PaletteMatch.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathShape.h"

#include <QByteArray>
#include <QCoreApplication>

#include <climits>
#include <memory>

void RdByteReader::Clear()
{
    data = nullptr;
    size = 0;
    position = 0;
}

// The bytes are borrowed, not copied, so the buffer has to outlive the reader.
void RdByteReader::Init(const quint8 *bytes, qint32 count)
{
    data = bytes;
    size = count;
    position = 0;
}

quint8 RdByteReader::ReadByte()
{
    return position < size ? data[position++] : 0;
}

// The sum is made in 64 bits so that a large n cannot wrap round, and an offset before the start
// gives 0 as well.
quint8 RdByteReader::PeekByte(int n) const
{
    const qint64 at = qint64(position) + n;
    return at >= 0 && at < size ? data[at] : 0;
}

// Example: 00 00 00 07 68 gives 7 * 128 + 104 = 1000. Five groups make 35 bits, so the top three
// bits of the first group are shifted out, and 0F 7F 7F 7F 7F gives -1.
qint32 RdByteReader::ReadAbs()
{
    quint32 v = 0;
    for (int i = 0; i < 5; ++i)
        v = (v << 7) | (ReadByte() & 0x7F);
    return qint32(v);
}

// Bit 13 is the sign: 7F 7F is 0x3FFF, less 0x4000 is -1. The range is -8192 to 8191.
qint16 RdByteReader::ReadRel()
{
    const int a = ReadByte() & 0x7F, b = ReadByte() & 0x7F;
    int v = (a << 7) | b;
    if (v & 0x2000)
        v -= 0x4000;
    return qint16(v);
}

namespace {

class RdReader
{
public:
    RdReader(std::map<quint8, QRgb> &colours) : colours(colours), group(new GroupShape)
    {
        StartPath(CutSettingForLayer(0, false));
    }

    // Adds a vertex but no segment, so several moves within one section make separate strokes of
    // the same path.
    void MoveTo(qint32 nx, qint32 ny)
    {
        x = nx;
        y = ny;
        Append();
    }
    void CutTo(qint32 nx, qint32 ny)
    {
        // A line needs a start vertex; when no move came first in this path, the origin serves.
        if (path->verts.isEmpty()) {
            x = y = 0;
            Append();
        }
        x = nx;
        y = ny;
        // Taken before the append: after one move the first cut joins vertices 0 and 1, the next
        // one 1 and 2.
        const int from = path->verts.size() - 1;
        Append();
        AppendOutlinePrim(*path, PRIM_LINE, from, from + 1);
    }
    // The old path is filed before the new one starts. A layer without a recorded colour, or
    // without a palette match, goes to layer 0.
    void SwitchLayer(quint8 layer)
    {
        FinishPath();
        int index = -1;
        const auto it = colours.find(layer);
        if (it != colours.end())
            index = FindClosestPaletteIndex(QColor::fromRgb(it->second), true);
        StartPath(CutSettingForLayer(index < 0 ? 0 : index, false));
    }
    // Hands the group to the caller, or gives null when nothing was cut. The children were added
    // with false, so the group is refreshed once here.
    Shape *Finish()
    {
        FinishPath();
        if (!group->FirstChild())
            return nullptr;
        group->InvalidateAll();
        return group.release();
    }

    qint32 x = 0, y = 0;

private:
    void StartPath(CutSetting *cut)
    {
        path.reset(new PathShape);
        path->cutSetting = cut;
    }
    // A path that holds only moves has no segments and is dropped by the reset; a filed one has
    // been released to the group before that.
    void FinishPath()
    {
        if (path && !path->prims.isEmpty()) {
            path->MarkOutlineDirty();
            group->AddChild(path.release(), false);
        }
        path.reset();
    }
    void Append()
    {
        // File coordinates are thousandths of a design unit: 25400 becomes 25.4.
        path->verts.Writable().append(PowerFactorVert(Point2(float(x) / 1000.0f, float(y) / 1000.0f)));
    }

    std::map<quint8, QRgb> &colours;
    std::unique_ptr<GroupShape> group;
    std::unique_ptr<PathShape> path;
};

} // namespace

Shape *RDTranslator::Import(const char *data, qint64 length)
{
    if (!data || length <= 0)
        return nullptr;
    // The byte reader counts in 32 bits, so longer data is cut off at INT_MAX.
    const qint32 count = qint32(qMin<qint64>(length, INT_MAX));
    const quint8 key = RuidaFileKey(data, length);
    QByteArray plain(data, count);
    RuidaUnscrambleAll(plain, key);

    // A job begins with its start command and how the job is placed (0x00, or 0x10 to 0x12
    // for absolute, user origin and current position); the key makes any first byte the
    // start command, so the second byte tells a job file from other bytes.
    const quint8 placement = count > 1 ? quint8(plain.at(1)) : 0xFF;
    if (quint8(plain.at(0)) != RuidaJobStartCode
        || !(placement == 0x00 || (placement >= 0x10 && placement <= 0x12))) {
        AskYesNo(QCoreApplication::translate("RDTranslator", "Ruida import"),
                 QCoreApplication::translate("RDTranslator",
                                             "This is not a Ruida job file: it does not begin "
                                             "with a job's start record."),
                 false, false);
        return nullptr;
    }

    RdByteReader in;
    in.Init(reinterpret_cast<const quint8 *>(plain.constData()), count);
    layerColours.clear();
    RdReader reader(layerColours);
    int leftOut = 0;
    while (!in.AtEnd()) {
        const quint8 command = in.ReadByte();
        if (command & 0x80) {
            // 0x88..0x8B move, 0xA8..0xAB cut: absolute x y, relative dx dy, dx only, dy only.
            if ((command & 0xDC) == 0x88) {
                // The mask 0xDC ignores bit 0x20 (cut) and the two low bits (form of the
                // operands), so 0xA9 also matches 0x88. The 64-bit sums let the range check below
                // see a step that would overflow.
                qint64 nx = reader.x, ny = reader.y;
                switch (command & 0x03) {
                case 0:
                    nx = in.ReadAbs();
                    ny = in.ReadAbs();
                    break;
                case 1:
                    nx += in.ReadRel();
                    ny += in.ReadRel();
                    break;
                case 2:
                    nx += in.ReadRel();
                    break;
                default:
                    ny += in.ReadRel();
                    break;
                }
                // A relative step past the coordinate range is left out.
                if (nx < INT_MIN || nx > INT_MAX || ny < INT_MIN || ny > INT_MAX)
                    ++leftOut;
                else if (command & 0x20)
                    reader.CutTo(qint32(nx), qint32(ny));
                else
                    reader.MoveTo(qint32(nx), qint32(ny));
            }
            switch (command) {
            case 0xCA:
                // The second byte is only peeked at, so an unrecognised one stays for the skipping
                // loop below.
                if (in.PeekByte(0) == 0x06) {
                    in.ReadByte();
                    const quint8 layer = in.ReadByte();
                    const quint32 c = quint32(in.ReadAbs());
                    // Red is in the low byte: 0x0000FF is pure red.
                    layerColours[layer] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
                } else if (in.PeekByte(0) == 0x02) {
                    in.ReadByte();
                    reader.SwitchLayer(in.ReadByte());
                }
                break;
            default:
                break;
            }
        }
        // Parameters of unknown commands and any left over.
        while (!in.AtEnd() && !(in.PeekByte(0) & 0x80))
            in.ReadByte();
    }
    if (leftOut > 0)
        AskYesNo(QCoreApplication::translate("RDTranslator", "Ruida import"),
                 MovesLeftOutNote(leftOut), false, false);
    return reader.Finish();
}
