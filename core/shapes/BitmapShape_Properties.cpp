/*
 * Exposes the tone and enhancement settings as numbered properties. The getters and setters switch
 * on the index and pass others below KindProp_Width to Shape. Setters only store the value and
 * mark results stale; the pixels are recomputed when PreviewForScale or AdjustedImage next runs.
 */
#include "core/shapes/BitmapShape.h"

#include "core/shapes/KindProperties.h"

namespace {

// The table rows below follow the same order as these numbers, so a new property needs its place
// in both.
enum {
    Prop_Gamma = 3,
    Prop_Contrast = 4,
    Prop_Brightness = 5,
    Prop_EnhanceRadius = 6,
    Prop_EnhanceAmount = 7,
    Prop_EnhanceDenoise = 8,
};

// Float rows carry their range in the last three numbers and Int rows in the three before. Gamma's
// upper bound is the largest float, so in effect it has none.
const KindPropertyRow kBitmapProperties[] = {
    {"BitmapShape", QT_TRANSLATE_NOOP3("BitmapShape", "Gamma", "Gamma curve control"),
     QT_TRANSLATE_NOOP("BitmapShape", "Adjusts the mid-tone curve for images. 1.0 is normal.\nlower values "
                        "brightnen the mid tones, and higher values will darken them"),
     ShapePropertyInfo::Float, 0, 0, 0, 0.0f, 3.4028235e38f, 0.05f},
    {"BitmapShape", QT_TRANSLATE_NOOP3("BitmapShape", "Contrast", ""),
     QT_TRANSLATE_NOOP("BitmapShape", "Increases or decreases image contrast"),
     ShapePropertyInfo::Float, 0, 0, 0, -100.0f, 100.0f, 1.0f},
    {"BitmapShape", QT_TRANSLATE_NOOP3("BitmapShape", "Brightness", ""),
     QT_TRANSLATE_NOOP("BitmapShape", "Increases or decreases image brightness"),
     ShapePropertyInfo::Float, 0, 0, 0, -100.0f, 100.0f, 1.0f},
    {"BitmapShape", QT_TRANSLATE_NOOP3("BitmapShape", "Enhance Radius", ""),
     QT_TRANSLATE_NOOP("BitmapShape", "Radius of contrast enhancement - 0 is none"),
     ShapePropertyInfo::Int, 0, 100, 1, 0.0f, 0.0f, 0.0f},
    {"BitmapShape", QT_TRANSLATE_NOOP3("BitmapShape", "Enhance Amount", ""),
     QT_TRANSLATE_NOOP("BitmapShape", "Increases or decreases contrast enhancement"),
     ShapePropertyInfo::Float, 0, 0, 0, 0.0f, 1500.0f, 25.0f},
    {"BitmapShape", QT_TRANSLATE_NOOP3("BitmapShape", "Enhance denoise", ""),
     QT_TRANSLATE_NOOP("BitmapShape", "Use to reduce noise in smooth areas"),
     ShapePropertyInfo::Int, 0, 255, 1, 0.0f, 0.0f, 0.0f},
};

} // namespace

bool BitmapShape::PropertyInfo(int index, ShapePropertyInfo &info) const
{
    return KindPropertyInfo(*this, kBitmapProperties, index, info);
}

bool BitmapShape::GetFloatProperty(int index, float &value) const
{
    switch (index) {
    case Prop_Gamma: value = gamma; return true;
    case Prop_Contrast: value = contrast * 100.0f; return true;
    case Prop_Brightness: value = brightness * 100.0f; return true;
    case Prop_EnhanceAmount: value = enhanceAmount * 100.0f; return true;
    // Indices from KindProp_Width upwards are refused here without asking Shape.
    default: return index < KindProp_Width && Shape::GetFloatProperty(index, value);
    }
}

bool BitmapShape::GetIntProperty(int index, int &value) const
{
    switch (index) {
    case Prop_EnhanceRadius: value = enhanceRadius; return true;
    case Prop_EnhanceDenoise: value = enhanceDenoise; return true;
    default: return index < KindProp_Width && Shape::GetIntProperty(index, value);
    }
}

// Values are not limited here; BuildToneTable clamps brightness and contrast to -1..1 when it uses
// them. A brightness of 50 is stored as 0.5.
bool BitmapShape::SetFloatProperty(int index, float value)
{
    switch (index) {
    case Prop_Gamma: gamma = value; break;
    case Prop_Contrast: contrast = value / 100.0f; break;
    case Prop_Brightness: brightness = value / 100.0f; break;
    case Prop_EnhanceAmount: enhanceAmount = value / 100.0f; break;
    // Returns at once, so the marks below apply only to the bitmap's own settings.
    default: return index < KindProp_Width && Shape::SetFloatProperty(index, value);
    }
    // previewDirty makes PreviewForScale rebuild, while the other two let the adjusted and blurred
    // images be computed afresh.
    adjustDirty = blurDirty = previewDirty = true;
    SetFormMarks();
    MarkChanged();
    NotifyOwner();
    stateFlags |= State_BoundsDirty;
    return true;
}

// A radius of 3 gives a 5 x 5 blur kernel and 0 turns enhancement off. A denoise value of 10
// leaves pixels alone that differ from the blur by 10 or less.
bool BitmapShape::SetIntProperty(int index, int value)
{
    switch (index) {
    case Prop_EnhanceRadius: enhanceRadius = value; break;
    case Prop_EnhanceDenoise: enhanceDenoise = value; break;
    default: return index < KindProp_Width && Shape::SetIntProperty(index, value);
    }
    lastBrightness = -1.0f;
    SetFormMarks();
    adjustDirty = blurDirty = previewDirty = true;
    MarkChanged();
    NotifyOwner();
    stateFlags |= State_BoundsDirty;
    return true;
}
