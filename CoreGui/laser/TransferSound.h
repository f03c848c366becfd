#pragma once

#include <functional>

// The sound of a failed transfer, played when the preference PlayFailedTransferSound is on.
// The application installs the player of "qrc:/res/audio/TransferError.wav"; without one
// nothing sounds.
void SetTransferErrorSoundPlayer(std::function<void()> player);
void PlayTransferErrorSound();
