#pragma once

// What a soldier keeps for melee: its hit volumes (the query over its "melee" descendants), the
// time and speed of its lunge, the facing it lunges along, the target it chose, and the swings
// whose hit is resolved in its next think step. Every character owns one from its construction
// on.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/weapon/tWeapon.hpp"

#include <vector>

namespace Gav
{
class tCharacterMeleeState : public Ekr::tRefCounter
{
public:
    // The hit volumes; made with the state, given its shapes at the spawn.
    Ekr::tRefCounterPtr<Ekr::tProximity> mHitQuery{new Ekr::tProximity()};
    Ekr::f32 mLungeTime = 0.0f;
    Ekr::f32 mLungeSpeed = 0.0f;
    Ekr::u32 mLunging = 0;
    Ekr::Math::tVec3f mDirection{0.0f, 0.0f, 1.0f};
    Ekr::tEntityWeakPtr mTarget;
    // The reach of the target search around the soldier (the current weapon's maximum range).
    Ekr::f32 mTargetRange = 0.0f;
    std::vector<tWeaponPtr> mPending;
};

using tCharacterMeleeStatePtr = Ekr::tRefCounterPtr<tCharacterMeleeState>;
} // namespace Gav
