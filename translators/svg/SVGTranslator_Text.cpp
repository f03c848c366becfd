#include "translators/svg/SVGTranslator.h"

#include "core/fonts/FontLibrary.h"
#include "core/fonts/KXFont.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/TextShape.h"
#include "translators/svg/SvgLimits.h"

#include <QDomElement>

#include <cmath>

namespace {

// The first family of a list, without the single quotes around it.
QString FamilyOf(QString family)
{
    const int comma = family.indexOf(QLatin1Char(','));
    if (comma > 0)
        family = family.left(comma);
    if (family.size() >= 2 && family.startsWith(QLatin1Char('\''))
        && family.endsWith(QLatin1Char('\'')))
        family = family.mid(1, family.size() - 2);
    return family;
}

int AnchorOf(const QString &anchor)
{
    if (anchor == QLatin1String("middle"))
        return 1;
    if (anchor == QLatin1String("end"))
        return 2;
    return 0;
}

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

QMap<QString, QString> SVGTranslator::InheritedStyle(const QDomElement &element)
{
    QMap<QString, QString> map;
    for (QDomElement e = element; !e.isNull(); e = e.parentNode().toElement()) {
        const QStringList parts =
            e.attribute(QStringLiteral("style")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            const QStringList pieces = part.split(QLatin1Char(':'));
            if (pieces.size() != 2)
                continue;
            const QString name = pieces[0].trimmed();
            if (!map.contains(name))
                map.insert(name, pieces[1].trimmed());
        }
    }
    return map;
}

bool SVGTranslator::CssProperty(const QString &text, const QString &name, QString &value)
{
    const int at = text.indexOf(name);
    if (at < 0)
        return false;
    const int from = at + name.size() + 1;
    int to = text.indexOf(QLatin1Char(';'), from);
    if (to < 0)
        to = text.size();
    value = from <= text.size() ? text.mid(from, to - from) : QString();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\''))
        && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return true;
}

void SVGTranslator::ReadText(const QDomElement &element, const XForm &parent, GroupShape *group,
                             const QColor &colour)
{
    XForm xf;
    QColor c;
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
    if (!std::isfinite(style.fontSize))
        style.fontSize = 10.0f;
    Point2 pen(0, 0);
    if (ParseLength(x, v, unit))
        pen.x = TextLength(v, unit);
    if (ParseLength(y, v, unit))
        pen.y = TextLength(v, unit);
    style.bold = weight == QLatin1String("bold");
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
    ReadTextNode(element, pen, style, group);
}

void SVGTranslator::ReadTextNode(const QDomNode &node, Point2 &pen, SvgTextStyle style,
                                 GroupShape *group)
{
    if (depth >= kSvgMaxDepth) {
        NoteDepthLimit();
        return;
    }
    if (node.isElement()) {
        const QDomElement e = node.toElement();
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
        if (weight == QLatin1String("bold"))
            style.bold = true;
        if (!anchor.isEmpty())
            style.alignH = AnchorOf(anchor);
        if (!size.isEmpty() && ParseLength(size, v, unit) && std::isfinite(TextLength(v, unit)))
            style.fontSize = TextLength(v, unit);
    } else if (node.isCharacterData()) {
        QString text = node.nodeValue();
        const bool lineFeed = text.contains(QLatin1Char('\n'));
        if (lineFeed)
            text = text.trimmed();
        auto *shape = new TextShape;
        AddShapeColor(style.colour, shape);
        shape->alignH = style.alignH;
        shape->alignV = style.alignV;
        shape->SetText(text);
        shape->font = FontFor(style.family);
        shape->height = style.fontSize;
        shape->italic = false;
        shape->bold = style.bold;
        const Prefs *prefs = Prefs::Singleton();
        XForm own;
        if (!(prefs && prefs->MirrorY))
            own.m22 = -own.m22;
        if (prefs && prefs->MirrorX)
            own.m11 = -own.m11;
        XForm::Translate(own, pen);
        shape->SetXForm(XForm::Multiply(own, style.transform));
        group->AddChild(shape, false);

        // The next run without a position of its own starts where this one ends.
        const QDomNode parent = node.parentNode();
        const bool inTspan = parent.isElement()
                             && parent.toElement().tagName().endsWith(QLatin1String("tspan"));
        const QDomNode after = parent.nextSibling();
        const bool tspanFollows = after.isElement()
                                  && after.toElement().tagName().endsWith(QLatin1String("tspan"));
        QString measured = text;
        if (lineFeed || !inTspan || !tspanFollows)
            measured += QLatin1Char(' ');
        KXFont font = shape->font;
        font.SetPixelSize(100);
        const TextFont metrics(font);
        pen.x += float(metrics.TextWidth(measured)) * style.fontSize / 100.0f;
    }
    ++depth;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        ReadTextNode(child, pen, style, group);
    --depth;
}
