#pragma once

// On the default settings folder with "**ShowAtStart**" set in "profiles.json", the profile
// chooser runs before anything else is shown; true when it started another copy of the
// program on a profile (this one then ends).
bool ChooserStartedAnotherCopy();
