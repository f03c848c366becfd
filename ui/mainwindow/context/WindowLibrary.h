#pragma once

class CutLibraryWidget;

// The cut library dock (LibraryController).
class WindowLibrary
{
public:
    // The cut library dock, null before it is built.
    virtual CutLibraryWidget *LibraryDock() const = 0;

protected:
    ~WindowLibrary() = default;
};
