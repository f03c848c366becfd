#pragma once

#include "ui/canvas/tools/UIToolWithGuides.h"

#include <memory>

class TextShape;

// Mode 6: types text onto the canvas. A click on a text opens it with the caret at the
// clicked character; a click elsewhere starts a new, empty text there. Edits of an
// existing text are undoable keystroke by keystroke; a new text becomes one "Create Text"
// step when its editing ends, and an empty one is never left behind.
class TextTool : public UIToolWithGuides
{
public:
    explicit TextTool(EditWindow *canvas);
    ~TextTool() override;

    void MousePress(const Point2 &point) override;
    void Update() override {}
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    bool IsBusy() override { return pressed; }
    bool Cancel() override;
    bool KeyPress(QKeyEvent *event) override;
    bool TextInput(const QString &text) override;
    void Paint(QPainter &painter) override;
    const char *Name() const override { return "Text"; }

    // The settings new texts take (font, height, alignment...): what the text options
    // panel shows. Its string and transform are not used.
    static TextShape &NewTextSettings();

    TextShape *Text() const { return text; }
    int Caret() const { return caret; }

private:
    void EndEdit();
    void DropVanishedText();
    TextShape *TextAt(const Point2 &point) const;
    // Replaces the string, undoably for an existing text.
    void SetString(const QString &value);

    Point2 anchor;
    int caret = 0;
    TextShape *text = nullptr;
    bool existing = false;
    bool pressed = false;
    bool busy = false;
};
