#include "engine/audio/tAudioZone.hpp"

#include "engine/audio/tAudioSystem.hpp"

namespace Ekr
{
void tAudioZone::fEnter()
{
    if (const tAudioSystemPtr& system = tAudioSystem::fInstance())
    {
        for (const tAudioListenerPtr& listener : system->fListeners())
        {
            if (!listener->fHoldsAudioZone(this))
            {
                listener->fPushAudioZone(this);
            }
        }
    }
}

void tAudioZone::fLeave()
{
    // The stacks hold this zone counted; keep it alive while they let go of it.
    const tAudioZonePtr self(this);
    if (const tAudioSystemPtr& system = tAudioSystem::fInstance())
    {
        for (const tAudioListenerPtr& listener : system->fListeners())
        {
            listener->fRemoveAudioZone(this);
        }
    }
}
} // namespace Ekr
