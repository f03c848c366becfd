#pragma once

class SlotResizer;

// The shape properties dock and the dialogs it opens (ShapePropertiesController).
class WindowShapeProperties
{
public:
    // Selection, property and unit events for the shape properties dock.
    virtual void ForwardToShapeProperties(int code) = 0;

    // The open slot resizer dialog's resizer, for the overlay; null when none is open.
    virtual SlotResizer *DialogSlotResizer() const = 0;

protected:
    ~WindowShapeProperties() = default;
};
