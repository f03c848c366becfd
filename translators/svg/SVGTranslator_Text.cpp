/*
 * Turns SVG text elements into TextShape objects in a GroupShape. ReadText settles the starting
 * style and pen position, then ReadTextNode walks the nodes depth first: an element updates style
 * and pen through ReadTextAttributes, a run of characters becomes one or more shapes, and a
 * textPath goes to ReadTextPath. The pen is passed by reference and so runs on from node to node,
 * while the style is copied at each level, so a child's changes end with it. ReadTextPath parks
 * the outlines it lays text along in textGuides, and PlaceTextGuides has to run afterwards to put
 * them in the tree beside their texts.
 */
#include "translators/svg/SVGTranslator.h"

#include "core/fonts/FontLibrary.h"
#include "core/fonts/KXFont.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/TextShape.h"
#include "translators/svg/SvgLimits.h"

#include "core/document/LayerTables.h"
#include "core/shapes/PathShape.h"

#include <QCoreApplication>
#include "translators/svg/SvgDocument.h"
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The first family of a list, without the single quotes around it.
QString FamilyOf(QString family)
{
    const int comma = family.indexOf(QLatin1Char(','));
    // A comma at position 0 does not count, since cutting there would leave an empty name.
    if (comma > 0)
        family = family.left(comma);
    if (family.size() >= 2 && family.startsWith(QLatin1Char('\''))
        && family.endsWith(QLatin1Char('\'')))
        family = family.mid(1, family.size() - 2);
    return family;
}

// Gives the number stored in alignH: 0 for start, 1 for middle, 2 for end. An empty or unknown
// anchor counts as start.
int AnchorOf(const QString &anchor)
{
    if (anchor == QLatin1String("middle"))
        return 1;
    if (anchor == QLatin1String("end"))
        return 2;
    return 0;
}

// Drops a namespace prefix, so that svg:textPath and textPath compare equal.
QString LocalName(const SvgElement &e)
{
    const QString name = e.tagName();
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// The characters of a run: trimmed at both ends when they hold a line feed.
QString RunText(const SvgNode &node)
{
    // The shift lists are checked against the length of this trimmed text in both
    // ReadTextAttributes and ReadTextNode, so both have to use this function. A run without a line
    // feed keeps its outer spaces.
    const QString text = node.nodeValue();
    return text.contains(QLatin1Char('\n')) ? text.trimmed() : text;
}

// Tries the named system font, then the default font from the preferences (Arial when there are
// none), and last builds a bare font from the fallback name, so the caller gets a font in every
// case. It is returned by value, which lets ReadTextNode resize a copy for measuring.
KXFont FontFor(const QString &family)
{
    const FontLibrary &library = FontLibrary::Global();
    if (const KXFont *f = library.HasSystemFont(family) ? library.FindSystemFont(family) : nullptr)
        return *f;
    const Prefs *prefs = Prefs::Singleton();
    const QString fallback = prefs ? prefs->DefaultFontName : QStringLiteral("Arial");
    if (const KXFont *f = library.FindSystemFont(fallback))
        return *f;
    KXFont font;
    font.Family = font.Name = fallback;
    font.Font = QFont(fallback, -1, -1, false);
    return font;
}

} // namespace

// Walks from the element up through its ancestors and keeps the first value met for a name, so the
// nearest element wins. With font-size:12 on a tspan and font-size:20;text-anchor:end on its
// parent, the map holds 12 and end.
QMap<QString, QString> SVGTranslator::InheritedStyle(const SvgElement &element)
{
    QMap<QString, QString> map;
    for (SvgElement e = element; !e.isNull(); e = e.parentNode().toElement()) {
        const QStringList parts =
            e.attribute(QStringLiteral("style")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            const QStringList pieces = part.split(QLatin1Char(':'));
            // A declaration without a colon, or with a second one inside its value, does not give
            // two pieces and is left out.
            if (pieces.size() != 2)
                continue;
            const QString name = pieces[0].trimmed();
            if (!map.contains(name))
                map.insert(name, pieces[1].trimmed());
        }
    }
    return map;
}

// Copies what stands between the name plus one separator character and the next semicolon, or the
// end of the text. For font-size in "font-size:12px;fill:red", from is 0 + 9 + 1 = 10 and to is
// 14, which gives 12px. On false the value is left untouched, so callers can preload it with a
// default.
bool SVGTranslator::CssProperty(const QString &text, const QString &name, QString &value)
{
    const int at = text.indexOf(name);
    if (at < 0)
        return false;
    const int from = at + name.size() + 1;
    int to = text.indexOf(QLatin1Char(';'), from);
    if (to < 0)
        to = text.size();
    // When the name ends the text, from lies one past its size, and the value becomes empty.
    value = from <= text.size() ? text.mid(from, to - from) : QString();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\''))
        && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return true;
}

void SVGTranslator::ReadText(const SvgElement &element, const XForm &parent, GroupShape *group,
                             const QColor &colour)
{
    XForm xf;
    QColor c;
    // BeginElement fills xf and c, which the style takes over below. When it returns false,
    // nothing is added to the group.
    if (!group || !BeginElement(element, parent, colour, xf, c))
        return;
    QString x = element.attribute(QStringLiteral("x"));
    QString y = element.attribute(QStringLiteral("y"));
    QString family = element.attribute(QStringLiteral("font-family"));
    QString size = element.attribute(QStringLiteral("font-size"));
    QString weight = element.attribute(QStringLiteral("font-weight"));
    const QString alignment = element.attribute(QStringLiteral("alignment-baseline"));
    const QString dominant = element.attribute(QStringLiteral("dominant-baseline"));
    QString anchor = element.attribute(QStringLiteral("text-anchor"));

    const QString classes = ClassStyle(element);
    if (!classes.isEmpty()) {
        CssProperty(classes, QStringLiteral("font-weight"), weight);
        CssProperty(classes, QStringLiteral("font-family"), family);
        CssProperty(classes, QStringLiteral("font-size"), size);
    }
    const QMap<QString, QString> inherited = InheritedStyle(element);
    family = inherited.value(QStringLiteral("font-family"), family);
    size = inherited.value(QStringLiteral("font-size"), size);
    anchor = inherited.value(QStringLiteral("text-anchor"), anchor);

    SvgTextStyle style;
    style.family = FamilyOf(family);
    float v = 0;
    int unit = 0;
    style.fontSize = ParseLength(size, v, unit) ? TextLength(v, unit) : 10.0f;
    // The size is multiplied into every pen advance, so one non-finite value would spoil the
    // positions of the runs that follow.
    if (!std::isfinite(style.fontSize))
        style.fontSize = 10.0f;
    Point2 pen(0, 0);
    if (ParseLength(x, v, unit))
        pen.x = TextLength(v, unit);
    if (ParseLength(y, v, unit))
        pen.y = TextLength(v, unit);
    style.bold = weight == QLatin1String("bold");
    // alignment-baseline goes before dominant-baseline. ReadTextAttributes does not touch alignV,
    // so the value chosen here holds for all tspans of this text.
    const QString baseline = alignment.isEmpty() ? dominant : alignment;
    if (baseline == QLatin1String("top") || baseline == QLatin1String("hanging"))
        style.alignV = 0;
    else if (baseline == QLatin1String("middle") || baseline == QLatin1String("central"))
        style.alignV = 1;
    else
        style.alignV = 2;
    style.alignH = AnchorOf(anchor);
    style.colour = c;
    style.transform = xf;
    // The text element itself is the first node, so ReadTextAttributes reads it again. Its dx and
    // dy are applied to the pen there and not above, which keeps them from counting twice.
    ReadTextNode(element, pen, style, group);
}

// Updates the caller's pen and style in place. An absent position, family, size or anchor leaves
// the value handed down from the parent.
void SVGTranslator::ReadTextAttributes(const SvgElement &e, Point2 &pen, SvgTextStyle &style)
{
    bool none = false;
    ResolveColour(e, style.colour, none);
    const QString x = e.attribute(QStringLiteral("x"));
    const QString y = e.attribute(QStringLiteral("y"));
    QString family = e.attribute(QStringLiteral("font-family"));
    QString size = e.attribute(QStringLiteral("font-size"));
    const QString weight = e.attribute(QStringLiteral("font-weight"));
    QString anchor = e.attribute(QStringLiteral("text-anchor"));
    const QMap<QString, QString> inherited = InheritedStyle(e);
    family = inherited.value(QStringLiteral("font-family"), family);
    size = inherited.value(QStringLiteral("font-size"), size);
    anchor = inherited.value(QStringLiteral("text-anchor"), anchor);
    family = FamilyOf(family);
    if (!family.isEmpty())
        style.family = family;
    float v = 0;
    int unit = 0;
    // A list of several positions does not read as one number: it gives 0.
    if (!x.isEmpty() && ParseLength(x, v, unit))
        pen.x = TextLength(v, unit);
    if (!y.isEmpty() && ParseLength(y, v, unit))
        pen.y = TextLength(v, unit);
    // Shifts from there: the first of each list moves the pen (and what follows).
    const QVector<float> dx = ShiftsOf(e, "dx"), dy = ShiftsOf(e, "dy");
    // This has to follow the absolute position, which would otherwise overwrite the shift. With x
    // at 10 and shifts of 2 and 3, the pen stands at 12 and the 3 is left for ReadTextNode.
    if (!dx.isEmpty())
        pen.x += dx.first();
    if (!dy.isEmpty())
        pen.y += dy.first();
    if (weight == QLatin1String("bold"))
        style.bold = true;
    if (!anchor.isEmpty())
        style.alignH = AnchorOf(anchor);
    if (!size.isEmpty() && ParseLength(size, v, unit) && std::isfinite(TextLength(v, unit)))
        style.fontSize = TextLength(v, unit);
    // Further shifts move the element's own first characters one by one (ReadTextNode), when
    // they run from its start; other characters they would reach are not moved.
    const int shifts = std::max(dx.size(), dy.size());
    // A single shift is fully handled by the pen. For longer lists this test mirrors the
    // conditions in ReadTextNode, and the two have to change together, or the note would no longer
    // match what was laid. Four shifts on a run of three characters are not reached and give the
    // note.
    if (shifts > 1) {
        const SvgNode first = e.firstChild();
        const bool reached = style.alignH == 0 && first.isCharacterData()
                             && RunText(first).size() >= shifts;
        if (!reached)
            NoteLimit(QCoreApplication::translate("SVGTranslator", "Text shifted character by character (dx or dy lists) beyond its "
                         "first characters, or not anchored at its start, was moved by the "
                         "first shift of each list only."));
    }
}

QVector<float> SVGTranslator::ShiftsOf(const SvgElement &element, const char *name) const
{
    static const QRegularExpression split(QStringLiteral("[\\s,]+"));
    QVector<float> out;
    for (const QString &item :
         element.attribute(QLatin1String(name)).split(split, Qt::SkipEmptyParts)) {
        float v = 0;
        int unit = 0;
        const float shift = ParseLength(item, v, unit) ? TextLength(v, unit) : 0.0f;
        // An item that cannot be read counts as 0 instead of being dropped, because the index in
        // the list is also the index of the character it moves.
        out.append(std::isfinite(shift) ? shift : 0.0f);
    }
    return out;
}

void SVGTranslator::ReadTextNode(const SvgNode &node, Point2 &pen, SvgTextStyle style,
                                 GroupShape *group)
{
    // Stops the recursion on deeply nested input: the limit is noted and this node is skipped with
    // all its children.
    if (depth >= kSvgMaxDepth) {
        NoteDepthLimit();
        return;
    }
    if (node.isElement()) {
        const SvgElement e = node.toElement();
        ReadTextAttributes(e, pen, style);
        if (LocalName(e) == QLatin1String("textPath")) {
            // ReadTextPath deals with the whole content of the element, so walking its children
            // here as well would lay the text twice.
            ReadTextPath(e, pen, style, group);
            return;
        }
    } else if (node.isCharacterData()) {
        const QString text = RunText(node);
        // Taken from the raw value, since RunText may have trimmed the line feed away.
        const bool lineFeed = node.nodeValue().contains(QLatin1Char('\n'));
        // A run that shifts lists reach is laid character by character: each piece after the
        // first is moved by its shifts (the first shifts moved the pen already).
        const SvgElement holder = node.parentNode().toElement();
        QVector<float> dx, dy;
        // Each piece is a shape with its own alignment at the pen, so only text anchored at its
        // start can be split this way. The lists belong to the holder and count from its first
        // child.
        if (style.alignH == 0 && holder.firstChild() == node) {
            dx = ShiftsOf(holder, "dx");
            dy = ShiftsOf(holder, "dy");
        }
        const int shifted = std::max(dx.size(), dy.size());
        QStringList pieces;
        // Three shifts on "Hello" give the pieces H, e, l and lo. The last has no shift of its own
        // and simply follows the pen.
        if (shifted > 1 && text.size() >= shifted) {
            for (int i = 0; i < shifted; ++i)
                pieces << text.mid(i, 1);
            if (text.size() > shifted)
                pieces << text.mid(shifted);
        } else {
            pieces << text;
        }
        // The next run without a position of its own starts where this one ends.
        const SvgNode parent = node.parentNode();
        const bool inTspan = parent.isElement()
                             && parent.toElement().tagName().endsWith(QLatin1String("tspan"));
        const SvgNode after = parent.nextSibling();
        const bool tspanFollows = after.isElement()
                                  && after.toElement().tagName().endsWith(QLatin1String("tspan"));
        const KXFont runFont = FontFor(style.family);
        KXFont measuring = runFont;
        // Widths are measured at 100 pixels and scaled to the font size further down: a measured
        // width of 250 at font size 8 moves the pen by 20.
        measuring.SetPixelSize(100);
        const TextFont metrics(measuring);
        const Prefs *prefs = Prefs::Singleton();
        for (int i = 0; i < pieces.size(); ++i) {
            if (i > 0 && i < shifted) {
                pen.x += i < dx.size() ? dx[i] : 0.0f;
                pen.y += i < dy.size() ? dy[i] : 0.0f;
            }
            auto *shape = new TextShape;
            AddShapeColor(style.colour, shape);
            shape->alignH = style.alignH;
            shape->alignV = style.alignV;
            shape->SetText(pieces[i]);
            shape->font = runFont;
            shape->height = style.fontSize;
            shape->italic = false;
            shape->bold = style.bold;
            XForm own;
            // Without preferences, or with neither mirror set, only the vertical axis is flipped.
            if (!(prefs && prefs->MirrorY))
                own.m22 = -own.m22;
            if (prefs && prefs->MirrorX)
                own.m11 = -own.m11;
            XForm::Translate(own, pen);
            shape->SetXForm(XForm::Multiply(own, style.transform));
            group->AddChild(shape, false);
            QString measured = pieces[i];
            // The last piece is measured with one extra space, unless the run has no line feed and
            // its tspan is directly followed by another. The space moves only the pen; the shape
            // keeps its text as it was.
            if (i + 1 == pieces.size() && (lineFeed || !inTspan || !tspanFollows))
                measured += QLatin1Char(' ');
            pen.x += float(metrics.TextWidth(measured)) * style.fontSize / 100.0f;
        }
    }
    // The returns above come before this line, so each increment is matched by the decrement after
    // the loop.
    ++depth;
    for (SvgNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        ReadTextNode(child, pen, style, group);
    --depth;
}

// Lays all the characters of a textPath as one TextShape along the referenced path, with white
// space folded. The pen is used only when no usable path is found and the children are placed as
// plain text.
void SVGTranslator::ReadTextPath(const SvgElement &element, Point2 &pen,
                                 const SvgTextStyle &style, GroupShape *group)
{
    const QString text = element.text().simplified();
    if (text.isEmpty())
        return;
    QString href = element.attribute(QStringLiteral("href"));
    if (href.isEmpty())
        href = element.attribute(QStringLiteral("xlink:href"));
    // Only a reference within the document, starting with #, is looked up. Anything else gives a
    // null element and ends in the plain text branch.
    const SvgElement target =
        href.startsWith(QLatin1Char('#')) ? idElements.value(href.mid(1)) : SvgElement();

    // The path in the text's user space as one outline: read as geometry, filed nowhere.
    std::unique_ptr<PathShape> guide;
    if (!target.isNull() && LocalName(target) == QLatin1String("path")) {
        GroupShape read;
        // Both flags are members that outlive this call, so they are put back right after
        // ReadPath, before other elements are read.
        const bool savedMode = definitionMode, savedClip = clipGeometry;
        definitionMode = clipGeometry = true;
        ReadPath(target, style.transform, &read, QColor());
        definitionMode = savedMode;
        clipGeometry = savedClip;
        Shape *first = read.FirstChild();
        if (first && first->Type() == Shape::Type_Path) {
            // The path has to leave the local group before that group is destroyed. From here
            // guide owns it and frees it on an early return.
            read.RemoveChild(first, false);
            guide.reset(static_cast<PathShape *>(first));
        }
    }
    const double length = guide ? guide->Length() : 0.0;
    // The negated test also catches a length that is not a number. A zero length would be a
    // divisor in the start offset below.
    if (!guide || !(length > 0.0)) {
        NoteLimit(QCoreApplication::translate("SVGTranslator", "Text on a path that is not in the file, or is not a path, was placed "
                     "as plain text."));
        for (SvgNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
            ReadTextNode(child, pen, style, group);
        return;
    }

    // User units to millimetres, for the size of the letters and a start offset.
    const XForm &xf = style.transform;
    // The square root of the determinant is the mean scale of both axes: factors 2 and 8 give 4.
    // The absolute value is needed because a mirroring transform has a negative determinant.
    const float scale = std::sqrt(std::fabs(xf.m11 * xf.m22 - xf.m12 * xf.m21));
    // Characters that all stand in one tspan (as drawing programs write them) take its style.
    SvgTextStyle own = style;
    const SvgElement inner = element.firstChildElement();
    bool bare = true; // no characters of the textPath's own
    for (SvgNode n = element.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isCharacterData() && !n.nodeValue().trimmed().isEmpty())
            bare = false;
    if (!inner.isNull()) {
        // The inner style is taken only if that element is the sole child element, has no elements
        // inside it, and no visible characters stand beside it. Otherwise it would spread to text
        // it does not cover.
        if (bare && inner.nextSiblingElement().isNull() && inner.firstChildElement().isNull()) {
            Point2 unused = pen; // positions do not apply along a path
            ReadTextAttributes(inner, unused, own);
        } else {
            NoteLimit(QCoreApplication::translate("SVGTranslator", "Text on a path takes the style of its textPath; the tspans inside it "
                         "were laid as one run."));
        }
    }

    // Where along the path the anchor stands, as a share of its length. The text can start
    // at the path's start, or centre on its middle, or end at its end.
    double at = 0.0;
    float v = 0;
    int unit = 0;
    const QString offset = element.attribute(QStringLiteral("startOffset")).trimmed();
    if (!offset.isEmpty() && ParseLength(offset, v, unit))
        at = unit == UnitPercent ? v / 100.0 : TextLength(v, unit) * scale / length;
    const double wanted = own.alignH == 1 ? 0.5 : own.alignH == 2 ? 1.0 : 0.0;
    // The difference is turned back into a distance, so the tolerance does not depend on the
    // path's length. A middle anchor with an offset of 50% passes silently, while a start anchor
    // with 10% on a length of 100 is 10 away and is noted. The text is laid by its anchor either
    // way.
    if (std::fabs(at - wanted) * length > 0.01)
        NoteLimit(QCoreApplication::translate("SVGTranslator", "Text on a path is laid from the start of its path, centred on it or "
                     "ended at its end by its anchor; a start offset beyond that was not "
                     "kept."));

    auto *shape = new TextShape;
    AddShapeColor(own.colour, shape);
    shape->alignH = own.alignH;
    shape->alignV = own.alignV;
    shape->SetText(text);
    shape->font = FontFor(own.family);
    // The shape's transform below is only a translation, so the scale has to go into the height.
    // In ReadTextNode the full transform carries it instead.
    shape->height = own.fontSize * scale;
    shape->italic = false;
    shape->bold = own.bold;
    shape->SetXForm(XForm::FromTranslation(guide->verts.first().pos));
    // A borrowed pointer, by which PlaceTextGuides later finds the guide of this text. Ownership
    // passes to textGuides at the end.
    shape->followedPath = guide.get();
    shape->MarkOutlineDirty();
    group->AddChild(shape, false);
    textGuides.push_back(guide.release());
}

// Matches each text leaf under result to its waiting guide and moves that guide into the tree.
// Texts that follow no waiting guide are passed over, and a guide whose text is not under result
// stays in the list.
void SVGTranslator::PlaceTextGuides(GroupShape *result)
{
    if (textGuides.empty())
        return;
    for (Shape *leaf : result->CollectLeaves()) {
        // A leaf without a parent is skipped because the guide is inserted through the text's
        // parent.
        if (leaf->Type() != Shape::Type_Text || !leaf->parent)
            continue;
        auto *text = static_cast<TextShape *>(leaf);
        const auto guide = std::find(textGuides.begin(), textGuides.end(), text->followedPath);
        if (guide == textGuides.end())
            continue;
        // On the tool layer, as the design's own text on a path: it guides, it is not cut.
        Shape *path = *guide;
        textGuides.erase(guide);
        path->cutSetting = CutSettingForLayer(30, false);
        path->originTag = 0;
        // The guide becomes the next sibling of its text, in the same group. The owner and the two
        // flags then tie the pair together from both sides.
        text->parent->InsertChildAfter(path, text, false);
        text->editFlags |= Shape::Edit_HasLinked;
        path->owner = text;
        path->editFlags |= Shape::Edit_Linked;
        maskLinks.emplace_back(text, path);
        path->InvalidateAll();
        text->MarkOutlineDirty();
    }
}
