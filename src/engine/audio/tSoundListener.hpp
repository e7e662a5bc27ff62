#pragma once

// A local player's ear: follows the player's camera, tells the sound engine where the
// listener is, and keeps the stack of audio zones (reverb or ambience areas) it is inside, the
// most recent last. Leaving the current zone makes the one below it current again.

#include "engine/audio/tAudioSource.hpp"
#include "engine/audio/tAudioSystem.hpp"
#include "engine/audio/tAudioZone.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tMatrix3.hpp"

namespace Ekr
{
class tSoundListener : public tAudioListener
{
public:
    tSoundListener();

    // Into and out of the audio system's listener list, when there is an audio system.
    void fRegisterAudioListener();
    void fUnregisterAudioListener();
    // With the sound engine on: keeps the transform and sends it as listener `index`.
    void fSetAudioListener(const Math::tMat3f& transform, u32 index);

    // The zone becomes current: its enter event is posted and its flags set.
    void fPushAudioZone(tAudioZone* zone) override;
    // -1 when the zone is not in the stack; 0 when the current zone left and the one below it
    // became current again; else the number removed (1).
    s32 fRemoveAudioZone(tAudioZone* zone) override;
    void fClearAudioZones();

    const Math::tMat3f& fTransform() const noexcept override { return mTransform; }
    const tGrowableArray<tAudioZonePtr>& fZones() const noexcept { return mZones; }
    // The source zone events are posted on.
    const tAudioSourcePtr& fSource() const noexcept { return mSource; }

private:
    void fMakeCurrent(tAudioZone& zone);

    Math::tMat3f mTransform = Math::tMat3f::cIdentity;
    tGrowableArray<tAudioZonePtr> mZones;
    tAudioSourcePtr mSource;
};
using tSoundListenerPtr = tRefCounterPtr<tSoundListener>;
} // namespace Ekr
