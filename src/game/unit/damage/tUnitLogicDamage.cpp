// The unit's hit route: who a hit affects, how much it does, stages, floors, kills and credit.

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/unit/UnitDevVars.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// A hit from another machine reaching a unit whose hit points that machine keeps: its owner's
// damage record, the hit already decided there. (Shots replayed from another machine never get
// this far on such a unit, and its own hits only ask what they would do.)
bool fDecidedByOwner(const tHitRecord& hit, const tUnitLogic& unit)
{
    return hit.mSource.mRemote != 0 && !unit.fHitPointsAuthoritative();
}
} // namespace

u32 tUnitLogic::fStageIndex(f32 fraction, u32 count) noexcept
{
    const f32 lost = std::clamp(1.0f - fraction, 0.0f, 1.0f);
    return std::min(Ekr::fTruncateSaturated<Ekr::u32>(std::floor(static_cast<f32>(count) * lost)), count - 1);
}

f32 tUnitLogic::fStageFraction(f32 fraction, u32 count) noexcept
{
    const f32 scaled = static_cast<f32>(count) * std::min(fraction, 0.999f);
    return scaled - std::floor(scaled);
}

bool tUnitLogic::fAffectedBy(s32 team) const noexcept
{
    return team == TEAM_NONE || mFriendlyFire == 0 || team != mTeam;
}

bool tUnitLogic::fAcceptsShot(const tDamageSource& source) const noexcept
{
    if (source.mPlayerWeapon == 0)
    {
        return true;
    }
    for (tEntity* entity = fOwnerEntity(); entity != nullptr; entity = entity->fParent())
    {
        const tUnitLogic* unit = fFromEntity(entity);
        if (unit != nullptr && unit->fControllingPlayer() >= 0)
        {
            return false;
        }
    }
    return true;
}

bool tUnitLogic::fIsAliveAndDamageable() const noexcept
{
    return fTakesDamage() && mHitPoints > 0.0f && mCreationType != cCreationGhost;
}

f32 tUnitLogic::fHealthPercent() const
{
    const f32 max = fMaxHitPoints();
    return max > 0.0f ? std::clamp(mHitPoints / max, 0.0f, 1.0f) : 0.0f;
}

void tUnitLogic::fSetHitPointParent(tUnitLogic* parent)
{
    mHitPointParent.fReset(parent);
    fSetWeaponsFiringUnit(parent != nullptr ? parent : this);
}

tUnitLogic* tUnitLogic::fHitPointParent() const noexcept
{
    return static_cast<tUnitLogic*>(mHitPointParent.fGet());
}

tHitPointSyncComponent* tUnitLogic::fLinkedHitPointComponent() const noexcept
{
    // Bounded: a chain of parents that loops back ends the search.
    const tUnitLogic* unit = this;
    for (u32 depth = 0; unit != nullptr && depth < 64; ++depth, unit = unit->fHitPointParent())
    {
        if (unit->mHitPointSync)
        {
            return unit->mHitPointSync.fGetRawPtr();
        }
    }
    return nullptr;
}

bool tUnitLogic::fHitPointsAuthoritative() const noexcept
{
    const tHitPointSyncComponent* component = fLinkedHitPointComponent();
    return component == nullptr || component->fIsAuthority();
}

f32 tUnitLogic::fReceiveHit(const tHitRecord& hit)
{
    // A shot or blast replayed from another machine is seen here, but its damage is the owner's:
    // it reaches a unit whose hit points are replicated through their records, never twice.
    if (!fAcceptsRemoteHit(hit.mSource))
    {
        return 0.0f;
    }
    tHitRecordPtr copy(new tHitRecord(hit));
    copy->mAmount = fResolveAmount(hit);
    if (tHitPointSyncComponent* component = fLinkedHitPointComponent())
    {
        return component->fApplyHit(*this, *copy);
    }
    return fReceiveHitWithOption(*copy);
}

f32 tUnitLogic::fReceiveHitWithOption(const tHitRecord& hit, bool fromCopy)
{
    const tHitRecordPtr copy(new tHitRecord(hit));
    if (!fAffectedBy(copy->mSource.mTeam) ||
        (!copy->mForced && !fDecidedByOwner(*copy, *this) && !fIsAliveAndDamageable()) || !copy->fCounts())
    {
        return 0.0f;
    }
    if (tUnitLogic* parent = fHitPointParent())
    {
        const tEntity* owner = fOwnerEntity();
        const s32 link = owner != nullptr ? owner->fQueryEnumValue(cEnumLinkedHitPoints, -1) : -1;
        if (link == LINKED_HITPOINTS_DIRECT || link == LINKED_HITPOINTS_DIRECT_AND_ON_DESTROYED ||
            link == LINKED_HITPOINTS_TRANSFER || link == LINKED_HITPOINTS_TRANSFER_ONLY_DIRECT)
        {
            // A weapon's hit is resolved again for the parent; a hit of no weapon keeps its
            // amount, which nothing could resolve again.
            tHitRecordPtr handed(new tHitRecord(*copy));
            if (handed->mWeapon)
            {
                handed->mAmount = 0.0f;
            }
            parent->fReceiveHit(*handed);
            if (link == LINKED_HITPOINTS_TRANSFER || link == LINKED_HITPOINTS_TRANSFER_ONLY_DIRECT)
            {
                return 0.0f;
            }
        }
    }
    return fTakeHit(1.0f, *copy, fromCopy);
}

f32 tUnitLogic::fTakeHit(f32 scale, const tHitRecord& hit, bool queryOnly)
{
    tUnitServices& host = tUnitServices::fGet();
    if (UnitDevVars::gInvincibleHero && mUnitType == UNIT_TYPE_HERO && host.fMainPlayerTeam() == mTeam)
    {
        return 0.0f;
    }
    f32 factor = UnitDevVars::gDamageTimes.mValue * scale;
    tDamageResult result;
    result.mPush = hit.mImpulse;
    const tEntity* owner = fOwnerEntity();
    if (hit.mDamageType == DAMAGE_TYPE_EXPLOSION && owner != nullptr)
    {
        const Math::tVec3f offset = hit.mPosition - owner->fGetPosition();
        const f32 length = offset.fLength();
        const Math::tVec3f direction = length < 1e-6f ? Math::tVec3f(0.0f, 1.0f, 0.0f) : offset / length;
        // A unit with collision shapes is as near as their nearest point.
        const f32 distance = (hit.mPosition - fClosestCollisionPoint(hit.mPosition)).fLength();
        const f32 x = hit.mRadius > 0.0f ? std::clamp(distance / hit.mRadius, 0.0f, 1.0f) : 1.0f;
        result.mFalloff = (1.0f - x * x) * (1.0f - hit.mMinFalloff) + hit.mMinFalloff;
        result.mDirection = direction;
        result.mPush = direction * (-result.mFalloff * 20.0f);
        result.mPush.y = std::fabs(result.mPush.y);
    }
    else if (hit.mDamageType == DAMAGE_TYPE_AREA)
    {
        // An area does not add to a persistent hit of its own kind unless it stacks.
        if (!hit.mStacking && mPersistentHit &&
            fPersistentBehaviourOf(*mPersistentHit) == fPersistentBehaviourOf(hit))
        {
            factor = 0.0f;
        }
    }
    else if (hit.mDamageType == DAMAGE_TYPE_DOT)
    {
        factor = fSceneGraph() != nullptr ? fSceneGraph()->fFrameTime() : 0.0f;
    }
    f32 damage = hit.mAmount * factor * result.mFalloff;
    if (!hit.mForced)
    {
        damage *= mDamageModifier;
    }
    if (hit.mExplicit != 0)
    {
        damage = hit.mExplicitDamage;
    }
    // A hit whose values give no number (a hostile weapon's or blast's) takes nothing: hit points
    // that became NaN would never reach 0.
    if (std::isnan(damage))
    {
        return 0.0f;
    }
    // The authority's exact kill must not round into a survivor on the copies.
    const tHitPointSyncComponent* component = fLinkedHitPointComponent();
    if (component != nullptr && component->fIsAuthority() && std::fabs(damage - mHitPoints) < 0.001f)
    {
        damage += 1.0f;
    }
    if (queryOnly || (damage >= mHitPoints && fInterceptLethalDamage(hit, damage)))
    {
        return damage;
    }
    if (!fApplyHitPoints(damage, hit, result, false))
    {
        return 0.0f;
    }
    fApplyDamage(hit, result);
    return damage;
}

bool tUnitLogic::fApplyHitPoints(f32 amount, const tHitRecord& hit, tDamageResult& result, bool childTransfer)
{
    // The owner's record is taken whether or not the unit could be hit here (a hero its player
    // steers on the other machine, say); the floor still holds, as it held there.
    const bool decided = fDecidedByOwner(hit, *this);
    if (!hit.mForced && !decided && !fIsTargetable())
    {
        return false;
    }
    const f32 max = fMaxHitPoints();
    const auto fraction = [&](f32 hitPoints)
    { return max > 0.0f ? std::clamp(hitPoints / max, 0.0f, 1.0f) : 0.0f; };
    const f32 before = fraction(mHitPoints);
    result.mBefore = before;
    const u32 stages = mSharedState->mStageCount;
    if (stages > 1)
    {
        // A hit that enters another stage band stops one hit point below the band's top.
        const f32 trial = fraction(mHitPoints - amount);
        if (fStageFraction(trial, stages) > fStageFraction(before, stages))
        {
            amount = mHitPoints -
                     max * static_cast<f32>(stages - fStageIndex(trial, stages)) / static_cast<f32>(stages) +
                     1.0f;
        }
    }
    mHitPoints -= amount;
    if (!hit.mForced && max > 0.0f && mHitPoints / max < mHitPointsMinPercent)
    {
        mHitPoints = mHitPointsMinPercent * max;
    }
    mLastDamageTeam = hit.mSource.mTeam;
    mLastAttack = hit.mSource;
    if (amount > 0.0f)
    {
        fFlashDamageTint(childTransfer ? mChildDamageTintBlend : 1.0f);
    }
    tUnitServices& host = tUnitServices::fGet();
    tEntity* owner = fOwnerEntity();
    if (owner != nullptr && mUnitType == UNIT_TYPE_INFANTRY)
    {
        owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_UNIT_DAMAGED));
    }
    const bool dead = mHitPoints <= 0.0f;
    // UNIT_DESTROYED and what follows it happen once, for the hit that kills.
    const bool firstKill = dead && !mRemoved;
    if (dead)
    {
        fFireLevelEvent(cLevelEventZeroHitPoints);
        if (owner != nullptr)
        {
            owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_UNIT_ZERO_HIT_POINTS));
        }
    }
    // A copy of another machine's unit counts the hits its owner's records bring while the
    // owner's player drives it there, as the owner's machine counts them.
    if (amount > 0.0f && (mSharedState->mControllingPlayer >= 0 || (decided && fDriverSeat() != nullptr)))
    {
        host.fCountSeatStat(fOwningPlayer(), fOwningSeat(), SessionStatIds::fHitsTaken(), 1.0f);
    }
    if (dead)
    {
        if (hit.mSource.mAttackerPlayer >= 0 || hit.mSource.mAttackerSeat)
        {
            mKillerPlayer = hit.mSource.mAttackerPlayer;
            mKillerSeat = hit.mSource.mAttackerSeat;
        }
        fOnKilled(hit, amount);
    }
    if (firstKill)
    {
        // Only the killing hit hands the child's share to its parent; forced hits on the dead
        // child hand nothing more.
        tUnitLogic* parent = fHitPointParent();
        const s32 link = owner != nullptr ? owner->fQueryEnumValue(cEnumLinkedHitPoints, -1) : -1;
        if (parent != nullptr && !parent->mRemoved &&
            (link == LINKED_HITPOINTS_ON_DESTROYED || link == LINKED_HITPOINTS_DIRECT_AND_ON_DESTROYED))
        {
            tDamageResult parentResult;
            parent->fApplyHitPoints(max * mDamageTransferModifier * (hit.mForced ? 1.0f : mDamageModifier),
                                    hit, parentResult, true);
        }
    }
    result.mKilled = dead;
    result.mAfter = fraction(mHitPoints);
    fSetHealthBarPercent(result.mAfter);
    if (mBossWithBar != 0 && tLevelLogic::fCurrent() != nullptr)
    {
        const f32 stageAfter = fStageFraction(result.mAfter, stages);
        host.fBossBarHealth(*this, stageAfter > fStageFraction(before, stages) ? 0.0f : stageAfter);
    }
    if (!mSharedState->mOnStageChanged.fIsNull() && stages > 1)
    {
        const u32 last = fStageIndex(result.mAfter, stages);
        for (u32 stage = fStageIndex(before, stages) + 1; stage <= last; ++stage)
        {
            if (mUnitType == UNIT_TYPE_BOSS)
            {
                host.fBossStageNotice(*this, stage);
            }
            if (mBossWithBar != 0 && tLevelLogic::fCurrent() != nullptr)
            {
                host.fBossBarStage(*this, stage, 1.0f);
            }
            mSharedState->mOnStageChanged.fCall(static_cast<s32>(stage));
        }
    }
    if (firstKill)
    {
        mNoDestroyEffects = mNoDestroyEffects || hit.mNoDestroyEffects;
        if (tUnitLogic* attacker = tUnitLogic::fFromEntityLink(hit.mSource.mAttacker))
        {
            if (attacker->mTeam != mTeam && attacker->mTeam != TEAM_NONE)
            {
                attacker->mKilledEnemy = true;
            }
        }
        if (owner != nullptr)
        {
            owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_UNIT_DESTROYED));
        }
        fRemovePickupIcon();
    }
    if (mUsesDamageStates)
    {
        fUpdateDamageState(hit, result);
    }
    // The destruction's effects come once, with the kill, not with later forced hits.
    if (firstKill)
    {
        fOnDestroyedInScene();
    }
    return true;
}

void tUnitLogic::fOnKilled(const tHitRecord& hit, f32 amount)
{
    if (mRemoved)
    {
        return;
    }
    mRemoved = true;
    fLeaveWaveSpawn(tUnitServices::fGet().fHitPlayer(hit));
    fFireLevelEvent(cLevelEventDied);
    tUnitServices& host = tUnitServices::fGet();
    host.fKillCredit(hit.mSource.mTeam, hit, amount, *this);
    // The attacker's link names the attacking unit's logic or its entity.
    Ekr::tEntity* attacker = hit.mSource.mAttacker.fGetEntity();
    if (attacker == nullptr && hit.mSource.mAttacker.fGet() != nullptr)
    {
        attacker = hit.mSource.mAttacker.fGet()->fOwnerEntity();
    }
    host.fUnitLost(mTeam, *this, attacker);
}

void tUnitLogic::fLeaveWaveSpawn(tPlayer* killer)
{
    // Let go first: the spawn may drop its own hold on the unit while it hears of it.
    const tWaveSpawnRecordPtr spawn = mWaveSpawn;
    mWaveSpawn.fRelease();
    if (spawn)
    {
        spawn->fOnUnitGone(*this, killer);
    }
}

// Kills ----------------------------------------------------------------------------------------

void tUnitLogic::fDeliverKillingHit(tHitRecord& hit)
{
    if (!fHitPointsAuthoritative())
    {
        return;
    }
    tDamageSource source;
    source.mTeam = hit.mSource.mTeam;
    source.mAttacker = hit.mSource.mAttacker;
    source.mAttackerPlayer = hit.mSource.mAttackerPlayer;
    source.mAttackerSeat = hit.mSource.mAttackerSeat;
    hit.fSetSource(source);
    hit.mDamageType = DAMAGE_TYPE_NONE;
    hit.mAmount = std::max(100.0f * mHitPoints, 0.0f);
    fReceiveHit(hit);
}

void tUnitLogic::fDestroy(bool forced)
{
    tHitRecord hit;
    hit.mSource.mTeam = TEAM_NONE;
    hit.mForced = forced;
    fDeliverKillingHit(hit);
}

void tUnitLogic::fDestroySilently()
{
    tHitRecord hit;
    hit.mSource.mTeam = TEAM_NONE;
    hit.mNoDestroyEffects = true;
    fDeliverKillingHit(hit);
}

void tUnitLogic::fDestroyByLastAttacker()
{
    if (mLastDamageTeam < 0)
    {
        fDestroy(true);
        return;
    }
    tHitRecord hit;
    hit.fSetSource(mLastAttack);
    hit.mForced = true;
    fDeliverKillingHit(hit);
}

void tUnitLogic::fDestroyByTeam(s32 team)
{
    tHitRecord hit;
    hit.mSource.mTeam = team;
    fDeliverKillingHit(hit);
}

void tUnitLogic::fDealDamage(f32 amount, s32 fromTeam)
{
    tHitRecord hit;
    tDamageSource source;
    source.mTeam = fromTeam;
    hit.fSetSource(source);
    hit.mAmount = amount;
    fReceiveHit(hit);
}
} // namespace Gav
