#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDevice.h"

#include <QCoreApplication>
#include <memory>

class SoundPlayer;

// The program-wide questions, progress and sounds that engine code puts to the user, asked
// over the window: the progress dialog of blocking controller exchanges and job file writes,
// the page of a multi-page PDF or Illustrator import, and the failed-transfer sound.
class AskersController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDevice &deviceCtx;

public:
    AskersController(WindowFrame &frame, WindowDevice &device);
    ~AskersController() override;

    // Off: the engine's own defaults again.
    void SetupProgramAskers(bool on);

    // A finished job's sound, when the current device asks for it ("PlayCompletionSound").
    void JobFinished();
    SoundPlayer &Sounds() { return *player; }
    // Replaces the player (one that records what is played, where no sound device exists).
    void SetSoundPlayer(std::unique_ptr<SoundPlayer> replacement);

private:
    std::unique_ptr<SoundPlayer> player;
};
