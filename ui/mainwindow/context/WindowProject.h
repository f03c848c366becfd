#pragma once

#include <memory>

class Project;

// The project's life: the question about unsaved work, its close, the next one made current,
// and the window's title that follows it.
class WindowProject
{
public:
    // Asks about unsaved work (true when it may go; with dispose it is closed too).
    virtual bool PromptSaveOnClose(bool dispose) = 0;
    // Empties selection and undo stack, then deletes the project.
    virtual void ReleaseProject() = 0;
    // shapesKept: shapes made since the old project that are meant to outlive it (a project
    // already read in its place), left out of the count of shapes left behind.
    virtual void DisposeProject(int shapesKept = 0) = 0;
    virtual void MakeProjectCurrent(std::unique_ptr<Project> project) = 0;
    // Makes a project built elsewhere current, unmodified.
    virtual void AdoptProject(std::unique_ptr<Project> project) = 0;

    // The project's name, its modified mark, the device, the profile and the beginner mode;
    // set again on a change of the modified mark, or always when forced.
    virtual void UpdateWindowTitle(bool force) = 0;

protected:
    ~WindowProject() = default;
};
