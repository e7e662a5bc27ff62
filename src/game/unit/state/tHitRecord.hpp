#pragma once

// The records of the single hit route: where a hit comes from (its source), what it carries
// (the hit record every weapon, projectile, explosion, persistent effect and script hands to a
// unit) and what it did (the damage result).

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/player/tPlayerWeakPtr.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"

#include <limits>

namespace Gav
{
struct tDamageSource
{
    // The attacking team; 2 (no team) is neutral and hits every team.
    Ekr::s32 mTeam = -1;
    // The damage does not follow difficulty and the player multiplier applies.
    Ekr::s32 mPlayerWeapon = 0;
    Ekr::f32 mPlayerMultiplier = 1.0f;
    Ekr::f32 mDamageMultiplier = 1.0f;
    Ekr::f32 mFinalMultiplier = 1.0f;
    // The attacker is not simulated on this machine.
    Ekr::s32 mRemote = 0;
    // The attacking player's index among this machine's players, -1 for none.
    Ekr::s32 mAttackerPlayer = -1;
    // The attacking player as a seat of the networked session, this machine's or another's: a
    // hit rebuilt from a peer's damage record names its attacker by it, since the player of
    // another machine has no index here.
    tPlayerWeakPtr mAttackerSeat;
    // The shot of a barrage the attacking player launched: its kills are the barrage's.
    Ekr::s32 mBarrage = 0;
    Ekr::tEntityWeakPtr mAttacker;
};

class tHitRecord : public Ekr::tThreadSafeRefCounter
{
public:
    static constexpr Ekr::f32 cInfinity = std::numeric_limits<Ekr::f32>::infinity();

    tHitRecord() = default;
    tHitRecord(const tHitRecord&) = default;
    // A copy or assignment keeps the object's own reference count; the attacker link is
    // copied as a new weak link to the same entity.
    tHitRecord& operator=(const tHitRecord&) = default;

    // Attaches the source and marks the hit as one that counts.
    void fSetSource(const tDamageSource& source)
    {
        mSource = source;
        mSourceSet[0] = mSourceSet[1] = true;
    }
    // A hit counts when its source was attached or it carries explicit damage.
    bool fCounts() const noexcept { return (mSourceSet[0] && mSourceSet[1]) || mExplicit != 0; }

    Ekr::Math::tVec3f mPosition{cInfinity, cInfinity, cInfinity};
    Ekr::Math::tVec3f mImpulse{0.0f, 0.0f, 0.0f};
    Ekr::f32 mRadius = 0.0f;
    Ekr::f32 mMinFalloff = 0.0f;
    Ekr::s32 mExplicit = 0;
    Ekr::f32 mExplicitDamage = 0.0f;
    Ekr::s32 mDamageType = 0;
    Ekr::f32 mMultiplier = 1.0f;
    // The weapon the hit comes from, null for hits of no weapon; counted.
    tWeaponDescPtr mWeapon;
    tDamageSource mSource;
    // The damage for the target once resolved.
    Ekr::f32 mAmount = 0.0f;
    // Selects a damage-multiplier column of the target's row (kinds 0-4), -1 none.
    Ekr::s32 mColumnKind = -1;
    bool mNoDestroyEffects = false;
    // Skips the alive test, the damage modifier and the hit-point floor.
    bool mForced = false;
    bool mStacking = false;
    // Area damage the unit takes even when it already holds a persistent hit of its kind.
    bool mAreaOverride = false;
    bool mSourceSet[2] = {false, false};
};
using tHitRecordPtr = Ekr::tRefCounterPtr<tHitRecord>;

struct tDamageResult
{
    bool mKilled = false;
    Ekr::f32 mBefore = 0.0f;
    Ekr::f32 mAfter = 0.0f;
    Ekr::f32 mFalloff = 1.0f;
    Ekr::Math::tVec3f mDirection{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mPush{0.0f, 0.0f, 0.0f};
};
} // namespace Gav
