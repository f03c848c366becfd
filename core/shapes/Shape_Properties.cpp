/*
 * Describes a shape's base properties by index, reads and writes them, and answers questions about
 * its visibility, output and saving. An index means the same property in the table, the getters
 * and the setters. Both the int and the float accessors accept each base index: the one whose type
 * doesn't fit returns true and transfers nothing, so true means a known index, not a delivered
 * value. Visibility and output come from the cut setting, so a non-group shape without one reads
 * as neither hidden nor output.
 */
#include "core/shapes/Shape.h"

#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/TextShape.h"

#include <QCoreApplication>

namespace {

// Only the range that fits kind carries meaning: Int and Bool rows fill the int trio, Float rows
// the float trio, and the other trio is zero.
struct BasePropertyRow
{
    const char *name;
    const char *description;
    int kind;
    qint32 minInt, maxInt, stepInt;
    float minFloat, maxFloat, stepFloat;
};

// Indices 0..2; the kinds add theirs from index 3.
const BasePropertyRow kBaseProperties[] = {
    {QT_TRANSLATE_NOOP("Shape", "Cut Order Priority"),
     QT_TRANSLATE_NOOP("Shape", "Sets the priority of this shape when used with 'Order by "
                                "Priority'\nin the Cut Optimization settings. Lower values "
                                "are cut first."),
     ShapePropertyInfo::Int, -2000000001, 2000000000, 1, 0.0f, 0.0f, 0.0f},
    {QT_TRANSLATE_NOOP("Shape", "Power Scale"),
     QT_TRANSLATE_NOOP("Shape", "Scales the power used to cut this shape by this\npercentage "
                                "between Min Power and Max Power"),
     ShapePropertyInfo::Float, 0, 0, 0, -1.0f, 100.0f, 1.0f},
    {QT_TRANSLATE_NOOP("Shape", "Locked"),
     QT_TRANSLATE_NOOP("Shape", "Prevents movement or other changes to this shape."),
     ShapePropertyInfo::Bool, 0, 1, 1, 0.0f, 0.0f, 0.0f},
};

// Each value is a row's position in kBaseProperties, so the table and this enum must be reordered
// together.
enum { Prop_Priority = 0, Prop_PowerScale = 1, Prop_Locked = 2, Prop_BaseCount = 3 };

} // namespace

int Shape::PropertyCount() const
{
    return Prop_BaseCount;
}

bool Shape::PropertyInfo(int index, ShapePropertyInfo &info) const
{
    if (index < 0 || index >= Prop_BaseCount)
        return false;
    // Priority and power scale mean nothing on a tool layer.
    if (index != Prop_Locked && cutSetting && cutSetting->IsTool())
        return false;
    const BasePropertyRow &row = kBaseProperties[index];
    info.index = index;
    // The table holds untranslated source text; looking it up here follows the translation
    // installed at the time of the call.
    info.name = QCoreApplication::translate("Shape", row.name);
    info.description = QCoreApplication::translate("Shape", row.description);
    info.kind = row.kind;
    info.minInt = row.minInt;
    info.maxInt = row.maxInt;
    info.stepInt = row.stepInt;
    info.minFloat = row.minFloat;
    info.maxFloat = row.maxFloat;
    info.stepFloat = row.stepFloat;
    info.flag = 0;
    return true;
}

// Power scale is stored as a fraction and exchanged in percent: 0.5 reads as 50. For the other two
// indices value keeps what the caller put in it.
bool Shape::GetFloatProperty(int index, float &value) const
{
    switch (index) {
    case Prop_PowerScale: value = powerScale * 100.0f; return true;
    case Prop_Priority:
    case Prop_Locked: return true;
    default: return false;
    }
}

bool Shape::GetIntProperty(int index, int &value) const
{
    switch (index) {
    case Prop_Priority: value = cutOrderPriority; return true;
    case Prop_Locked: value = IsLocked() ? 1 : 0; return true;
    case Prop_PowerScale: return true;
    default: return false;
    }
}

bool Shape::SetFloatProperty(int index, float value)
{
    switch (index) {
    case Prop_PowerScale: powerScale = value / 100.0f; break;
    case Prop_Priority:
    case Prop_Locked: break;
    default: return false;
    }
    // Reached for each known index, including those that stored nothing; unknown ones have already
    // returned false.
    PropertyChanged();
    return true;
}

bool Shape::SetIntProperty(int index, int value)
{
    switch (index) {
    case Prop_Priority: cutOrderPriority = value; break;
    case Prop_Locked: SetLocked(value != 0); break;
    case Prop_PowerScale: break;
    default: return false;
    }
    PropertyChanged();
    return true;
}

bool Shape::IsHidden() const
{
    return cutSetting && cutSetting->hide;
}

bool Shape::IsLayerHidden() const
{
    if (Type() != Type_Group)
        return cutSetting && cutSetting->hide;
    // A group is hidden when no child is visible, nested groups included. One child without a cut
    // setting is enough to make it visible, and an empty group counts as hidden.
    const auto *group = static_cast<const GroupShape *>(this);
    for (MinNode *n = group->children.head; n; n = n->next) {
        if (!static_cast<const Shape *>(n)->IsLayerHidden())
            return false;
    }
    return true;
}

bool Shape::IsOutputEnabled() const
{
    return cutSetting && cutSetting->doOutput;
}

bool Shape::SupportsTabs() const
{
    return true;
}

bool Shape::IsClosedArea()
{
    return false;
}

bool Shape::HasSaveContent() const
{
    // The children aren't asked in turn, so a group holding a single empty text still has content.
    if (Type() == Type_Group)
        return static_cast<const GroupShape *>(this)->children.head != nullptr;
    if (Type() == Type_Text)
        return !static_cast<const TextShape *>(this)->text.isEmpty();
    return true;
}
