#pragma once

// The laser dock's pause button label (StatusController).
class WindowPauseLabel
{
public:
    // The pause button reads "Pause" (true) or "Resume".
    virtual void ShowPauseLabel(bool pause) = 0;
    virtual bool PauseShowsPause() const = 0;

protected:
    ~WindowPauseLabel() = default;
};
