#include "engine/audio/tSoundListener.hpp"

#include "platform/sound/SoundEngine.hpp"

namespace Ekr
{
tSoundListener::tSoundListener() : mSource(new tAudioSource("Sound Listener")) {}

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
    if (tAudioSystem::fIsDisabled())
    {
        return;
    }
    mTransform = transform;
    Platform::Sound::fSetListenerPosition(tAudioSystem::fListenerPosition(transform), index);
}

void tSoundListener::fMakeCurrent(tAudioZone& zone)
{
    mSource->fPostEvent(zone.fEnterEvent());
    zone.mActive = true;
    zone.mListenerInside = true;
}

void tSoundListener::fPushAudioZone(tAudioZone* zone)
{
    if (zone == nullptr)
    {
        return;
    }
    mZones.fPushBack(tAudioZonePtr(zone));
    fMakeCurrent(*zone);
}

s32 tSoundListener::fRemoveAudioZone(tAudioZone* zone)
{
    for (u32 i = 0; i < mZones.fCount(); ++i)
    {
        if (mZones[i].fGetRawPtr() != zone)
        {
            continue;
        }
        const bool wasCurrent = i + 1 == mZones.fCount();
        mZones.fEraseOrdered(i);
        if (wasCurrent && mZones.fCount() != 0)
        {
            fMakeCurrent(*mZones.fBack());
            return 0;
        }
        return 1;
    }
    return -1;
}

void tSoundListener::fClearAudioZones()
{
    mZones.fSetCount(0);
}
} // namespace Ekr
