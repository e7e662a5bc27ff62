// The soldier's melee: the swings it queues, the lunge its key frames start, and the target a
// player-controlled soldier picks in a cone in front of it and lunges at.

#include "game/character/CharacterDevVars.hpp"
#include "game/character/tCharacterLogic.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
// Drops the height but does not normalize, so callers can take horizontal distances from the
// result.
tVec3f fFlatOffset(tVec3f v)
{
    v.y = 0.0f;
    return v;
}
const Ekr::tStringPtr& fMeleeVolumeName()
{
    static const Ekr::tStringPtr name("melee");
    return name;
}
const Ekr::tStringPtr& fMeleeEffectSpawnName()
{
    static const Ekr::tStringPtr name("weaponMeleeEffectSpawn");
    return name;
}
// The setting is the cone's full angle in degrees: 90 gives 0.785 radians here. fMeleeConeApex
// divides by the tangent of the result, so the setting has to stay between 0 and 180.
f32 fMeleeHalfAngle()
{
    return CharacterDevVars::gMeleeTargetAngle.mValue * 3.14159265f / 180.0f / 2.0f;
}
} // namespace

tWeapon* tCharacterLogic::fCurrentLinkedWeapon() const noexcept
{
    const tWeapon* weapon = fCurrentWeapon();
    return weapon != nullptr ? weapon->fMeleeWeapon() : nullptr;
}

// Chooses between the melee weapon linked to the carried one and the carried one itself. Either
// can be null, so callers have to test the result.
tWeapon* tCharacterLogic::fMeleeWeapon(bool useMelee) const noexcept
{
    return useMelee ? fCurrentLinkedWeapon() : fCurrentWeapon();
}

void tCharacterLogic::fQueueMeleeHit(bool useMelee)
{
    if (tWeapon* weapon = fMeleeWeapon(useMelee))
    {
        mMelee->mPending.push_back(tWeaponPtr(weapon));
    }
}

// Sets the speed that covers the weapon's minimum range in the given time: 2 units in 0.4 seconds
// make 5 per second. With no time or no weapon it stays 0. Once there is a target, fLungeTransform
// replaces this speed.
void tCharacterLogic::fStartLunge(f32 seconds, bool useMelee)
{
    mMelee->mLungeTime = seconds;
    mMelee->mLungeSpeed = 0.0f;
    const tWeapon* weapon = fMeleeWeapon(useMelee);
    if (seconds > 0.0f && weapon != nullptr)
    {
        mMelee->mLungeSpeed = weapon->fDesc().fMinRange(&weapon->fOverrides()) / seconds;
    }
}

// The lunge time and speed are left alone; the zero direction is what makes fLungeTransform keep
// the heading and add no movement.
void tCharacterLogic::fEndMelee() noexcept
{
    mMelee->mDirection = tVec3f(0.0f, 0.0f, 0.0f);
    mMelee->mTarget.fReset(nullptr);
}

// The apex lies behind the soldier, so that the cone is already gMeleeCharRadius wide to each side
// at its position. With a radius of 0.5 and a full angle of 90 degrees, it is 0.5 back. The facing
// is handed out as well, for the caller's angle tests.
tVec3f tCharacterLogic::fMeleeConeApex(tVec3f& facing) const
{
    const Ekr::tEntity* owner = fOwnerEntity();
    facing = owner != nullptr ? fGroundDirection(owner->fGetMatrix().fZAxis()) : tVec3f(0.0f, 0.0f, 1.0f);
    const tVec3f position = owner != nullptr ? owner->fGetPosition() : tVec3f(0.0f, 0.0f, 0.0f);
    return position - facing * (CharacterDevVars::gMeleeCharRadius.mValue / std::tan(fMeleeHalfAngle()));
}

Ekr::tEntity* tCharacterLogic::fChooseMeleeTarget(bool useMelee)
{
    Ekr::tEntity* owner = fOwnerEntity();
    tLevelLogic* level = tLevelLogic::fCurrent();
    if (owner == nullptr || level == nullptr)
    {
        return nullptr;
    }
    tVec3f facing;
    const tVec3f apex = fMeleeConeApex(facing);
    const tVec3f position = owner->fGetPosition();
    // Set before the search, so a swing that finds no target still goes straight ahead.
    mMelee->mDirection = facing;
    const f32 alpha = fMeleeHalfAngle();
    const tWeapon* weapon = fMeleeWeapon(useMelee);
    const f32 reach = mMelee->mTargetRange;
    // The accepted targets in search order; the best is nearest the facing line.
    std::vector<Ekr::tEntity*> accepted;
    Ekr::tEntity* best = nullptr;
    f32 bestLine = 0.0f;
    for (u32 i = 0; i < level->fAllUnits().fCount(); ++i)
    {
        Ekr::tEntity* entity = level->fAllUnits()[i].fGetEntity();
        tUnitLogic* unit = tUnitLogic::fFromEntity(entity);
        if (unit == nullptr || unit == this || !unit->fIsAliveAndDamageable() || unit->fTeam() == fTeam() ||
            unit->fHitPoints() <= 0.0f ||
            (weapon != nullptr &&
             weapon->fDesc().fTargetUnitTypeIndex(static_cast<u32>(unit->fUnitType())) == -1))
        {
            continue;
        }
        const tVec3f at = entity->fGetPosition();
        const tVec3f offset = fFlatOffset(at - position);
        // The reach is a square along the world axes and not a circle: at a reach of 2, an offset
        // of 1.9 on both X and Z passes. Height may differ by 1 at most.
        if (std::fabs(offset.x) > reach || std::fabs(at.y - position.y) > 1.0f || std::fabs(offset.z) > reach)
        {
            continue;
        }
        const f32 dot = fGroundDirection(at - apex).fDot(facing);
        // The angle is taken from the apex, which is behind the soldier, so the last test is
        // needed to drop units that are in the cone but at the soldier's back.
        if (dot < 0.0f || std::acos(std::clamp(dot, -1.0f, 1.0f)) >= alpha || offset.fDot(facing) < 0.0f)
        {
            continue;
        }
        accepted.push_back(entity);
        const f32 along = offset.fDot(facing);
        // The squared distance from the facing line, by Pythagoras: an offset of 1 sideways and 2
        // ahead gives 5 - 4 = 1. On a tie the later unit wins.
        const f32 line = offset.fLengthSquared() - along * along;
        if (best == nullptr || line <= bestLine)
        {
            best = entity;
            bestLine = line;
        }
    }
    Ekr::tEntity* winner = nullptr;
    if (best != nullptr)
    {
        // Among the targets inside the strip from the soldier to the best one, the nearest.
        const tVec3f toBest = fFlatOffset(best->fGetPosition() - position);
        const tVec3f centre = position + toBest * 0.5f;
        const f32 halfLength = 0.5f * toBest.fLength();
        const tVec3f axis = fGroundDirection(toBest);
        const tVec3f side(-axis.z, 0.0f, axis.x);
        const f32 bestDistance = toBest.fLengthSquared();
        f32 nearest = 0.0f;
        for (Ekr::tEntity* entity : accepted)
        {
            const tVec3f from = fFlatOffset(entity->fGetPosition() - centre);
            const f32 distance = fFlatOffset(entity->fGetPosition() - position).fLengthSquared();
            if (std::fabs(from.fDot(axis)) <= halfLength &&
                std::fabs(from.fDot(side)) <= CharacterDevVars::gMeleeCharRadius.mValue &&
                distance <= bestDistance && (winner == nullptr || distance <= nearest))
            {
                winner = entity;
                nearest = distance;
            }
        }
    }
    mMelee->mTarget.fReset(winner);
    if (winner != nullptr)
    {
        mMelee->mDirection = fGroundDirection(winner->fGetPosition() - position);
    }
    return winner;
}

void tCharacterLogic::fLungeTransform(tMat3f& matrix, f32 dt)
{
    if (!fUnderUserControl())
    {
        return;
    }
    tCharacterMeleeState& melee = *mMelee;
    if (const Ekr::tEntity* target = melee.mTarget.fGetEntity())
    {
        tVec3f d = target->fGetPosition() - matrix.fTranslation();
        const f32 length = d.fLength();
        // On top of the target there is no direction to normalize, so the matrix's own heading is
        // used.
        d = std::fabs(length) <= 1e-6f ? matrix.fZAxis() : d / length;
        melee.mDirection = d;
        // Worked out anew on each call, so the lunge follows a moving target and aims to stop two
        // radii short of it: 3 away with a radius of 0.5 and 0.2 seconds gives 10 per second.
        // Dividing by at least dt keeps a last long frame from overshooting.
        melee.mLungeSpeed = melee.mLungeTime > 0.0f
                                ? std::max(length - 2.0f * CharacterDevVars::gMeleeCharRadius.mValue, 0.0f) /
                                      std::max(dt, melee.mLungeTime)
                                : 0.0f;
    }
    const tVec3f& d = melee.mDirection;
    if (std::fabs(d.x) > 0.00001f || std::fabs(d.y) > 0.00001f || std::fabs(d.z) > 0.00001f)
    {
        matrix.fSetOrientation(fGroundDirection(d), tVec3f(0.0f, 1.0f, 0.0f));
    }
    if (melee.mLunging != 0 && melee.mLungeTime > 0.0f)
    {
        matrix.fSetTranslation(matrix.fTranslation() + melee.mDirection * (melee.mLungeSpeed * dt));
    }
}

// The old shapes are cleared before the owner is tested, so without an owner fResolveMeleeHit
// finds no shapes and returns.
void tCharacterLogic::fSetUpMelee()
{
    Ekr::tEntity* owner = fOwnerEntity();
    tCharacterMeleeState& melee = *mMelee;
    melee.mHitQuery->fClear();
    melee.mHitQuery->fClearShapes();
    if (owner == nullptr)
    {
        return;
    }
    Ekr::tGrowableArray<Ekr::tEntity*> named;
    owner->fAllChildrenWithName(fMeleeVolumeName(), named, true);
    Ekr::tGrowableArray<Ekr::tEntity*> volumes;
    for (u32 i = 0; i < named.fCount(); ++i)
    {
        if (Ekr::fLogicCast<Ekr::tShapeEntity>(named[i]) != nullptr)
        {
            volumes.fPushBack(named[i]);
        }
    }
    fSetUpVolumeProximity(*melee.mHitQuery, volumes);
    // A unit without collision shapes of its own is found by the box it gets at its spawn.
    melee.mHitQuery->fFilter().fAddTag(cTagDummy);
}

void tCharacterLogic::fResolveMeleeHit(tWeapon& weapon)
{
    Ekr::tEntity* owner = fOwnerEntity();
    Ekr::tProximity& query = *mMelee->mHitQuery;
    if (owner == nullptr || query.fShapes().fCount() == 0)
    {
        return;
    }
    query.fClear();
    query.fRefresh(owner, nullptr);

    // The swing's hit: the soldier's side and multipliers, the weapon's descriptor and damage
    // kind, at the soldier.
    tWeaponDesc& desc = weapon.fDesc();
    const tStateEventSyncComponent* net = fStateEventQueue();
    tDamageSource source;
    source.mTeam = fTeam();
    source.mPlayerWeapon = weapon.fOwnerIsPlayerControlled() ? 1 : 0;
    source.mPlayerMultiplier = weapon.fInstanceParams().mDamageScale;
    source.mDamageMultiplier = fOutwardDamageModifier();
    source.mFinalMultiplier = weapon.fChargeFactor();
    // Without a sync component the hit counts as local.
    source.mRemote = net != nullptr && !net->fIsAuthority() ? 1 : 0;
    source.mAttacker.fReset(owner);
    const tHitRecordPtr hit(new tHitRecord());
    hit->fSetSource(source);
    hit->mWeapon = tWeaponDescPtr(&desc);
    hit->mDamageType = desc.mDamageType;
    hit->mPosition = owner->fGetPosition();

    // Found units are collected first: a hit may delete what the query holds.
    std::vector<Ekr::tEntityWeakPtr> found;
    query.fTestEachEntity(
        [&](Ekr::tEntity* entity)
        {
            found.emplace_back(entity);
            return true;
        });
    // The swing's effect stands where the carried weapon's model marks it, below the level.
    const Ekr::tStringPtr effect = desc.fEffectName();
    Ekr::tEntity* effectSpawn = nullptr;
    if (!effect.fEmpty() && fCurrentWeapon() != nullptr)
    {
        Ekr::tGrowableArray<Ekr::tEntity*> named;
        owner->fAllChildrenWithName(fMeleeEffectSpawnName(), named, true);
        effectSpawn = named.fCount() > 0 ? named[0] : nullptr;
    }
    const tLevelLogic* level = tLevelLogic::fCurrent();
    Ekr::tEntity* levelRoot = level != nullptr ? level->fOwnerEntity() : nullptr;
    tUnitServices& host = tUnitServices::fGet();
    for (const Ekr::tEntityWeakPtr& link : found)
    {
        // The links are weak, so a unit deleted by an earlier hit of this same swing comes back as
        // null and is skipped.
        tUnitLogic* unit = tUnitLogic::fFromEntity(link.fGetEntity());
        if (unit == nullptr || unit == this)
        {
            continue;
        }
        if (unit->fAcceptsRemoteHit(source) && unit->fAcceptsShot(source) && unit->fIsTargetable())
        {
            unit->fReceiveHit(*hit);
        }
        // The effect does not hang on the hit being accepted: it is spawned once for each unit
        // found other than the soldier, at the same marker.
        if (effectSpawn != nullptr && levelRoot != nullptr)
        {
            host.fSpawnEffect(effect, *levelRoot, effectSpawn->fGetPosition(), 1.0f);
        }
    }
}
} // namespace Gav
