#pragma once

// The trigger volumes of one owner, a unit or the level: the volume entities registered with
// it, held weakly, and the owner they move with. The owner ticks the set from its ActST and
// CoRenderMT steps. Volumes watch no units yet: what a volume does comes with the trigger-volume
// table and its proximity queries; until then a volume is an inert record.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
class tTriggerVolumeSet : public Ekr::tRefCounter
{
public:
    explicit tTriggerVolumeSet(Ekr::tEntity* owner);

    void fSetOwner(Ekr::tEntity* owner);
    Ekr::tEntity* fOwner() const noexcept { return mOwner.fGetEntity(); }
    // Never refuses a volume; null adds nothing.
    void fAddVolume(Ekr::tEntity* volume);
    Ekr::u32 fVolumeCount() const noexcept { return mVolumes.fCount(); }
    // The volume's entity, null once it is gone.
    Ekr::tEntity* fVolume(Ekr::u32 index) const noexcept;

    // Per frame on the main thread: with the owner gone every volume is dropped.
    void fActST();
    // Per frame on the co-render list: the volumes' time step.
    void fStep(Ekr::f32 frameTime);
    Ekr::f32 fSteppedTime() const noexcept { return mSteppedTime; }

private:
    Ekr::tGrowableArray<Ekr::tEntityWeakPtr> mVolumes;
    Ekr::tEntityWeakPtr mOwner;
    Ekr::f32 mSteppedTime = 0.0f;
};
using tTriggerVolumeSetPtr = Ekr::tRefCounterPtr<tTriggerVolumeSet>;
} // namespace Gav
