/*
 * Changes settings of text shapes as undoable steps. Each constructor copies the old values and
 * then applies the change, so making a step already performs it; Undo and Redo later write the
 * kept or the new values through the same helpers. After a write the text is marked stale and the
 * listeners are told. A newer step can take over the old values of the step before it, which turns
 * a run of small changes into one. The pointer to the font listener is the one piece of state the
 * steps share.
 */
#include "core/undo/UndoText.h"

#include "core/undo/UndoSupport_p.h"

using namespace undo_p;

namespace {

// Null until SetRecentFontNote is called, so the font constructor tests it before the call.
RecentFontNote recentFontNote = nullptr;

// Indexed by kind, so the order must match the enum: kind 3, LineSpacing, gives "Set line
// spacing".
const char *const kPropertyNames[] = {
    "Set text font",          "Set text height",         "Set text spacing",
    "Set line spacing",       "Set text H-align",        "Set text V-align",
    "Set text bold",          "Set text italic",         "Set text auto-weld",
    "Set text bend distort",  "Set text force upper case", "Set text evaluation type",
    "Set text variable offset", "Set text Right-to-Left",
};

// These three tests split kinds 1 to 13 without overlap; 0, the font, is in none of them. They
// decide which old list and which member of newValue belong to a kind.
bool IsFloatKind(qint32 k) { return k >= 1 && k <= 3; }
bool IsIntKind(qint32 k) { return k == 4 || k == 5 || k == 11 || k == 12; }
bool IsBoolKind(qint32 k) { return (k >= 6 && k <= 10) || k == 13; }

// The settings are assigned straight to the shape's fields, which marks nothing by itself, so each
// write has to be followed by this.
void Refresh(TextShape *t)
{
    t->InvalidateAll();
    t->MarkOutlineDirty();
}

} // namespace

void SetRecentFontNote(RecentFontNote note)
{
    recentFontNote = note;
}

// --- property -------------------------------------------------------------------------------

void UndoChangeTextProperty::Keep(const QVector<TextShape *> &list, bool serves)
{
    // With serves false the list of shapes stays empty: Redo and Undo then find no text to write
    // and only send their notices.
    if (!serves)
        return;
    for (TextShape *t : list) {
        // Null entries are dropped here, so later loops need no test, and entry i of shapes still
        // matches entry i of the one old list that is filled.
        if (!t)
            continue;
        shapes.append(t);
        switch (kind) {
        case Font: oldFonts.append(t->font); break;
        case Height: oldFloats.append(t->height); break;
        case LetterSpacing: oldFloats.append(t->letterSpacing); break;
        case LineSpacing: oldFloats.append(t->lineSpacing); break;
        case AlignH: oldInts.append(t->alignH); break;
        case AlignV: oldInts.append(t->alignV); break;
        // On/off settings are kept as 0 or 1 in oldInts, and WriteInt turns them back with v != 0.
        case Bold: oldInts.append(t->bold); break;
        case Italic: oldInts.append(t->italic); break;
        case Weld: oldInts.append(t->weld); break;
        case BendDistort: oldInts.append(t->bendDistort); break;
        case ForceCase: oldInts.append(t->forceCase); break;
        case Eval: oldInts.append(t->variableKind); break;
        case VariableOffset: oldInts.append(t->variableOffset); break;
        case RightToLeft: oldInts.append(t->rightToLeft); break;
        default: break;
        }
    }
}

UndoChangeTextProperty::UndoChangeTextProperty(const QVector<TextShape *> &list, const KXFont &font)
    : kind(Font), newFont(font)
{
    Keep(list, true);
    // Told here and not in Redo, so redoing the step does not report the font a second time.
    if (recentFontNote)
        recentFontNote(font);
    Redo();
}

UndoChangeTextProperty::UndoChangeTextProperty(const QVector<TextShape *> &list, float value,
                                               qint32 k)
    : kind(k)
{
    newValue.f = value;
    // A kind outside 1 to 3 keeps no shapes, so a float can't end up in a setting of another type.
    Keep(list, IsFloatKind(k));
    Redo();
}

UndoChangeTextProperty::UndoChangeTextProperty(const QVector<TextShape *> &list, qint32 alignH)
    : kind(AlignH)
{
    newValue.i = alignH;
    Keep(list, true);
    Redo();
}

// The Tag exists only to tell this constructor from the one for horizontal alignment, whose
// parameters are otherwise the same types.
UndoChangeTextProperty::UndoChangeTextProperty(Tag, const QVector<TextShape *> &list,
                                               qint32 alignV)
    : kind(AlignV)
{
    newValue.i = alignV;
    Keep(list, true);
    Redo();
}

UndoChangeTextProperty *UndoChangeTextProperty::AlignVertical(const QVector<TextShape *> &list,
                                                             qint32 alignV)
{
    return new UndoChangeTextProperty(TagVertical, list, alignV);
}

UndoChangeTextProperty::UndoChangeTextProperty(const QVector<TextShape *> &list, qint32 value,
                                               qint32 k)
    : kind(k)
{
    newValue.i = value;
    // The two alignments are whole numbers too but have their own constructors; passed here, they
    // keep no shapes.
    Keep(list, k == Eval || k == VariableOffset);
    Redo();
}

UndoChangeTextProperty::UndoChangeTextProperty(const QVector<TextShape *> &list, bool value,
                                               qint32 k)
    : kind(k)
{
    // A bool covers only part of the union, so the whole of it is cleared first.
    newValue.i = 0;
    newValue.b = value;
    Keep(list, IsBoolKind(k));
    Redo();
}

QString UndoChangeTextProperty::Name() const
{
    // kind arrives as a plain number, so it is checked before it indexes the table; outside 0 to
    // 13 the name is empty.
    if (kind < 0 || kind > RightToLeft)
        return QString();
    return QLatin1String(kPropertyNames[kind]);
}

void UndoChangeTextProperty::WriteFloat(TextShape *t, float v)
{
    switch (kind) {
    case Height: t->height = v; break;
    case LetterSpacing: t->letterSpacing = v; break;
    case LineSpacing: t->lineSpacing = v; break;
    default: break;
    }
}

void UndoChangeTextProperty::WriteInt(TextShape *t, qint32 v)
{
    switch (kind) {
    case AlignH: t->alignH = v; break;
    case AlignV: t->alignV = v; break;
    case Bold: t->bold = v != 0; break;
    case Italic: t->italic = v != 0; break;
    case Weld: t->weld = v != 0; break;
    case BendDistort: t->bendDistort = v != 0; break;
    case ForceCase: t->forceCase = v != 0; break;
    case Eval: t->variableKind = v; break;
    case VariableOffset: t->variableOffset = v; break;
    case RightToLeft: t->rightToLeft = v != 0; break;
    default: break;
    }
}

// Reads the member of newValue that the constructor for this kind wrote; the last branch is left
// with the on/off kinds.
void UndoChangeTextProperty::Redo()
{
    for (TextShape *t : shapes) {
        if (kind == Font)
            t->font = newFont;
        else if (IsFloatKind(kind))
            WriteFloat(t, newValue.f);
        else if (IsIntKind(kind))
            WriteInt(t, newValue.i);
        else
            WriteInt(t, newValue.b ? 1 : 0);
        Refresh(t);
    }
    Send(LE_GeometryEdited, LE_SelectionGeometryChanged);
}

// Whole numbers and on/off values share oldInts, so one branch serves both. Keep reads the old
// values before the first write, so a text listed twice gets the same old value at both entries.
void UndoChangeTextProperty::Undo()
{
    for (int i = 0; i < shapes.size(); ++i) {
        TextShape *t = shapes[i];
        if (kind == Font)
            t->font = oldFonts[i];
        else if (IsFloatKind(kind))
            WriteFloat(t, oldFloats[i]);
        else
            WriteInt(t, oldInts[i]);
        Refresh(t);
    }
    Send(LE_GeometryEdited, LE_SelectionGeometryChanged);
}

// Called on the newer step, which keeps its own new value and takes the older step's old ones.
// Height 10 to 11, then 11 to 12: the merged step goes from 10 to 12, and one undo gives 10.
bool UndoChangeTextProperty::MergeWith(UndoNode *previous)
{
    if (!previous || previous->TypeId() != 4)
        return false;
    auto *prev = static_cast<UndoChangeTextProperty *>(previous);
    // The shapes must match in order as well, since the old values taken over are found by index.
    // Kinds above LineSpacing keep a step for each change.
    if (prev->kind != kind || prev->shapes != shapes || kind > LineSpacing)
        return false;
    if (kind == Font)
        oldFonts = prev->oldFonts;
    else
        oldFloats = prev->oldFloats;
    return true;
}

// --- string ---------------------------------------------------------------------------------

UndoChangeTextString::UndoChangeTextString(TextShape *text, const QString &value)
    : shape(text), oldText(text->text), newText(value)
{
    Apply(newText);
}

QString UndoChangeTextString::Name() const
{
    return QStringLiteral("Edit Text");
}

void UndoChangeTextString::Apply(const QString &value)
{
    shape->SetText(value);
    Refresh(shape);
    Send(LE_GeometryEdited);
}

// --- bend -----------------------------------------------------------------------------------

UndoChangeTextBend::UndoChangeTextBend(TextShape *text, bool on,
                                       const std::pair<float, float> &values)
    : shape(text), oldBend(text->bend), newBend(on), oldX(text->bendHandleX),
      oldY(text->bendHandleY), newX(values.first), newY(values.second)
{
    Apply(newBend, newX, newY);
}

QString UndoChangeTextBend::Name() const
{
    return newBend ? QStringLiteral("Set text bend") : QStringLiteral("Clear text bend");
}

// bend and bendActive are written together, so they agree after either direction.
void UndoChangeTextBend::Apply(bool on, float x, float y)
{
    shape->bend = on;
    shape->bendActive = on;
    shape->bendHandleX = x;
    shape->bendHandleY = y;
    Refresh(shape);
    Send(LE_GeometryEdited, LE_SelectionGeometryChanged);
}

// The newer step keeps its own new handle and starts from the older step's: x from 5 to 6, then 6
// to 9, becomes 5 to 9.
bool UndoChangeTextBend::MergeWith(UndoNode *previous)
{
    if (!previous || previous->TypeId() != 7)
        return false;
    auto *prev = static_cast<UndoChangeTextBend *>(previous);
    if (prev->shape != shape) // a bend of another text must keep its own step
        return false;
    oldBend = prev->oldBend;
    oldX = prev->oldX;
    oldY = prev->oldY;
    return true;
}

// --- whole text -----------------------------------------------------------------------------

UndoEditTextShape::UndoEditTextShape(TextShape *text, const TextShape &edited) : shape(text)
{
    // Both states are full copies, so later changes to the text or to edited can't reach into this
    // step.
    before.CopyFrom(*text);
    after.CopyFrom(edited);
    Apply(after);
}

QString UndoEditTextShape::Name() const
{
    return QStringLiteral("Edit Text Shape");
}

void UndoEditTextShape::Apply(const TextShape &state)
{
    // Transform and lock are read before CopyFrom and put back after it, so the text keeps the
    // ones it has at this moment, not those of the copied state.
    const XForm keep = shape->xform;
    const bool locked = shape->IsLocked();
    shape->CopyFrom(state);
    shape->SetLocked(locked);
    RestoreXForm(shape, keep);
    Refresh(shape);
    Send(LE_SelectionChanged, LE_ShapesChanged);
    SendLaserEvent(LE_Redraw);
}

void UndoEditTextShape::Undo()
{
    Apply(before);
}

void UndoEditTextShape::Redo()
{
    Apply(after);
}
