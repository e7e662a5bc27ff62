#pragma once

// A local player's ear: follows the player's camera, tells the sound engine where the
// listener is, and keeps the stack of audio zones (reverb or ambience areas) it is inside, the
// most recent last (tAudioListener). Leaving the current zone makes the one below it current
// again.

#include "engine/audio/tAudioSystem.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tMatrix3.hpp"

namespace Ekr
{
class tSoundListener : public tAudioListener
{
public:
    // Into and out of the audio system's listener list, when there is an audio system.
    void fRegisterAudioListener();
    void fUnregisterAudioListener();
    // With the sound engine on: keeps the transform and sends it as listener `index`.
    void fSetAudioListener(const Math::tMat3f& transform, u32 index);

    const Math::tMat3f& fTransform() const noexcept override { return mTransform; }

private:
    Math::tMat3f mTransform = Math::tMat3f::cIdentity;
};
using tSoundListenerPtr = tRefCounterPtr<tSoundListener>;
} // namespace Ekr
