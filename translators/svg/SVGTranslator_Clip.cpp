#include "translators/svg/SVGTranslator.h"

#include "core/document/LayerTables.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "translators/ImportClip.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

// The content's box is measured this finely (millimetres).
constexpr float kBoxTolerance = 0.005f;

QString Tr(const char *text)
{
    return QCoreApplication::translate("SVGTranslator", text);
}

QString LocalName(const QDomElement &e)
{
    const QString name = e.tagName();
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

} // namespace

void SVGTranslator::ClipContent(const QDomElement &element, const QString &id,
                                const XForm &parent, GroupShape *content)
{
    if (activeClips.contains(id))
        return; // a clip that clips its own content: that inner reference is ignored
    if (!definitions.contains(id)) { // a clip path written after its use
        const QDomElement later = idElements.value(id);
        if (!later.isNull() && LocalName(later) == QLatin1String("clipPath"))
            ReadClipPath(later);
    }
    const auto found = definitions.constFind(id);
    if (found == definitions.constEnd() || !found->shape) {
        // A reference to nothing: SVG draws the element unclipped.
        return;
    }

    // The clip's outline in design space: its user space is the element's, or with
    // clipPathUnits="objectBoundingBox" the element's bounding box.
    const XForm own = XForm::Multiply(ElementTransform(element), parent);
    XForm place = own;
    const QDomElement clipElement = idElements.value(id);
    if (!clipElement.isNull()
        && clipElement.attribute(QStringLiteral("clipPathUnits")).trimmed()
               == QLatin1String("objectBoundingBox")) {
        // The content's box, measured in the element's user space.
        std::unique_ptr<Shape> local(Shape::ToPathsWith(content, kBoxTolerance,
                                                        XForm::Inverse(own)));
        const Rect2 box = local ? local->Bounds() : Rect2();
        place = XForm::Multiply(XForm(box.width, 0, 0, box.height, box.x, box.y), own);
    }
    std::unique_ptr<Shape> area(found->shape->Clone());
    area->parent = nullptr;
    const XForm xf = XForm::Multiply(area->xform, place);
    if (!FiniteXForm(xf)) {
        NoteLimit(Tr("A clip path could not be applied; what it clips is imported whole."));
        return;
    }
    area->SetXForm(xf);
    ClipToShape(area.get(), content);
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
    ImportClipReport report;
    const ImportClipArea prepared(area);
    ClipToArea(*this, content, prepared, hooks, report);
    if (report.text)
        NoteLimit(Tr("Clip paths cannot cut text: clipped text is imported whole."));
    if (report.maskedPictures)
        NoteLimit(Tr("Pictures that have a clip path of their own inside a clipped group keep "
                     "only their own clip."));
    if (report.failed)
        NoteLimit(Tr("Some shapes could not be clipped and are imported whole."));
}

void SVGTranslator::ReadClipPath(const QDomElement &element)
{
    // Kept as a definition for what it cuts, never drawn; read once.
    const QString id = element.attribute(QStringLiteral("id"));
    if (activeClips.contains(id) || (!id.isEmpty() && definitions.contains(id)))
        return;
    const bool before = definitionMode, clipBefore = clipGeometry;
    definitionMode = clipGeometry = true;
    activeClips.insert(id);
    ReadGroup(element, XForm::Identity, nullptr, QColor());
    activeClips.remove(id);
    definitionMode = before;
    clipGeometry = clipBefore;
}

void SVGTranslator::AttachMask(BitmapShape *bitmap, Shape *mask, GroupShape *group)
{
    for (ShapeTreeIterator it(mask); it.Current(); it.Next(true)) {
        it.Current()->cutSetting = CutSettingForLayer(30, false);
        it.Current()->originTag = 0; // the mask is filed on no colour
    }
    group->AddChild(mask, true);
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
