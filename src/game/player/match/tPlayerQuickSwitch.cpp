// The player's hero unit, the quick switch between turrets and the overcharge of the unit under
// its control.

#include "game/flags/GameFlags.hpp"
#include "game/level/net/tNetActionRecord.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroTable.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
namespace
{
// The entity's nearest ancestor that is a vehicle; null for none.
Ekr::tEntity* fVehicleAbove(Ekr::tEntity* entity) noexcept
{
    // The walk starts at the parent, so an entity that is itself a vehicle does not count as
    // riding on one. A null entity gives null.
    for (Ekr::tEntity* parent = entity != nullptr ? entity->fParent() : nullptr; parent != nullptr;
         parent = parent->fParent())
    {
        const tLevelUnit* const unit = tLevelUnit::fFromEntity(parent);
        if (unit != nullptr && unit->fUnitType() == UNIT_TYPE_VEHICLE)
        {
            return parent;
        }
    }
    return nullptr;
}

// An entity its scene is about to delete.
bool fGoing(const Ekr::tEntity& entity)
{
    // An entity outside a scene has no pending delete and counts as staying.
    const Ekr::tSceneGraph* const scene = entity.fSceneGraph();
    return scene != nullptr && scene->fIsDeletePending(&entity);
}

// Unit length; a vector within 1e-6 of length 0 stays as it is.
Ekr::Math::tVec3f fNormalised(const Ekr::Math::tVec3f& v) noexcept
{
    const Ekr::f32 length = std::sqrt(v.fDot(v));
    // The near-zero case avoids a division by 0. A turret at the player's own place then has a dot
    // product of about 0 with the wanted direction, an angle of 90 degrees, and is passed over.
    return length <= 1e-6f ? v : v * (1.0f / length);
}
} // namespace

// Spawns the hero through the host and makes it the player's hero. Without a valid index, a spawn
// point or a unit from the host it returns null, and the hero held before is released.
Ekr::tEntity* tPlayer::fSpawnHeroUnit()
{
    const tPlayerHost& host = fPlayerHost();
    const tGameMode mode = host.fGameMode();
    // Player ids are local to a machine, so a networked game takes the spawn point from the
    // network slot instead.
    const Ekr::s32 index = mode.fIsNetworked() ? mNetSlotIndex : mPlayerId;
    Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
    // The sign is tested before the cast, and the host is asked last, so it sees an index below
    // cHeroSpawnPointCount and nothing else.
    if (index < 0 || static_cast<Ekr::u32>(index) >= cHeroSpawnPointCount ||
        !host.fHeroSpawnPoint(static_cast<Ekr::u32>(index), at))
    {
        mHeroUnit.fRelease();
        return nullptr;
    }
    Ekr::tEntity* const hero = host.fSpawnHeroUnit(*this, at);
    if (hero == nullptr)
    {
        mHeroUnit.fRelease();
        return nullptr;
    }
    if (mode.fIsVersus() && mode.fIsRoundBased())
    {
        Ekr::f32 hitPoints = 0.0f;
        Ekr::f32 damage = 0.0f;
        host.fHeroRoundModifiers(*this, hitPoints, damage);
        const Ekr::f32 round = static_cast<Ekr::f32>(host.fCurrentRound());
        // The added 1 keeps a unit's normal strength as the base: round 0 or a modifier of 0 gives
        // a factor of 1, and a modifier of 0.5 at round 3 gives 2.5.
        host.fSetUnitMultipliers(*hero, hitPoints * round + 1.0f, damage * round + 1.0f);
    }
    hero->fAddGameTags(cPlayerUnitTag);
    fSetHeroUnit(hero);
    if (mActionNode)
    {
        host.fAddNetUnitState(*this, *hero, tPlayerHost::tAdoption::cHero);
    }
    // The owner's machine tells the others to spawn the hero at their own spawn point.
    if (mActionNode && mActionNode->fIsLocal())
    {
        mActionNode->fQueue(tNetActionRecordPtr(new tHeroDeliveryAction));
    }
    return hero;
}

// Takes over a unit that already exists. Infantry and heroes become the player's hero; other types
// are handed to the host as owned units. Null, or an entity without unit logic, changes nothing.
void tPlayer::fAdoptUnit(Ekr::tEntity* unit)
{
    const tLevelUnit* const logic = unit != nullptr ? tLevelUnit::fFromEntity(unit) : nullptr;
    if (logic == nullptr)
    {
        return;
    }
    // The fallback of 2 makes a unit without the flag count as built by the player; the value 1
    // alone prevents it.
    const Ekr::s32 flag = unit->fQueryEnumValue(cAdoptFlagEnum, 2);
    const tPlayerHost& host = fPlayerHost();
    const Ekr::s32 type = logic->fUnitType();
    if (type == UNIT_TYPE_INFANTRY || type == UNIT_TYPE_HERO)
    {
        host.fAdoptUnit(*this, *unit, tPlayerHost::tAdoption::cHero, false);
        // A hero a script spawned for the player is the player's hero as a spawned one is: its
        // player bot hears of it.
        fSetHeroUnit(unit);
        if (mActionNode)
        {
            host.fAddNetUnitState(*this, *unit, tPlayerHost::tAdoption::cHero);
        }
        return;
    }
    const bool built = flag != 1;
    if (built)
    {
        unit->fAddGameTags(cPlayerUnitTag);
    }
    const tPlayerHost::tAdoption kind =
        type == UNIT_TYPE_VEHICLE ? tPlayerHost::tAdoption::cVehicle : tPlayerHost::tAdoption::cOther;
    host.fAdoptUnit(*this, *unit, kind, built);
    if (!mActionNode)
    {
        return;
    }
    if (kind == tPlayerHost::tAdoption::cVehicle)
    {
        host.fAddNetUnitState(*this, *unit, kind);
    }
    else
    {
        // Units other than vehicles get no replicated state of their own. The action node tracks
        // them and is told whether the unit is a turret.
        mActionNode->fTrackUnit(*unit, type == UNIT_TYPE_TURRET);
    }
}

// Returns null for an empty path or a failed spawn. The delivery is noted after the adoption, also
// for a unit that fAdoptUnit passes over.
Ekr::tEntity* tPlayer::fSpawnSelectableUnit(const Ekr::tFilePathPtr& path)
{
    Ekr::tEntity* const unit = path.fEmpty() ? nullptr : fPlayerHost().fSpawnLevelChild(path);
    if (unit != nullptr)
    {
        fAdoptUnit(unit);
        fNoteDeliveredUnit(path, *unit);
    }
    return unit;
}

Ekr::s32 tPlayer::fHeroCampaignTableIndex()
{
    const tHeroConfigInfo* const hero = mProfile.fCurrentHeroConfig();
    return hero != nullptr ? tHeroTable::fInstance().fCampaignTableIndex(hero->fRow()) : -1;
}

// A negative map type uses table 0 and a type below cLevelResourceTables is its own index. Higher
// types follow the current hero's campaign, which is -1 when there is no hero, so callers must
// allow for that.
Ekr::s32 tPlayer::fLevelResourceTableIndex()
{
    const Ekr::s32 table = fPlayerHost().fMapType();
    if (table < 0)
    {
        return 0;
    }
    return table < cLevelResourceTables ? table : fHeroCampaignTableIndex();
}

// A hero the profile has no record of counts as locked.
bool tPlayer::fIsHeroUnlocked(const Ekr::tStringPtr& key) const
{
    const tHeroRecord* const record = fGetUserProfile()->fHeroRecord(key);
    return record != nullptr && !record->fIsLocked();
}

// Finds the nearest free turret of the team within 45 degrees of the direction. The direction is
// local to the vehicle, or to the current unit when the vehicle is null. Without a current unit or
// a camera there is no target.
Ekr::tEntity* tPlayer::fFindQuickSwitchTarget(const Ekr::Math::tVec3f& direction, Ekr::tEntity* vehicle) const
{
    Ekr::tEntity* const current = mCurrentUnit != nullptr ? mCurrentUnit->fOwnerEntity() : nullptr;
    if (current == nullptr || mControl->mCameraStack.fEmpty())
    {
        return nullptr;
    }
    const std::vector<Ekr::tEntity*> units = fPlayerHost().fControllableUnits();
    const Ekr::Math::tMat3f& frame = vehicle != nullptr ? vehicle->fGetMatrix() : current->fGetMatrix();
    const Ekr::Math::tVec3f worldDirection = fNormalised(frame.fXformVector(direction));
    const Ekr::Math::tVec3f from = current->fGetPosition();
    constexpr Ekr::f32 cMaxAngle = 0.785398f;
    Ekr::tEntity* best = nullptr;
    Ekr::f32 bestDistance = 0.0f;
    for (Ekr::tEntity* candidate : units)
    {
        // Comparing the vehicles keeps the switch on one vehicle: from a seat, its other seats
        // qualify, and from the ground, turrets that ride on nothing.
        if (candidate == nullptr || candidate == current || fGoing(*candidate) ||
            fVehicleAbove(candidate) != vehicle)
        {
            continue;
        }
        const tLevelUnit* const turret = tLevelUnit::fFromEntity(candidate);
        if (turret == nullptr || turret->fUnitType() != UNIT_TYPE_TURRET || turret->fTeam() != mTeam ||
            turret->fUnderUserControl())
        {
            continue;
        }
        const Ekr::Math::tVec3f offset = candidate->fGetPosition() - from;
        // Rounding can push the dot product of two unit vectors just past 1. acos would then give
        // NaN, which is not greater than cMaxAngle, and the angle test would let the candidate
        // through.
        const Ekr::f32 dot = std::clamp(fNormalised(offset).fDot(worldDirection), -1.0f, 1.0f);
        if (std::acos(dot) > cMaxAngle)
        {
            continue;
        }
        const Ekr::f32 distance = std::sqrt(offset.fDot(offset));
        // The strict comparison keeps the earlier unit of the host's list when two are equally
        // far.
        if (best == nullptr || distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// Turns this frame's direction buttons into a local direction and switches to the turret found
// there. A held block button or the disabled flag stops it before any direction is read.
void tPlayer::fQuickSwitch()
{
    if (mQuickSwitchDisabled != 0)
    {
        return;
    }
    const tGameController& controller = *mGameController;
    if (controller.fButtonHeld(cQuickSwitchProfile, cQuickSwitchBlockA) ||
        controller.fButtonHeld(cQuickSwitchProfile, cQuickSwitchBlockB))
    {
        return;
    }
    Ekr::Math::tVec3f direction(0.0f, 0.0f, 0.0f);
    if (controller.fButtonDown(cQuickSwitchProfile, cQuickSwitchUp))
    {
        direction.z = 1.0f;
    }
    if (controller.fButtonDown(cQuickSwitchProfile, cQuickSwitchDown))
    {
        // Subtracting rather than assigning makes opposite buttons cancel: up and down give 1 - 1
        // = 0. Left and right do the same on x, where left is positive.
        direction.z -= 1.0f;
    }
    if (controller.fButtonDown(cQuickSwitchProfile, cQuickSwitchLeft))
    {
        direction.x = 1.0f;
    }
    if (controller.fButtonDown(cQuickSwitchProfile, cQuickSwitchRight))
    {
        direction.x -= 1.0f;
    }
    if (direction.x == 0.0f && direction.z == 0.0f)
    {
        return;
    }
    Ekr::tEntity* const current = mCurrentUnit != nullptr ? mCurrentUnit->fOwnerEntity() : nullptr;
    Ekr::tEntity* const target = fFindQuickSwitchTarget(direction, fVehicleAbove(current));
    if (target == nullptr)
    {
        return;
    }
    const tPlayerHost& host = fPlayerHost();
    if (host.fSingleActivePlayer())
    {
        // The other local player on the same unit goes along, first.
        tPlayer* const other = host.fOtherLocalPlayer(this);
        // The test needs mCurrentUnit as it was before this player's own switch, which is one
        // reason the other player goes first.
        if (other != nullptr && other->mCurrentUnit == mCurrentUnit)
        {
            other->fSwitchToUnit(target->fLogic());
        }
    }
    fSwitchToUnit(target->fLogic());
}

// Locks the player into the unit as a quick switch. fQuickSwitch calls it for both local players;
// a null logic, or one without an entity, is ignored.
void tPlayer::fSwitchToUnit(Ekr::tLogic* unit)
{
    if (unit == nullptr || unit->fOwnerEntity() == nullptr)
    {
        return;
    }
    if (fIsLocalUser() && mAudioSource)
    {
        mAudioSource->fPostEvent(cSwitchSoundA);
        mAudioSource->fPostEvent(cSwitchSoundB);
    }
    bool quickSwitchCamera = false;
    if (mCurrentUnit != nullptr)
    {
        // The camera flag describes the unit being left, so it is read before the lock below.
        const tPlayerHost::tUnitFacts facts = fPlayerHost().fUnitFacts(*mCurrentUnit);
        quickSwitchCamera = facts.mType == UNIT_TYPE_TURRET && facts.mQuickSwitchCamera;
    }
    mQuickSwitchCamera = quickSwitchCamera ? 1 : 0;
    mSwitchingByQuickSwitch = 1;
    // Both values are put back after the lock, so a quick switch does not change whether the
    // player is locked in or may use the d-pad switch.
    const Ekr::u32 lockedIn = mLockedIn;
    const Ekr::u32 dPadSwitch = mDPadSwitchAllowed;
    fLockInUnitDirect(unit->fOwnerEntity());
    mLockedIn = lockedIn;
    mDPadSwitchAllowed = dPadSwitch;
    if (mOverchargeActive != 0)
    {
        // The count rises during an overcharge alone, and the statistic keeps the highest count
        // reached in one.
        ++mHotSwapCount;
        mSessionStats->fMaxStat(SessionStatIds::fMostHotswapsInOneTurbocharge(),
                                static_cast<Ekr::f32>(mHotSwapCount));
    }
}

// Starts, continues or ends the local player's overcharge from the state of the current unit. The
// start notifications go out once, on the change from inactive to active, so it can run each
// frame.
void tPlayer::fUpdateOverchargeState(Ekr::f32 dt)
{
    if (!fIsLocalUser())
    {
        return;
    }
    const tLevelUnit* const unit =
        mCurrentUnit != nullptr ? tLevelUnit::fFromEntity(mCurrentUnit->fOwnerEntity()) : nullptr;
    // A destroyed unit stands for one that is dying.
    const bool ready = unit != nullptr && !unit->fIsDestroyed() && unit->fUnderUserControl() &&
                       mSessionStats->fCanOvercharge(unit->fUnitType());
    if (mOverchargeActive == 0)
    {
        if (!ready)
        {
            return;
        }
        mOverchargeActive = 1;
        if (mPowerPool)
        {
            mPowerPool->fOverChargeActive(true);
        }
        mStatsRecorder->fOnOverchargeStarted();
        tTutorialEvent event;
        event.mEventId = cOverchargeTutorialEvent;
        fPlayerHost().fFireTutorialEvent(event);
    }
    else if (!ready)
    {
        if (mPowerPool)
        {
            mPowerPool->fOverChargeActive(false);
        }
        mOverchargeActive = 0;
        // Cleared with the overcharge, so the next one counts its hot swaps from 0.
        mHotSwapCount = 0;
        return;
    }
    // The starting frame reaches this line too and its dt is counted; the ending frame has
    // returned above.
    mStatsRecorder->fOnOverchargeFrame(dt);
}
} // namespace Gav
