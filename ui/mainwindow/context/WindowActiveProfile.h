#pragma once

class QString;

// The profile this copy of the program runs on (ActiveProfileController).
class WindowActiveProfile
{
public:
    // The active profile's name, empty when none.
    virtual QString ActiveProfileName() const = 0;

protected:
    ~WindowActiveProfile() = default;
};
