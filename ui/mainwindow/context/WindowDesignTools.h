#pragma once

class VariableTextWidget;

// The variable text dock and the QR code editor (DesignToolsController).
class WindowDesignTools
{
public:
    // The variable text dock, null before it is made.
    virtual VariableTextWidget *VariableTextPanel() const = 0;

    // The QR code dialog on the selected QR code.
    virtual void EditSelectedQrCode() = 0;

protected:
    ~WindowDesignTools() = default;
};
