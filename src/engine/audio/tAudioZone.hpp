#pragma once

// An audio zone: a reverb or ambience area (an audio logic's volume). As a listener comes into
// it, it goes on top of the zone stack of every listener of the audio system, whatever made it
// having already applied its sound; as the listener leaves, it comes off every stack, and a
// listener whose newest zone it was makes the zone below current again (`fReenter`: the zone
// applies its sound once more and counts itself entered). The listeners hold their zones counted,
// with thread-safe counts: the sound system may hold them on its own thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
class tAudioListener;

class tAudioZone : public tThreadSafeRefCounter
{
public:
    ~tAudioZone() override = default;

    // On every listener's stack that does not hold it yet.
    void fEnter();
    // Off every listener's stack; a zone on none changes nothing.
    void fLeave();

    // A listener left the zone above this one on its stack: this one is current again.
    virtual void fReenter(tAudioListener& listener) = 0;
};
using tAudioZonePtr = tRefCounterPtr<tAudioZone>;
} // namespace Ekr
