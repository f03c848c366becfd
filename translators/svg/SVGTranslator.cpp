/*
 * Turns SVG data, plain or gzip-compressed, into one group of shapes in millimetres with y up.
 * Import unpacks and parses the bytes, gathers style sheets and ids in a first pass over the tree,
 * then works out the document's viewport and reads the elements recursively. In that second pass
 * ReadChildren hands each child to ReadElement, which settles visibility and clipping before
 * ReadDrawable picks the reader for the tag; results go into a group or, directly under a defs,
 * into the table of definitions. The recursion shares member state (viewport size, definition
 * mode, hidden flag, depth, the uses being expanded), so code that changes one of these for a
 * subtree must put it back afterwards. Shapes can also be filed in colour buckets by raw pointer,
 * so a shape that is dropped has to be unfiled before it is deleted.
 */
#include "translators/svg/SVGTranslator.h"

#include "translators/ImportProgress.h"

#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "translators/svg/SvgLimits.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

// Damaged also stands for a zlib that failed to start and for a stream that stops early. TooLarge
// is kept apart because Import words its message differently for it.
enum class InflateResult { Ok, Damaged, TooLarge };

// Inflates gzip data, refusing output beyond limit bytes.
InflateResult Inflate(const char *data, qint64 length, QByteArray &out, qint64 limit)
{
    // Zeroing the struct leaves the allocator hooks null, which makes zlib use its own, and gives
    // inflateInit2 an empty input to start from.
    z_stream zs = {};
    // 15 is the largest window (32 KB); adding 16 makes zlib accept a gzip header and trailer
    // only, not a bare zlib stream.
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return InflateResult::Damaged;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    // avail_in is 32 bits wide, so the length is capped at 2^31 - 1, the same cap Import puts on
    // its byte array.
    zs.avail_in = uInt(qMin<qint64>(length, 0x7fffffff));
    char chunk[65536];
    InflateResult result = InflateResult::Damaged;
    while (true) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof(chunk);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const int produced = int(sizeof(chunk) - zs.avail_out);
        // Tested before the append, so out never grows past limit. With a limit of 100000, a first
        // full chunk of 65536 is kept and a second one, which would make 131072, ends the loop as
        // TooLarge.
        if (out.size() + qint64(produced) > limit) {
            result = InflateResult::TooLarge;
            break;
        }
        out.append(chunk, produced);
        if (rc == Z_STREAM_END) {
            result = InflateResult::Ok;
            break;
        }
        if (produced == 0 && zs.avail_in == 0)
            break; // the stream ends before its end mark
    }
    // The loop is left only by break, so every outcome passes here and zlib's state is freed.
    inflateEnd(&zs);
    return result;
}

// The tag without its namespace prefix: "svg:rect" gives "rect", so files that prefix their SVG
// elements take the same branches as files that don't.
QString LocalName(const SvgElement &e)
{
    const QString name = e.tagName();
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// Looks at direct children only and returns a null element when there is no defs. ReadDefs and
// ReadChildren both rely on it to pick the same node, so that a defs read ahead is recognised and
// not read again.
SvgElement FirstDefs(const SvgElement &element)
{
    for (SvgElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        if (LocalName(child) == QLatin1String("defs"))
            return child;
    return SvgElement();
}

// Counts the shapes that are not groups, at any depth: a group of two paths and a subgroup of
// three gives 5, an empty group 0. ReadUseTarget measures its copies with it.
int CountLeaves(const Shape *shape)
{
    if (shape->Type() != Shape::Type_Group)
        return 1;
    int n = 0;
    const auto *g = static_cast<const GroupShape *>(shape);
    for (const Shape *c = g->FirstChild(); c; c = GroupShape::NextSibling(c))
        n += CountLeaves(c);
    return n;
}

// A viewBox (minX, minY, vbW, vbH) in a viewport of w x h, as the element's
// preserveAspectRatio places it: one scale (the smaller for meet, the larger for slice) with
// the viewBox aligned in the viewport, or "none" stretching each axis to fit. Gives the
// scales and where the viewBox origin lands in the viewport.
void FitViewBox(const SvgElement &e, float minX, float minY, float vbW, float vbH, float w,
                float h, float &sx, float &sy, float &tx, float &ty)
{
    // vbW must be above zero, which both callers check first. A vbH of zero is allowed through by
    // ReadViewport; the y scale then follows x and no alignment is done.
    sx = w / vbW;
    sy = vbH > 0 ? h / vbH : sx;
    QStringList aspect = e.attribute(QStringLiteral("preserveAspectRatio"))
                             .simplified()
                             .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A leading "defer" is only a prefix: the alignment word is the one after it.
    if (!aspect.isEmpty() && aspect.first() == QLatin1String("defer"))
        aspect.removeFirst();
    const QString align = aspect.isEmpty() ? QStringLiteral("xMidYMid") : aspect.first();
    const bool slice = aspect.size() > 1 && aspect[1] == QLatin1String("slice");
    float alignX = 0, alignY = 0;
    if (align != QLatin1String("none") && vbH > 0) {
        // A 100 x 50 viewBox in a 200 x 200 viewport has scales 2 and 4. Meet takes 2, leaving 100
        // free in y, so YMid shifts by 50; slice takes 4, making freeX -200, so xMid shifts by
        // -100 and both sides overhang equally.
        sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
        const float freeX = w - vbW * sx, freeY = h - vbH * sy;
        if (align.contains(QLatin1String("xMid")))
            alignX = freeX / 2;
        else if (align.contains(QLatin1String("xMax")))
            alignX = freeX;
        if (align.contains(QLatin1String("YMid")))
            alignY = freeY / 2;
        else if (align.contains(QLatin1String("YMax")))
            alignY = freeY;
    }
    // The viewBox origin is in user units: it moves by the viewBox scale.
    tx = alignX - minX * sx;
    ty = alignY - minY * sy;
}

} // namespace

SVGTranslator::SVGTranslator()
    : inflateLimit(kSvgMaxInflatedBytes), useCopyLimit(kSvgMaxUseCopies)
{
    // pixelSize is the millimetres of one px. With the preference off it becomes 25.4 / 72;
    // without any Prefs the default stays.
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && !prefs->Svg96dpi)
        pixelSize = 0.35277778f;
}

SVGTranslator::~SVGTranslator()
{
    // The definitions own their shapes. The imported group is not among them, as Import has
    // released it to its caller.
    for (SvgDefinition &d : definitions)
        delete d.shape;
    for (Shape *guide : textGuides) // after the texts that may follow them
        delete guide;
}

// Returns a group the caller owns, or null. Damaged, oversized, too deep or unreadable data shows
// a message first; empty input, a cancelled run, an undrawn root and a document without shapes
// give null silently.
Shape *SVGTranslator::Import(const char *data, qint64 length)
{
    if (!data || length <= 0)
        return nullptr;
    // fromRawData makes no copy: bytes points into the caller's buffer, which has to stay alive
    // until the reading is done.
    QByteArray bytes = QByteArray::fromRawData(data, int(qMin<qint64>(length, 0x7fffffff)));
    // 1f 8b is the gzip signature. The data is judged by these two bytes, not by a file name, so a
    // compressed file is recognised whatever it is called.
    if (length >= 2 && uchar(data[0]) == 0x1f && uchar(data[1]) == 0x8b) {
        QByteArray inflated;
        const InflateResult inflate = Inflate(data, length, inflated, inflateLimit);
        if (inflate != InflateResult::Ok) {
            AskYesNo(QCoreApplication::translate("SVGTranslator", "Error parsing SVG"),
                     inflate == InflateResult::TooLarge
                         ? QCoreApplication::translate("SVGTranslator", "The compressed file unpacks to more than %1 bytes.")
                               .arg(inflateLimit)
                         : QCoreApplication::translate("SVGTranslator", "The compressed file is damaged."),
                     false, false);
            return nullptr;
        }
        bytes = inflated;
    }

    SvgDocument doc;
    QString message;
    int line = 0, column = 0;
    // Reading the document is the first half of the progress, walking it the second.
    documentBytes = bytes.size();
    // Progress runs on the unpacked size: documentBytes was taken after inflating, and the walk
    // later reports positions in that same text.
    walked = 0;
    SvgDocument::Limits limits;
    limits.depth = kSvgMaxParseDepth;
    limits.entityCharacters = kSvgMaxEntityCharacters;
    limits.retryBytes = kSvgMaxDomRetryBytes;
    limits.text = &bytes;
    {
        // Every element opens with a "<" and every attribute has its "=": room for no more.
        const char *at = bytes.constData(), *end = at + bytes.size();
        doc.Reserve(std::count(at, end, '<'), std::count(at, end, '='), bytes.size());
    }
    std::unique_ptr<QBuffer> buffer =
        progress ? std::make_unique<ProgressBuffer>(&bytes, *progress, 2 * documentBytes) : std::make_unique<QBuffer>(&bytes);
    buffer->open(QIODevice::ReadOnly);
    const SvgDocument::ReadResult read = doc.Read(*buffer, limits, &message, &line, &column);
    // Asked before the read result is looked at, so that a run the user cancelled does not also
    // show a parse error.
    if (progress && progress->Cancelled())
        return nullptr;
    if (read == SvgDocument::ReadResult::EntitiesTooLarge) {
        AskYesNo(QCoreApplication::translate("SVGTranslator", "Error parsing SVG"),
                 QCoreApplication::translate("SVGTranslator", "The file's entities could expand to more than %1 characters.")
                     .arg(kSvgMaxEntityCharacters),
                 false, false);
        return nullptr;
    }
    if (read == SvgDocument::ReadResult::TooDeep) {
        AskYesNo(QCoreApplication::translate("SVGTranslator", "Error parsing SVG"),
                 QCoreApplication::translate("SVGTranslator", "The file nests its elements more than %1 deep.").arg(kSvgMaxParseDepth),
                 false, false);
        return nullptr;
    }
    if (read != SvgDocument::ReadResult::Ok) {
        AskYesNo(QCoreApplication::translate("SVGTranslator", "Error parsing SVG"),
                 QCoreApplication::translate("SVGTranslator", "An error occurred while reading:\n%1 - on line %2, column %3")
                     .arg(message)
                     .arg(line)
                     .arg(column),
                 false, false);
        return nullptr;
    }
    const SvgElement root = doc.documentElement();
    if (root.isNull())
        return nullptr;

    // Held by a unique_ptr until the end, so each early return below frees what has been read so
    // far.
    auto result = std::make_unique<GroupShape>();
    documentTransform = XForm::Identity;
    viewportW = viewportH = 100.0f; // a document of no size
    idElements.clear();
    cssRules.clear();
    ForgetMatchedRules();
    // The records and references hold nodes of this document: they go with it.
    struct ForgetDocument
    {
        SVGTranslator &t;
        // Runs on every return from here on. The object is declared after doc and therefore
        // destroyed before it, so the element handles are dropped while the document still exists.
        ~ForgetDocument()
        {
            t.ForgetMatchedRules();
            t.idElements.clear();
            t.activeUses.clear();
            t.contextElement = SvgElement();
        }
    } forgetDocument{*this};
    // A walk in document order without recursion, finished before anything is drawn. That is why a
    // use may name an element further down the file, and why a style sheet at the end still
    // colours shapes above it.
    for (SvgNode n = root; !n.isNull();) {
        const SvgElement e = n.toElement();
        // Style sheets apply to the whole document, wherever they stand.
        if (!e.isNull() && LocalName(e) == QLatin1String("style"))
            ReadStyleSheet(e);
        // With a duplicate id the first element in the document keeps it.
        if (!e.isNull() && e.hasAttribute(QStringLiteral("id"))
            && !idElements.contains(e.attribute(QStringLiteral("id"))))
            idElements.insert(e.attribute(QStringLiteral("id")), e);
        if (!n.firstChild().isNull()) {
            n = n.firstChild();
            continue;
        }
        // Climbs until a node has a next sibling. Reaching the root ends the walk instead of going
        // on to what follows the root in the document.
        while (!n.isNull() && n.nextSibling().isNull())
            n = n.parentNode() == root.parentNode() ? SvgNode() : n.parentNode();
        if (!n.isNull())
            n = n.nextSibling();
    }
    // Has to come after the walk, since the display property may be set by a style sheet.
    if (Property(root, QStringLiteral("display")) == QLatin1String("none"))
        return nullptr; // a document that is not drawn has no shapes
    // The order matters: ReadViewport overwrites the transform completely, so the axis flip has to
    // be applied to its result, and the children need the finished transform.
    ReadViewport(root, documentTransform);
    ApplyAxisRule(documentTransform);
    // The root's first defs is read ahead of all content, so its definitions exist even when the
    // defs stands behind the elements that refer to them. ReadChildren skips this one later.
    ReadDefs(root, QColor());
    ReadChildren(root, documentTransform, result.get(), QColor());
    PlaceTextGuides(result.get());
    // An empty group counts as no import. The colour filing and mask links are cleared as well,
    // because they point at shapes that are about to be freed with result or with the translator.
    if (!result->FirstChild() || (progress && progress->Cancelled())) {
        // Nothing that was filed is part of a result.
        ClearShapeColors();
        maskLinks.clear();
        return nullptr;
    }
    AssignLayersByColor();
    // Only pictures of the result are linked: definitions go with the translator.
    std::vector<std::pair<Shape *, Shape *>> links;
    if (!maskLinks.empty()) {
        const std::vector<Shape *> leaves = result->CollectLeaves();
        const std::set<Shape *> inResult(leaves.begin(), leaves.end());
        // Both ends have to be in the result. A link with one end in a definition would keep a
        // pointer to a shape that the destructor deletes.
        for (const auto &link : maskLinks)
            if (inResult.count(link.first) && inResult.count(link.second))
                links.push_back(link);
    }
    maskLinks = links;
    if (Project *project = CurrentProject())
        for (const auto &link : maskLinks)
            project->AddShapeLink(link.first, link.second);
    // The limits hit on the way only add to warning, so the user sees one message at the end and
    // still gets the shapes that were read.
    if (!warning.isEmpty())
        AskYesNo(QCoreApplication::translate("SVGTranslator", "SVG import"), warning, false, false);
    // Children were added without notification during the read; these calls bring the whole tree
    // up to date once.
    result->SetPlacementMarks();
    result->MarkChanged();
    result->InvalidateChildren();
    result->NotifyOwner();
    return result.release();
}

// Splits the text after its last digit or dot: "12.5mm" gives 12.5 and UnitMm. True does not mean
// that the number was good: "abc" or an overflowing 1e39 gives 0 and still returns true, so
// callers that must tell these from a real zero parse the number again.
bool SVGTranslator::ParseLength(const QString &text, float &value, int &unit)
{
    if (text.isEmpty()) {
        value = 0.0f;
        unit = UnitNone;
        return false;
    }
    // value and unit are left as they were here, so callers set them before the call.
    if (text.startsWith(QLatin1String("NaN")))
        return false;
    int end = text.size();
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (c.isNumber() || c == QLatin1Char('.'))
            break;
        --end;
    }
    const QStringRef tail = text.midRef(end);
    if (tail == QLatin1String("in"))
        unit = UnitIn;
    else if (tail == QLatin1String("cm"))
        unit = UnitCm;
    else if (tail == QLatin1String("mm"))
        unit = UnitMm;
    else if (tail == QLatin1String("px"))
        unit = UnitPx;
    else if (tail == QLatin1String("pt"))
        unit = UnitPt;
    else if (tail == QLatin1String("pc"))
        unit = UnitPc;
    else if (tail == QLatin1String("%"))
        unit = UnitPercent;
    else
        unit = UnitNone;
    bool ok = false;
    const float v = text.leftRef(end).toFloat(&ok);
    value = ok && std::isfinite(v) ? v : 0.0f;
    return true;
}

// A plain number, millimetres and a percentage come back unchanged; a percentage has to be
// resolved by the caller, who knows its basis. For example 2in gives 50.8, and 1pc is 12 points.
float SVGTranslator::ToMillimetres(float value, int unit) const
{
    switch (unit) {
    case UnitCm: return value * 10.0f;
    case UnitIn: return value * 25.4f;
    case UnitPx: return value * pixelSize;
    case UnitPt: return value * pointSize;
    case UnitPc: return value * 12.0f * pointSize;
    default: return value;
    }
}

// Reads an attribute as a length in user units (px). After false the value is not to be used:
// callers put in their own default. Besides missing and malformed text, a result that overflows
// also gives false.
bool SVGTranslator::UserLength(const SvgElement &element, const char *name, int axis,
                               float &value) const
{
    QString text = element.attribute(QLatin1String(name)).trimmed();
    if (text.isEmpty())
        return false;
    float factor = 1.0f;
    // Font-relative lengths become a plain number and a factor: with a font size of 16, "2em" is
    // parsed as 2 and gives 32, "1ex" gives 8. The suffix has to go first, as ParseLength does not
    // know it.
    if (text.endsWith(QLatin1String("em")) || text.endsWith(QLatin1String("ex"))) {
        const float font = FontSize(element);
        factor = text.endsWith(QLatin1String("ex")) ? font / 2 : font;
        text.chop(2);
    }
    float v = 0;
    int unit = 0;
    if (!ParseLength(text, v, unit))
        return false;
    bool ok = false;
    // ParseLength reports 0 for a number it can't read, so the number is parsed again without its
    // suffix (one character for %, two for the other units). An unknown unit stays in the text and
    // fails here: "3foo" is refused.
    text.leftRef(text.size() - (unit == UnitNone ? 0 : unit == UnitPercent ? 1 : 2))
        .toFloat(&ok);
    if (!ok)
        return false;
    switch (unit) {
    case UnitNone:
    case UnitPx: value = v * factor; break;
    case UnitPercent: {
        // Axis 0 is measured against the width, 1 against the height, and others against the
        // diagonal divided by the root of two: in a 300 x 400 viewport that basis is about 353.55,
        // so 10% gives 35.36.
        const float basis = axis == 0   ? viewportW
                            : axis == 1 ? viewportH
                                        : std::sqrt((viewportW * viewportW
                                                     + viewportH * viewportH) / 2);
        value = v / 100.0f * basis;
        break;
    }
    // Physical units go through millimetres and back to px, so their size in the design does not
    // depend on pixelSize. At 25.4 / 72 mm per px, 1in is 72 user units.
    default: value = ToMillimetres(v, unit) / pixelSize; break;
    }
    return std::isfinite(value);
}

// What an element inherits from: the use that reads it, while one does and was not crossed
// yet, else its parent.
SvgElement SVGTranslator::InheritsFrom(const SvgElement &e, QSet<QString> &crossed) const
{
    // activeUses maps the id of each element being expanded to the use that reads it. Each id is
    // crossed once at most, so a climb that comes back to the same element goes on to its real
    // parent and reaches the top instead of circling.
    const QString id = e.attribute(QStringLiteral("id"));
    const auto use = id.isEmpty() ? activeUses.constEnd() : activeUses.constFind(id);
    if (use != activeUses.constEnd() && !crossed.contains(id)) {
        crossed.insert(id);
        return use.value();
    }
    return e.parentNode().toElement();
}

// Relative sizes need the parent's result, so the chain is gathered from the inside out and worked
// through from the outside in: 20px, then 50%, then 2em gives 20, 10, 20. A value that can't be
// read leaves the inherited size in force.
float SVGTranslator::FontSize(const SvgElement &element) const
{
    // The element and what it inherits from: what a use reads inherits from the use.
    std::vector<SvgElement> chain;
    QSet<QString> crossed;
    for (SvgElement e = element; !e.isNull();) {
        chain.push_back(e);
        e = InheritsFrom(e, crossed);
    }
    float size = 16.0f; // medium
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        QString v = Property(*it, QStringLiteral("font-size"));
        if (v.isEmpty() || v == QLatin1String("inherit"))
            continue;
        static const struct
        {
            const char *name;
            float px;
        } keywords[] = {{"xx-small", 9}, {"x-small", 10}, {"small", 13}, {"medium", 16},
                        {"large", 18},   {"x-large", 24}, {"xx-large", 32}};
        bool keyword = false;
        for (const auto &k : keywords)
            if (v == QLatin1String(k.name)) {
                size = k.px;
                keyword = true;
            }
        if (keyword)
            continue;
        if (v == QLatin1String("larger") || v == QLatin1String("smaller")) {
            size = v == QLatin1String("larger") ? size * 1.2f : size / 1.2f;
            continue;
        }
        // Relative sizes are of the parent's size.
        float factor = 0;
        if (v.endsWith(QLatin1String("em")))
            factor = size;
        else if (v.endsWith(QLatin1String("ex")))
            factor = size / 2;
        // With an inherited size of 0 the factor is 0 too and the suffix stays on; the number
        // check below then refuses the text and the size remains 0.
        if (factor > 0)
            v.chop(2);
        float f = 0;
        int unit = 0;
        bool ok = false;
        // Written as a negation so that NaN is skipped along with negative sizes.
        if (!ParseLength(v, f, unit) || !(f >= 0))
            continue;
        v.leftRef(v.size() - (unit == UnitNone ? 0 : unit == UnitPercent ? 1 : 2)).toFloat(&ok);
        if (!ok)
            continue;
        if (factor > 0)
            size = f * factor;
        else if (unit == UnitPercent)
            size = f / 100.0f * size;
        else
            size = unit == UnitNone || unit == UnitPx ? f : ToMillimetres(f, unit) / pixelSize;
    }
    return size;
}

// Gives millimetres, with 0 for empty text. A number without a unit passes through as it stands,
// unlike in UserLength, where it counts as px.
float SVGTranslator::OffsetLength(const QString &text) const
{
    float v = 0;
    int unit = 0;
    return !text.isEmpty() && ParseLength(text, v, unit) ? ToMillimetres(v, unit) : 0.0f;
}

float SVGTranslator::TextLength(float value, int unit) const
{
    return unit == UnitPx ? value : ToMillimetres(value, unit);
}

// Sets xf to map the element's user units to millimetres, and viewportW and viewportH to the basis
// for percentages inside it. It serves the document and symbols; an svg inside another goes
// through ViewportXForm, which works in the parent's units.
void SVGTranslator::ReadViewport(const SvgElement &e, XForm &xf)
{
    const QString xs = e.attribute(QStringLiteral("x")).trimmed();
    const QString ys = e.attribute(QStringLiteral("y")).trimmed();
    const QString ws = e.attribute(QStringLiteral("width")).trimmed();
    const QString hs = e.attribute(QStringLiteral("height")).trimmed();
    const QString vb = e.attribute(QStringLiteral("viewBox"));

    float w = 0, h = 0;
    int wu = 0, hu = 0;
    const bool hasW = !ws.isEmpty() && ParseLength(ws, w, wu);
    const bool hasH = !hs.isEmpty() && ParseLength(hs, h, hu);
    // Millimetres per unit of a width or height; a percentage is of the pixel size.
    auto scaleOf = [&](int unit, float number) {
        switch (unit) {
        case UnitMm: return 1.0f;
        case UnitCm: return 10.0f;
        case UnitIn: return 25.4f;
        case UnitPt: return pointSize;
        case UnitPc: return 12.0f * pointSize;
        case UnitPercent: return number / 100.0f * pixelSize;
        default: return pixelSize;
        }
    };
    const float x = OffsetLength(xs), y = OffsetLength(ys);

    float vbMinX = 0, vbMinY = 0, vbW = 0, vbH = 0;
    bool box = false;
    if (!vb.isEmpty()) {
        static const QRegularExpression split(QStringLiteral("[\\s,]+"));
        const QStringList parts = vb.trimmed().split(split, Qt::SkipEmptyParts);
        if (parts.size() >= 4) {
            // The size entries start at -1, so a part that ParseLength refuses leaves the viewBox
            // invalid, while a refused origin just stays 0.
            float v[4] = {0, 0, -1, -1};
            for (int i = 0; i < 4; ++i) {
                float n = 0;
                int unit = 0;
                if (ParseLength(parts[i], n, unit))
                    v[i] = n;
            }
            // A viewBox of no width (or a negative one) maps nothing: taken as absent.
            box = v[2] > 0 && v[3] >= 0;
            vbMinX = v[0];
            vbMinY = v[1];
            vbW = v[2];
            vbH = v[3];
        }
    }

    float sx = 1.0f, sy = 1.0f, tx = 0, ty = 0;
    if (!box) {
        // One user unit is one px whatever units size the viewport; without any size the
        // user units are millimetres.
        if (hasW || hasH)
            sx = sy = pixelSize;
    } else {
        // The viewport in millimetres; a percentage is of the viewBox at the pixel size, and
        // a side not given follows the viewBox's aspect (both missing: the viewBox in px).
        float widthMm = 0, heightMm = 0;
        // scaleOf has the percentage worked in already, so it multiplies vbW and not w: 50% of a
        // viewBox 200 wide is 100 px in millimetres.
        if (hasW)
            widthMm = wu == UnitPercent ? vbW * scaleOf(wu, w) : w * scaleOf(wu, w);
        if (hasH)
            heightMm = hu == UnitPercent ? vbH * scaleOf(hu, h) : h * scaleOf(hu, h);
        if (!hasW && !hasH) {
            widthMm = vbW * pixelSize;
            heightMm = vbH * pixelSize;
        } else if (!hasW) {
            // For a 200 x 100 viewBox and a height of 50 mm alone, the width becomes 100 mm. A
            // viewBox of no height has no aspect, so its width is taken in px, which avoids
            // dividing by zero.
            widthMm = vbH > 0 ? heightMm * vbW / vbH : vbW * pixelSize;
        } else if (!hasH) {
            // vbW can divide here because a viewBox is only accepted with a width above zero.
            heightMm = widthMm * vbH / vbW;
        }
        FitViewBox(e, vbMinX, vbMinY, vbW, vbH, widthMm, heightMm, sx, sy, tx, ty);
    }
    xf = XForm(sx, 0, 0, sy, tx + x, ty + y);
    // A finite number can still overflow in the conversion (1e38cm does in a float); the content
    // is then read unscaled instead of with infinite coordinates.
    if (!FiniteXForm(xf))
        xf = XForm::Identity;
    // The viewport in user units, the basis of percentages.
    if (box) {
        // Percentages inside are of the viewBox, not of the outer size. Where there is no viewBox
        // and either side is missing or a percentage, the values set before the call stay: 100 x
        // 100 for the document, the surrounding viewport for a symbol.
        viewportW = vbW;
        viewportH = vbH;
    } else if (hasW && hasH && wu != UnitPercent && hu != UnitPercent) {
        viewportW = wu == UnitNone || wu == UnitPx ? w : ToMillimetres(w, wu) / pixelSize;
        viewportH = hu == UnitNone || hu == UnitPx ? h : ToMillimetres(h, hu) / pixelSize;
    }
}

void SVGTranslator::ApplyAxisRule(XForm &xf) const
{
    // y up, and the machine's mirrors; the viewport's offset is flipped with its axis, so
    // that a viewBox that does not start at 0, 0 keeps its content in place.
    const Prefs *prefs = Prefs::Singleton();
    // Without preferences x is kept and y is negated, as SVG's y points down. MirrorY mirrors the
    // already flipped axis, which brings its factor back to +1.
    const float mx = prefs && prefs->MirrorX ? -1.0f : 1.0f;
    const float my = prefs && prefs->MirrorY ? 1.0f : -1.0f;
    XForm::ScaleXY(xf, mx, my);
}

// Reads the children in document order. group is null directly under a defs, where results are
// stored by id and not placed; parent already includes the transform of element itself.
void SVGTranslator::ReadChildren(const SvgElement &element, const XForm &parent,
                                 GroupShape *group, const QColor &colour)
{
    // Returns before depth is raised, so the counter stays balanced. The subtree is left out and
    // the rest of the document is read on.
    if (depth >= kSvgMaxDepth) {
        NoteDepthLimit();
        return;
    }
    ++depth;
    // The documents and symbols have had their first defs read before their content.
    const QString own = LocalName(element);
    // Has to match the callers of ReadDefs (Import, ReadViewportContent and ReadSymbol). An
    // element missing here would have its first defs read twice; one listed without such a call
    // would never have it read.
    const bool hadDefsRead = own == QLatin1String("svg") || own == QLatin1String("symbol")
                             || element.parentNode().isDocument();
    const SvgElement readBefore = hadDefsRead ? FirstDefs(element) : SvgElement();
    for (SvgElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (progress && ++walked % 256 == 0) {
            // Where the element stands in the file.
            const qint64 at = std::min<qint64>(child.Offset(), documentBytes);
            // The walk fills the second half of the bar: in a document of 1000 bytes, a child at
            // offset 400 reports 1400 of 2000.
            progress->Advance(documentBytes + at, 2 * documentBytes);
        }
        // Leaves the loop rather than the method, so that depth is still lowered below.
        if (progress && progress->Cancelled())
            break;
        if (LocalName(child) == QLatin1String("defs")) {
            // Definitions may stand anywhere (plotting programs put them in groups): each is
            // read once, before what follows it.
            if (child != readBefore)
                ReadDefsElement(child, colour);
            continue;
        }
        ReadElement(child, parent, group, colour);
    }
    --depth;
}

void SVGTranslator::ReadElement(const SvgElement &child, const XForm &parent, GroupShape *group,
                                const QColor &colour)
{
    const QString name = LocalName(child);
    // Content that is not drawn where it stands: clip paths, masks, markers and patterns
    // (clip paths are kept as definitions for the pictures they cut).
    if (name == QLatin1String("mask") || name == QLatin1String("marker")
        || name == QLatin1String("pattern"))
        return;
    // Drops the whole subtree. This differs from visibility, which a descendant can switch back
    // on.
    if (Property(child, QStringLiteral("display")) == QLatin1String("none"))
        return;
    const QString visibility = Property(child, QStringLiteral("visibility"));
    // hidden is inherited through this member while the subtree is read, and each exit below puts
    // the old value back for the siblings.
    const bool savedHidden = hidden;
    if (visibility == QLatin1String("hidden") || visibility == QLatin1String("collapse"))
        hidden = true;
    else if (visibility == QLatin1String("visible"))
        hidden = false;
    const bool leaf = name == QLatin1String("path") || name == QLatin1String("rect")
                      || name == QLatin1String("circle") || name == QLatin1String("ellipse")
                      || name == QLatin1String("line") || name == QLatin1String("polyline")
                      || name == QLatin1String("polygon") || name == QLatin1String("image")
                      || name == QLatin1String("text");
    // Only elements that draw by themselves are dropped. A hidden g, svg or use is still read,
    // because a child with visibility "visible" has to appear.
    if (hidden && leaf) {
        hidden = savedHidden;
        return;
    }
    const QString clip = group && name != QLatin1String("image")
                                 && name != QLatin1String("clipPath")
                             ? Property(child, QStringLiteral("clip-path"))
                             : QString();
    if (clip.isEmpty() || clip == QLatin1String("none")) {
        ReadDrawable(child, name, parent, group, colour);
        hidden = savedHidden;
        return;
    }
    // Clipped content is read apart and cut to the clip before it joins the group.
    auto temp = std::make_unique<GroupShape>();
    // A counter and not a flag, since clipped content can hold further clipped content; it has to
    // be lowered again for each level.
    ++clippedReads;
    ReadDrawable(child, name, parent, temp.get(), colour);
    --clippedReads;
    hidden = savedHidden;
    if (!temp->FirstChild())
        return;
    // Takes the id out of the reference: "url(#a)" has 7 characters, so mid(4, 2) gives "#a", and
    // quotes around it are removed next. Any other form of clip cuts nothing, and the content
    // joins the group whole.
    if (clip.startsWith(QLatin1String("url(")) && clip.endsWith(QLatin1Char(')'))) {
        QString ref = clip.mid(4, clip.size() - 5).trimmed();
        if (ref.size() >= 2 && (ref.startsWith(QLatin1Char('"')) || ref.startsWith(QLatin1Char('\''))))
            ref = ref.mid(1, ref.size() - 2);
        if (ref.startsWith(QLatin1Char('#')))
            ClipContent(child, ref.mid(1), parent, temp.get());
    }
    // temp is emptied child by child before it goes out of scope; ownership moves to group, and
    // temp is freed as an empty shell.
    while (Shape *first = temp->FirstChild()) {
        temp->RemoveChild(first, false);
        group->AddChild(first, false);
    }
}

// An empty result means that neither source sets the property. An empty declared value falls
// through to the attribute.
QString SVGTranslator::Property(const SvgElement &element, const QString &name) const
{
    // The style attribute and the style sheets win over the attribute.
    const QString value = Declared(element, name);
    return value.isEmpty() ? element.attribute(name).trimmed() : value;
}

// group may be null in definition mode, and each reader has to cope with that. Tags that match no
// branch are skipped along with their children.
void SVGTranslator::ReadDrawable(const SvgElement &child, const QString &name,
                                 const XForm &parent, GroupShape *group, const QColor &colour)
{
    if (name == QLatin1String("clipPath")) {
        ReadClipPath(child);
    } else if (name == QLatin1String("svg")) {
        ReadNestedSvg(child, parent, group, colour);
    } else if (name == QLatin1String("path")) {
        // A path directly under a defs has no group to go into, so it gets one of its own that is
        // stored under the path's id. If nothing was drawn, the temporary group is simply freed.
        if (definitionMode && !group) {
            auto temp = std::make_unique<GroupShape>();
            ReadPath(child, parent, temp.get(), colour);
            if (temp->CountDeep() > 0)
                StoreDefinition(child, temp.release());
        } else {
            ReadPath(child, parent, group, colour);
        }
    } else if (name == QLatin1String("g") || name == QLatin1String("switch")) {
        ReadGroup(child, parent, group, colour);
    } else if (name == QLatin1String("polygon") || name == QLatin1String("polyline")) {
        ReadPoly(child, parent, group, colour, name == QLatin1String("polygon"));
    } else if (name == QLatin1String("circle")) {
        ReadCircle(child, parent, group, colour);
    } else if (name == QLatin1String("ellipse")) {
        ReadEllipse(child, parent, group, colour);
    } else if (name == QLatin1String("rect")) {
        ReadRect(child, parent, group, colour);
    } else if (name == QLatin1String("line")) {
        ReadLine(child, parent, group, colour);
    } else if (name == QLatin1String("image")) {
        ReadImage(child, parent, group, colour);
    } else if (name == QLatin1String("text")) {
        ReadText(child, parent, group, colour);
    } else if (name == QLatin1String("symbol")) {
        ReadSymbol(child, colour);
    } else if (name == QLatin1String("use")) {
        ReadUse(child, parent, group, colour);
    }
}

void SVGTranslator::ReadGroup(const SvgElement &element, const XForm &parent,
                              GroupShape *group, const QColor &colour)
{
    // The element's own transform acts inside its parent's. Children receive the combined result,
    // so the group made here gets no transform set on it.
    const XForm xf = XForm::Multiply(ElementTransform(element), parent);
    QColor c = colour;
    bool none = false;
    ResolveColour(element, c, none);
    if (element.firstChildElement().isNull())
        return;
    auto g = std::make_unique<GroupShape>();
    ReadChildren(element, xf, g.get(), c);
    Shape *first = g->FirstChild();
    if (!first)
        return;
    // A group of one is replaced by its only child, which keeps needless nesting out of the
    // result. The child is placed under the g's element, so in a defs it is stored under the id of
    // the g.
    if (!GroupShape::NextSibling(first)) {
        g->RemoveChild(first, false);
        PlaceOrStore(element, first, group);
        return;
    }
    PlaceOrStore(element, g.release(), group);
}

void SVGTranslator::ReadDefs(const SvgElement &element, const QColor &colour)
{
    const SvgElement defs = FirstDefs(element);
    if (!defs.isNull())
        ReadDefsElement(defs, colour);
}

// The null group together with definitionMode tells the readers to store and not to draw.
// Definitions start from the identity, free of the transform around the defs. The old mode is
// restored and not just cleared, since a defs can stand inside another.
void SVGTranslator::ReadDefsElement(const SvgElement &defs, const QColor &colour)
{
    const bool before = definitionMode;
    definitionMode = true;
    ReadChildren(defs, XForm::Identity, nullptr, colour);
    definitionMode = before;
}

// Takes over the shape in every case: it is stored under the element's id, or deleted when there
// is no id. For a repeated id the later definition replaces the earlier one.
void SVGTranslator::StoreDefinition(const SvgElement &element, Shape *shape)
{
    const QString id = element.attribute(QStringLiteral("id"));
    if (!id.isEmpty()) {
        SvgDefinition entry;
        entry.shape = shape;
        bool none = false;
        ResolveColour(element, entry.colour, none);
        entry.hasColour = !none;
        auto old = definitions.find(id);
        if (old != definitions.end()) {
            // The replaced shape may still be filed: take it out before it goes.
            Unfile(old->shape);
            delete old->shape;
        }
        definitions[id] = entry;
        return;
    }
    Unfile(shape);
    delete shape;
}

// Takes a shape and everything inside it out of the outline set and the colour buckets. Both hold
// raw pointers, so this has to run before the shape is deleted.
void SVGTranslator::Unfile(Shape *shape)
{
    for (ShapeTreeIterator it(shape); it.Current(); it.Next(true)) {
        Shape *s = it.Current();
        outlineOnly.remove(s);
        if (s->Type() == Shape::Type_Group)
            continue;
        const int bucket = BucketOf(s);
        if (bucket >= 0) {
            const ColorBucket &b = buckets[size_t(bucket)];
            RemoveShapeColor(QColor(b.red, b.green, b.blue), s);
        }
    }
}

// Takes ownership on every path: the shape ends up in the group, in the definitions, or unfiled
// and deleted. Callers must not touch it afterwards.
void SVGTranslator::PlaceOrStore(const SvgElement &element, Shape *shape, GroupShape *group)
{
    if (!FiniteBounds(shape)) {
        // Numbers too large for the design: the shape is left out.
        Unfile(shape);
        delete shape;
        return;
    }
    if (definitionMode && !group) {
        StoreDefinition(element, shape);
    } else if (group) {
        group->AddChild(shape, false);
    } else {
        Unfile(shape);
        delete shape;
    }
}

bool SVGTranslator::ViewportXForm(const SvgElement &e, float x, float y, float w, float h,
                                  XForm &out, float &innerW, float &innerH) const
{
    // The negated comparisons also turn away NaN.
    if (!(w > 0) || !(h > 0))
        return false; // an empty viewport draws nothing
    static const QRegularExpression split(QStringLiteral("[\\s,]+"));
    const QStringList parts =
        e.attribute(QStringLiteral("viewBox")).trimmed().split(split, Qt::SkipEmptyParts);
    float v[4] = {0, 0, 0, 0};
    bool box = parts.size() == 4;
    // toFloat writes its success into box, so the loop stops at the first part that is no number
    // and the viewBox is then treated as absent.
    for (int i = 0; box && i < 4; ++i)
        v[i] = parts[i].toFloat(&box);
    if (!box || !(v[2] > 0) || !(v[3] > 0)) {
        out = XForm::FromTranslation(Point2(x, y));
        innerW = w;
        innerH = h;
        return true;
    }
    float sx = 1, sy = 1, tx = 0, ty = 0;
    FitViewBox(e, v[0], v[1], v[2], v[3], w, h, sx, sy, tx, ty);
    // With x = 10, a 200 x 200 viewport and a viewBox of 0 0 100 100 the scale is 2, so an inner x
    // of 50 lands at 110.
    out = XForm(sx, 0, 0, sy, x + tx, y + ty);
    innerW = v[2];
    innerH = v[3];
    return FiniteXForm(out);
}

// Shared by nested svg elements and by a use of an svg or symbol. x, y, w and h are in the units
// of outer, while the content is read in the units of the viewBox, if there is one.
void SVGTranslator::ReadViewportContent(const SvgElement &element, const XForm &outer, float x,
                                        float y, float w, float h, GroupShape *group,
                                        const QColor &colour)
{
    XForm vp;
    float innerW = 0, innerH = 0;
    if (!ViewportXForm(element, x, y, w, h, vp, innerW, innerH))
        return;
    // A nested svg's own transform places its viewport in the parent's user space.
    const XForm placed = LocalName(element) == QLatin1String("svg")
                             ? XForm::Multiply(ElementTransform(element), outer)
                             : outer;
    const XForm xf = XForm::Multiply(vp, placed);
    if (!FiniteXForm(xf))
        return;
    QColor c = colour;
    bool none = false;
    ResolveColour(element, c, none);
    // A symbol or nested svg hides what overflows its viewport (overflow hidden is their
    // default).
    const QString overflow = Property(element, QStringLiteral("overflow"));
    const bool clip = group && overflow != QLatin1String("visible")
                      && overflow != QLatin1String("auto");
    auto clipped = std::make_unique<GroupShape>();
    // Percentages inside are of this viewport, so its size is put in force before the defs and
    // children are read and taken back before the siblings go on.
    const float savedW = viewportW, savedH = viewportH;
    viewportW = innerW;
    viewportH = innerH;
    ReadDefs(element, c);
    clippedReads += clip ? 1 : 0;
    ReadChildren(element, xf, clip ? clipped.get() : group, c);
    clippedReads -= clip ? 1 : 0;
    viewportW = savedW;
    viewportH = savedH;
    // Without clipping the content went straight into group and nothing is left to do.
    if (!clip || !clipped->FirstChild())
        return;
    // The frame is centred on its own origin, hence half sizes and a move to the middle: x = 10
    // and w = 40 give a centre of 30 and an extent from 10 to 50. It uses placed and not xf,
    // because w and h are viewport units from before the viewBox scaling.
    RectShape frame;
    frame.halfWidth = w / 2;
    frame.halfHeight = h / 2;
    frame.SetXForm(XForm::Multiply(XForm::FromTranslation(Point2(x + w / 2, y + h / 2)), placed));
    ClipToShape(&frame, clipped.get());
    while (Shape *first = clipped->FirstChild()) {
        clipped->RemoveChild(first, false);
        group->AddChild(first, false);
    }
}

// Falls back to the viewport currently in force, so it has to be called before ReadViewportContent
// replaces that with the inner one.
void SVGTranslator::ViewportSize(const SvgElement &element, float &w, float &h) const
{
    // width and height of 100 % unless given (auto is 100 % as well).
    w = viewportW;
    h = viewportH;
    float v = 0;
    if (element.attribute(QStringLiteral("width")).trimmed() != QLatin1String("auto")
        && UserLength(element, "width", 0, v))
        w = v;
    if (element.attribute(QStringLiteral("height")).trimmed() != QLatin1String("auto")
        && UserLength(element, "height", 1, v))
        h = v;
}

void SVGTranslator::ReadNestedSvg(const SvgElement &element, const XForm &parent,
                                  GroupShape *group, const QColor &colour)
{
    // A viewport inside the parent's user space, at x, y of the parent's units.
    float x = 0, y = 0, w = 0, h = 0;
    if (!UserLength(element, "x", 0, x))
        x = 0;
    if (!UserLength(element, "y", 1, y))
        y = 0;
    ViewportSize(element, w, h);
    // parent goes on without the element's own transform, as ReadViewportContent applies that for
    // an svg; adding it here would apply it twice.
    ReadViewportContent(element, parent, x, y, w, h, group, colour);
}

void SVGTranslator::ReadUseTarget(const SvgElement &use, const SvgElement &target,
                                  const XForm &xf, GroupShape *group, const QColor &colour)
{
    const QString id = target.attribute(QStringLiteral("id"));
    // An id in activeUses is being expanded further up the call stack, so reading it again would
    // never end.
    if (activeUses.contains(id)) {
        cycleFound = true; // a reference back into itself: an error that draws nothing
        return;
    }
    // Checked before a copy is read, so the last one may overshoot: at 990 of 1000 a copy of 50
    // shapes is still made, and the next use is left out.
    if (expandedShapes >= useCopyLimit) {
        NoteLimit(QCoreApplication::translate("SVGTranslator", "The file repeats shapes through \"use\" references more than %1 times; "
                     "the copies beyond that were left out.")
                      .arg(useCopyLimit));
        return;
    }
    QColor working = colour;
    bool none = false;
    ResolveColour(use, working, none);
    // From here InheritsFrom leads from the target to this use and not to the target's parent,
    // which is how the copy picks up the use's styles.
    activeUses.insert(id, use);
    const SvgElement outerContext = contextElement;
    contextElement = use;
    // Cleared so that the test below sees only cycles met in this expansion; the outer state is
    // merged back in afterwards.
    const bool outerCycle = cycleFound;
    cycleFound = false;
    auto g = std::make_unique<GroupShape>();
    const bool savedMode = definitionMode;
    definitionMode = false;
    const QString name = LocalName(target);
    if (name == QLatin1String("svg") || name == QLatin1String("symbol")) {
        // The use's width and height size the viewport; otherwise the element's own.
        float w = 0, h = 0;
        // The target's own size comes first and the use's width and height then override it, each
        // by itself, so a use that gives only a width keeps the target's height.
        ViewportSize(target, w, h);
        float v = 0;
        if (use.attribute(QStringLiteral("width")).trimmed() != QLatin1String("auto")
            && UserLength(use, "width", 0, v))
            w = v;
        if (use.attribute(QStringLiteral("height")).trimmed() != QLatin1String("auto")
            && UserLength(use, "height", 1, v))
            h = v;
        float x = 0, y = 0;
        // Only an svg has an x and y of its own, which add to the use's offset already in xf. A
        // symbol's viewport starts at 0, 0.
        if (name == QLatin1String("svg")) {
            if (!UserLength(target, "x", 0, x))
                x = 0;
            if (!UserLength(target, "y", 1, y))
                y = 0;
        }
        ReadViewportContent(target, xf, x, y, w, h, g.get(), working);
    } else {
        // Goes through ReadElement and not straight to ReadDrawable, so the target's own display,
        // visibility and clip-path apply to the copy.
        ReadElement(target, xf, g.get(), working);
    }
    definitionMode = savedMode;
    contextElement = outerContext;
    // Nothing returns between the insert and this line, which keeps the id from staying active and
    // blocking later uses of the same element.
    activeUses.remove(id);
    const bool cycle = cycleFound;
    // A cycle found here also counts for the use around this one, so every expansion that led into
    // the loop is dropped, not just the innermost.
    cycleFound = outerCycle || cycle;
    if (cycle) {
        // The copy's shapes may already be filed by colour; they are taken out before g frees them
        // on return.
        Unfile(g.get());
        return;
    }
    // Nested copies count at each level: a use of a g that holds two uses of a 3-leaf shape adds 3
    // + 3 for the inner ones and 6 for the outer, 12 in all. Deep chains of uses thus reach the
    // limit sooner.
    expandedShapes += g->FirstChild() ? CountLeaves(g.get()) : 0;
    Shape *first = g->FirstChild();
    if (!first)
        return;
    // Linked without notification (one per copy walked the whole group, quadratic in the
    // uses of one group): the group is marked changed, and the import's end refreshes the
    // result once.
    if (!GroupShape::NextSibling(first)) {
        g->RemoveChild(first, false);
        group->AddChild(first, false);
    } else {
        group->AddChild(g.release(), false);
    }
    group->SetPlacementMarks();
}

// Draws nothing where the symbol stands; its content is stored as a definition under its id. A use
// does not take that copy but reads the element again through ReadUseTarget.
void SVGTranslator::ReadSymbol(const SvgElement &element, const QColor &colour)
{
    // documentTransform stands for the symbol's own viewport while its content is read, so it is
    // restored together with the viewport size before the next element.
    const XForm saved = documentTransform;
    // The symbol's own viewport is the basis of percentages only inside it.
    const float savedW = viewportW, savedH = viewportH;
    documentTransform = XForm::Identity;
    ReadViewport(element, documentTransform);
    auto g = std::make_unique<GroupShape>();
    ReadDefs(element, colour);
    ReadChildren(element, documentTransform, g.get(), colour);
    // An empty symbol is not stored; g is then freed here.
    if (g->CountDeep() > 0)
        StoreDefinition(element, g.release());
    documentTransform = saved;
    viewportW = savedW;
    viewportH = savedH;
}

void SVGTranslator::NoteDepthLimit()
{
    NoteLimit(QCoreApplication::translate("SVGTranslator", "Elements nested more than %1 deep were left out.").arg(kSvgMaxDepth));
}

// Adds each message once, on its own line. A limit can be hit thousands of times in one file, and
// the text is the same each time because it names the limit and not the element.
void SVGTranslator::NoteLimit(const QString &text)
{
    if (!warning.contains(text))
        warning += (warning.isEmpty() ? QString() : QStringLiteral("\n")) + text;
}

void SVGTranslator::ReadUse(const SvgElement &element, const XForm &parent, GroupShape *group,
                            const QColor &colour)
{
    if (!group) // in definition mode at the top of a defs
        return;
    const QString xs = element.attribute(QStringLiteral("x")).trimmed();
    const QString ys = element.attribute(QStringLiteral("y")).trimmed();
    float x = 0, y = 0;
    if (!xs.isEmpty() && !UserLength(element, "x", 0, x))
        x = 0;
    if (!ys.isEmpty() && !UserLength(element, "y", 1, y))
        y = 0;
    // x and y act inside the use's own transform: with scale(2) and x = 10, a point at 5 in the
    // target lands at (5 + 10) * 2 = 30 in the parent.
    const XForm own = XForm::Multiply(ElementTransform(element), parent);

    QString href = element.attribute(QStringLiteral("href")); // SVG 2's name wins
    if (href.isEmpty())
        href = element.attribute(QStringLiteral("xlink:href"));
    if (href.isEmpty())
        return;
    const QString id = href.startsWith(QLatin1Char('#')) ? href.mid(1) : QString();
    // The lookup covers the whole document, not just defs, so a use can copy an element that is
    // itself drawn or that stands later in the file. An unknown id draws nothing.
    const SvgElement target = idElements.value(id);
    if (target.isNull())
        return;
    // The referenced element is read anew under the use: its paint inherits from the use,
    // and a used svg or symbol gets the use's viewport.
    ReadUseTarget(element, target, XForm::Multiply(XForm::FromTranslation(Point2(x, y)), own),
                  group, colour);
}
