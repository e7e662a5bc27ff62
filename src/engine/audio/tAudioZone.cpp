#include "engine/audio/tAudioZone.hpp"

#include "engine/audio/tAudioSystem.hpp"

namespace Ekr
{
void tAudioZone::fEnter()
{
    const tAudioSystemPtr& system = tAudioSystem::fInstance();
    if (mListenerInside || !system)
    {
        return;
    }
    for (const tAudioListenerPtr& listener : system->fListeners())
    {
        listener->fPushAudioZone(this);
    }
}

void tAudioZone::fLeave()
{
    mActive = false;
    mListenerInside = false;
    if (const tAudioSystemPtr& system = tAudioSystem::fInstance())
    {
        for (const tAudioListenerPtr& listener : system->fListeners())
        {
            listener->fRemoveAudioZone(this);
        }
    }
}
} // namespace Ekr
