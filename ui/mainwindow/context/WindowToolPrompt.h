#pragma once

class QString;

// A canvas tool's prompt in the status line (StatusController).
class WindowToolPrompt
{
public:
    // Highlighted or plain; empty text clears it.
    virtual void ShowToolMessage(const QString &text, bool highlighted) = 0;

protected:
    ~WindowToolPrompt() = default;
};
