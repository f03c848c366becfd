#pragma once

// The numeric edit bar's units (SelectionFieldsController).
class WindowNumericEditUnits
{
public:
    // The numeric edit bar's fields in the display units now.
    virtual void RefreshNumericEditUnits() = 0;

protected:
    ~WindowNumericEditUnits() = default;
};
