#pragma once

#include "ui/mainwindow/WindowController.h"

// The program-wide questions and progress that engine code puts to the user, asked over
// the window: the progress dialog of blocking controller exchanges and job file writes,
// and the page of a multi-page PDF or Illustrator import.
class AskersController : public WindowController
{
public:
    explicit AskersController(WindowContext &context) : WindowController(context) {}

    // Off: the engine's own defaults again.
    void SetupProgramAskers(bool on);
};
