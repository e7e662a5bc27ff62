/*
 * Runs a carrier's cargo drops, from the list of records to the spawned units. Beginning a drop
 * copies one record into mCurrent, and each tick then works out how many batches are due, spawns a
 * unit per drop point for each and counts mCurrent down. When the count reaches zero, the
 * following tick ends the drop or starts the wait for the end event. Ticks spawn nothing until
 * dropping is enabled, and ending a drop disables it again. With a net sync attached, the
 * authority records its progress there and a peer follows that progress instead of its own timer.
 */
#include "game/unit/tCargo.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/desc/tTableRowReader.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/events/tEventContext.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>

namespace Gav
{
namespace
{
// Put on a carrier that is not a boss when cargo is added from a table row; fCancelCargoDrop sets
// the modifier back to 1.
Ekr::tDevVarFloat gCarrierDamageMod("Gameplay_Vehicle_CargoCarrierDamageMod", 1.0f);
// The level's ground (game flag 0), which a dropped unit is snapped onto.
constexpr Ekr::u32 cTagGround = 1u << 0;

// The entity stands on the highest ground found along the vertical line from 100 above it to 100
// below; it stays where it is when there is none. (Cast upward from below, the ray would meet a
// solid ground's underside first.)
void fSnapToGround(Ekr::tEntity& entity)
{
    Ekr::tSceneGraph* sceneGraph = entity.fSceneGraph();
    if (sceneGraph == nullptr)
    {
        return;
    }
    const Ekr::Math::tVec3f from = entity.fGetPosition() + Ekr::Math::tVec3f(0.0f, 100.0f, 0.0f);
    Ekr::tEntityQueryFilter query(&entity, cTagGround, 0);
    query.fQueryRay(*sceneGraph, Ekr::Math::tRayf(from, from - Ekr::Math::tVec3f(0.0f, 200.0f, 0.0f)));
    if (query.mBestT >= 0.0f && query.mBestT <= 1.0f)
    {
        // mBestT is the fraction of the 200 long ray: 0.5 is the entity's own height, and 0.45 is
        // 90 down from the start, so the entity rises by 10.
        entity.fMoveTo(from - Ekr::Math::tVec3f(0.0f, 200.0f * query.mBestT, 0.0f));
    }
}
} // namespace

bool tCargoRecord::fFromRow(const Ekr::lip::tDataTable& table, Ekr::s32 row, tCargoRecord& out)
{
    const tTableRowReader cells(table, row);
    // Filled locally and copied out at the end, so the caller's record is not half written when
    // the count is refused. The index is not part of a row; fBeginDrop sets it.
    tCargoRecord record;
    // The units a drop makes, a number cell truncated. A count that no 32-bit number holds (the
    // table compiler writes none; a damaged or crafted file may) refuses the row, with a line.
    if (!table.fReadTruncatedInt(row, 1, record.mCount))
    {
        Ekr::fLogRaw(0,
                     "Warning: cargo table %s row %d (%s): the unit count %g is no 32-bit number; the row is "
                     "left out\n",
                     table.fName().fCStr(), row, table.fRowName(static_cast<Ekr::u32>(row)).fCStr(),
                     static_cast<Ekr::f64>(table.fReadFloat(row, 1)));
        return false;
    }
    record.mPath = cells.fPath(0);
    record.mInterval = cells.fF32(2);
    record.mStopCarrier = cells.fF32(3) != 0.0f ? 1 : 0;
    record.mOneShot = cells.fF32(4) != 0.0f ? 1 : 0;
    record.mPathName = cells.fString(5);
    record.mAttach = cells.fF32(6) != 0.0f ? 1 : 0;
    record.mAttachOption = cells.fF32(8) != 0.0f ? 1 : 0;
    record.mFocusName = cells.fString(9);
    record.mSpawnAnimation = cells.fString(10);
    record.mSnapToGround = cells.fU32(11);
    record.mWaitForEndEvent = cells.fU32(12);
    out = record;
    return true;
}

tCargo::~tCargo() = default;

void tCargo::fAddCargo(const Ekr::tStringPtr& row)
{
    tCargoRecord record;
    if (tUnitServices::fGet().fCargoRow(row, record))
    {
        mRecords.fPushBack(record);
    }
    if (mOwner != nullptr && mOwner->fUnitType() != UNIT_TYPE_BOSS)
    {
        mOwner->fSetDamageModifier(gCarrierDamageMod.mValue);
    }
}

void tCargo::fAddSimpleCargo(const Ekr::tStringPtr& unitRow, Ekr::s32 count, Ekr::f32 interval)
{
    tCargoRecord record;
    // The scene is looked up by the owner's country, so without an owner the record is added with
    // an empty path.
    if (mOwner != nullptr)
    {
        record.mPath = tUnitServices::fGet().fUnitScene(mOwner->fCountry(), unitRow);
    }
    record.mCount = count;
    record.mInterval = interval;
    // One-shot: the list entry's count goes to zero when its drop begins, so dropping the same
    // index again spawns nothing.
    record.mOneShot = 1;
    mRecords.fPushBack(record);
}

void tCargo::fClearCargo()
{
    // The cancel does not ask whether a drop is running, so the end events go out even when the
    // carrier was idle.
    fCancelCargoDrop();
    mRecords.fSetCount(0);
}

void tCargo::fDropCargo(Ekr::s32 index)
{
    if (!fIsAuthority())
    {
        return;
    }
    fBeginDrop(index);
    // This first pair holds the full count, which lets a peer begin the same drop before any batch
    // has been spawned. A record with no batches left is not announced.
    if (mNetSync && mCurrent.mCount > 0)
    {
        mNetSync->fRecord(mCurrent.mIndex, mCurrent.mCount);
    }
}

void tCargo::fBeginDrop(Ekr::s32 index)
{
    // An index outside the list means record 0. The empty list is ruled out next, before anything
    // is read from it.
    if (index < 0 || static_cast<Ekr::u32>(index) >= mRecords.fCount())
    {
        index = 0;
    }
    if (mRecords.fCount() == 0)
    {
        return;
    }
    mHasEverDropped = 1;
    // A copy, so counting down leaves the list entry whole and a record that is not one-shot can
    // be dropped again. The index has to be set before the begin events, because it selects the
    // drop points that hear them.
    mCurrent = mRecords[static_cast<Ekr::u32>(index)];
    mCurrent.mIndex = index;
    if (mCurrent.mCount == 0 || fDropPoints(index) == nullptr)
    {
        return;
    }
    fSendToOwner(GAME_EVENT_CARGO_DROP_BEGIN, new Ekr::tIntEventContext(index));
    fSendToDropPoints(GAME_EVENT_CARGO_DROP_BEGIN);
    if (mCurrent.mOneShot != 0)
    {
        // Only the list entry is emptied; mCurrent already has its own count for this drop.
        mRecords[static_cast<Ekr::u32>(index)].mCount = 0;
    }
    mCurrent.mBatchesAtStart = mCurrent.mCount;
    // The timer starts one full interval ahead, so the first batch is due on the first enabled
    // tick. With an interval of 2 and a tick of 0.1 it reads 2.1, which gives one batch and leaves
    // 0.1.
    mDropTimer = mCurrent.mInterval;
    mDropFinished = 0;
}

void tCargo::fTick(Ekr::f32 dt)
{
    // The end is handled one tick after the last batch. With mWaitForEndEvent set no end event is
    // sent here, and later ticks keep returning at this point until mDropFinished is cleared, by
    // fReleaseSpawned or a new drop for example.
    if (mDropFinished != 0)
    {
        if (mCurrent.mWaitForEndEvent != 0)
        {
            mWaitingForEnd = 1;
        }
        else
        {
            fCancelCargoDrop();
        }
        return;
    }
    const bool authority = fIsAuthority();
    if (mCurrent.mCount == 0 || mDroppingEnabled == 0)
    {
        if (!authority && mCurrent.mCount == 0)
        {
            // mNetSync needs no check: without one this side is the authority. An idle peer looks
            // for a drop to begin even while its dropping is disabled.
            mNetSync->fStartPendingDrop(*this);
        }
        return;
    }
    // Reached only while dropping is enabled, so a pause builds up no overdue batches.
    mDropTimer += dt;
    // A peer with 5 batches left that learns of 3 remaining owes 2. The authority owes the whole
    // intervals in the timer, 2 for a timer of 5 and an interval of 2; an interval of zero or less
    // makes every remaining batch due at once.
    Ekr::s32 due = !authority ? mCurrent.mCount - mNetSync->fRemaining()
                   : mCurrent.mInterval > 0.0f
                       ? Ekr::fTruncateSaturated<Ekr::s32>(mDropTimer / mCurrent.mInterval)
                       : mCurrent.mCount;
    while (due > 0)
    {
        // The drop points are looked up per batch: a spawn may change the carrier's children.
        if (const auto* points = fDropPoints(mCurrent.mIndex))
        {
            // Copied because the list may change while units spawn; the counted pointers also keep
            // each drop point alive until the loop is done.
            const Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tEntity>> held = *points;
            for (Ekr::u32 i = 0; i < held.fCount(); ++i)
            {
                if (tUnitLogic* unit = fSpawnAt(*held[i]))
                {
                    // Batches are numbered from 0: with 3 at the start, the counts 3, 2 and 1 give
                    // 0, 1 and 2. The count must therefore drop only after the spawns.
                    fSendSpawned(*unit, mCurrent.mBatchesAtStart - mCurrent.mCount);
                }
            }
        }
        // Subtracting the interval instead of clearing the timer carries the remainder over, so
        // uneven frame times do not slow the drop rate.
        mDropTimer -= mCurrent.mInterval;
        --due;
        --mCurrent.mCount;
        if (authority && mNetSync)
        {
            mNetSync->fRecord(mCurrent.mIndex, mCurrent.mCount);
        }
        // More batches can be due than are left, after a long frame for example. Stopping here
        // keeps the count from going below zero, where fIsDropping would still report a drop.
        if (mCurrent.mCount == 0)
        {
            mDropFinished = 1;
            break;
        }
    }
}

void tCargo::fCancelCargoDrop()
{
    // The events go out before the state is cleared, so a listener can still read the record of
    // the drop that ends.
    fSendToOwner(GAME_EVENT_CARGO_DROP_END, nullptr);
    fSendToDropPoints(GAME_EVENT_CARGO_DROP_END);
    mCurrent.mCount = 0;
    // A later drop spawns nothing until dropping is enabled again.
    mDroppingEnabled = 0;
    mWaitingForEnd = 0;
    mCurrent.mTriggerWaypoint = nullptr;
    mDropFinished = 0;
    if (mOwner != nullptr)
    {
        mOwner->fSetDamageModifier(1.0f);
    }
}

void tCargo::fSetDroppingEnabled(bool on) noexcept
{
    mDroppingEnabled = on ? 1 : 0;
    if (on)
    {
        mWaitingForEnd = 0;
    }
}

void tCargo::fAddDropPoint(Ekr::tEntity* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    const Ekr::s32 index = entity->fQueryEnumValue(cEnumCargoIndex, cUnindexed);
    if (index < 0 || static_cast<Ekr::u32>(index) >= cDropPointLists)
    {
        // Only six lists exist: an index past them would be written beyond the lists.
        Ekr::fLogPrint(Ekr::LOG_GROUP_NONE,
                       "Cargo drop point %s: CARGO_INDEX %d is outside 0 to 5, ignored\n", entity->fGetName(),
                       index);
        return;
    }
    // All six lists are made with the first drop point. fDropPoints relies on this when it takes a
    // full count as proof that the unindexed list exists.
    if (mDropPoints.fCount() < cDropPointLists)
    {
        mDropPoints.fSetCount(cDropPointLists);
    }
    mDropPoints[static_cast<Ekr::u32>(index)].fPushBack(Ekr::tRefCounterPtr<Ekr::tEntity>(entity));
}

// Record indices may run past the drop point lists: record 8 has no list of its own and uses the
// unindexed one, as does record 2 when its list is empty. The pointer leads into mDropPoints, so
// callers copy the list before they send events or spawn.
const Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tEntity>>*
tCargo::fDropPoints(Ekr::s32 index) const noexcept
{
    if (index >= 0 && static_cast<Ekr::u32>(index) < mDropPoints.fCount() &&
        mDropPoints[static_cast<Ekr::u32>(index)].fCount() > 0)
    {
        return &mDropPoints[static_cast<Ekr::u32>(index)];
    }
    if (mDropPoints.fCount() == cDropPointLists && mDropPoints[cUnindexed].fCount() > 0)
    {
        return &mDropPoints[cUnindexed];
    }
    return nullptr;
}

// Silent, unlike a cancel: no end event is sent and the owner's damage modifier is left as it is.
void tCargo::fReset()
{
    mOwner = nullptr;
    mDropFinished = 0;
    mCurrent = tCargoRecord();
    mRecords.fSetCount(0);
    mDropPoints.fSetCount(0);
    mSmokeMarkers.fSetCount(0);
}

void tCargo::fSendToOwner(Ekr::u32 id, Ekr::tEventContext* context)
{
    // Counted by the event, so a context nobody keeps goes with it.
    const Ekr::tLogicEvent event(id, context);
    if (mOwner != nullptr && mOwner->fOwnerEntity() != nullptr)
    {
        mOwner->fOwnerEntity()->fHandleLogicEvent(event);
    }
}

void tCargo::fSendToDropPoints(Ekr::u32 id)
{
    if (const auto* points = fDropPoints(mCurrent.mIndex))
    {
        const Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tEntity>> held = *points;
        for (Ekr::u32 i = 0; i < held.fCount(); ++i)
        {
            held[i]->fHandleLogicEvent(Ekr::tLogicEvent(id));
        }
    }
}

void tCargo::fSendSpawned(tUnitLogic& unit, Ekr::s32 batch)
{
    if (mOwner == nullptr)
    {
        return;
    }
    // The context is a script table {"Index", "Unit"} of the open VM; without one the event
    // goes without it.
    Ekr::tEventContext* context = nullptr;
    if (HSQUIRRELVM vm = Ekr::fCurrentScriptVm())
    {
        Ekr::tScriptTable table(vm);
        table.fSetInt("Index", batch);
        unit.fPushScriptInstance(vm);
        const Ekr::tScriptObject instance(vm, SQInteger{-1});
        // The script instance was pushed on the VM's stack; the pop brings the stack back to its
        // earlier height once the object has been taken.
        sq_pop(vm, 1);
        table.fBind("Unit", instance);
        context = new Ekr::tObjectEventContext(table);
    }
    fSendToOwner(GAME_EVENT_CARGO_DROP_SPAWN, context);
}

tUnitLogic* tCargo::fSpawnAt(Ekr::tEntity& dropPoint)
{
    // Sent before the drop value is read and the unit is spawned, so a change the drop point makes
    // in response still counts.
    dropPoint.fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_CARGO_DROP_SPAWN));
    const Ekr::s32 dropValue = dropPoint.fQueryEnumValue(cEnumDropValue, -1);
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // Attached cargo becomes a child of the drop point and moves with it; other cargo hangs under
    // the level's entity and is placed below. Without a current level it cannot spawn.
    Ekr::tEntity* parent =
        mCurrent.mAttach != 0 ? &dropPoint : (level != nullptr ? level->fOwnerEntity() : nullptr);
    Ekr::tEntity* spawned = parent != nullptr ? parent->fSpawnChildImmediate(mCurrent.mPath) : nullptr;
    if (spawned == nullptr)
    {
        return nullptr;
    }
    if (mCurrent.mAttach == 0)
    {
        // The drop point's place, turned upright about the world's up axis.
        const Ekr::Math::tMat3f& at = dropPoint.fGetMatrix();
        const Ekr::Math::tVec3f up(0.0f, 1.0f, 0.0f);
        // Keeps the heading and removes the tilt. An X axis of (0.8, 0.6, 0) crossed with up gives
        // (0, 0, 0.8), normalised to (0, 0, 1), and the new X axis becomes (1, 0, 0). A vertical X
        // axis has no heading and gives length 0, so world Z stands in and the division by zero is
        // avoided.
        Ekr::Math::tVec3f z = at.fXAxis().fCross(up);
        const Ekr::f32 length = z.fLength();
        z = length < 1e-6f ? Ekr::Math::tVec3f(0.0f, 0.0f, 1.0f) : z / length;
        Ekr::Math::tMat3f placed = at;
        placed.fSetXAxis(up.fCross(z));
        placed.fSetYAxis(up);
        placed.fSetZAxis(z);
        spawned->fMoveToXForm(placed);
    }
    // Has to follow the placement, since the ray is cast around the position the entity has now.
    if (mCurrent.mSnapToGround != 0)
    {
        fSnapToGround(*spawned);
    }
    if (dropValue != -1)
    {
        spawned->fSetEnumValue(cEnumDropValue, dropValue);
    }
    tUnitLogic* unit = tUnitLogic::fFromEntity(spawned);
    if (unit == nullptr)
    {
        return nullptr;
    }
    // The row's own settings go first; the carrier's team, hit point modifier and combined time
    // scale are then set on top.
    unit->fApplyRowSettings();
    if (mOwner != nullptr)
    {
        unit->fSetTeam(mOwner->fTeam());
        unit->fSetHitPointsModifier(mOwner->fHitPointsModifier());
        unit->fSetTimeScale(mOwner->fTimeScale() * mOwner->fLevelTimeScale());
    }
    unit->fSetCreationType(tUnitLogic::cCreationFromGenerator);
    unit->fSetCargoSpawnAnimation(mCurrent.mSpawnAnimation);
    unit->fAddToAliveList();
    // The flag lives in mCurrent, so only the first unit of a drop takes the focus, however many
    // points and batches follow.
    if (mCurrent.mFocusDone == 0 && !mCurrent.mFocusName.fEmpty())
    {
        mCurrent.mFocusDone = 1;
        tUnitServices::fGet().fFocusTarget(*unit, mCurrent.mFocusName);
    }
    if (mNetSync)
    {
        mNetSync->fRegisterSpawned(*unit);
    }
    if (mOwner != nullptr)
    {
        tUnitServices::fGet().fUnitDropped(*mOwner, *unit, dropPoint.fGetPosition(), mCurrent.mPathName);
    }
    return unit;
}
namespace
{
bool fScriptDroppingEnabled(tCargo& cargo)
{
    return cargo.fDroppingEnabled();
}
void fScriptSetDroppingEnabled(tCargo& cargo, bool on)
{
    cargo.fSetDroppingEnabled(on);
}
bool fScriptHasEverDropped(tCargo& cargo)
{
    return cargo.fHasEverDropped();
}
bool fScriptIsDropping(tCargo& cargo)
{
    return cargo.fIsDropping();
}
// The record has no script class: script sees its values in a table.
Ekr::tScriptObject fScriptCurrentCargo(tCargo& cargo)
{
    HSQUIRRELVM vm = Ekr::fCurrentScriptVm();
    const tCargoRecord& record = cargo.fCurrentCargo();
    // The table is a snapshot: script that changes it does not change the drop in progress.
    Ekr::tScriptTable table(vm);
    table.fSetString("Path", record.mPath.fCStr());
    table.fSetInt("Count", record.mCount);
    table.fSetInt("Index", record.mIndex);
    table.fSetString("PathName", record.mPathName.fEmpty() ? "" : record.mPathName.fCStr());
    table.fSetInt("StopCarrier", record.mStopCarrier);
    return table;
}
} // namespace

void tCargo::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // Script gets fDropCargo and not fBeginDrop, so a script running on a peer cannot start a drop
    // by itself.
    vm.fRootTable().fBind("Cargo",
                          Ekr::tScriptClass<tCargo, Ekr::tScriptCountedAlloc<tCargo>>(vm.fVm())
                              .fFunc("AddCargo", &tCargo::fAddCargo)
                              .fFunc("AddSimpleCargo", &tCargo::fAddSimpleCargo)
                              .fFunc("ClearCargo", &tCargo::fClearCargo)
                              .fFunc("DropCargo", &tCargo::fDropCargo)
                              .fFunc("CancelCargoDrop", &tCargo::fCancelCargoDrop)
                              .fFunc("CurrentCargo", &fScriptCurrentCargo)
                              .fProp("DroppingEnabled", &fScriptDroppingEnabled, &fScriptSetDroppingEnabled)
                              .fProp("HasEverDroppedCargo", &fScriptHasEverDropped)
                              .fProp("IsDroppingCargo", &fScriptIsDropping));
}
} // namespace Gav
