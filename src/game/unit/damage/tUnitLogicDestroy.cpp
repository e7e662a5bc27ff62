// The unit's damage states, debris, destruction explosion and breaking into parts.

#include "game/flags/GameFlags.hpp"
#include "game/level/units/tLevelGoalBox.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/unit/damage/tDebrisLogic.hpp"
#include "game/unit/state/tEntityStateChange.hpp"
#include "game/unit/damage/tExplosionLogic.hpp"
#include "game/unit/UnitDevVars.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/events/tEventContext.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tStateableEntity.hpp"

#include <algorithm>
#include <atomic>

namespace Gav
{
using namespace Ekr;

namespace
{
// These names and the path are built once and shared by every unit, so a kill or a state change
// constructs no strings of its own.
const tFilePathPtr cBreakablePuff("Effects/Entities/misc/breakablepuff.ekrml");
const tStringPtr cAirWreckageFireTrail("AirWreckageFireTrail");
const tStringPtr cDebrisFireTrail("DebrisFireTrail");
const tStringPtr cSoldierExploded("SoldierExploded");
const tStringPtr cToyboxGoalReached("toybox_goal_reached");
// One value for all units, holding the mode most recently set on any of them. Relaxed access is
// enough because only the number itself is exchanged and no other data is published with it.
std::atomic<s32> gLastExtraMode{0};

tEntity* fSpawnEffect(const tStringPtr& name, tEntity& at, const Math::tVec3f& point, f32 scale)
{
    tUnitServices& host = tUnitServices::fGet();
    return host.fSpawnEffect(name, at, point, scale);
}
} // namespace

tRandom& tUnitLogic::fRandom()
{
    tUnitServices& host = tUnitServices::fGet();
    return host.fRandom();
}

// States --------------------------------------------------------------------------------------

void tUnitLogic::fSetUpDamageStates()
{
    // Infantry, or a unit without an entity, gets the single state 0. For the others the last
    // state comes from the range found on the entity. With the range 2 to 2 both the last and the
    // destroy state become 3, one past what exists, so that damage can still reach a state that
    // means "gone".
    tEntity* owner = fOwnerEntity();
    if (mUnitType == UNIT_TYPE_INFANTRY || owner == nullptr)
    {
        mLastDamageState = mDestroyState = 0;
        mNoDamageStates = false;
        return;
    }
    const tEntityStateRange range = tEntityStateChange::fStateRange(*owner);
    mLastDamageState = range.mHighest;
    if (range.mHighest == range.mLowest)
    {
        mNoDamageStates = true;
        mLastDamageState = mDestroyState = range.mHighest + 1;
    }
}

// Maps lost health linearly onto the states from first to last. With states 0 to 3, half health
// gives 1.5 and so state 1, 30 percent gives 2.1 and so state 2, and state 3 is reached only at
// zero.
s32 tUnitLogic::fDamageStateForHit(const tHitRecord&, const tDamageResult& result) const
{
    if (mStateOverride != cNoStateOverride)
    {
        // Under an override the answer is the state the unit already has, so hits cause no further
        // steps.
        return mDamageState;
    }
    // The fraction left lies in [0, 1], or is NaN once outside values made the hit points NaN.
    return mFirstDamageState +
           fTruncateSaturated<s32>((1.0f - result.mAfter) *
                                   static_cast<f32>(mLastDamageState - mFirstDamageState));
}

// Brings the unit to the state its remaining health calls for, and removes a breakable entity once
// the destroy state is reached. The entity may therefore be queued for deletion when this returns,
// and callers must not count on it afterwards.
void tUnitLogic::fUpdateDamageState(const tHitRecord& hit, const tDamageResult& result)
{
    const s32 target = fDamageStateForHit(hit, result);
    // A unit already in its target state has nothing to do, except one that is destroyed at its
    // last state and has no hit points left: it must still reach the deletion below.
    if (target == mDamageState && (!mDestroyAtLastState || mHitPoints > 0.0f))
    {
        return;
    }
    // One state at a time, so that each state between is applied and throws its own debris: going
    // from 1 to 3 passes through 2.
    while (mDamageState != target)
    {
        const s32 before = mDamageState;
        fChangeDamageState(mDamageState + (target > mDamageState ? 1 : -1), result.mPush);
        // fChangeDamageState refuses to act without a level or an entity. The state then stays
        // put, and without this exit the loop would never end.
        if (mDamageState == before)
        {
            break;
        }
    }
    tEntity* owner = fOwnerEntity();
    if ((mNoDamageStates || mDestroyAtLastState) && target >= mDestroyState && owner != nullptr &&
        !owner->fIsDeletedOrQueued())
    {
        // The puff goes beside the breakable, so that it outlives it.
        tEntity* parent = owner->fParent() != nullptr ? owner->fParent() : owner;
        if (tEntity* puff = parent->fSpawnChild(cBreakablePuff))
        {
            puff->fMoveToXForm(owner->fGetMatrix());
        }
        owner->fDelete();
    }
}

// Makes one change directly to the given state, throws the pieces it broke off and then announces
// it. The stored state is updated before fOnDamageStateChanged, because the event sent there
// carries it.
void tUnitLogic::fChangeDamageState(s32 state, const Math::tVec3f& push)
{
    tEntity* owner = fOwnerEntity();
    if (tLevelLogic::fCurrent() == nullptr || owner == nullptr || state == mDamageState)
    {
        return;
    }
    const bool spawnAll =
        owner->fQueryEnumValue(cEnumDebrisBehavior, 0) == DEBRIS_BEHAVIOR_SPAWN_ALL_TRANSITION;
    tEntityStateChange change(mDamageState, state, mNoDestroyEffects || !spawnAll,
                              mDestroyAtLastState && !mNoDestroyEffects,
                              tEntityStateChange::cTagDontInheritStateChange);
    change.fApply(*owner);
    if (!mNoDestroyEffects)
    {
        fThrowDebris(change.fBrokenOff(), push);
    }
    mDamageState = state;
    fOnDamageStateChanged();
}

// Turns broken-off pieces into debris and gives some of them a fire trail. The entity is used
// unchecked, so a caller must have made sure that there is one, as fChangeDamageState does.
void tUnitLogic::fThrowDebris(const tGrowableArray<tEntity*>& pieces, const Math::tVec3f& push)
{
    tUnitServices& host = tUnitServices::fGet();
    const tEntity* owner = fOwnerEntity();
    const s32 type = owner->fQueryEnumValue(cEnumDebrisType, DEBRIS_TYPE_NONE);
    const tDebrisSettings* settings = host.fDebrisSettings(type);
    if (settings == nullptr || pieces.fCount() == 0)
    {
        return;
    }
    const f32 frameTime = fSceneGraph() != nullptr ? fSceneGraph()->fFrameTime() : 0.0f;
    tDebrisLogic::fSpawnOnList(pieces, tLevelLogic::fCurrentEntity(), fVelocity(), push, frameTime, *settings);

    // Fire trails.
    s32 threshold = 90;
    for (u32 i = 0; i < pieces.fCount(); ++i)
    {
        tEntity& piece = *pieces[i];
        const Math::tAabbf box = piece.fCombinedWorldSpaceBox();
        const f32 diagonal = (box.mMax - box.mMin).fLength();
        const Math::tVec3f centre = (box.mMin + box.mMax) * 0.5f;
        if (type == DEBRIS_TYPE_AIRPLANE_WRECKAGE)
        {
            // The size test comes first, so small pieces draw no random number. The trail scales
            // with the piece: a diagonal of 10 gives 0.4.
            if (diagonal > 5.0f && fRandom().fInt(0, 100) > 50)
            {
                fSpawnEffect(cAirWreckageFireTrail, piece, centre, diagonal / 25.0f);
            }
        }
        else if (mPersistentBehaviour == PERSISTENT_EFFECT_BEHAVIOR_FIRE ||
                 type == DEBRIS_TYPE_EXPLODING_BARREL)
        {
            // Each trail lowers the chance of the next: 90, 73, 56, 39, 22, then 5, which ends the
            // loop. One call thus lights at most five trails, however many pieces there are.
            if (threshold <= 5)
            {
                break;
            }
            if (fRandom().fInt(0, 100) < threshold)
            {
                fSpawnEffect(cDebrisFireTrail, piece, centre, diagonal);
                threshold -= 17;
            }
        }
    }
}

// Jumps straight to the state, throwing no debris and needing no current level. Without an entity
// the state is still recorded and announced, unlike in fChangeDamageState.
void tUnitLogic::fSetDamageState(s32 state)
{
    tEntity* owner = fOwnerEntity();
    if (state == mDamageState)
    {
        return;
    }
    if (owner != nullptr)
    {
        tEntityStateChange change(mDamageState, state, true, false,
                                  tEntityStateChange::cTagDontInheritStateChange);
        change.fApply(*owner);
    }
    mDamageState = state;
    fOnDamageStateChanged();
}

bool tUnitLogic::fIsCharacter() const noexcept
{
    return mUnitType == UNIT_TYPE_INFANTRY || mUnitType == UNIT_TYPE_HERO;
}

void tUnitLogic::fPostAudioEvent(u32 eventId)
{
    // The services get the event first; the unit's own audio source is used only when they decline
    // it. With neither, the event is dropped.
    if (!tUnitServices::fGet().fPostAudioEvent(*this, eventId) && mAudioSource)
    {
        mAudioSource->fPostEvent(eventId);
    }
}

void tUnitLogic::fOnDamageStateChanged()
{
    if (!UnitDevVars::gDisableDamagedAudio)
    {
        fPostAudioEvent(cAudioDamaged);
    }
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fHandleLogicEvent(
            tLogicEvent(GAME_EVENT_UNIT_STATE_CHANGED, new tIntEventContext(mDamageState)));
    }
}

void tUnitLogic::fSetStateOverride(s32 state, bool keep)
{
    // Stored before the change, so that any damage update from here on sees the override. With
    // keep set the unit stays frozen in its present state; otherwise it goes to the given one in a
    // single step, without a push.
    mStateOverride = state;
    if (!keep)
    {
        fChangeDamageState(state, Math::tVec3f(0.0f, 0.0f, 0.0f));
    }
}

// Chooses the state again from present health, without a new hit. It takes the same path as a hit,
// so it can also delete a breakable unit. A unit whose maximum is 0 counts as having no health
// left.
void tUnitLogic::fReapplyChangeState()
{
    tDamageResult result;
    result.mAfter = fHealthPercent();
    fUpdateDamageState(tHitRecord(), result);
}

// Destruction ---------------------------------------------------------------------------------

void tUnitLogic::fOnDestroyedInScene()
{
    // The killing hit calls this after the damage state update, which may already have deleted the
    // entity; hence the check before anything is spawned on it.
    tEntity* owner = fOwnerEntity();
    if (owner == nullptr || fSceneGraph() == nullptr)
    {
        return;
    }
    if (!fIsCharacter())
    {
        fPostAudioEvent(cAudioDestroyed);
    }
    if (!mNoDestroyEffects)
    {
        fSpawnDestroyExplosion();
    }
    if (!mDestroyedEffect.fEmpty() && tLevelLogic::fCurrent() != nullptr)
    {
        fSpawnEffect(mDestroyedEffect.fName(), *owner, owner->fGetPosition(), 1.0f);
    }
}

// Spawns the blast named in the unit's table row for its country, or returns null when the row
// names none. The blast is credited to the killer when a player or seat is known, otherwise to the
// unit itself.
tEntity* tUnitLogic::fSpawnDestroyExplosion()
{
    tEntity* owner = fOwnerEntity();
    const tUnitTables* tables = tUnitServices::fGet().fUnitTables();
    const tStringPtr weapon =
        tables != nullptr ? tables->fString(mUnitId, mCountry, cColumnDestroyExplosion) : tStringPtr();
    if (owner == nullptr || weapon.fEmpty())
    {
        return nullptr;
    }
    tDamageSource source;
    source.mAttackerPlayer = mKillerPlayer;
    source.mAttackerSeat = mKillerSeat;
    source.mTeam = mTeam;
    if (mKillerPlayer < 0 && !mKillerSeat)
    {
        source.mAttacker.fReset(owner);
    }
    else if (mLastDamageTeam >= 0)
    {
        // The killer player's team: the team of the hit that killed.
        source.mTeam = mLastDamageTeam;
    }
    // On a copy of another machine's unit the blast is marked remote, which lets fReceiveHit turn
    // away damage that the owner's records will bring.
    source.mRemote = mStateEvents && !mStateEvents->fIsAuthority() ? 1 : 0;
    tRefCounterPtr<tEntity> blast(new tEntity());
    tExplosionLogic* explosion = new tExplosionLogic();
    // Source and weapon are in place before the logic joins the entity, so it is never attached
    // half set up.
    explosion->fSetUp(source, weapon);
    blast->fAcquireLogic(explosion);
    blast->fMoveToXForm(owner->fGetMatrix());
    blast->fReparentDeferred(owner);
    return blast.fGetRawPtr();
}

u32 tUnitLogic::fExplodeIntoParts()
{
    tEntity* owner = fOwnerEntity();
    if (mNoDestroyEffects || owner == nullptr)
    {
        return 0;
    }
    fSpawnEffect(cSoldierExploded, *owner, owner->fGetPosition(), 1.0f);
    // The setting is raised to at least 0 before the cast; -1 would otherwise become a huge
    // unsigned count.
    return fMakeParts(static_cast<u32>(std::max(0, UnitDevVars::gInnerParts.mValue)), false);
}

u32 tUnitLogic::fExplodeIntoAllParts()
{
    // The count of 0 is ignored, since the flag asks for every part.
    return mNoDestroyEffects || fOwnerEntity() == nullptr ? 0 : fMakeParts(0, true);
}

// Throws the children tagged as debris, then one copy of the debris mesh for each chosen part.
// Only the mesh parts are counted in the result, so 0 can be returned although tagged children
// were thrown. Both callers check the entity first, because it is not checked here.
u32 tUnitLogic::fMakeParts(u32 wanted, bool all)
{
    tEntity* owner = fOwnerEntity();
    tEntity* level = tLevelLogic::fCurrentEntity();
    if (level == nullptr)
    {
        return 0;
    }
    // The debris parent found at the spawn, else looked up now (a name set later).
    tEntity* source = mAltDebrisParent.fGetRawPtr();
    if (source == nullptr && !mAltDebrisParentName.fEmpty())
    {
        source = owner->fFirstChildWithName(mAltDebrisParentName, true);
    }
    if (source == nullptr)
    {
        source = owner;
    }
    tUnitServices& host = tUnitServices::fGet();
    const tDebrisSettings* settings =
        host.fDebrisSettings(source->fQueryEnumValue(cEnumDebrisType, DEBRIS_TYPE_CHARACTER));
    if (settings == nullptr)
    {
        return 0;
    }
    const Math::tVec3f still(0.0f, 0.0f, 0.0f);
    tGrowableArray<tEntity*> tagged;
    source->fAllChildrenWithAnyGameTag(tEntityStateChange::cTagSpawnAsDebris, tagged, true);
    tDebrisLogic::fSpawnOnList(tagged, level, still, still, 0.0f, *settings);

    // The first copy is spawned before the parts are chosen, because the number of parts is read
    // from its states.
    tEntity* mesh = mAltDebrisMesh.fEmpty() ? nullptr : level->fSpawnChildImmediate(mAltDebrisMesh);
    if (mesh == nullptr)
    {
        return 0;
    }
    // States count from 0, so a highest state of 5 means six parts.
    const u32 m = static_cast<u32>(tEntityStateChange::fStateRange(*mesh).mHighest + 1);
    tGrowableArray<u32> parts;
    fRandom().fChooseInOrder(all ? m : wanted, m, parts);
    for (u32 i = 0; i < parts.fCount(); ++i)
    {
        // Each copy is switched from state 0 to the state of its own part, so every piece of
        // debris is a separate entity.
        tEntityStateChange change(0, static_cast<s32>(parts[i]), true, false, 0);
        change.fApply(*mesh);
        mesh->fMoveToXForm(source->fGetMatrix());
        tGrowableArray<tEntity*> piece;
        piece.fPushBack(mesh);
        tDebrisLogic::fSpawnOnList(piece, level, still, still, 0.0f, *settings);
        // The next copy is made only if another part follows, so none is left over. If the third
        // of three cannot be spawned, i is 1 and the result is 2.
        if (i + 1 < parts.fCount())
        {
            mesh = level->fSpawnChildImmediate(mAltDebrisMesh);
            if (mesh == nullptr)
            {
                return i + 1;
            }
        }
    }
    // With no part chosen, the copy spawned to read the states was never made debris and has to be
    // removed here.
    if (parts.fCount() == 0)
    {
        mesh->fDelete();
    }
    return parts.fCount();
}

// Goals ---------------------------------------------------------------------------------------

bool tUnitLogic::fGoalBoxCheck() const
{
    const tEntity* owner = fOwnerEntity();
    return owner != nullptr && fEnemyGoalBoxContains(owner->fGetMatrix().fTranslation());
}

bool tUnitLogic::fEnemyGoalBoxContains(const Math::tVec3f& position) const
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    return level != nullptr && level->fEnemyGoalBoxContains(mTeam, position);
}

bool tUnitLogic::fInsideTeamArea() const
{
    tUnitServices& host = tUnitServices::fGet();
    const tEntity* owner = fOwnerEntity();
    // A unit without an entity counts as inside, whereas fGoalBoxCheck answers false for one.
    return owner == nullptr || host.fInsideTeamArea(mTeam, owner->fGetMatrix().fTranslation());
}

// Tells the goal box, the services, the level and the tutorial in turn, then fades the unit out.
// Hit points are not touched, so this is no kill and gives no kill credit. Without a goal box the
// remaining steps still run.
void tUnitLogic::fReachedEnemyGoal()
{
    // Set before anyone is told, so that whatever reacts to the arrival already finds the unit
    // marked.
    mReachedGoal = true;
    tUnitServices& host = tUnitServices::fGet();
    tEntity* owner = fOwnerEntity();
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (tEntity* box = level != nullptr ? level->fFirstEnemyGoalBox(mTeam) : nullptr)
    {
        if (tLevelGoalBox* goal = tLevelGoalBox::fFromEntity(box))
        {
            goal->fOnEnemyReached(*this);
        }
        host.fGoalBoxTakesUnit(*box, *this);
    }
    host.fReachedGoal(mTeam, *this);
    fFireLevelEvent(cLevelEventReachedGoal);
    if (owner != nullptr)
    {
        tTutorialEvent event = tTutorialEvent::fConstruct(TUTORIAL_EVENT_UNIT_REACHED_GOAL, -1);
        event.fSetEntity(owner);
        tTutorialEvent::fFire(event);
        fSpawnEffect(cToyboxGoalReached, *owner, owner->fGetPosition(), 1.0f);
    }
    fStartFadeOut(UnitDevVars::gReachedGoalFadeTime.mValue);
}

// Script values -------------------------------------------------------------------------------

void tUnitLogic::fSetExtraMode(s32 mode) noexcept
{
    mExtraMode = mode;
    gLastExtraMode.store(mode, std::memory_order_relaxed);
}

s32 tUnitLogic::fLastExtraMode() noexcept
{
    return gLastExtraMode.load(std::memory_order_relaxed);
}

s32 tUnitLogic::fAttributeSize() const
{
    // A table cell: any number a file holds, truncated.
    return fTruncateSaturated<s32>(fRowFloat(7));
}
} // namespace Gav
