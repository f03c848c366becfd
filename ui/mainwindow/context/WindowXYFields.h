#pragma once

// The selection's position and size fields (SelectionFieldsController).
class WindowXYFields
{
public:
    // The position and size fields in millimetres (0) or inches (1).
    virtual void SetXYFieldUnits(int units) = 0;

protected:
    ~WindowXYFields() = default;
};
