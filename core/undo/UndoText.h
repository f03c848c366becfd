/*
 * Declares undo steps for text shapes: one setting across many texts, the string, the bend, and a
 * whole edited text. Constructing a step applies it at once, and the step then holds the values
 * for both directions. The shapes are held by plain pointers and are not deleted here, so they
 * must outlive the use of the step.
 */
#pragma once

#include "core/fonts/KXFont.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoNode.h"

#include <QString>
#include <QVector>

#include <memory>
#include <utility>

// The window's recent-font list hears of every font chosen through UndoChangeTextProperty.
using RecentFontNote = void (*)(const KXFont &font);
// There is one listener: a later call replaces the earlier one, and null turns the notes off.
void SetRecentFontNote(RecentFontNote note);

// One setting of a set of texts; turning a spin box or browsing fonts merges into one step.
class UndoChangeTextProperty : public UndoNode
{
public:
    // The numbers matter: they index the name table, and the range tests and MergeWith compare
    // against them. A kind put in the middle shifts all three.
    enum Kind {
        Font = 0, Height, LetterSpacing, LineSpacing, AlignH, AlignV, Bold, Italic, Weld,
        BendDistort, ForceCase, Eval, VariableOffset, RightToLeft,
    };

    UndoChangeTextProperty(const QVector<TextShape *> &shapes, const KXFont &font);
    // The type of the value picks the constructor, so a height has to be passed as a float; as a
    // qint32 it would reach the overload for Eval and VariableOffset and change nothing.
    UndoChangeTextProperty(const QVector<TextShape *> &shapes, float value, qint32 kind);
    UndoChangeTextProperty(const QVector<TextShape *> &shapes, qint32 alignH);
    // Returns a step made with new, already applied; the caller takes it over.
    static UndoChangeTextProperty *AlignVertical(const QVector<TextShape *> &shapes, qint32 alignV);
    UndoChangeTextProperty(const QVector<TextShape *> &shapes, qint32 value, qint32 kind);
    UndoChangeTextProperty(const QVector<TextShape *> &shapes, bool value, qint32 kind);

    QString Name() const override;
    void Undo() override;
    void Redo() override;
    qint32 TypeId() const override { return 4; }
    bool MergeWith(UndoNode *previous) override;

    qint32 kind;
    QVector<TextShape *> shapes;
    // Only the list that fits kind is filled, one entry for each entry of shapes.
    QVector<KXFont> oldFonts;
    QVector<qint32> oldInts;
    QVector<float> oldFloats;
    KXFont newFont;
    // kind tells which member is valid; read only the one that the constructor wrote.
    union {
        float f;
        qint32 i;
        bool b;
    } newValue{0.0f};

private:
    enum Tag { TagVertical };
    UndoChangeTextProperty(Tag, const QVector<TextShape *> &shapes, qint32 alignV);
    void Keep(const QVector<TextShape *> &list, bool serves);
    void WriteFloat(TextShape *t, float v);
    void WriteInt(TextShape *t, qint32 v);
};

class UndoChangeTextString : public UndoNode
{
public:
    UndoChangeTextString(TextShape *shape, const QString &text);

    QString Name() const override;
    void Undo() override { Apply(oldText); }
    void Redo() override { Apply(newText); }
    qint32 TypeId() const override { return 5; }

    TextShape *shape;
    QString oldText;
    QString newText;

private:
    void Apply(const QString &text);
};

class UndoChangeTextBend : public UndoNode
{
public:
    // values holds the handle's x first and its y second.
    UndoChangeTextBend(TextShape *shape, bool bend, const std::pair<float, float> &values);

    QString Name() const override;
    void Undo() override { Apply(oldBend, oldX, oldY); }
    void Redo() override { Apply(newBend, newX, newY); }
    qint32 TypeId() const override { return 7; }
    bool MergeWith(UndoNode *previous) override;

    TextShape *shape;
    bool oldBend, newBend;
    float oldX, oldY, newX, newY;

private:
    void Apply(bool bend, float x, float y);
};

// Everything the text dialog changed, as one step; the transform is not part of it.
class UndoEditTextShape : public UndoNode
{
public:
    UndoEditTextShape(TextShape *shape, const TextShape &edited);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    TextShape *shape;
    // Filled with CopyFrom in the constructor's body, not by copy construction.
    TextShape before;
    TextShape after;

private:
    void Apply(const TextShape &state);
};
