#pragma once

// A unit's facing step in a networked game (one byte). The machine whose local player holds the
// unit's use lock sends it (the authority may always send), the others apply it; the authority
// passes a step it received on to every copy. Main thread only.

#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"

namespace Gav
{
class tUnitLogic;

class tNetRotationStepSync : public tUnitLinkedSync<tNetSyncComponent>
{
public:
    // The last step before anything was sent.
    static constexpr Ekr::u8 cNothingSent = 255;

    using tUnitLinkedSync::tUnitLinkedSync;

    // The unit keeps the component; links the unit.
    void fAttach(tUnitLogic& unit);
    Ekr::u8 fLastStep() const noexcept { return mLastStep; }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;

private:
    // Whether a local user of this machine holds the unit's lock.
    bool fHeldHere() const;

    Ekr::u8 mLastStep = cNothingSent;
};
using tNetRotationStepSyncPtr = Ekr::tRefCounterPtr<tNetRotationStepSync>;
} // namespace Gav
