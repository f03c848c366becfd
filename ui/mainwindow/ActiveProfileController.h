#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowActiveProfile.h"

#include <QString>

// The profile this copy runs on: its icon on the window and its name in the title.
class ActiveProfileController : public WindowController, public WindowActiveProfile
{
public:
    explicit ActiveProfileController(WindowFrame &frame) : WindowController(frame) {}

    // Finds the profile of the settings folder: its icon and its name in the title.
    void ApplyActiveProfile();
    // The profile this copy runs on; empty for the default folder or an unmanaged one.
    QString ActiveProfileName() const override { return activeProfileName; }

private:
    QString activeProfileName;
};
