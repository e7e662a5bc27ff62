#pragma once

// The trigger volumes of one owner, a unit or the level, and the owner they move with. The
// owner ticks the set from its ActST step (processing and script calls, main thread) and its
// CoRenderMT step (the volumes' queries, on a worker).

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/level/units/tTriggerVolume.hpp"

namespace Gav
{
class tTriggerVolumeSet : public Ekr::tRefCounter
{
public:
    explicit tTriggerVolumeSet(Ekr::tEntity* owner);

    void fSetOwner(Ekr::tEntity* owner);
    Ekr::tEntity* fOwner() const noexcept { return mOwner.fGetEntity(); }
    // Never refuses a volume: one without a row of the trigger-volume table is kept inert.
    // Null adds nothing.
    void fAddVolume(Ekr::tEntity* volume);
    Ekr::u32 fVolumeCount() const noexcept { return mVolumes.fCount(); }
    // The volume's entity, null once it is gone.
    Ekr::tEntity* fVolume(Ekr::u32 index) const noexcept;
    const tTriggerVolume& fVolumeRecord(Ekr::u32 index) const { return mVolumes[index]; }

    // Per frame on the main thread: with the owner gone every volume is dropped; otherwise
    // each volume processes its last refresh. The caller holds the set for the call (a script
    // call may let go of the owner's reference).
    void fActST();
    // Per frame on the co-render list: the volumes' time step.
    void fStep(Ekr::f32 frameTime);
    Ekr::f32 fSteppedTime() const noexcept { return mSteppedTime; }

private:
    Ekr::tGrowableArray<tTriggerVolume> mVolumes;
    Ekr::tGrowableArray<tTriggerVolume> mAdded;
    bool mProcessing = false;
    Ekr::tEntityWeakPtr mOwner;
    Ekr::f32 mSteppedTime = 0.0f;
};
using tTriggerVolumeSetPtr = Ekr::tRefCounterPtr<tTriggerVolumeSet>;
} // namespace Gav
