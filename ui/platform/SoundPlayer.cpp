/*
 * Plays sounds from the compiled-in resources, keeping one QSoundEffect per resource path from its
 * first Play until the player is destroyed.
 */
#include "ui/platform/SoundPlayer.h"

#include <QSoundEffect>
#include <QUrl>

static void InitSoundResources()
{
    Q_INIT_RESOURCE(Sounds);
}

namespace Sounds {
const char JobCompleted[] = ":/res/audio/JobCompleted.wav";
const char TransferError[] = ":/res/audio/TransferError.wav";
} // namespace Sounds

SoundEffectPlayer::SoundEffectPlayer()
{
    InitSoundResources();
}

SoundEffectPlayer::~SoundEffectPlayer()
{
    qDeleteAll(effects);
}

void SoundEffectPlayer::Play(const QString &resource)
{
    // A new path gets a null entry, and the reference stores the new effect in it.
    QSoundEffect *&effect = effects[resource];
    if (!effect) {
        effect = new QSoundEffect;
        effect->setSource(QUrl(QStringLiteral("qrc") + resource));
    }
    // A sound still loading starts once it is loaded.
    effect->play();
}
