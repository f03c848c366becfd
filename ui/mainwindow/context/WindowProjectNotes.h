#pragma once

// The notes of the current project.
class WindowProjectNotes
{
public:
    // The notes of a project opened with "show on load".
    virtual void ShowProjectNotes() = 0;

protected:
    ~WindowProjectNotes() = default;
};
