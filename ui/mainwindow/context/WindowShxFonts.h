#pragma once

// The SHX fonts (ServicesController).
class WindowShxFonts
{
public:
    // The SHX fonts read again from the preferences' folder.
    virtual void ReloadShxFontList() = 0;

protected:
    ~WindowShxFonts() = default;
};
