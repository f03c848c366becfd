#pragma once

class Protocol;

// A galvo device's rotary set-up and live framing (GalvoJobController).
class WindowGalvoJobs
{
public:
    virtual void RunGalvoRotarySetup(Protocol *protocol) = 0;
    virtual void OpenGalvoFraming() = 0;

protected:
    ~WindowGalvoJobs() = default;
};
