/*
 * Holds three undo steps: laying a text on a path, dropping a text's stored outline, and fixing
 * variable content to its present value. Each constructor saves the old state and calls Redo, so
 * the step is applied as soon as it exists. Undo and Redo must alternate from there, as each
 * assumes the state that the other left. Both directions mark the changed shapes stale and then
 * send the notices.
 */
#include "core/undo/UndoTextPath.h"

#include "core/base/GlobalFlags.h"
#include "core/base/LaserEvent.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoSupport_p.h"

#include <QCoreApplication>

using namespace undo_p;

// --- path to text --------------------------------------------------------------------------

UndoApplyPathToText::UndoApplyPathToText(TextShape *t, Shape *p)
    : text(t), savedXForm(t->xform), path(p)
{
    Redo();
}

QString UndoApplyPathToText::Name() const
{
    return QCoreApplication::translate("UndoApplyPathToText", "Apply Path to Text",
                                       "undo name for 'Apply Path to Text'");
}

// Only the translation survives: a text scaled by 2 at (30, 40) becomes unscaled at (30, 40). The
// link is then recorded on both sides, in the text's followedPath, in the path's owner and in
// their flags.
void UndoApplyPathToText::Redo()
{
    text->SetXForm(XForm::FromTranslation(Point2(savedXForm.dx, savedXForm.dy)));
    text->followedPath = path;
    text->editFlags |= Shape::Edit_HasLinked;
    path->owner = text;
    path->editFlags |= Shape::Edit_Linked;
    AddLink(text, path);
    path->InvalidateAll();
    text->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

// Undo writes null and clears the flags, not earlier values, so the step is for a text that
// follows no path yet and a path that has no owner.
void UndoApplyPathToText::Undo()
{
    text->followedPath = nullptr;
    // The ~ works on an int, so the mask is cut back to quint8; only this one flag is cleared.
    text->editFlags &= quint8(~Shape::Edit_HasLinked);
    path->editFlags &= quint8(~Shape::Edit_Linked);
    path->owner = nullptr;
    RemoveLink(text);
    text->SetXForm(savedXForm);
    path->InvalidateAll();
    text->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

// --- backup outline ------------------------------------------------------------------------

UndoRemoveBackupPath::UndoRemoveBackupPath(TextShape *t)
    : text(t), backupPath(t->backupPath), fontDescription(t->storedFont),
      fontFlags(t->storedFontFlags)
{
    Redo();
}

// While the step is applied, the text no longer points to the outline and this step must delete
// it. After an undo the text has it back, and deleting it here would leave the text with a
// dangling pointer.
UndoRemoveBackupPath::~UndoRemoveBackupPath()
{
    if (applied)
        delete backupPath;
}

QString UndoRemoveBackupPath::Name() const
{
    return QStringLiteral("Convert to Text");
}

void UndoRemoveBackupPath::Redo()
{
    // The constructor copied the outline, font description and flags before this runs, so clearing
    // them on the text loses nothing.
    text->fontMissing = false;
    text->backupPath = nullptr;
    text->storedFont.clear();
    text->storedFontFlags = 0;
    applied = true;
    text->InvalidateAll();
    text->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
}

void UndoRemoveBackupPath::Undo()
{
    text->fontMissing = true;
    text->backupPath = backupPath;
    text->storedFont = fontDescription;
    text->storedFontFlags = fontFlags;
    // Must change together with backupPath above, as the destructor decides by it who owns the
    // outline.
    applied = false;
    text->InvalidateAll();
    text->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
}

// --- bake ----------------------------------------------------------------------------------

UndoBakeVariableText::UndoBakeVariableText(const QVector<Shape *> &shapes)
{
    // The global switch is forced on while the shown values are read and then set back to what the
    // caller had. An early return added between the two would leave it on.
    const bool kept = EvaluateVariableText;
    EvaluateVariableText = true;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (s->Type() == Shape::Type_Text) {
            auto *t = static_cast<TextShape *>(s);
            // Texts whose variableKind is 0 already hold plain content and are left out. Only the
            // listed shapes are looked at; a group in the list is not opened.
            if (t->variableKind != 0)
                texts.push_back({t, t->text, t->DisplayText(), t->variableKind});
        } else if (s->Type() == Shape::Type_QrCode) {
            auto *q = static_cast<QrCodeShape *>(s);
            if (q->variable)
                qrCodes.push_back({q, q->payload, q->ExpandedPayload()});
        }
    }
    EvaluateVariableText = kept;
    Redo();
}

QString UndoBakeVariableText::Name() const
{
    return QStringLiteral("Bake Variable Text");
}

// The shape is marked stale after each of the two writes, so the second write, variable, is
// covered as well.
void UndoBakeVariableText::SetQrContent(QrCodeShape *shape, const QByteArray &payload,
                                        bool variable)
{
    shape->payload = payload;
    shape->MarkOutlineDirty();
    shape->InvalidateAll();
    shape->variable = variable;
    shape->MarkOutlineDirty();
    shape->InvalidateAll();
}

// A text of kind 2 ends up with its shown string and kind 0, so from then on the string is plain
// content.
void UndoBakeVariableText::Redo()
{
    for (const BakedText &b : texts) {
        b.shape->SetText(b.bakedText);
        b.shape->variableKind = 0;
    }
    for (const BakedQrCode &b : qrCodes)
        SetQrContent(b.shape, b.bakedPayload, false);
    SendLaserEvent(LE_GeometryEdited);
}

void UndoBakeVariableText::Undo()
{
    for (const BakedText &b : texts) {
        b.shape->SetText(b.textBefore);
        b.shape->variableKind = b.modeBefore;
    }
    // Passes true for each code, because the constructor listed only those that were variable.
    for (const BakedQrCode &b : qrCodes)
        SetQrContent(b.shape, b.payloadBefore, true);
    SendLaserEvent(LE_GeometryEdited);
}
