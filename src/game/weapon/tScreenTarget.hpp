#pragma once

// A target a station hands to begin-fire: a lock-on or the entity under the reticle. Banks and
// the replicated weapon state pass it; the weapon holds it until its shot is taken. Its count
// is thread-safe because a station's targeting runs on run-list workers.
//
// A player's station also tracks its on-screen targets with these records: the id the HUD
// knows the target by (the entity's address), the unit, the unit type it was found under, its
// pixel position at the last targeting pass, the bank it is locked onto and whether the HUD
// was told about it.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <cstdint>

namespace Gav
{
struct tScreenTarget : Ekr::tThreadSafeRefCounter
{
    tScreenTarget() = default;
    tScreenTarget(Ekr::tEntity* entity, Ekr::tLogic* unit, Ekr::u32 unitType, Ekr::f32 x, Ekr::f32 y)
        : mId(reinterpret_cast<std::uintptr_t>(entity)), mUnitType(unitType), mScreenX(x), mScreenY(y)
    {
        mEntity.fReset(entity);
        mUnit.fReset(unit);
    }

    std::uintptr_t mId = 0;
    Ekr::tEntityWeakPtr mEntity;
    // The unit logic of the entity (weak, like the entity).
    Ekr::tEntityWeakPtr mUnit;
    Ekr::u32 mUnitType = 0;
    Ekr::f32 mScreenX = 0.0f;
    Ekr::f32 mScreenY = 0.0f;
    // The bank it is locked onto, -1 for none.
    Ekr::s32 mLockedBank = -1;
    // The muzzle to fire from, -1 for any.
    Ekr::s32 mMuzzleIndex = -1;
    // The HUD shows it ("AddTarget" was sent).
    Ekr::u32 mTracked = 0;
    // The weapon should aim at the target again before its shot.
    Ekr::u32 mReAim = 0;
};

using tScreenTargetPtr = Ekr::tRefCounterPtr<tScreenTarget>;

// A new on-screen target, counted: not locked, any muzzle, not yet shown by the HUD.
inline tScreenTargetPtr fMakeScreenTarget(Ekr::tEntity* entity, Ekr::tLogic* unit, Ekr::u32 unitType,
                                          Ekr::f32 x, Ekr::f32 y)
{
    return tScreenTargetPtr(new tScreenTarget(entity, unit, unitType, x, y));
}
} // namespace Gav
