#pragma once

class Project;

// The program's open document, null while none is open; owned by whoever opened it.
// Read it as CurrentProject(), set it with CurrentProject() = project. The application
// record's Project member names the same slot.
Project *&CurrentProject();

// Makes a project current while the scope lives (a project being read or written, so that
// its bitmaps use its image registry) and puts the previous one back on every exit path.
class CurrentProjectScope
{
public:
    explicit CurrentProjectScope(Project *project) : previous(CurrentProject()) { CurrentProject() = project; }
    ~CurrentProjectScope() { CurrentProject() = previous; }
    CurrentProjectScope(const CurrentProjectScope &) = delete;
    CurrentProjectScope &operator=(const CurrentProjectScope &) = delete;

private:
    Project *previous;
};
