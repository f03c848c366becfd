/*
 * Keeps a text's settings, its cached outline and its bounds in step. Setters store a value and
 * end in NotifyOwner, which drops the cached squeeze factor; SetText also marks the outline dirty.
 * The layout runs later, when OutlinePath is asked for the geometry, as the bounds queries do. A
 * text on a path has no translation of its own, so placement calls treat it separately.
 */
#include "core/shapes/TextShape.h"

#include "core/document/CutSetting.h"
#include "core/shapes/KindOutline.h"
#include "core/shapes/KindProperties.h"

namespace {

// The rows are in the order of the indices below, Max Width before Squeeze.
const KindPropertyRow kTextProperties[] = {
    {"TextShape", QT_TRANSLATE_NOOP3("TextShape", "Max Width", ""),
     QT_TRANSLATE_NOOP("TextShape", "Text will begin scaling if the length exceeds this, use "
                                    "zero for no limit."),
     ShapePropertyInfo::Length, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
    {"TextShape", QT_TRANSLATE_NOOP3("TextShape", "Squeeze", ""),
     QT_TRANSLATE_NOOP("TextShape", "When scaling, squeeze the text (horizontal only) or "
                                    "scale in both directions."),
     ShapePropertyInfo::Bool, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
};

// Indices 0 to 2 belong to Shape, so the text's own start at 3. PropertyCount() returns 5 to match
// and has to grow with any new entry.
enum { Prop_MaxWidth = 3, Prop_Squeeze = 4 };

} // namespace

TextShape::TextShape() = default;

// followedPath is not deleted, because it belongs to someone else.
TextShape::~TextShape()
{
    delete outline;
    delete backupPath;
}

// The copy does not follow a path yet, even when this text does. The caller owns it.
Shape *TextShape::Clone() const
{
    auto *copy = new TextShape;
    copy->CopyFrom(*this);
    return copy;
}

void TextShape::CopyFrom(const TextShape &other)
{
    // Without this return a self-copy would delete the outline and then clone from the freed
    // object.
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
    // Only the dirty bit is taken over; the other state bits remain those of the target. A copy of
    // a dirty text is dirty too, so its cloned outline is not mistaken for a current one.
    stateFlags = quint8((stateFlags & ~State_OutlineDirty) | (other.stateFlags & State_OutlineDirty));
    delete outline;
    outline = CloneKindOutline(other.outline);
    delete backupPath;
    backupPath = CloneKindOutline(other.backupPath);
    // The followed path and the caret segments stay behind: the cloner re-links copies.
}

PathShape *TextShape::OutlinePath()
{
    // While a layout runs, a nested request gets the outline as it stands; rebuilding here would
    // recurse when texts follow each other.
    if ((!outline || (stateFlags & State_OutlineDirty)) && !m_layingOut)
        RebuildOutline();
    PathShape *path = RefreshKindOutline(*this, outline);
    // Handed over on each call, so a changed cut setting, priority or power scale reaches the path
    // without a new layout.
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
        // The returned box is dropped: the call brings the path's own boxes up to date under the
        // transform set above, and they are read next.
        path->Bounds();
        bounds = path->bounds;
        controlBounds = path->controlBounds;
    } else {
        // A text without geometry shrinks to the point of its translation, so it still has a
        // position.
        bounds = Rect2::FromPoint({full.dx, full.dy});
        controlBounds = bounds;
    }
}

void TextShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                                bool ignoreFrame)
{
    // Each ignore flag waives one condition, but a missing cut setting always ends the call, with
    // rect and found untouched.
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
    // Works on the outline already built and does not trigger a layout, so a text that was never
    // laid out offers no snap points.
    if ((IsLocked() && (flags & Snap_SkipLocked)) || !outline)
        return;
    if (FollowsPath())
        outline->SetXForm(FullTransform());
    // The search then runs with the text's current box, not one left from an earlier placement.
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
    // The path decides the position, so moving such a text on its own has no effect.
    if (FollowsPath())
        return;
    XForm::Translate(xform, offset);
    // A pure shift moves the box along, which spares measuring the outline again.
    bounds.x += offset.x;
    bounds.y += offset.y;
    PlacementChanged();
}

void TextShape::NotifyOwner()
{
    if (outline)
        outline->SetXForm(FullTransform());
    // Cleared before the base class passes the notification on, so a SqueezeFactor() call made
    // during it measures anew.
    squeezeCacheInvalid = true;
    Shape::NotifyOwner();
}

void TextShape::SetText(const QString &value)
{
    text = value;
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Counted on the raw text, not its expansion: "a\nb" gives 2 and an empty text 1.
    lineCount = 1 + int(text.count(QLatin1Char('\n')));
    stateFlags |= State_OutlineDirty;
    NotifyOwner();
}

bool TextShape::PropertyInfo(int index, ShapePropertyInfo &info) const
{
    return KindPropertyInfo(*this, kTextProperties, index, info);
}

bool TextShape::GetIntProperty(int index, int &value) const
{
    if (index == Prop_Squeeze) {
        value = squeeze ? 1 : 0;
        return true;
    }
    // Index 3 fails here because Max Width is a float; lower indices go to the base class. The
    // other three accessors split the indices in the same way.
    return index < Prop_MaxWidth && Shape::GetIntProperty(index, value);
}

bool TextShape::GetFloatProperty(int index, float &value) const
{
    if (index == Prop_MaxWidth) {
        value = maxWidth;
        return true;
    }
    return index < Prop_MaxWidth && Shape::GetFloatProperty(index, value);
}

void TextShape::ScalingPropertyChanged()
{
    PlacementChanged();
    SetFormMarks();
    MarkChanged();
    // This drops the squeeze factor computed from the old values, so it has to follow the
    // assignment in the setters.
    NotifyOwner();
}

bool TextShape::SetIntProperty(int index, int value)
{
    if (index == Prop_Squeeze) {
        squeeze = value != 0;
        ScalingPropertyChanged();
        return true;
    }
    return index < Prop_MaxWidth && Shape::SetIntProperty(index, value);
}

bool TextShape::SetFloatProperty(int index, float value)
{
    if (index == Prop_MaxWidth) {
        // Stored without clamping. A negative width acts like zero, since the layout applies the
        // limit only when it is above zero.
        maxWidth = value;
        ScalingPropertyChanged();
        return true;
    }
    return index < Prop_MaxWidth && Shape::SetFloatProperty(index, value);
}
