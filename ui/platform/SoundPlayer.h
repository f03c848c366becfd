#pragma once

#include <QMap>
#include <QString>

class QSoundEffect;

// The program's short sounds, by resource name (":/res/audio/JobCompleted.wav").
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Starts the sound and returns at once; a sound that cannot be played stays silent.
    virtual void Play(const QString &resource) = 0;
};

// Plays through Qt Multimedia, one effect per sound, loaded on first use.
class SoundEffectPlayer : public SoundPlayer
{
public:
    SoundEffectPlayer();
    ~SoundEffectPlayer() override;
    void Play(const QString &resource) override;

private:
    QMap<QString, QSoundEffect *> effects;
};

namespace Sounds {
extern const char JobCompleted[];
extern const char TransferError[];
} // namespace Sounds
