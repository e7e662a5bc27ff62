/*
 * Passes a listener's registration to the audio system and its position to the sound engine.
 */
#include "engine/audio/tSoundListener.hpp"

#include "platform/sound/SoundEngine.hpp"

namespace Ekr
{
void tSoundListener::fRegisterAudioListener()
{
    if (const tAudioSystemPtr& system = tAudioSystem::fInstance())
    {
        system->fAddListener(this);
    }
}

void tSoundListener::fUnregisterAudioListener()
{
    if (const tAudioSystemPtr& system = tAudioSystem::fInstance())
    {
        system->fRemoveListener(this);
    }
}

void tSoundListener::fSetAudioListener(const Math::tMat3f& transform, u32 index)
{
    // Checked before storing, so with audio off the last transform sent is kept. Otherwise the
    // position is converted first: x 1 is sent as -1.
    if (tAudioSystem::fIsDisabled())
    {
        return;
    }
    mTransform = transform;
    Platform::Sound::fSetListenerPosition(tAudioSystem::fListenerPosition(transform), index);
}
} // namespace Ekr
