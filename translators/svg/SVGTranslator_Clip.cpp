#include "translators/svg/SVGTranslator.h"

#include "core/document/LayerTables.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "translators/ImportClip.h"
#include "translators/svg/SvgLimits.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The content's box is measured this finely (millimetres).
constexpr float kBoxTolerance = 0.005f;

QString LocalName(const SvgElement &e)
{
    const QString name = e.tagName();
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

} // namespace

void SVGTranslator::ClipContent(const SvgElement &element, const QString &id,
                                const XForm &parent, GroupShape *content)
{
    if (activeClips.contains(id))
        return; // a clip that clips its own content: that inner reference is ignored
    const SvgElement clipElement = idElements.value(id);
    if (clipElement.isNull() || LocalName(clipElement) != QLatin1String("clipPath"))
        return; // a reference to no clip path: SVG draws the element unclipped
    if (!definitions.contains(id)) // a clip path written after its use
        ReadClipPath(clipElement);
    const auto found = definitions.constFind(id);
    if (found == definitions.constEnd() || !found->shape) {
        // A clip path without visible content clips everything away.
        GroupShape nothing;
        ClipToShape(&nothing, content);
        return;
    }

    // The clip's outline in design space: its user space is the element's, or with
    // clipPathUnits="objectBoundingBox" the element's bounding box; the clip's own transform
    // follows that mapping.
    const XForm own = XForm::Multiply(ElementTransform(element), parent);
    XForm place = XForm::Multiply(ElementTransform(clipElement), own);
    if (clipElement.attribute(QStringLiteral("clipPathUnits")).trimmed()
        == QLatin1String("objectBoundingBox")) {
        // The content's box, measured in the element's user space.
        std::unique_ptr<Shape> local(Shape::ToPathsWith(content, kBoxTolerance,
                                                        XForm::Inverse(own)));
        const Rect2 box = local ? local->Bounds() : Rect2();
        place = XForm::Multiply(XForm(box.width, 0, 0, box.height, box.x, box.y), place);
    }
    std::unique_ptr<Shape> area(found->shape->Clone());
    area->parent = nullptr;
    const XForm xf = XForm::Multiply(area->xform, place);
    if (!FiniteXForm(xf)) {
        NoteLimit(QCoreApplication::translate("SVGTranslator", "A clip path could not be applied; what it clips is imported whole."));
        return;
    }
    area->SetXForm(xf);
    area = WithClipRules(std::move(area), id);
    ClipToShape(area.get(), content);
}

std::unique_ptr<Shape> SVGTranslator::WithClipRules(std::unique_ptr<Shape> area,
                                                    const QString &id) const
{
    // The leaves of clip-rule nonzero that overlap themselves become loops that the even-odd
    // rule fills alike; the others are kept as they are.
    const std::vector<bool> rules = clipNonZero.value(id);
    if (std::find(rules.begin(), rules.end(), true) == rules.end())
        return area;
    const std::vector<Shape *> leaves = area->Type() == Shape::Type_Group
                                            ? static_cast<GroupShape *>(area.get())->CollectLeaves()
                                            : std::vector<Shape *>{area.get()};
    std::vector<bool> convert(leaves.size(), false);
    bool any = false;
    for (size_t i = 0; i < leaves.size() && i < rules.size(); ++i) {
        convert[i] = rules[i] && !FillRulesAgree(leaves[i]);
        any = any || convert[i];
    }
    if (!any)
        return area;
    auto placed = std::make_unique<GroupShape>();
    for (size_t i = 0; i < leaves.size(); ++i) {
        std::unique_ptr<Shape> piece;
        if (convert[i]) {
            piece = NonZeroArea(leaves[i]);
        } else {
            piece.reset(leaves[i]->Clone());
            piece->parent = nullptr;
            piece->SetXForm(leaves[i]->FullTransform());
        }
        if (piece)
            placed->AddChild(piece.release(), false);
    }
    return placed;
}

void SVGTranslator::ClipToShape(Shape *area, GroupShape *content)
{
    ImportClipHooks hooks;
    hooks.attach = [this](BitmapShape *picture, Shape *mask, GroupShape *holder) {
        AttachMask(picture, mask, holder);
    };
    hooks.forget = [this](BitmapShape *picture) {
        for (auto it = maskLinks.begin(); it != maskLinks.end();)
            it = it->first == picture ? maskLinks.erase(it) : it + 1;
    };
    hooks.outlineOnly = [this](const Shape *leaf) { return outlineOnly.contains(leaf); };
    hooks.dropped = [this](const Shape *leaf) { outlineOnly.remove(leaf); };
    ImportClipReport report;
    const ImportClipArea prepared(area);
    ClipToArea(*this, content, prepared, hooks, report);
    if (report.text)
        NoteLimit(QCoreApplication::translate("SVGTranslator", "Clip paths cannot cut text: clipped text is imported whole."));
    if (report.maskedPictures)
        NoteLimit(QCoreApplication::translate("SVGTranslator", "Pictures that have a clip path of their own inside a clipped group keep "
                     "only their own clip."));
    if (report.failed)
        NoteLimit(QCoreApplication::translate("SVGTranslator", "Some shapes could not be clipped and are imported whole."));
}

void SVGTranslator::ReadClipPath(const SvgElement &element)
{
    // Kept as a definition for what it cuts, never drawn; read once, without the clip's own
    // transform (applied where it is used).
    const QString id = element.attribute(QStringLiteral("id"));
    if (activeClips.contains(id) || (!id.isEmpty() && definitions.contains(id)))
        return;
    if (depth >= kSvgMaxDepth) {
        NoteDepthLimit();
        return;
    }
    const bool before = definitionMode, clipBefore = clipGeometry;
    definitionMode = clipGeometry = true;
    activeClips.insert(id);
    ++depth;
    QColor c;
    bool none = false;
    ResolveColour(element, c, none);
    auto g = std::make_unique<GroupShape>();
    std::vector<bool> nonZero; // per leaf, in tree order
    for (SvgElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        GroupShape part;
        ReadElement(child, XForm::Identity, &part, c);
        const bool rule = NonZeroClipRule(child);
        while (Shape *s = part.FirstChild()) {
            part.RemoveChild(s, false);
            const size_t leaves = s->Type() == Shape::Type_Group
                                      ? static_cast<GroupShape *>(s)->CollectLeaves().size()
                                      : 1;
            nonZero.insert(nonZero.end(), leaves, rule);
            g->AddChild(s, false);
        }
    }
    --depth;
    activeClips.remove(id);
    definitionMode = before;
    clipGeometry = clipBefore;
    if (id.isEmpty()) {
        Unfile(g.get());
        return;
    }
    clipNonZero.insert(id, nonZero);
    Shape *first = g->FirstChild();
    if (!first) {
        definitions.insert(id, SvgDefinition()); // read, and clips everything away
        return;
    }
    if (!GroupShape::NextSibling(first)) {
        g->RemoveChild(first, false);
        StoreDefinition(element, first);
        return;
    }
    StoreDefinition(element, g.release());
}

bool SVGTranslator::NonZeroClipRule(const SvgElement &element) const
{
    // Inherited; a use's own target is asked first.
    SvgElement from = element;
    if (LocalName(element) == QLatin1String("use")) {
        QString href = element.attribute(QStringLiteral("href"));
        if (href.isEmpty())
            href = element.attribute(QStringLiteral("xlink:href"));
        const SvgElement target =
            href.startsWith(QLatin1Char('#')) ? idElements.value(href.mid(1)) : SvgElement();
        const QString own = target.isNull() ? QString() : Property(target, QStringLiteral("clip-rule"));
        if (own == QLatin1String("evenodd") || own == QLatin1String("nonzero"))
            return own == QLatin1String("nonzero");
    }
    for (SvgElement e = from; !e.isNull(); e = e.parentNode().toElement()) {
        const QString rule = Property(e, QStringLiteral("clip-rule"));
        if (rule == QLatin1String("evenodd") || rule == QLatin1String("nonzero"))
            return rule == QLatin1String("nonzero");
    }
    return true;
}

void SVGTranslator::NoteOutlineOnly(const SvgElement &element, const Shape *shape)
{
    if (clippedReads > 0 && !clipGeometry && FillSetToNone(element))
        outlineOnly.insert(shape);
    else
        outlineOnly.remove(shape); // a former shape's address, now a filled one's
}

void SVGTranslator::AttachMask(BitmapShape *bitmap, Shape *mask, GroupShape *group)
{
    for (ShapeTreeIterator it(mask); it.Current(); it.Next(true)) {
        it.Current()->cutSetting = CutSettingForLayer(30, false);
        it.Current()->originTag = 0; // the mask is filed on no colour
    }
    // Without notification, as the copies of use are linked.
    group->AddChild(mask, false);
    group->SetPlacementMarks();
    bitmap->mask = mask;
    bitmap->editFlags |= Shape::Edit_HasLinked;
    mask->owner = bitmap;
    mask->editFlags |= Shape::Edit_Linked;
    maskLinks.emplace_back(bitmap, mask);
    mask->InvalidateAll();
    bitmap->SetPlacementMarks();
    bitmap->MarkChanged();
    bitmap->NotifyOwner();
    bitmap->maskDirty = true;
}
