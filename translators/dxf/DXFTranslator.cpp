/*
 * Reads text DXF drawings into a group of shapes and hands exports to DxfR12Exporter. Both import
 * entries wrap their source in an ImportStream for Read, which indexes the sections in one pass
 * and then seeks to each in a fixed order, whatever their order in the file. The readers work on
 * pairs of a code line and a value line, and an entity reader stops in front of the next code 0,
 * which its section loop then takes. Header, layers and blocks leave their results in members that
 * the entities use. Damage, limits and entities left out are collected on the way and reported at
 * the end; a damaged file gives no artwork.
 */
#include "translators/dxf/DXFTranslator.h"
#include "translators/dxf/DxfR12Exporter.h"

#include "core/base/FileRead.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/AskYesNo.h"
#include "translators/ImportProgress.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/vector/ShapeJoiner.h"
#include "translators/ImportStream.h"
#include "translators/dxf/DxfLimits.h"
#include "translators/dxf/DxfValues_p.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

// Indexed directly by colour number, so the order of the entries is their meaning. Users have to
// bring the number into 0 to 255 first: ReadLayer negates negative ones and tests the upper end,
// ApplyCommonCode raises negative ones to 0 and skips those from 256.
const AciColour AciColorTable[256] = {
    {0, 0, 0}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255},
    {255, 0, 255}, {0, 0, 0}, {65, 65, 65}, {128, 128, 128}, {255, 0, 0}, {255, 170, 170},
    {189, 0, 0}, {189, 126, 126}, {129, 0, 0}, {129, 86, 86}, {104, 0, 0}, {104, 69, 69},
    {79, 0, 0}, {79, 53, 53}, {255, 63, 0}, {255, 191, 170}, {189, 46, 0}, {189, 141, 126},
    {129, 31, 0}, {129, 96, 86}, {104, 25, 0}, {104, 78, 69}, {79, 19, 0}, {79, 59, 53},
    {255, 127, 0}, {255, 212, 170}, {189, 94, 0}, {189, 157, 126}, {129, 64, 0}, {129, 107, 86},
    {104, 52, 0}, {104, 86, 69}, {79, 39, 0}, {79, 66, 53}, {255, 191, 0}, {255, 234, 170},
    {189, 141, 0}, {189, 173, 126}, {129, 96, 0}, {129, 118, 86}, {104, 78, 0}, {104, 95, 69},
    {79, 59, 0}, {79, 73, 53}, {255, 255, 0}, {255, 255, 170}, {189, 189, 0}, {189, 189, 126},
    {129, 129, 0}, {129, 129, 86}, {104, 104, 0}, {104, 104, 69}, {79, 79, 0}, {79, 79, 53},
    {191, 255, 0}, {234, 255, 170}, {141, 189, 0}, {173, 189, 126}, {96, 129, 0}, {118, 129, 86},
    {78, 104, 0}, {95, 104, 69}, {59, 79, 0}, {73, 79, 53}, {127, 255, 0}, {212, 255, 170},
    {94, 189, 0}, {157, 189, 126}, {64, 129, 0}, {107, 129, 86}, {52, 104, 0}, {86, 104, 69},
    {39, 79, 0}, {66, 79, 53}, {63, 255, 0}, {191, 255, 170}, {46, 189, 0}, {141, 189, 126},
    {31, 129, 0}, {96, 129, 86}, {25, 104, 0}, {78, 104, 69}, {19, 79, 0}, {59, 79, 53},
    {0, 255, 0}, {170, 255, 170}, {0, 189, 0}, {126, 189, 126}, {0, 129, 0}, {86, 129, 86},
    {0, 104, 0}, {69, 104, 69}, {0, 79, 0}, {53, 79, 53}, {0, 255, 63}, {170, 255, 191},
    {0, 189, 46}, {126, 189, 141}, {0, 129, 31}, {86, 129, 96}, {0, 104, 25}, {69, 104, 78},
    {0, 79, 19}, {53, 79, 59}, {0, 255, 127}, {170, 255, 212}, {0, 189, 94}, {126, 189, 157},
    {0, 129, 64}, {86, 129, 107}, {0, 104, 52}, {69, 104, 86}, {0, 79, 39}, {53, 79, 66},
    {0, 255, 191}, {170, 255, 234}, {0, 189, 141}, {126, 189, 173}, {0, 129, 96}, {86, 129, 118},
    {0, 104, 78}, {69, 104, 95}, {0, 79, 59}, {53, 79, 73}, {0, 255, 255}, {170, 255, 255},
    {0, 189, 189}, {126, 189, 189}, {0, 129, 129}, {86, 129, 129}, {0, 104, 104}, {69, 104, 104},
    {0, 79, 79}, {53, 79, 79}, {0, 191, 255}, {170, 234, 255}, {0, 141, 189}, {126, 173, 189},
    {0, 96, 129}, {86, 118, 129}, {0, 78, 104}, {69, 95, 104}, {0, 59, 79}, {53, 73, 79},
    {0, 127, 255}, {170, 212, 255}, {0, 94, 189}, {126, 157, 189}, {0, 64, 129}, {86, 107, 129},
    {0, 52, 104}, {69, 86, 104}, {0, 39, 79}, {53, 66, 79}, {0, 63, 255}, {170, 191, 255},
    {0, 46, 189}, {126, 141, 189}, {0, 31, 129}, {86, 96, 129}, {0, 25, 104}, {69, 78, 104},
    {0, 19, 79}, {53, 59, 79}, {0, 0, 255}, {170, 170, 255}, {0, 0, 189}, {126, 126, 189},
    {0, 0, 129}, {86, 86, 129}, {0, 0, 104}, {69, 69, 104}, {0, 0, 79}, {53, 53, 79},
    {63, 0, 255}, {191, 170, 255}, {46, 0, 189}, {141, 126, 189}, {31, 0, 129}, {96, 86, 129},
    {25, 0, 104}, {78, 69, 104}, {19, 0, 79}, {59, 53, 79}, {127, 0, 255}, {212, 170, 255},
    {94, 0, 189}, {157, 126, 189}, {64, 0, 129}, {107, 86, 129}, {52, 0, 104}, {86, 69, 104},
    {39, 0, 79}, {66, 53, 79}, {191, 0, 255}, {234, 170, 255}, {141, 0, 189}, {173, 126, 189},
    {96, 0, 129}, {118, 86, 129}, {78, 0, 104}, {95, 69, 104}, {59, 0, 79}, {73, 53, 79},
    {255, 0, 255}, {255, 170, 255}, {189, 0, 189}, {189, 126, 189}, {129, 0, 129}, {129, 86, 129},
    {104, 0, 104}, {104, 69, 104}, {79, 0, 79}, {79, 53, 79}, {255, 0, 191}, {255, 170, 234},
    {189, 0, 141}, {189, 126, 173}, {129, 0, 96}, {129, 86, 118}, {104, 0, 78}, {104, 69, 95},
    {79, 0, 59}, {79, 53, 73}, {255, 0, 127}, {255, 170, 212}, {189, 0, 94}, {189, 126, 157},
    {129, 0, 64}, {129, 86, 107}, {104, 0, 52}, {104, 69, 86}, {79, 0, 39}, {79, 53, 66},
    {255, 0, 63}, {255, 170, 191}, {189, 0, 46}, {189, 126, 141}, {129, 0, 31}, {129, 86, 96},
    {104, 0, 25}, {104, 69, 78}, {79, 0, 19}, {79, 53, 59}, {51, 51, 51}, {80, 80, 80},
    {105, 105, 105}, {130, 130, 130}, {190, 190, 190}, {255, 255, 255},
};

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Trims in place without a new allocation.
void TrimInPlace(QByteArray &b)
{
    // The tail goes first, so the removal at the front moves fewer bytes. For a value of blanks
    // only, end reaches 0, start stays 0, and the truncation empties it.
    int end = b.size();
    while (end > 0 && IsBlank(b.at(end - 1)))
        --end;
    int start = 0;
    while (start < end && IsBlank(b.at(start)))
        ++start;
    if (end < b.size())
        b.truncate(end);
    if (start > 0)
        b.remove(0, start);
}

// A decimal group code, surrounding blanks allowed.
bool ParseCode(const char *p, const char *e, int &code)
{
    // Works on a pointer range, so PeekCode can parse a line inside the stream's buffer without
    // copying it.
    while (p < e && IsBlank(*p))
        ++p;
    while (e > p && IsBlank(e[-1]))
        --e;
    bool negative = false;
    if (p < e && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    // An empty line or a lone sign is no code.
    if (p == e)
        return false;
    qint64 v = 0;
    for (; p < e; ++p) {
        // The bound is tested before the next digit is added, so the largest result is 100000000 *
        // 10 + 9, which still fits an int.
        if (*p < '0' || *p > '9' || v > 100000000)
            return false;
        v = v * 10 + (*p - '0');
    }
    code = int(negative ? -v : v);
    return true;
}

bool ParseCode(const QByteArray &b, int &code)
{
    return ParseCode(b.constData(), b.constData() + b.size(), code);
}

// The sections an import reads, in the order it reads them.
const char *const kSections[] = {"HEADER", "TABLES", "OBJECTS", "BLOCKS", "ENTITIES"};

} // namespace

DxfBlock::~DxfBlock() = default;

DXFTranslator::DXFTranslator()
    : insertCopyLimit(kDxfMaxInsertCopies), dashLimit(kDxfMaxDashesPerLine)
{
}

DXFTranslator::~DXFTranslator()
{
    // Placeholders belong to block groups, which go with the blocks.
    pendingInserts.clear();
    blocks.clear();
    openBlock.reset();
}

// Factors to millimetres: with code 4, two drawing units are 50.8. These are not the codes of
// $INSUNITS in ReadHeader, where 1 stands for 25.4 and 4 for 1.0. Any other code leaves lengths as
// they are.
float DXFTranslator::UnitScaleOf(int code)
{
    switch (code) {
    case 1: return 10.0f;
    case 2: return 1000.0f;
    case 3: return 0.0254f;
    case 4: return 25.4f;
    case 5: return 304.8f;
    case 6: return 1000000.0f;
    default: return 1.0f;
    }
}

qint64 DXFTranslator::Mark() const
{
    return stream->Position();
}

// When the seek fails, the data is taken to end where the stream stands, so later reads stop
// instead of reading pairs from a wrong place.
void DXFTranslator::Rewind(qint64 mark)
{
    if (!stream->Seek(mark))
        dataEnd = std::min(dataEnd, stream->Position());
}

bool DXFTranslator::NextLine(QByteArray &buffer)
{
    // Reserved storage survives resize(0): no allocation per line.
    if (buffer.capacity() < 128)
        buffer.reserve(128);
    // Kept from before the read: if the line proves too long, this is where it starts.
    const qint64 at = stream->Position();
    if (at >= dataEnd) {
        buffer.resize(0);
        return false;
    }
    switch (stream->ReadLine(buffer, kDxfMaxLineBytes)) {
    case ImportStream::Line::Ended:
        return true;
    case ImportStream::Line::AtEnd:
        return false;
    case ImportStream::Line::TooLong:
        break;
    }
    // Everything from the long line on is treated as not there. Only the first such place is kept,
    // and Read decides whether it did any harm.
    dataEnd = at;
    if (longLineAt < 0)
        longLineAt = at;
    return false;
}

// One pair is a code line and a value line. False means the end of the data or a line that is no
// code; the section loops treat both as a section that breaks off.
bool DXFTranslator::ReadPair(int &code, QByteArray &value)
{
    if (!NextLine(codeLine) || !ParseCode(codeLine, code))
        return false;
    if (!NextLine(value))
        return false;
    TrimInPlace(value);
    // Nothing after the end of the drawing is read.
    if (code == 0 && value == "EOF")
        dataEnd = std::min(dataEnd, stream->Position());
    return true;
}

// Looks at the next code line without taking it, so a following ReadPair returns that same pair.
bool DXFTranslator::PeekCode(int &code)
{
    if (stream->Position() >= dataEnd)
        return false;
    const char *text = nullptr;
    qint64 length = 0;
    return stream->PeekLine(text, length, kDxfMaxLineBytes) == ImportStream::Line::Ended
           && ParseCode(text, text + length, code);
}

// Ends in front of a code 0 and leaves it in the stream. That pair names the next entity, and the
// section loop has to find it; taking it here would lose the entity.
bool DXFTranslator::NextEntityPair(int &code, QByteArray &value)
{
    return PeekCode(code) && code != 0 && ReadPair(code, value);
}

// Handles the pairs before the first code 10 itself, as common properties, and returns that 10 and
// everything after it. The flag belongs to the caller, must start false and has to be kept between
// calls. Common codes that come later reach the caller, which is why ReadDimension passes its
// default case to ApplyCommonCode.
bool DXFTranslator::NextGeometryPair(int &code, QByteArray &value, bool &geometry)
{
    while (NextEntityPair(code, value)) {
        if (code == 10)
            geometry = true;
        if (geometry)
            return true;
        ApplyCommonCode(code, value);
    }
    return false;
}

void DXFTranslator::IndexSections()
{
    // The first "0 SECTION" pair followed by "2 name" of each: where the pass from the start
    // of the data that every section search made finds it.
    sectionStart.clear();
    int code = 0;
    QByteArray value;
    // The pass ends as soon as all the wanted sections are found, so what follows the last of them
    // is not read here.
    while (sectionStart.size() < std::size(kSections) && ReadPair(code, value)) {
        if (code != 0 || value != "SECTION")
            continue;
        if (!ReadPair(code, value))
            return;
        // The first section of a name wins. The mark lies behind the name pair, at the first pair
        // of the contents.
        if (code == 2 && !sectionStart.count(value)
            && std::any_of(std::begin(kSections), std::end(kSections),
                           [&](const char *name) { return value == name; }))
            sectionStart[value] = Mark();
    }
}

// Leaves the stream at the section's first pair. False when the file has no such section or the
// stream could not get back to it.
bool DXFTranslator::FindSection(const char *name)
{
    const auto it = sectionStart.find(QByteArray(name));
    if (it == sectionStart.end())
        return false;
    Rewind(it->second);
    return Mark() == it->second;
}

void DXFTranslator::NoteDamage()
{
    damaged = true;
}

// Each text appears once however often its limit is met, on a line of its own.
void DXFTranslator::NoteLimit(const QString &text)
{
    if (!warning.contains(text))
        warning += (warning.isEmpty() ? QString() : QStringLiteral("\n")) + text;
}

// Bounds both the number of kinds and the counts. Once the map holds kDxfMaxLeftOutKinds entries,
// a new kind is counted under the empty key, which the report calls "other kinds". A sum that
// would pass INT_MAX stays at INT_MAX.
void DXFTranslator::CountLeftOut(std::map<QByteArray, int> &counts, const QByteArray &kind, int n)
{
    auto it = counts.find(kind);
    if (it == counts.end())
        it = counts.emplace(counts.size() < kDxfMaxLeftOutKinds ? kind : QByteArray(), 0).first;
    it->second = n > INT_MAX - it->second ? INT_MAX : it->second + n;
}

void DXFTranslator::NoteLeftOut(const char *kind)
{
    // An entity of a block counts once per copy that is placed.
    if (inBlock) {
        if (openBlock)
            CountLeftOut(openBlock->leftOut, QByteArray(kind), 1);
        return;
    }
    CountLeftOut(leftOut, QByteArray(kind), 1);
}

// Writes for example "3 HATCH, 2 REGION" into the warning. The empty key sorts first in the map,
// so it is skipped in the loop and added last. The counts are cleared, so a second call adds
// nothing.
void DXFTranslator::ReportLeftOut()
{
    if (leftOut.empty())
        return;
    QStringList kinds;
    for (const auto &entry : leftOut)
        if (!entry.first.isEmpty())
            kinds << QStringLiteral("%1 %2").arg(entry.second).arg(QString::fromLatin1(entry.first));
    const auto rest = leftOut.find(QByteArray());
    if (rest != leftOut.end())
        kinds << QCoreApplication::translate("DXFTranslator", "%1 of other kinds").arg(rest->second);
    NoteLimit(QCoreApplication::translate("DXFTranslator", "Entities not imported: %1.").arg(kinds.join(QStringLiteral(", "))));
    leftOut.clear();
}

Shape *DXFTranslator::Import(const char *data, qint64 length)
{
    ImportStream in(data, length);
    return Read(in);
}

Shape *DXFTranslator::ImportFrom(QIODevice &device)
{
    ImportStream in(device);
    return Read(in);
}

// The result belongs to the caller. Null comes with an error text for unreadable or damaged files,
// and without one for empty input, a cancelled import or a drawing with no shapes.
Shape *DXFTranslator::Read(ImportStream &in)
{
    warning.clear();
    leftOut.clear();
    error.clear();
    damaged = false;
    if (in.AtEnd() && !in.Failed())
        return nullptr;
    const Prefs *prefs = Prefs::Singleton();
    // Set before the header is read, because $INSUNITS may replace unitScale there when detection
    // is on.
    SetUnits(prefs ? prefs->DXFUnits : 0);
    autoDetectUnits = prefs ? prefs->DXFAutoDetectUnits : true;
    // Clears the member on every return; it points to a stream that belongs to the caller and
    // would dangle otherwise.
    struct StreamScope
    {
        DXFTranslator *reader;
        ~StreamScope() { reader->stream = nullptr; }
    } scope{this};
    stream = &in;
    dataEnd = std::numeric_limits<qint64>::max();
    longLineAt = -1;
    // Lets the long-line message count bytes from where the data began.
    const qint64 origin = in.Position();

    static const char binaryMark[] = "AutoCAD Binary DXF";
    // The size less one leaves out the terminating zero, so 18 characters are compared, and only
    // once that many are buffered.
    if (in.Ensure(sizeof(binaryMark) - 1) >= qint64(sizeof(binaryMark) - 1)
        && std::memcmp(in.Here(), binaryMark, sizeof(binaryMark) - 1) == 0) {
        error = QCoreApplication::translate("DXFTranslator", "The file is a binary DXF file. Only DXF files saved as text can be "
                   "imported.");
        AskYesNo(QCoreApplication::translate("DXFTranslator", "Error reading DXF"), error, false, false);
        return nullptr;
    }
    IndexSections();

    QString damagedSection;
    // Follows kSections, not the file: layers and styles are known before the blocks that use
    // them, and blocks before the entities that place them. ENTITIES comes last and is read
    // separately below, after the inserts within blocks are resolved.
    for (const char *name : kSections) {
        if (std::strcmp(name, "ENTITIES") == 0)
            break;
        if (!FindSection(name))
            continue;
        qCDebug(lcKerfXpert) << "DXF section" << name;
        // Only the change from undamaged to damaged is noted, so the message names the first
        // section that broke off.
        const bool before = damaged;
        if (std::strcmp(name, "HEADER") == 0)
            ReadHeader();
        else if (std::strcmp(name, "TABLES") == 0)
            ReadTables();
        else if (std::strcmp(name, "OBJECTS") == 0)
            ReadObjects();
        else
            ReadEntities(true);
        if (damaged && !before)
            damagedSection = QString::fromLatin1(name);
    }
    if (openBlock) {
        // A block left open by a cut-short file is not stored.
        DropPendingIn(openBlock->group.get());
        currentGroup = nullptr;
        openBlock.reset();
        inBlock = false;
    }
    // Runs when the whole BLOCKS section has been read, so an insert within a block may name a
    // block that is defined further down.
    ResolveBlockInserts();

    std::unique_ptr<GroupShape> result;
    if (FindSection("ENTITIES")) {
        qCDebug(lcKerfXpert) << "DXF section ENTITIES";
        result = std::make_unique<GroupShape>();
        currentGroup = result.get();
        const bool before = damaged;
        ReadEntities(false);
        if (damaged && !before)
            damagedSection = QStringLiteral("ENTITIES");
        currentGroup = nullptr;
    }
    for (auto &entry : pendingInserts)
        DropPending(entry.second);
    pendingInserts.clear();
    ReportLeftOut();

    // A line too long for a DXF after the drawing is no damage; one that cut it short is.
    const bool cutByLongLine = longLineAt >= 0 && (damaged || !result || !result->FirstChild());
    // A long line counts as damage only if a section broke off or no shape came out. One that
    // follows a complete drawing is ignored.
    if (in.Failed() || damaged || cutByLongLine) {
        result.reset();
        ClearShapeColors();
        // The user stopped it: no error to show.
        if (progress && progress->Cancelled())
            return nullptr;
        // The order matters: a failed device or a long line also makes a section break off, so
        // these closer causes are tested before the general message.
        if (in.Failed())
            error = QCoreApplication::translate("DXFTranslator", "The file could not be read to its end: %1").arg(in.ErrorString());
        else if (cutByLongLine)
            error = QCoreApplication::translate("DXFTranslator", "The file is damaged or no DXF text: the line at byte %1 is longer than %2.")
                        .arg(longLineAt - origin)
                        .arg(ByteSizeText(kDxfMaxLineBytes));
        else
            error = QCoreApplication::translate("DXFTranslator", "The file is damaged or incomplete: its %1 section does not end.")
                        .arg(damagedSection);
        AskYesNo(QCoreApplication::translate("DXFTranslator", "Error reading DXF"), error, false, false);
        return nullptr;
    }
    // Nothing was drawn, but notes on what was left out are still shown, as they may explain why.
    if (!result || !result->FirstChild()) {
        ClearShapeColors();
        if (!warning.isEmpty())
            AskYesNo(QCoreApplication::translate("DXFTranslator", "DXF import"), warning, false, false);
        return nullptr;
    }

    const Point2 mirror = prefs ? prefs->MirrorPoint(Point2(1.0f, 1.0f)) : Point2(1.0f, 1.0f);
    // Has to come before the joining, which only connects paths with the same cut setting.
    AssignLayersByColor();
    if (prefs && prefs->DXFAutoClose > 0.0f)
        AutoCloseShapes(result.get());
    // Mirroring changes only the group's transform. The shapes were linked without notification,
    // so the calls after it refresh the group once for all of them.
    XForm xf = result->xform;
    XForm::Scale(xf, mirror);
    result->SetXForm(xf);
    result->SetPlacementMarks();
    result->MarkChanged();
    result->InvalidateChildren();
    result->NotifyOwner();
    if (!warning.isEmpty())
        AskYesNo(QCoreApplication::translate("DXFTranslator", "DXF import"), warning, false, false);
    return result.release();
}

// Code 9 names a variable and the pairs after it hold its values, so the last name seen tells what
// a 10, 20 or 70 belongs to.
void DXFTranslator::ReadHeader()
{
    int code = 0;
    QByteArray value, variable;
    bool ended = false;
    while (!ended && ReadPair(code, value)) {
        if (code == 9) {
            variable = value;
        } else if (code == 10 || code == 20) {
            const double v = DxfDouble(value);
            if (variable == "$EXTMIN")
                (code == 10 ? extMinX : extMinY) = v;
            else if (variable == "$EXTMAX")
                (code == 10 ? extMaxX : extMaxY) = v;
        } else if (code == 70 && variable == "$INSUNITS" && autoDetectUnits) {
            // A code that is not listed keeps the scale set from the preferences.
            switch (DxfInt(value)) {
            case 1: unitScale = 25.4f; break;
            case 2: unitScale = 304.8f; break;
            case 4: unitScale = 1.0f; break;
            case 5: unitScale = 10.0f; break;
            case 6: unitScale = 1000.0f; break;
            case 7: unitScale = 1000000.0f; break;
            case 8: unitScale = 0.0000254f; break; // microinches
            default: break;
            }
        } else if (code == 0 && value == "ENDSEC") {
            ended = true;
        }
    }
    if (!ended)
        NoteDamage();
    // Extents that are reversed or wider than 1e8 are dropped as a whole. A minimum of 1e20 with a
    // maximum of -1e20, for example, leaves all four at 0.
    if (extMinX > extMaxX || extMinY > extMaxY || extMaxX - extMinX > 1e8
        || extMaxY - extMinY > 1e8)
        extMinX = extMinY = extMaxX = extMaxY = 0.0;
}

// Pairs with other codes between the table entries are passed over. Leaving the loop without an
// ENDSEC means that the file broke off.
void DXFTranslator::ReadTables()
{
    int code = 0;
    QByteArray value;
    while (ReadPair(code, value)) {
        if (code != 0)
            continue;
        qCDebug(lcKerfXpert) << value;
        if (value == "LAYER")
            ReadLayer();
        else if (value == "STYLE")
            ReadTextStyle();
        else if (value == "LTYPE")
            ReadLineType();
        else if (value == "ENDSEC")
            return;
        else if (DebugLogging)
            qCDebug(lcKerfXpert) << "Unhandled entity:" << value;
    }
    NoteDamage();
}

void DXFTranslator::ReadLayer()
{
    DxfLayer layer;
    int code = 0;
    QByteArray value;
    while (NextEntityPair(code, value)) {
        switch (code) {
        case 2: layer.name = QString::fromUtf8(value); break;
        case 5: layer.handle = QString::fromUtf8(value); break;
        case 62: layer.colourIndex = DxfInt(value); break;
        case 70: layer.flags = DxfInt(value); break;
        case 420:
            layer.trueColour = DxfUInt(value);
            layer.hasTrueColour = true;
            break;
        default: break;
        }
    }
    // A negative colour number marks a layer that is switched off: -3 gives a hidden layer with
    // colour 3. INT_MIN has no positive counterpart and becomes INT_MAX.
    if (layer.colourIndex < 256) {
        if (layer.colourIndex < 0) {
            layer.visible = false;
            layer.colourIndex = layer.colourIndex == INT_MIN ? INT_MAX : -layer.colourIndex;
        }
        // A true colour wins over the number: 0xFF8000 gives 255, 128, 0. The test against 255
        // below is still needed, since -300 has become 300 by now.
        if (layer.hasTrueColour)
            layer.colour = QColor((layer.trueColour >> 16) & 0xff, (layer.trueColour >> 8) & 0xff,
                                  layer.trueColour & 0xff);
        else if (layer.colourIndex <= 255) {
            const AciColour &c = AciColorTable[layer.colourIndex];
            layer.colour = QColor(c.r, c.g, c.b);
        }
        qCDebug(lcKerfXpert) << "Layer:" << layer.name << "idx:" << layer.colourIndex << "RGB:"
                 << layer.colour.red() << layer.colour.green() << layer.colour.blue();
    } else {
        qCDebug(lcKerfXpert) << "layer color > 255";
    }
    // Layers are filed by their exact name, unlike text styles and line types, which are filed in
    // upper case. A later layer of the same name replaces the earlier one.
    layers[layer.name] = layer;
}

void DXFTranslator::ReadTextStyle()
{
    DxfTextStyle style;
    int code = 0;
    QByteArray value;
    while (NextEntityPair(code, value)) {
        switch (code) {
        case 2: style.name = QString::fromUtf8(value); break;
        case 3: style.fontFile = QString::fromUtf8(value); break;
        case 40: style.height = DxfFloat(value); break;
        case 41: style.widthFactor = DxfFloat(value); break;
        case 1000: style.fontFamily = QString::fromUtf8(value); break;
        default: break;
        }
    }
    if (!style.name.isEmpty())
        textStyles[style.name.toUpper()] = style;
}

void DXFTranslator::ReadLineType()
{
    DxfLineType type;
    int count = 0;
    int code = 0;
    QByteArray value;
    while (NextEntityPair(code, value)) {
        switch (code) {
        case 2: type.name = QString::fromUtf8(value); break;
        case 40: type.patternLength = DxfFloat(value); break;
        case 49: type.elements.push_back(DxfFloat(value)); break;
        case 73: count = DxfInt(value); break;
        default: break;
        }
    }
    // Count is what the file states, while elements holds what was really read, so the two can
    // differ. Types without a name, with fewer than two stated elements or without a positive
    // length are not kept.
    if (!type.name.isEmpty() && count > 1 && type.patternLength > 0.0f)
        lineTypes[type.name.toUpper()] = type;
}

// Collects two maps keyed by handle: from a dictionary to the object it names, and from a record
// to its text. Following one into the other leads from a dictionary to a text.
void DXFTranslator::ReadObjects()
{
    int code = 0;
    QByteArray value;
    while (ReadPair(code, value)) {
        if (code != 0)
            continue;
        if (value == "DICTIONARY")
            ReadDictionary();
        else if (value == "XRECORD")
            ReadXRecord();
        else if (value == "ENDSEC")
            return;
    }
    NoteDamage();
}

void DXFTranslator::ReadDictionary()
{
    QString handle;
    int code = 0;
    QByteArray value;
    while (NextEntityPair(code, value)) {
        if (code == 5) {
            handle = QString::fromUtf8(value);
        } else if (code == 3 && value == "ACAD_MTEXT_2008_RT") {
            // The object's handle is expected in the very next pair. Returning early does no harm,
            // as ReadObjects passes over the rest of the entity up to the next code 0.
            if (ReadPair(code, value) && code == 360 && !handle.isEmpty())
                mtextDictionaries[handle] = QString::fromUtf8(value);
            return;
        }
    }
}

void DXFTranslator::ReadXRecord()
{
    QString handle;
    int code = 0;
    QByteArray value;
    while (NextEntityPair(code, value)) {
        if (code == 5) {
            handle = QString::fromUtf8(value);
        } else if (code == 1) {
            // Only the first code 1 is used, and only if the handle came before it.
            if (!handle.isEmpty())
                xrecordTexts[handle] = QString::fromUtf8(value);
            return;
        }
    }
}

// Serves both BLOCKS and ENTITIES; the flag decides whether BLOCK and ENDBLK are acted on. ENDSEC
// is the only regular way out, so falling out of the loop marks the file as damaged.
void DXFTranslator::ReadEntities(bool blocksSection)
{
    int code = 0;
    QByteArray value;
    while (ReadPair(code, value)) {
        if (code != 0)
            continue;
        // Reset for each entity, because its layer or a code 60 may have hidden the one before.
        entityVisible = true;
        qCDebug(lcKerfXpert) << value;
        if (value == "ENDSEC") {
            return;
        } else if (value == "BLOCK") {
            if (blocksSection)
                BeginBlock();
        } else if (value == "ENDBLK") {
            if (blocksSection)
                EndBlock();
        } else if (value == "LWPOLYLINE") {
            ReadLwPolyline();
        } else if (value == "POLYLINE") {
            ReadPolyline();
        } else if (value == "LINE") {
            ReadLineEntity();
        } else if (value == "CIRCLE") {
            ReadCircle();
        } else if (value == "ELLIPSE") {
            ReadEllipse();
        } else if (value == "ARC") {
            ReadArc();
        } else if (value == "MTEXT") {
            ReadMText();
        } else if (value == "TEXT") {
            ReadText();
        } else if (value == "ATTRIB") {
            ReadAttrib();
        } else if (value == "DIMENSION") {
            ReadDimension();
        } else if (value == "SPLINE") {
            ReadSpline();
        } else if (value == "INSERT") {
            ReadInsert();
        } else {
            qCDebug(lcKerfXpert) << "Unhandled entity:" << value;
            // Parts of other entities and entities that draw nothing are not counted; nor
            // are the entities of the special blocks (paper space, dimension pictures).
            static const char *const quiet[] = {"ATTDEF", "SEQEND", "VERTEX", "VIEWPORT"};
            // In the BLOCKS section, entities outside an open block are special too, along with
            // those of blocks whose name starts with "*".
            const bool special = blocksSection && (!openBlock || openBlock->name.startsWith('*'));
            if (!special && !value.isEmpty()
                && std::none_of(std::begin(quiet), std::end(quiet),
                                [&](const char *q) { return value == q; }))
                NoteLeftOut(value.constData());
        }
    }
    NoteDamage();
}

// Acts on the pairs in file order: a layer sets the colour, and a 62 after it overrides that. An
// unknown layer name changes nothing.
void DXFTranslator::ApplyCommonCode(int code, const QByteArray &value)
{
    switch (code) {
    case 5:
        entityHandle = DxfHex(value);
        qCDebug(lcKerfXpert) << "  ID:" << value;
        break;
    case 8: {
        const auto it = layers.find(QString::fromUtf8(value));
        if (it != layers.end()) {
            currentLayer = it->second;
            currentColour = it->second.colour;
            entityVisible = it->second.visible;
        }
        break;
    }
    case 60:
        entityVisible = DxfInt(value) == 0;
        break;
    case 62: {
        const int n = DxfInt(value);
        // 256 is "by layer"; numbers beyond the table keep the colour as well.
        if (n >= 256)
            break;
        // Zero and negative numbers use entry 0.
        const AciColour &c = AciColorTable[qMax(n, 0)];
        currentColour = QColor(c.r, c.g, c.b, 255);
        break;
    }
    default:
        break;
    }
}

// Builds no shape. The pairs are still read for their common codes, since only a visible dimension
// is counted as left out.
void DXFTranslator::ReadDimension()
{
    int code = 0;
    QByteArray value, text, style, measurement;
    bool geometry = false;
    while (NextGeometryPair(code, value, geometry)) {
        switch (code) {
        case 1: text = value; break;
        case 3: style = value; break;
        case 42: measurement = value; break;
        case 10: case 11: case 20: case 21: case 70: case 71: case 72: break;
        default: ApplyCommonCode(code, value); break;
        }
    }
    // Dimensions are not drawn.
    if (entityVisible && !(inBlock && openBlock && openBlock->name.startsWith('*')))
        NoteLeftOut("DIMENSION");
}

// Starts a shape that EndShape must finish. The colour is remembered because further pairs may
// change currentColour before then, and the shape has to be unfiled under the colour it was filed
// with.
void DXFTranslator::BeginShape(Shape *shape)
{
    emitColour = currentColour;
    AddShapeColor(emitColour, shape);
}

// Settles who owns the shape: the current group takes it, or it is deleted here. It is dropped
// when the caller does not want it, when no group is open or when its bounds are not finite. In
// the last case of dropping, as in the others, it is unfiled first, so that no colour entry points
// to a deleted shape.
void DXFTranslator::EndShape(Shape *shape, bool keep)
{
    if (keep && currentGroup && FiniteBounds(shape)) {
        currentGroup->AddChild(shape, false);
        // A block's own shapes are never placed: only their copies are filed, by the tag
        // they keep, so a block dropped later leaves nothing filed behind.
        if (inBlock)
            RemoveShapeColor(emitColour, shape);
        return;
    }
    RemoveShapeColor(emitColour, shape);
    delete shape;
}

// Joins paths group by group. Nested groups are appended to the work list while it is walked,
// which replaces recursion and is why the loop counts by index instead of holding an iterator.
void DXFTranslator::AutoCloseShapes(GroupShape *result)
{
    const Prefs *prefs = Prefs::Singleton();
    const float tolerance = prefs ? prefs->DXFAutoClose : 0.0f;
    std::vector<GroupShape *> work{result};
    for (size_t w = 0; w < work.size(); ++w) {
        GroupShape *group = work[w];
        std::vector<Shape *> paths;
        for (Shape *child = group->FirstChild(); child;) {
            // Fetched first, since removing the child unlinks it from its siblings.
            Shape *next = GroupShape::NextSibling(child);
            if (child->Type() == Shape::Type_Path) {
                // The paths are out of the group from here on, and every one has to come back
                // through a batch.
                group->RemoveChild(child, false);
                paths.push_back(child);
            } else if (child->Type() == Shape::Type_Group) {
                work.push_back(static_cast<GroupShape *>(child));
            }
            child = next;
        }
        std::vector<bool> taken(paths.size(), false);
        for (size_t i = 0; i < paths.size(); ++i) {
            if (taken[i])
                continue;
            const CutSetting *setting = paths[i]->cutSetting;
            QVector<Shape *> batch;
            // Gathers the paths that share a cut setting. With settings A B A, the first batch is
            // paths 0 and 2, the second is path 1. Paths therefore end up behind the group's other
            // children, sorted by setting.
            for (size_t j = i; j < paths.size(); ++j)
                if (!taken[j] && paths[j]->cutSetting == setting) {
                    batch.append(paths[j]);
                    taken[j] = true;
                }
            ShapeJoiner joiner;
            joiner.undoable = false;
            joiner.tolerance = tolerance;
            joiner.SetShapes(batch);
            // When the joiner reports no success, the batch still holds the original paths and
            // they are put back as they were.
            if (joiner.Run())
                batch = joiner.result;
            for (Shape *shape : batch)
                if (shape)
                    group->AddChild(shape, false);
        }
        group->MarkChanged();
        group->InvalidateChildren();
        group->NotifyOwner();
    }
}

// The exporter is created anew for each call, so nothing of an earlier import or export enters the
// file.
bool DXFTranslator::Export(const std::vector<Shape *> &shapes, QIODevice *device)
{
    DxfR12Exporter exporter;
    return exporter.Export(shapes, device);
}
