#pragma once

// The text editor of the selection (TextController).
class WindowTexts
{
public:
    // The text edit dialog on the selected text.
    virtual void ShowEditTextDialog() = 0;

protected:
    ~WindowTexts() = default;
};
