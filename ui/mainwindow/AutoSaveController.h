#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowFiles.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <functional>

// Auto-save copies of unsaved work and their restore at the next start.
class AutoSaveController : public WindowController, public WindowAutoSave
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowStatus &statusCtx;
    WindowFiles *fileCtx = nullptr; // bound by AttachFiles

public:
    AutoSaveController(WindowFrame &frame, WindowStatus &status)
        : WindowController(frame), statusCtx(status)
    {
    }
    // The project files, made after this controller since they pause and discard its copies;
    // a restore opens the copy through them.
    void AttachFiles(WindowFiles &files) { fileCtx = &files; }

    void StartAutoSaveTimer() override;
    void StopAutoSaveTimer() override;
    bool AutoSaveTimerRunning() const { return autoSaveTimer != 0; }
    // One 10 s check: writes the copy when the first unsaved change is old enough.
    void AutoSaveTick();
    // Seconds since the epoch for the auto-save countdown; replaceable so that tests set the time.
    std::function<qint64()> autoSaveClock;
    // Writes the copy and the restore file now.
    void AutoSave() override;
    void DiscardAutoSave() override;
    void RemoveRestoreFile();
    QString AutoSavePath() const override;
    static QString RestoreFilePath();
    // Offers the copy a restore file names; true when it was loaded.
    bool OfferRestore();
    // Only the first copy of the program offers the restore.
    void SetFirstInstance(bool first) { firstInstance = first; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int autoSaveTimer = 0;
    qint64 lastAutoSaveTime = 0;
    QString untitledAutoSavePath;
    bool firstInstance = true;
};
