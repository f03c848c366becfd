#pragma once

class QString;

// The auto-save copy of the project.
class WindowAutoSave
{
public:
    // Paused while a dialog edits the design, and restarted afterwards.
    virtual void StartAutoSaveTimer() = 0;
    virtual void StopAutoSaveTimer() = 0;

    // Drops the copy and the restore file (the work was saved or given up).
    virtual void DiscardAutoSave() = 0;
    virtual QString AutoSavePath() const = 0;

    // Writes the auto-save copy now.
    virtual void AutoSave() = 0;

protected:
    ~WindowAutoSave() = default;
};
