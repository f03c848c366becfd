/*
 * Keeps the player in one process-wide slot and reads the preference at each call; when no
 * preferences exist, the sound counts as on.
 */
#include "CoreGui/laser/TransferSound.h"

#include "core/prefs/Prefs.h"

namespace {
std::function<void()> &Player()
{
    static std::function<void()> player;
    return player;
}
} // namespace

void SetTransferErrorSoundPlayer(std::function<void()> player)
{
    Player() = std::move(player);
}

void PlayTransferErrorSound()
{
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && !prefs->PlayFailedTransferSound)
        return;
    if (Player())
        Player()();
}
