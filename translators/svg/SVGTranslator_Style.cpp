/*
 * Works out which colour, transform and style values an SVG element ends up with. Style sheet text
 * is parsed into rules, each element's matching rules are found and remembered, and these are read
 * together with its style attribute from the strongest declaration to the weakest. Paint searches
 * then climb through the elements it inherits from and turn the first value that counts into a
 * colour, following gradients, patterns and context paints. The remembered matches point into the
 * rule list, so they are dropped before a sheet adds rules and when another document or generation
 * turns up.
 */
#include "translators/svg/SVGTranslator.h"

#include "core/geometry/DebugFlag.h"
#include "geometry/vector/SvgValues.h"

#include <QDebug>
#include "translators/svg/SvgDocument.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// One row of the colour table. Names are in lower case because NamedColour lowers its text before
// the lookup; a row with capitals would not be found.
struct Keyword
{
    const char *name;
    quint8 r, g, b;
};

// The colour keywords of SVG 1.1 (the extended CSS3 colours).
const Keyword kKeywords[] = {
    {"aliceblue", 240, 248, 255}, {"antiquewhite", 250, 235, 215}, {"aqua", 0, 255, 255},
    {"aquamarine", 127, 255, 212}, {"azure", 240, 255, 255}, {"beige", 245, 245, 220},
    {"bisque", 255, 228, 196}, {"black", 0, 0, 0}, {"blanchedalmond", 255, 235, 205},
    {"blue", 0, 0, 255}, {"blueviolet", 138, 43, 226}, {"brown", 165, 42, 42},
    {"burlywood", 222, 184, 135}, {"cadetblue", 95, 158, 160}, {"chartreuse", 127, 255, 0},
    {"chocolate", 210, 105, 30}, {"coral", 255, 127, 80}, {"cornflowerblue", 100, 149, 237},
    {"cornsilk", 255, 248, 220}, {"crimson", 220, 20, 60}, {"cyan", 0, 255, 255},
    {"darkblue", 0, 0, 139}, {"darkcyan", 0, 139, 139}, {"darkgoldenrod", 184, 134, 11},
    {"darkgray", 169, 169, 169}, {"darkgreen", 0, 100, 0}, {"darkgrey", 169, 169, 169},
    {"darkkhaki", 189, 183, 107}, {"darkmagenta", 139, 0, 139},
    {"darkolivegreen", 85, 107, 47}, {"darkorange", 255, 140, 0},
    {"darkorchid", 153, 50, 204}, {"darkred", 139, 0, 0}, {"darksalmon", 233, 150, 122},
    {"darkseagreen", 143, 188, 143}, {"darkslateblue", 72, 61, 139},
    {"darkslategray", 47, 79, 79}, {"darkslategrey", 47, 79, 79},
    {"darkturquoise", 0, 206, 209}, {"darkviolet", 148, 0, 211}, {"deeppink", 255, 20, 147},
    {"deepskyblue", 0, 191, 255}, {"dimgray", 105, 105, 105}, {"dimgrey", 105, 105, 105},
    {"dodgerblue", 30, 144, 255}, {"firebrick", 178, 34, 34}, {"floralwhite", 255, 250, 240},
    {"forestgreen", 34, 139, 34}, {"fuchsia", 255, 0, 255}, {"gainsboro", 220, 220, 220},
    {"ghostwhite", 248, 248, 255}, {"gold", 255, 215, 0}, {"goldenrod", 218, 165, 32},
    {"gray", 128, 128, 128}, {"grey", 128, 128, 128}, {"green", 0, 128, 0},
    {"greenyellow", 173, 255, 47}, {"honeydew", 240, 255, 240}, {"hotpink", 255, 105, 180},
    {"indianred", 205, 92, 92}, {"indigo", 75, 0, 130}, {"ivory", 255, 255, 240},
    {"khaki", 240, 230, 140}, {"lavender", 230, 230, 250}, {"lavenderblush", 255, 240, 245},
    {"lawngreen", 124, 252, 0}, {"lemonchiffon", 255, 250, 205},
    {"lightblue", 173, 216, 230}, {"lightcoral", 240, 128, 128}, {"lightcyan", 224, 255, 255},
    {"lightgoldenrodyellow", 250, 250, 210}, {"lightgray", 211, 211, 211},
    {"lightgreen", 144, 238, 144}, {"lightgrey", 211, 211, 211}, {"lightpink", 255, 182, 193},
    {"lightsalmon", 255, 160, 122}, {"lightseagreen", 32, 178, 170},
    {"lightskyblue", 135, 206, 250}, {"lightslategray", 119, 136, 153},
    {"lightslategrey", 119, 136, 153}, {"lightsteelblue", 176, 196, 222},
    {"lightyellow", 255, 255, 224}, {"lime", 0, 255, 0}, {"limegreen", 50, 205, 50},
    {"linen", 250, 240, 230}, {"magenta", 255, 0, 255}, {"maroon", 128, 0, 0},
    {"mediumaquamarine", 102, 205, 170}, {"mediumblue", 0, 0, 205},
    {"mediumorchid", 186, 85, 211}, {"mediumpurple", 147, 112, 219},
    {"mediumseagreen", 60, 179, 113}, {"mediumslateblue", 123, 104, 238},
    {"mediumspringgreen", 0, 250, 154}, {"mediumturquoise", 72, 209, 204},
    {"mediumvioletred", 199, 21, 133}, {"midnightblue", 25, 25, 112},
    {"mintcream", 245, 255, 250}, {"mistyrose", 255, 228, 225}, {"moccasin", 255, 228, 181},
    {"navajowhite", 255, 222, 173}, {"navy", 0, 0, 128}, {"oldlace", 253, 245, 230},
    {"olive", 128, 128, 0}, {"olivedrab", 107, 142, 35}, {"orange", 255, 165, 0},
    {"orangered", 255, 69, 0}, {"orchid", 218, 112, 214}, {"palegoldenrod", 238, 232, 170},
    {"palegreen", 152, 251, 152}, {"paleturquoise", 175, 238, 238},
    {"palevioletred", 219, 112, 147}, {"papayawhip", 255, 239, 213},
    {"peachpuff", 255, 218, 185}, {"peru", 205, 133, 63}, {"pink", 255, 192, 203},
    {"plum", 221, 160, 221}, {"powderblue", 176, 224, 230}, {"purple", 128, 0, 128},
    {"red", 255, 0, 0}, {"rosybrown", 188, 143, 143}, {"royalblue", 65, 105, 225},
    {"saddlebrown", 139, 69, 19}, {"salmon", 250, 128, 114}, {"sandybrown", 244, 164, 96},
    {"seagreen", 46, 139, 87}, {"seashell", 255, 245, 238}, {"sienna", 160, 82, 45},
    {"silver", 192, 192, 192}, {"skyblue", 135, 206, 235}, {"slateblue", 106, 90, 205},
    {"slategray", 112, 128, 144}, {"slategrey", 112, 128, 144}, {"snow", 255, 250, 250},
    {"springgreen", 0, 255, 127}, {"steelblue", 70, 130, 180}, {"tan", 210, 180, 140},
    {"teal", 0, 128, 128}, {"thistle", 216, 191, 216}, {"tomato", 255, 99, 71},
    {"turquoise", 64, 224, 208}, {"violet", 238, 130, 238}, {"wheat", 245, 222, 179},
    {"white", 255, 255, 255}, {"whitesmoke", 245, 245, 245}, {"yellow", 255, 255, 0},
    {"yellowgreen", 154, 205, 50},
};

// The table is filled on the first call and shared by later ones, so the array is turned into
// strings and colours just once.
const std::map<QString, QColor> &SvgColourKeywords()
{
    static const std::map<QString, QColor> table = [] {
        std::map<QString, QColor> m;
        for (const Keyword &k : kKeywords)
            m[QString::fromLatin1(k.name)] = QColor(k.r, k.g, k.b);
        return m;
    }();
    return table;
}

bool IsSpace(QChar c)
{
    return c.isSpace();
}

// A class selector up to "{": a backslash escape is a hexadecimal character code.
QString ReadSelector(const QString &text, int &pos)
{
    // On return pos stands on the "{" or at the end of the text; ReadStyleSheet checks which
    // before it reads a body.
    QString out;
    while (pos < text.size() && text.at(pos) != QLatin1Char('{')) {
        const QChar c = text.at(pos);
        if (c == QLatin1Char('\\')) {
            ++pos;
            const int start = pos;
            while (pos < text.size() && !IsSpace(text.at(pos)))
                ++pos;
            bool ok = false;
            // The digits run up to the next white space. In "\31 a" they are "31", which is the
            // character "1".
            const uint code = text.midRef(start, pos - start).toUInt(&ok, 16);
            // A code that does not read, or does not fit one UTF-16 unit, becomes the null
            // character. Outside square brackets ParseSelector accepts no such character, so that
            // selector is dropped.
            out.append(QChar(ok && code <= 0xffff ? code : 0));
            // The white space after an escape only ends it and is swallowed, so "\31 a" becomes
            // "1a" and not two compounds with a descendant step between them.
            while (pos < text.size() && IsSpace(text.at(pos)))
                ++pos;
            continue;
        }
        out.append(c);
        ++pos;
    }
    return out;
}

// A paint value that is neither "none", a colour, a reference nor a keyword of paint: an
// invalid value (or "inherit", which the walk up to the parents gives as well).
bool IgnoredPaint(const QString &raw)
{
    // The words let through here are those PaintColour handles itself or that plainly mean no
    // paint. A url( is let through without looking up its target, so a broken reference still
    // counts as a given value.
    const QString text = raw.trimmed();
    if (text == QLatin1String("none") || text == QLatin1String("transparent")
        || text.startsWith(QLatin1String("url("))
        || text.compare(QLatin1String("currentColor"), Qt::CaseInsensitive) == 0
        || text == QLatin1String("context-fill") || text == QLatin1String("context-stroke"))
        return false;
    // Scratch colour: only whether the text reads matters here.
    QColor c;
    return !SVGTranslator::ParseColour(text, c);
}

// Splits "!important" off a declaration's value; true when it was there.
template <typename Text>
bool TakeImportant(Text &value)
{
    // Searching from the end finds the mark behind the whole value: "red ! important" is cut to
    // "red", since the word is trimmed before it is compared. A value with some other text after
    // its last "!" is left as it was.
    const int bang = value.lastIndexOf(QLatin1Char('!'));
    if (bang < 0
        || value.mid(bang + 1).trimmed().compare(QLatin1String("important"), Qt::CaseInsensitive)
               != 0)
        return false;
    value = value.left(bang).trimmed();
    return true;
}

// A declaration of a style attribute, read in place.
struct InlineDeclaration
{
    // Both refer to the style string passed to ReadInline and hold only while that string lives
    // unchanged.
    QStringRef name, value;
    bool important;
};
using InlineDeclarations = QVarLengthArray<InlineDeclaration, 12>;

// Appends to out without clearing it, so a caller that reuses the array must empty it first.
// Declarations keep their written order, which VisitCascade relies on to let later ones win.
void ReadInline(const QString &style, InlineDeclarations &out)
{
    const int n = style.size();
    // When no ";" is left, end becomes n and from moves to n + 1, which ends the loop after the
    // last part.
    for (int from = 0; from < n;) {
        int end = style.indexOf(QLatin1Char(';'), from);
        if (end < 0)
            end = n;
        const QStringRef part = style.midRef(from, end - from);
        from = end + 1;
        const int colon = part.indexOf(QLatin1Char(':'));
        // A part without a colon, or with nothing before it, is no declaration. The split is at
        // the first colon, so further colons stay in the value.
        if (colon <= 0)
            continue;
        QStringRef value = part.mid(colon + 1).trimmed();
        const bool important = TakeImportant(value);
        out.append({part.left(colon).trimmed(), value, important});
    }
}

// Visits an element's declarations from the strongest (as SVGTranslator::Declared takes
// them) until visit answers true.
template <typename Visit>
void VisitCascade(const InlineDeclarations &own, const std::vector<const SvgCssRule *> &rules,
                  const Visit &visit)
{
    // Important declarations of every source come before all ordinary ones. With style "fill:red"
    // and a rule "fill:blue !important", the first round offers blue and the second would offer
    // red, so blue wins.
    for (const bool important : {true, false}) {
        // Backwards, because a later declaration overrides an earlier one of the same strength.
        // The style attribute goes before the rules, as it outranks them within one round.
        for (int i = own.size() - 1; i >= 0; --i)
            if (own[i].important == important && visit(own[i].name, own[i].value))
                return;
        // MatchingRules sorts from weakest to strongest, so the list is read from its end. A
        // change to that order must be made in both places.
        for (auto r = rules.rbegin(); r != rules.rend(); ++r)
            for (auto d = (*r)->declarations.rbegin(); d != (*r)->declarations.rend(); ++d)
                if (d->important == important
                    && visit(QStringRef(&d->name), QStringRef(&d->value)))
                    return;
    }
}

// The stroke and fill an element gives itself: the strongest usable declaration of its style
// attribute and style sheet rules, else its presentation attributes. A value that is no
// paint, or inherit, gives nothing.
void GivenPaint(const SvgElement &element, const InlineDeclarations &style,
                const std::vector<const SvgCssRule *> &rules, QString &stroke, QString &fill)
{
    // Cleared first because callers pass the same two strings for each element on the way up; a
    // value left from a child would look like one given by the parent.
    stroke.clear();
    fill.clear();
    // An unusable value is passed over instead of ending the search, so a weaker but valid
    // declaration can still supply the paint.
    const auto usable = [](const QString &v) {
        return !v.isEmpty() && v != QLatin1String("inherit") && !IgnoredPaint(v);
    };
    VisitCascade(style, rules,
                 [&](const QStringRef &name, const QStringRef &value) {
                     const bool isStroke = name == QLatin1String("stroke");
                     if (!isStroke && name != QLatin1String("fill"))
                         return false;
                     QString &target = isStroke ? stroke : fill;
                     // The visit runs from strong to weak, so the first usable value stays and
                     // later ones for the same property are ignored.
                     if (target.isEmpty()) {
                         const QString v = value.toString();
                         if (usable(v))
                             target = v;
                     }
                     // Stops the visit once both are known; until then the weaker declarations may
                     // still supply the missing one.
                     return !stroke.isEmpty() && !fill.isEmpty();
                 });
    // The presentation attribute is the weakest source and is read only when no declaration gave a
    // usable stroke.
    if (stroke.isEmpty()) {
        const QString v = element.attribute(QStringLiteral("stroke")).trimmed();
        if (usable(v))
            stroke = v;
    }
    if (fill.isEmpty()) {
        const QString v = element.attribute(QStringLiteral("fill")).trimmed();
        if (usable(v))
            fill = v;
    }
}

} // namespace

// A few slots, each at its own place: the declarations point into the slot's text.
struct SvgStyleCache
{
    struct Slot
    {
        // Null marks a slot that matches no element, either unused or emptied by
        // ForgetMatchedRules.
        const SvgDocument *doc = nullptr;
        quint64 generation = 0;
        quint32 index = 0;
        // The references in declarations point to this string object itself, so the slot must not
        // be copied or moved, and the text must not change without reading the declarations again.
        QString text;
        InlineDeclarations declarations;
    };
    enum { kSlots = 4 };
    Slot entries[kSlots];
    // The slot to overwrite at the next miss, going round in turn.
    int next = 0;
};

// Gives the cache and, in slot, the entry that holds the element's parsed style attribute. Later
// calls for other elements may overwrite that entry, so callers take what they need from it as
// copies before they go on.
const SvgStyleCache &SVGTranslator::StyleOf(const SvgElement &element, int &slot) const
{
    // Made on first use, so a translator that reads no styles holds no cache.
    if (!styleCache)
        styleCache = std::make_shared<SvgStyleCache>();
    SvgStyleCache &cache = *styleCache;
    for (int i = 0; i < SvgStyleCache::kSlots; ++i) {
        const SvgStyleCache::Slot &s = cache.entries[i];
        // The pointer alone may name a later tree at the same address.
        if (s.doc && s.doc == element.Document() && s.generation == element.Document()->Generation()
            && s.index == element.Index()) {
            slot = i;
            return cache;
        }
    }
    // No slot holds the element, so the one filled longest ago is reused. With four slots, a run
    // of misses comes back to the same slot at the fifth.
    slot = cache.next;
    cache.next = (cache.next + 1) % SvgStyleCache::kSlots;
    SvgStyleCache::Slot &s = cache.entries[slot];
    s.doc = element.Document();
    s.generation = s.doc ? s.doc->Generation() : 0;
    s.index = element.Index();
    // The text goes in first and the old declarations are dropped before ReadInline appends the
    // new ones, which then refer to the string kept in this slot.
    s.text = element.attribute(QStringLiteral("style"));
    s.declarations.clear();
    ReadInline(s.text, s.declarations);
    return cache;
}

// True gives the colour that files the shape; false with none set means nothing paints it. The
// nearest element decides before stroke is preferred to fill: a path with fill blue inside a group
// with stroke red gives blue, because the path's own fill paints before the group is looked at.
bool SVGTranslator::ResolveColour(const SvgElement &element, QColor &colour, bool &none) const
{
    // Each property takes the nearest value given; the first that paints files the shape.
    bool strokeGiven = false, fillGiven = false;
    QSet<QString> crossed; // uses walked through, each once
    QString stroke, fill;
    for (SvgElement e = element; !e.isNull();) {
        const std::vector<const SvgCssRule *> &rules = MatchingRules(e);
        int slot = 0;
        const SvgStyleCache &styles = StyleOf(e, slot);
        GivenPaint(e, styles.entries[slot].declarations, rules, stroke, fill);
        // Stroke comes first, so an element that gives itself both is filed under its stroke.
        for (const QString *value : {&stroke, &fill}) {
            bool &given = value == &stroke ? strokeGiven : fillGiven;
            if (given || value->isEmpty())
                continue;
            // Set before the value is tried, so a nearest value that does not paint, such as
            // "none", still shuts out the ancestors' values for that property.
            given = true;
            // PaintColour works on a copy, which leaves the caller's colour alone when the value
            // gives none.
            QColor c = colour;
            if (PaintColour(e, *value, c)) {
                colour = c;
                none = false;
                return true;
            }
        }
        // Nothing further up can count any more. With only stroke given as "none" the walk goes
        // on, and a parent's fill of red would still file the shape as red.
        if (strokeGiven && fillGiven)
            break; // both none
        // What a use reads inherits from the use, not from where it stands.
        e = InheritsFrom(e, crossed);
    }
    // Reaching this point with a given fill means that fill did not paint. A stroke of "none"
    // alone is not enough, since the fill still has its initial black.
    none = fillGiven;
    if (fillGiven)
        return false;
    colour = QColor(0, 0, 0); // the initial fill
    return true;
}

// True when the nearest value given for that side yields no colour. Besides "none" this covers
// "transparent" and a reference that leads nowhere and has no usable fallback.
bool SVGTranslator::PaintSetToNone(const SvgElement &element, bool strokeSide) const
{
    QSet<QString> crossed;
    QString stroke, fill;
    for (SvgElement e = element; !e.isNull();) {
        const std::vector<const SvgCssRule *> &rules = MatchingRules(e);
        int slot = 0;
        const SvgStyleCache &styles = StyleOf(e, slot);
        GivenPaint(e, styles.entries[slot].declarations, rules, stroke, fill);
        // Only one side is asked about, but GivenPaint works out both, so the same rules of
        // strength hold here as in ResolveColour.
        const QString &given = strokeSide ? stroke : fill;
        if (!given.isEmpty()) {
            QColor c;
            // The first given value settles the answer; ancestors are asked only while the element
            // gives nothing usable.
            return !PaintColour(e, given, c);
        }
        e = InheritsFrom(e, crossed);
    }
    return false; // none set: no stroke, and the initial fill is black
}

bool SVGTranslator::StrokeSetToNone(const SvgElement &element) const
{
    return PaintSetToNone(element, true);
}

bool SVGTranslator::FillSetToNone(const SvgElement &element) const
{
    return PaintSetToNone(element, false);
}

namespace {

// The value of one declaration of a style attribute, by its exact name.
QString Declaration(const QString &style, const QString &name)
{
    // The loop runs on after a match, so the last of repeated declarations counts:
    // "color:red;color:blue" gives "blue".
    QString value;
    for (const QString &part : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon > 0 && part.leftRef(colon).trimmed() == name)
            value = part.mid(colon + 1).trimmed();
    }
    return value;
}

// Drops a namespace prefix, so "svg:pattern" and "pattern" are treated alike.
QString LocalTag(const SvgElement &e)
{
    const QString name = e.tagName();
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// The plain href is preferred to the older xlink:href. Only a reference of the form "#id" gives an
// id; one to another document gives an empty string.
QString Href(const SvgElement &e)
{
    QString href = e.attribute(QStringLiteral("href"));
    if (href.isEmpty())
        href = e.attribute(QStringLiteral("xlink:href"));
    return href.startsWith(QLatin1Char('#')) ? href.mid(1) : QString();
}

} // namespace

// Turns one paint value into a colour; false means it paints nothing. "none" and "transparent"
// have no branch of their own: they fall through to ParseColour, which does not know them and
// answers false. The element matters for currentColor, which is looked up from there.
bool SVGTranslator::PaintColour(const SvgElement &element, const QString &raw,
                                QColor &colour) const
{
    const QString text = raw.trimmed();
    if (text == QLatin1String("context-fill") || text == QLatin1String("context-stroke")) {
        // The paint of the use whose content this is; none outside one.
        if (contextElement.isNull())
            return false;
        // The word picks the property to read from the context element, whichever property the
        // word itself was written in.
        const bool fill = text == QLatin1String("context-fill");
        const QString name = fill ? QStringLiteral("fill") : QStringLiteral("stroke");
        for (SvgElement e = contextElement; !e.isNull(); e = e.parentNode().toElement()) {
            const QString value = Property(e, name);
            if (value.isEmpty() || value == QLatin1String("inherit") || IgnoredPaint(value))
                continue;
            // Following another context word would start again at the same contextElement and not
            // come to an end, so it counts as no paint.
            if (value == QLatin1String("none") || value.startsWith(QLatin1String("context-")))
                return false;
            // The value is resolved at the element that gave it, so a currentColor there reads the
            // color that applies at that ancestor.
            return PaintColour(e, value, colour);
        }
        if (!fill)
            return false; // stroke is none unless set
        // No ancestor set a fill, so the initial black applies.
        colour = QColor(0, 0, 0);
        return true;
    }
    if (text.compare(QLatin1String("currentColor"), Qt::CaseInsensitive) == 0) {
        // The color property of the element or the nearest parent; black when none sets it.
        for (SvgElement e = element; !e.isNull(); e = e.parentNode().toElement()) {
            // The style attribute outranks the color attribute, which is read only when the style
            // gives nothing.
            QString c = Declaration(e.attribute(QStringLiteral("style")), QStringLiteral("color"));
            if (c.isEmpty())
                c = e.attribute(QStringLiteral("color")).trimmed();
            // A color of currentColor means the inherited one, so it is treated like "inherit" and
            // the walk goes on to the parent.
            if (c.isEmpty() || c == QLatin1String("inherit")
                || c.compare(QLatin1String("currentColor"), Qt::CaseInsensitive) == 0)
                continue;
            return ParseColour(c, colour);
        }
        colour = QColor(0, 0, 0);
        return true;
    }
    if (text.startsWith(QLatin1String("url("))) {
        // A gradient gives its first stop's colour, a pattern the first colour it draws with;
        // an unknown reference takes the fallback written after it.
        const int close = text.indexOf(QLatin1Char(')'));
        if (close < 0)
            return false;
        // For "url(#a) red" the ")" is at 6, so two characters from position 4 give "#a", and what
        // follows the bracket gives the fallback "red".
        QString ref = text.mid(4, close - 4).trimmed();
        // The address may be quoted; both quote marks are cut off before the "#" is looked for.
        if (ref.size() >= 2 && (ref.startsWith(QLatin1Char('"')) || ref.startsWith(QLatin1Char('\''))))
            ref = ref.mid(1, ref.size() - 2);
        if (ref.startsWith(QLatin1Char('#')) && ReferenceColour(ref.mid(1), colour, 0))
            return true;
        const QString fallback = text.mid(close + 1).trimmed();
        // A second url( is not accepted as a fallback, so this call goes only one level deeper. A
        // fallback of "none" gives false like any other value that does not paint.
        return !fallback.isEmpty() && !fallback.startsWith(QLatin1String("url("))
               && PaintColour(element, fallback, colour);
    }
    return ParseColour(text, colour);
}

// Finds one colour to stand for a whole gradient or pattern. False covers an unknown id, an
// element of another kind and a chain of links that is too long.
bool SVGTranslator::ReferenceColour(const QString &id, QColor &colour, int hops) const
{
    const SvgElement e = idElements.value(id);
    // The hop count ends chains of href links that lead back to themselves, such as two gradients
    // without stops that link to each other.
    if (e.isNull() || hops > 16)
        return false;
    const QString name = LocalTag(e);
    if (name == QLatin1String("linearGradient") || name == QLatin1String("radialGradient")) {
        // The first stop in document order is taken; its offset is not looked at.
        const SvgElement stop = e.firstChildElement(QStringLiteral("stop"));
        if (stop.isNull())
            return ReferenceColour(Href(e), colour, hops + 1); // stops of a linked gradient
        // The style outranks the attribute, and a stop with neither counts as black. The value is
        // resolved at the stop itself, so currentColor is searched from there upwards.
        QString c = Declaration(stop.attribute(QStringLiteral("style")), QStringLiteral("stop-color"));
        if (c.isEmpty())
            c = stop.attribute(QStringLiteral("stop-color"), QStringLiteral("black"));
        return PaintColour(stop, c, colour);
    }
    if (name == QLatin1String("pattern")) {
        // A pattern without child elements takes its content from the one it links to, as a
        // gradient without stops does.
        if (e.firstChildElement().isNull())
            return ReferenceColour(Href(e), colour, hops + 1);
        bool drawn = false;
        // Walks the whole content in document order without recursion, so shapes inside nested
        // groups are reached too. Nodes that are not elements are stepped over.
        for (SvgNode n = e.firstChild(); !n.isNull();) {
            const SvgElement child = n.toElement();
            if (!child.isNull()) {
                // Fill before stroke: an element that has both gives its fill as the pattern's
                // colour.
                for (const char *prop : {"fill", "stroke"}) {
                    QString v = Declaration(child.attribute(QStringLiteral("style")),
                                            QLatin1String(prop));
                    if (v.isEmpty())
                        v = child.attribute(QLatin1String(prop));
                    // References are passed over, and a value that does not paint, such as "none",
                    // lets the search go on to the stroke and then to later elements.
                    if (!v.isEmpty() && !v.trimmed().startsWith(QLatin1String("url("))
                        && PaintColour(child, v, colour))
                        return true;
                }
                drawn = true;
            }
            // Children come before siblings.
            if (!n.firstChild().isNull()) {
                n = n.firstChild();
                continue;
            }
            // Climbs to the nearest node that still has a next sibling. Meeting the pattern itself
            // sets n to null and ends the walk, which keeps it from running on into the pattern's
            // own siblings.
            while (!n.isNull() && n.nextSibling().isNull())
                n = n.parentNode() == e ? SvgNode() : n.parentNode();
            if (!n.isNull())
                n = n.nextSibling();
        }
        if (drawn) { // shapes of the default black fill
            colour = QColor(0, 0, 0);
            return true;
        }
    }
    return false;
}

namespace {

using Compound = SvgCssCompound;

// Type selectors are compared with the name without its prefix, so "path" also matches "svg:path".
QString Name(const SvgElement &e)
{
    const QString name = e.tagName();
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// Decides where a name in a selector ends. Everything beyond ASCII belongs to the name.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')
           || c.unicode() > 127;
}

// Parses a selector (no commas) into compounds; false for one not understood.
bool ParseSelector(const QString &text, std::vector<Compound> &out, int &specificity)
{
    // Compounds are stored from left to right, so the last one describes the element itself. Type
    // names weigh 1, classes and attributes 100 and ids 10000: "g.cut path" comes to 1 + 100 + 1 =
    // 102, and "*" adds nothing.
    out.clear();
    specificity = 0;
    int i = 0;
    // Remembers a ">" until the compound after it is read.
    bool child = false;
    const int n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        if (text.at(i) == QLatin1Char('>')) {
            child = true;
            ++i;
            continue;
        }
        if (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('~'))
            return false; // sibling combinators are not read
        Compound c;
        // A ">" at the very start has nothing to its left and is ignored.
        c.childOfPrevious = child && !out.empty();
        child = false;
        // Reads a name at i and moves i past it; several callers below need that move even where
        // they ignore the text.
        auto name = [&]() {
            const int from = i;
            while (i < n && IsNameChar(text.at(i)))
                ++i;
            return text.mid(from, i - from);
        };
        if (text.at(i) == QLatin1Char('*')) {
            ++i;
        } else if (IsNameChar(text.at(i))) {
            c.type = name();
            specificity += 1;
        }
        // Collects the parts written without a gap, as in "path#a.cut"; white space or ">" starts
        // the next compound.
        while (i < n && !text.at(i).isSpace() && text.at(i) != QLatin1Char('>')) {
            const QChar ch = text.at(i);
            if (ch == QLatin1Char('#')) {
                ++i;
                c.id = name();
                specificity += 10000;
            } else if (ch == QLatin1Char('.')) {
                ++i;
                c.classes << name();
                specificity += 100;
            } else if (ch == QLatin1Char('[')) {
                const int close = text.indexOf(QLatin1Char(']'), i);
                if (close < 0)
                    return false;
                const QString inner = text.mid(i + 1, close - i - 1).trimmed();
                const int eq = inner.indexOf(QLatin1Char('='));
                if (eq < 0) {
                    // A null second part asks only that the attribute be present; MatchesCompound
                    // tells the two kinds apart by isNull.
                    c.attributes << qMakePair(inner, QString());
                } else {
                    // In "[class~=cut]" the character before "=" is "~", so the whole selector is
                    // rejected instead of being read as a plain comparison.
                    if (eq > 0 && !IsNameChar(inner.at(eq - 1)))
                        return false; // ~= |= ^= and others are not read
                    QString value = inner.mid(eq + 1).trimmed();
                    if (value.size() >= 2
                        && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
                        value = value.mid(1, value.size() - 2);
                    // A value that comes out null is replaced by one that is not, as it would
                    // otherwise turn the comparison into a mere test for presence.
                    c.attributes << qMakePair(inner.left(eq).trimmed(),
                                              value.isNull() ? QStringLiteral("") : value);
                }
                specificity += 100;
                i = close + 1;
            } else if (ch == QLatin1Char(':')) {
                // One or two colons are taken, for pseudo-classes and pseudo-elements. The name is
                // only read past and the compound marked to match nothing; one with arguments
                // fails at its "(" and rejects the selector.
                ++i;
                if (i < n && text.at(i) == QLatin1Char(':'))
                    ++i;
                name();
                c.never = true;
            } else {
                return false;
            }
        }
        out.push_back(c);
    }
    // A selector with no compound at all is refused, which lets Matches rely on a last compound
    // being there.
    return !out.empty();
}

// Whether the white-space separated list holds the name as one of its words.
bool HasClass(const QString &list, const QString &name)
{
    const int n = list.size(), len = name.size();
    if (len == 0)
        return false;
    // Goes on to later places when a find lies inside a longer word. In "cutter cut" the name
    // "cut" is found at 0 but followed by "t"; the find at 7 ends the list and counts.
    for (int at = list.indexOf(name); at >= 0; at = list.indexOf(name, at + 1)) {
        const bool startsWord = at == 0 || list.at(at - 1).isSpace();
        const bool endsWord = at + len == n || list.at(at + len).isSpace();
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// What compounds read of one element, each read once when first asked for.
class ElementFacts
{
public:
    // Reads nothing yet, so a selector that fails on its type costs no lookup of id or class.
    explicit ElementFacts(const SvgElement &e) : e(e) {}
    const QString &Type()
    {
        if (!haveType) {
            type = Name(e);
            haveType = true;
        }
        return type;
    }
    const QString &Id()
    {
        if (!haveId) {
            id = e.attribute(QStringLiteral("id"));
            haveId = true;
        }
        return id;
    }
    const QString &Classes()
    {
        if (!haveClasses) {
            classes = e.attribute(QStringLiteral("class"));
            haveClasses = true;
        }
        return classes;
    }
    const SvgElement &Element() const { return e; }

private:
    // A reference, so the element must outlive this object and stay the same while it is used;
    // otherwise the remembered values would belong to another element.
    const SvgElement &e;
    QString type, id, classes;
    // Flags of their own, because an empty id or class is a proper result and must not cause
    // another read.
    bool haveType = false, haveId = false, haveClasses = false;
};

// A part the compound leaves empty sets no condition, and all the others must hold. A compound
// from "*" thus matches any element.
bool MatchesCompound(const Compound &c, ElementFacts &facts)
{
    if (c.never)
        return false;
    if (!c.type.isEmpty() && facts.Type() != c.type)
        return false;
    if (!c.id.isEmpty() && facts.Id() != c.id)
        return false;
    if (!c.classes.isEmpty()) {
        const QString &attribute = facts.Classes();
        // Every class named must be present, in whatever order: ".a.b" needs both words.
        for (const QString &cls : c.classes)
            if (!HasClass(attribute, cls))
                return false;
    }
    const SvgElement &e = facts.Element();
    for (const auto &a : c.attributes) {
        // Presence is tested first, so a missing attribute is not taken for one with an empty
        // value.
        if (!e.hasAttribute(a.first))
            return false;
        if (!a.second.isNull() && e.attribute(a.first) != a.second)
            return false;
    }
    return true;
}

// Whether compounds [0, last] match the element with compound last (facts, which may be
// kept for other selectors) and its ancestors.
bool Matches(const std::vector<Compound> &sel, int last, ElementFacts &facts)
{
    // Works from right to left: the element must fit the last compound before any ancestor is
    // looked at, which turns most elements away early. last must be a valid index.
    if (!MatchesCompound(sel[size_t(last)], facts))
        return false;
    if (last == 0)
        return true;
    SvgElement up = facts.Element().parentNode().toElement();
    // After ">" only the direct parent will do, with no search further up.
    if (sel[size_t(last)].childOfPrevious) {
        if (up.isNull())
            return false;
        ElementFacts parent(up);
        return Matches(sel, last - 1, parent);
    }
    // Tries each ancestor in turn instead of settling for the nearest that fits. For "g > .a path"
    // the nearest .a may not sit directly in a g while one further up does.
    for (; !up.isNull(); up = up.parentNode().toElement()) {
        ElementFacts ancestor(up);
        if (Matches(sel, last - 1, ancestor))
            return true;
    }
    return false;
}

} // namespace

// Gives the element's rules from weakest to strongest. The result refers to stored records, which
// ForgetMatchedRules discards, so it must not be kept across that call.
const std::vector<const SvgCssRule *> &SVGTranslator::MatchingRules(const SvgElement &element) const
{
    static const std::vector<const SvgCssRule *> none;
    if (cssRules.empty() || element.isNull())
        return none;
    // Records are filed by element index, which means something only within one document in one
    // generation; a change of either makes them all void.
    if (rulesDocument != element.Document() || rulesGeneration != element.Document()->Generation()) {
        ForgetMatchedRules();
        // Set after ForgetMatchedRules, which resets it to null.
        rulesDocument = element.Document();
        rulesGeneration = rulesDocument->Generation();
    }
    const size_t index = element.Index();
    // Room for the whole document is made at once, so the vector need not grow element by element.
    // New entries are 0.
    if (elementRules.size() <= index)
        elementRules.resize(std::max<size_t>(index + 1, size_t(rulesDocument->NodeCount())), 0);
    // 0 means not worked out yet; otherwise it is the list's position in ruleLists plus one. An
    // element without matches also gets a number, so it is not tried again. The reference is taken
    // after the resize, which could move the entries.
    quint32 &number = elementRules[index];
    if (number != 0)
        return ruleLists[number - 1];
    std::vector<const SvgCssRule *> rules;
    ElementFacts facts(element);
    // Pointers into cssRules are collected, valid only as long as that container does not change.
    // The facts of the element are shared by all the selectors tried.
    for (const SvgCssRule &rule : cssRules)
        if (Matches(rule.compounds, int(rule.compounds.size()) - 1, facts))
            rules.push_back(&rule);
    // The stable sort leaves rules of equal specificity in the order they were read, so the later
    // one comes last and wins when the list is read backwards.
    std::stable_sort(rules.begin(), rules.end(), [](const SvgCssRule *a, const SvgCssRule *b) {
        return a->specificity < b->specificity;
    });
    // Elements that match the same rules share one list, so a drawing with many like shapes stores
    // few of them.
    const auto found = ruleListNumbers.find(rules);
    if (found != ruleListNumbers.end()) {
        number = found->second;
    } else {
        // Copied here before the original is moved into the map below. The first list lands at
        // position 0 and gets number 1.
        ruleLists.push_back(rules);
        number = quint32(ruleLists.size());
        ruleListNumbers.emplace(std::move(rules), number);
    }
    return ruleLists[number - 1];
}

// Must run before cssRules changes, because the lists hold pointers to its rules.
void SVGTranslator::ForgetMatchedRules() const
{
    // Clearing doc is enough to keep a slot from matching; its text and declarations stay until it
    // is refilled.
    if (styleCache)
        for (SvgStyleCache::Slot &slot : styleCache->entries)
            slot.doc = nullptr;
    elementRules = std::vector<quint32>();
    ruleLists.clear();
    ruleListNumbers.clear();
    // With no document noted, the next call to MatchingRules starts its records afresh.
    rulesDocument = nullptr;
}

QString SVGTranslator::ClassStyle(const SvgElement &element) const
{
    // One declaration per property, in the order of first mention: the most specific (then
    // the latest) rule's, an !important one before every other.
    QStringList names;
    // Sorted by name, which is why names keeps the order of first mention separately.
    QMap<QString, QPair<QString, bool>> values; // value, important
    for (const SvgCssRule *rule : MatchingRules(element)) {
        for (const SvgCssDeclaration &d : rule->declarations) {
            // Rules come from weak to strong, so a later value replaces an earlier one unless the
            // earlier is important and the later is not: "fill:red !important" stays against a
            // stronger "fill:blue".
            const auto found = values.find(d.name);
            if (found == values.end()) {
                names << d.name;
                values.insert(d.name, qMakePair(d.value, d.important));
            } else if (d.important || !found->second) {
                *found = qMakePair(d.value, d.important);
            }
        }
    }
    QString out;
    for (const QString &name : names) {
        if (!out.isEmpty())
            out += QLatin1Char(';');
        // The importance has already been settled, so only name and value are written, as in
        // "fill:red;stroke:blue".
        out += name + QLatin1Char(':') + values.value(name).first;
    }
    return out;
}

// The strongest non-empty value from the style attribute and the rules, or an empty string. The
// name must match exactly, and presentation attributes are left to the caller, as ElementTransform
// shows.
QString SVGTranslator::Declared(const SvgElement &element, const QString &name) const
{
    QString out;
    const std::vector<const SvgCssRule *> &rules = MatchingRules(element);
    int slot = 0;
    const SvgStyleCache &styles = StyleOf(element, slot);
    VisitCascade(styles.entries[slot].declarations, rules,
                 [&](const QStringRef &n, const QStringRef &value) {
                     if (n != name || value.isEmpty())
                         return false;
                     out = value.toString();
                     return true;
                 });
    return out;
}

// Adds the sheet's rules behind those already read, so with equal specificity a later sheet wins
// over an earlier one.
void SVGTranslator::ReadStyleSheet(const SvgElement &element)
{
    ForgetMatchedRules(); // the records were made with the rules so far
    QString text = element.text();
    // Comments go first.
    for (int at = text.indexOf(QLatin1String("/*")); at >= 0; at = text.indexOf(QLatin1String("/*"), at)) {
        const int end = text.indexOf(QLatin1String("*/"), at + 2);
        text.remove(at, end < 0 ? text.size() - at : end + 2 - at);
    }
    int pos = 0;
    while (true) {
        while (pos < text.size() && IsSpace(text.at(pos)))
            ++pos;
        if (pos >= text.size())
            return;
        if (text.at(pos) == QLatin1Char('@')) {
            // At-rules: a statement to its ";", or a block (nested ones too) skipped whole.
            int i = pos;
            // Whichever comes first decides the kind: ";" ends a statement such as @import, while
            // "{" opens a block.
            while (i < text.size() && text.at(i) != QLatin1Char('{') && text.at(i) != QLatin1Char(';'))
                ++i;
            if (i >= text.size())
                return;
            if (text.at(i) == QLatin1Char(';')) {
                pos = i + 1;
                continue;
            }
            // Counts open brackets so that the "}" of a rule inside the block does not end it; the
            // block is over when the count is back at 0. An unclosed block runs to the end of the
            // text, and the next round returns.
            int level = 0;
            for (; i < text.size(); ++i) {
                if (text.at(i) == QLatin1Char('{'))
                    ++level;
                else if (text.at(i) == QLatin1Char('}') && --level == 0)
                    break;
            }
            pos = i + 1;
            continue;
        }
        const QString selector = ReadSelector(text, pos);
        // Text left over without a "{" is no rule, and nothing can follow it.
        if (pos >= text.size() || text.at(pos) != QLatin1Char('{'))
            return;
        // Declarations do not nest, so the first "}" closes the body. Without one the body runs to
        // the end of the text and is still used.
        const int close = text.indexOf(QLatin1Char('}'), pos + 1);
        const int bodyEnd = close < 0 ? text.size() : close;
        const QString body = text.mid(pos + 1, bodyEnd - pos - 1).trimmed();
        // Each selector of a comma list becomes a rule with its own specificity and its own copy
        // of the declarations. One that is not understood is left out without harming its
        // neighbours.
        for (const QString &raw : selector.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            SvgCssRule rule;
            rule.selector = raw.trimmed();
            if (!ParseSelector(rule.selector, rule.compounds, rule.specificity))
                continue;
            rule.body = body;
            for (const QString &part : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const int colon = part.indexOf(QLatin1Char(':'));
                if (colon <= 0)
                    continue;
                SvgCssDeclaration d;
                d.name = part.left(colon).trimmed();
                d.value = part.mid(colon + 1).trimmed();
                // Must follow the reading of the value, which it shortens when the mark is there.
                d.important = TakeImportant(d.value);
                rule.declarations.push_back(d);
            }
            cssRules.push_back(rule);
        }
        if (close < 0)
            return;
        pos = close + 1;
    }
}

XForm SVGTranslator::ElementTransform(const SvgElement &element) const
{
    // A CSS transform property wins over the attribute; its lengths are px, its angles deg.
    QString css = Declared(element, QStringLiteral("transform"));
    // "none" is a value of its own and switches the attribute's transform off; only a missing
    // property lets the attribute apply.
    if (css.isEmpty() || css == QLatin1String("none"))
        return css.isEmpty() ? ParseTransform(element) : XForm::Identity;
    // The digit or dot before the unit is captured and put back: "translate(10px, 5px)
    // rotate(45deg)" becomes "translate(10, 5) rotate(45)", the form the attribute's parser takes.
    static const QRegularExpression units(QStringLiteral("(\\d|\\.)(px|deg)\\b"));
    css.replace(units, QStringLiteral("\\1"));
    XForm xf;
    QString error;
    // A property that cannot be read falls back to the attribute, so the element keeps the
    // placement given there.
    if (!ParseSvgTransform(css, xf, &error)) {
        qCDebug(lcKerfXpert).noquote() << "Unknown transform type:" << error;
        return ParseTransform(element);
    }
    return xf;
}

// Takes "#" notation, the rgb and hsl functions and colour keywords. When it answers false, colour
// is as it was before the call.
bool SVGTranslator::ParseColour(const QString &raw, QColor &colour)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return false;
    if (text.startsWith(QLatin1Char('#'))) {
        int r, g, b;
        // Plain hex digits are read here; anything else as Qt's conversion reads it.
        auto hex = [](QChar ch) {
            const ushort u = ch.unicode();
            return u >= '0' && u <= '9' ? int(u - '0')
                   : u >= 'a' && u <= 'f' ? int(u - 'a' + 10)
                   : u >= 'A' && u <= 'F' ? int(u - 'A' + 10)
                                          : -1;
        };
        int digits[6] = {-1, -1, -1, -1, -1, -1};
        // Only these two lengths, with hex digits throughout, take the quick way; they also keep
        // the index within the six digits.
        bool plain = text.size() == 4 || text.size() == 7;
        for (int i = 1; plain && i < text.size(); ++i)
            plain = (digits[i - 1] = hex(text.at(i))) >= 0;
        if (plain && text.size() == 4) {
            // Times 17 doubles a digit, as 15 * 17 = 255: "#f80" gives 255, 136, 0, the same as
            // "#ff8800".
            r = digits[0] * 17;
            g = digits[1] * 17;
            b = digits[2] * 17;
        } else if (plain) {
            r = digits[0] * 16 + digits[1];
            g = digits[2] * 16 + digits[3];
            b = digits[4] * 16 + digits[5];
        } else if (text.size() == 4) {
            bool okR, okG, okB;
            r = text.midRef(1, 1).toInt(&okR, 16) * 17;
            g = text.midRef(2, 1).toInt(&okG, 16) * 17;
            b = text.midRef(3, 1).toInt(&okB, 16) * 17;
        } else {
            bool ok = false;
            const quint64 v = text.midRef(1).toULongLong(&ok, 16);
            const quint64 n = ok ? v : 0;
            r = int((n >> 16) & 255);
            g = int((n >> 8) & 255);
            b = int(n & 255);
        }
        // The channels are set one by one, so a valid colour passed in keeps its alpha. The
        // function and keyword forms replace the colour as a whole.
        colour.setRed(r);
        colour.setGreen(g);
        colour.setBlue(b);
        if (!colour.isValid())
            colour = QColor(r, g, b);
        return true;
    }
    const int open = text.indexOf(QLatin1Char('('));
    if (open > 0 && text.endsWith(QLatin1Char(')'))) {
        const QString fn = text.left(open).trimmed().toLower();
        const bool rgb = fn == QLatin1String("rgb") || fn == QLatin1String("rgba");
        const bool hsl = fn == QLatin1String("hsl") || fn == QLatin1String("hsla");
        if (!rgb && !hsl)
            return false;
        // Commas or, in CSS 4, spaces with an alpha after "/": the alpha is not needed.
        static const QRegularExpression split(QStringLiteral("[\\s,/]+"));
        // "rgb(255 0 0 / 50%)" splits into four parts, of which only the first three are read
        // below.
        const QStringList parts =
            text.mid(open + 1, text.size() - open - 2).split(split, Qt::SkipEmptyParts);
        if (parts.size() < 3 || parts.size() > 4)
            return false;
        double v[3];
        for (int i = 0; i < 3; ++i) {
            QString p = parts[i].trimmed();
            const bool percent = p.endsWith(QLatin1Char('%'));
            if (percent)
                p.chop(1);
            if (hsl && i == 0 && p.endsWith(QLatin1String("deg")))
                p.chop(3);
            bool ok = false;
            const double d = p.toDouble(&ok);
            // Qt also reads "inf" and "nan" as numbers, and neither would survive the scaling and
            // the conversion to int.
            if (!ok || !std::isfinite(d))
                return false;
            // In rgb "50%" becomes 127.5, which the conversion below cuts to 127. In hsl the hue
            // stays in degrees and the other two become fractions from 0 to 1.
            if (rgb)
                v[i] = qBound(0.0, percent ? d * 255.0 / 100.0 : d, 255.0);
            else
                v[i] = i == 0 ? d : qBound(0.0, d, 100.0) / 100.0;
        }
        if (rgb) {
            colour = QColor(int(v[0]), int(v[1]), int(v[2]));
        } else {
            // fmod keeps the sign, so a hue of -30 stays -30 and the step below makes it 330.
            // fromHslF wants a fraction of the circle: 120 degrees is a third, which with full
            // saturation and half lightness gives pure green.
            double hue = std::fmod(v[0], 360.0);
            if (hue < 0)
                hue += 360.0;
            colour = QColor::fromHslF(hue / 360.0, v[1], v[2]).toRgb();
        }
        return true;
    }
    return NamedColour(text, colour);
}

// Case does not matter, since the text is lowered to fit the table. A word that is no colour,
// "none" among them, leaves colour unchanged.
bool SVGTranslator::NamedColour(const QString &text, QColor &colour)
{
    const auto &table = SvgColourKeywords();
    const auto it = table.find(text.trimmed().toLower());
    if (it == table.end())
        return false;
    colour = it->second;
    return true;
}

// Reads the transform attribute alone. A missing or unreadable one gives the identity, so whatever
// a failed parse left in xf is not used.
XForm SVGTranslator::ParseTransform(const SvgElement &element)
{
    const QString text = element.attribute(QStringLiteral("transform"));
    if (text.isEmpty())
        return XForm::Identity;
    XForm xf;
    QString error;
    if (!ParseSvgTransform(text, xf, &error)) {
        qCDebug(lcKerfXpert).noquote() << "Unknown transform type:" << error;
        return XForm::Identity;
    }
    return xf;
}

// Reads a style text by itself, without rules or parents, and prefers the stroke.
// "fill:red;stroke:blue" first reads red and then overwrites it with blue, while
// "stroke:none;fill:red" passes over the stroke and gives red.
bool SVGTranslator::ColourFromStyle(const QString &text, QColor &colour, bool &none)
{
    bool read = false, fillNone = false, strokeRead = false;
    for (const QString &raw : text.split(QLatin1Char(';'))) {
        const QString part = raw.trimmed();
        // The colon is part of the test, which keeps "stroke-width:" and its like from being taken
        // for the stroke.
        if (part.startsWith(QLatin1String("stroke:"))) {
            const QStringList pieces = part.split(QLatin1Char(':'));
            if (pieces.size() < 2 || pieces[1] == QLatin1String("none"))
                continue;
            // A stroke ends the scan whether or not it reads.
            if (ParseColour(pieces[1], colour))
                read = strokeRead = true;
            break;
        }
        if (part.startsWith(QLatin1String("fill:"))) {
            const QStringList pieces = part.split(QLatin1Char(':'));
            if (pieces.size() < 2)
                continue;
            if (pieces[1] == QLatin1String("none"))
                fillNone = true;
            else if (ParseColour(pieces[1], colour))
                read = true;
        }
    }
    // A fill of "none" counts only when no stroke was read: "fill:none;stroke:blue" is a blue
    // shape. When neither property settles the matter, none keeps the caller's value.
    if (fillNone && !strokeRead)
        none = true;
    if (read)
        none = false;
    return read;
}

bool SVGTranslator::ParseFillColour(const QString &text, QColor &colour)
{
    // Starts from the caller's colour so that its alpha can carry over, and is handed back only
    // when the text reads.
    QColor c = colour;
    if (!ParseColour(text, c))
        return false;
    colour = c;
    return true;
}
