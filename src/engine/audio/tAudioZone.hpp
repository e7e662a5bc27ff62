#pragma once

// An audio zone: a reverb or ambience area with the event that sets its sound. Entering it puts
// it on top of the zone stack of every listener of the audio system, where it becomes current
// (its enter event is posted and its two activity flags set); leaving takes it off every stack,
// and a listener whose current zone it was makes the zone below current again. Whatever makes
// a zone holds it counted while it enters and leaves.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
class tAudioZone : public tThreadSafeRefCounter
{
public:
    explicit tAudioZone(u32 enterEvent) noexcept : mEnterEvent(enterEvent) {}
    u32 fEnterEvent() const noexcept { return mEnterEvent; }

    // Entering a zone the listeners are already inside changes nothing.
    void fEnter();
    // Leaving clears both flags; a zone that was not entered leaves no stack changed.
    void fLeave();

    bool mActive = false;
    bool mListenerInside = false;

private:
    u32 mEnterEvent;
};
using tAudioZonePtr = tRefCounterPtr<tAudioZone>;
} // namespace Ekr
