#include "core/shapes/TextShape.h"

#include "core/document/CutSetting.h"
#include "core/shapes/KindOutline.h"

TextShape::TextShape() = default;

TextShape::~TextShape()
{
    delete outline;
    delete backupPath;
}

Shape *TextShape::Clone() const
{
    auto *copy = new TextShape;
    copy->CopyFrom(*this);
    return copy;
}

void TextShape::CopyFrom(const TextShape &other)
{
    if (&other == this)
        return;
    CopyBaseFrom(other);
    text = other.text;
    font = other.font;
    height = other.height;
    letterSpacing = other.letterSpacing;
    lineSpacing = other.lineSpacing;
    alignH = other.alignH;
    alignV = other.alignV;
    variableKind = other.variableKind;
    italic = other.italic;
    bold = other.bold;
    weld = other.weld;
    bendDistort = other.bendDistort;
    rightToLeft = other.rightToLeft;
    oldWidth = other.oldWidth;
    forceCase = other.forceCase;
    maxWidth = other.maxWidth;
    squeeze = other.squeeze;
    bendHandleShown = other.bendHandleShown;
    bend = other.bend;
    bendActive = other.bendActive;
    bendHandleX = other.bendHandleX;
    bendHandleY = other.bendHandleY;
    variableOffset = other.variableOffset;
    squeezeCache = other.squeezeCache;
    squeezeCacheInvalid = other.squeezeCacheInvalid;
    lineCount = other.lineCount;
    fontMissing = other.fontMissing;
    storedFont = other.storedFont;
    storedFontFlags = other.storedFontFlags;
    stateFlags = quint8((stateFlags & ~State_OutlineDirty) | (other.stateFlags & State_OutlineDirty));
    delete outline;
    outline = CloneKindOutline(other.outline);
    delete backupPath;
    backupPath = CloneKindOutline(other.backupPath);
    // The followed path and the caret segments stay behind: the cloner re-links copies.
}

PathShape *TextShape::OutlinePath()
{
    PathShape *path = RefreshKindOutline(*this, outline);
    path->cutSetting = cutSetting;
    path->cutOrderPriority = cutOrderPriority;
    path->powerScale = powerScale;
    return path;
}

void TextShape::UpdateBounds()
{
    PathShape *path = OutlinePath();
    const XForm full = FullTransform();
    path->SetXForm(full);
    if (!path->prims.isEmpty()) {
        path->Bounds();
        bounds = path->bounds;
        controlBounds = path->controlBounds;
    } else {
        bounds = Rect2::FromPoint({full.dx, full.dy});
        controlBounds = bounds;
    }
}

void TextShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                                bool ignoreFrame)
{
    if (!cutSetting || (!ignoreFrame && !cutSetting->frame)
        || (!ignoreOutput && !cutSetting->doOutput))
        return;
    PathShape *path = OutlinePath();
    if (path->prims.isEmpty())
        return;
    path->SetXForm(FullTransform());
    path->AddOutputBoundsFor(cutSetting, extra, rect, found, ignoreOutput, ignoreFrame);
}

void TextShape::FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                               int flags)
{
    if ((IsLocked() && (flags & Snap_SkipLocked)) || !outline)
        return;
    if (FollowsPath())
        outline->SetXForm(FullTransform());
    outline->controlBounds = ControlBounds();
    outline->FindSnapPoints(pt, tolerance, out, flags);
}

void TextShape::SetXForm(const XForm &xf)
{
    xform = xf;
    if (FollowsPath()) {
        // The path places the text; only the linear part is the text's own.
        xform.dx = 0.0f;
        xform.dy = 0.0f;
    }
    PlacementChanged();
}

void TextShape::Translate(const Point2 &offset)
{
    if (FollowsPath())
        return;
    XForm::Translate(xform, offset);
    bounds.x += offset.x;
    bounds.y += offset.y;
    PlacementChanged();
}

void TextShape::NotifyOwner()
{
    if (outline)
        outline->SetXForm(FullTransform());
    squeezeCacheInvalid = true;
    Shape::NotifyOwner();
}
