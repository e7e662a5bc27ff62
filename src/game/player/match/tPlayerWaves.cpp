// The player's wave lists and offensive waves, and locking the player into a unit.

#include "game/camera/tShellCamera.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/camera/tUseUnitCamera.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerNodeLink.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptFunction.hpp"

namespace Gav
{
namespace
{
// Starting limit of ten offensive waves active at once; fLaunchOffensiveWaves reads the value on
// each pass of its loop, so a change takes effect without a rebuild.
Ekr::tDevVarS32 gMaxOffensiveWaves("Gameplay_Waves_MaxOffensive", 10);
} // namespace

// Rebuilds one entry for each row of the hero's sheet, in row order. That order matters, because
// progress is later matched to entries by position alone. Without a sheet the lists stay empty and
// the action bar is left as it was.
void tPlayer::fBuildWaveLists()
{
    mWaveLists.clear();
    const tPlayerHost& host = fPlayerHost();
    const Ekr::lip::tDataTable* const sheet = host.fHeroWaveSheet(*this);
    if (sheet == nullptr)
    {
        return;
    }
    for (Ekr::u32 row = 0; row < sheet->fRowCount(); ++row)
    {
        const Ekr::s32 at = static_cast<Ekr::s32>(row);
        // The unlock state is stored as 1 or 0. Column 3 is read twice, here as a number and below
        // as the icon's text.
        tWaveListEntry entry(host.fMakeWaveList(*this, at), host.fWaveUnlocked(*this, sheet->fRowName(row)) ? 1 : 0,
                             sheet->fReadInt(at, 7), sheet->fReadFloat(at, 8), sheet->fReadFloat(at, 9),
                             sheet->fReadFloat(at, 10), sheet->fReadInt(at, 3));
        entry.mIcon = sheet->fReadString(at, 3);
        mWaveLists.push_back(std::move(entry));
    }
    // The action bar lists the hero's vehicles again.
    fBuildActionBar();
}

// Pairs received progress with entries by index and stops at the shorter of the two. With four
// lists and three received records, the fourth list keeps its values.
void tPlayer::fApplyWaveListProgress(const std::vector<tWaveListProgress>& received)
{
    for (std::size_t i = 0; i < mWaveLists.size() && i < received.size(); ++i)
    {
        // An entry without a list takes nothing received.
        if (mWaveLists[i].mList)
        {
            mWaveLists[i].fApply(static_cast<Ekr::s32>(received[i].mLaunchable), received[i].mProgress);
        }
    }
}

void tPlayer::fResetWaveLists()
{
    fBuildWaveLists();
    if (mActionNode)
    {
        mActionNode->fRaiseResetCounter();
    }
}

void tPlayer::fRefreshWaveListSync()
{
    if (mActionNode)
    {
        mActionNode->fRefreshWaveLists();
    }
}

void tPlayer::fSetActionNode(tPlayerActionNodePtr node)
{
    // The old node is cut off only while it still points at this player's link; a node that has
    // since been given another link keeps it.
    if (mActionNode && mActionNode->fPlayerLink() == mNodeLink.get())
    {
        mActionNode->fSetPlayerLink(nullptr);
    }
    mActionNode = std::move(node);
    if (mActionNode)
    {
        // The link is made once and reused for later nodes. It refers back to this player, and the
        // node gets only a raw pointer to it.
        if (!mNodeLink)
        {
            mNodeLink = std::make_unique<tNodeLink>(*this);
        }
        mActionNode->fSetPlayerLink(mNodeLink.get());
        // A seat of a networked match keeps its bar and meter even without a user (a bot's, or
        // another machine's player, whose perks are not set up here), so that the match's host
        // checks the uses that seat's machine tells of.
        if (mActions.empty() && mProfile.fCurrentHeroConfig() != nullptr)
        {
            // Only an empty bar is built here, so a change of node leaves an existing one alone.
            fBuildActionBar();
        }
    }
}

std::vector<tPlayerActionNode::tWaveListProgress> tPlayer::tNodeLink::fWaveListProgress() const
{
    std::vector<tPlayerActionNode::tWaveListProgress> progress;
    for (const tWaveListEntry& entry : mPlayer.fWaveLists())
    {
        // Entries without a list are sent too, since skipping one would shift every later record
        // onto the wrong entry at the receiver.
        progress.push_back({static_cast<Ekr::u32>(entry.mLaunchable), static_cast<Ekr::u32>(entry.mProgress)});
    }
    return progress;
}

void tPlayer::tNodeLink::fApplyWaveListProgress(const std::vector<tPlayerActionNode::tWaveListProgress>& progress)
{
    std::vector<tWaveListProgress> received;
    for (const tPlayerActionNode::tWaveListProgress& entry : progress)
    {
        received.push_back({entry.mLaunchable, entry.mProgress});
    }
    mPlayer.fApplyWaveListProgress(received);
}

// Only queues the list; the wave starts when fLaunchOffensiveWaves finds room for it. Null is
// ignored.
void tPlayer::fQueueOffensiveWave(tWaveList* list)
{
    if (list != nullptr)
    {
        mControl->mPendingOffensiveWaves.fPushBack(tWaveListPtr(list));
    }
}

void tPlayer::fAddOffensiveWave(tWaveSpawnRecord* record)
{
    if (record != nullptr)
    {
        mActiveOffensiveWaves.fPushBack(tWaveSpawnRecordPtr(record));
    }
}

Ekr::s32 tPlayer::fActiveOffensiveWaveMax() noexcept
{
    return gMaxOffensiveWaves.mValue;
}

// Drops finished waves first, so that the slots they free can be filled by queued ones in the same
// call.
void tPlayer::fLaunchOffensiveWaves()
{
    // Counting down suits the erase: the record moved into slot i comes from the end and has
    // already been checked. With three records the loop visits 2, 1 and 0, then stops before the
    // unsigned index is used again.
    for (Ekr::u32 i = mActiveOffensiveWaves.fCount(); i-- > 0;)
    {
        if (mActiveOffensiveWaves[i]->fFinished())
        {
            // The last record takes the finished one's place.
            mActiveOffensiveWaves.fErase(i);
        }
    }
    Ekr::tGrowableArray<tWaveListPtr>& pending = mControl->mPendingOffensiveWaves;
    // The active count is read anew each turn because a launch can add to it. With a limit of 10
    // and 8 active, two launches that each add a record fill it and the rest stay queued. The
    // signed 64-bit comparison makes a negative limit launch nothing.
    while (pending.fCount() != 0 &&
           static_cast<Ekr::s64>(mActiveOffensiveWaves.fCount()) < gMaxOffensiveWaves.mValue)
    {
        // A copy of the pointer is needed, as a reference to slot 0 would no longer name this list
        // after the erase.
        const tWaveListPtr list = pending[0];
        // The ordered erase keeps the remaining waves in the order they were queued.
        pending.fEraseOrdered(0);
        // The generators add the launched wave's record.
        list->fLaunchCurrentWave();
    }
}

void tPlayer::fSelectUnit(Ekr::tEntity* unit)
{
    // This reference keeps the old unit available for the deselection call after mSelectedUnit has
    // been reset.
    const Ekr::tRefCounterPtr<Ekr::tEntity> old(fSelectedUnit());
    if (old.fGetRawPtr() == unit)
    {
        return;
    }
    mControl->mSelectedUnit.fReset(unit);
    const tPlayerHost& host = fPlayerHost();
    if (old)
    {
        host.fOnUnitSelection(*this, *old, false);
    }
    if (unit != nullptr && fIsLocalUser())
    {
        host.fOnUnitSelection(*this, *unit, true);
    }
    // Reached only on a real change, and also when the selection is cleared with null.
    fCallScriptCallback(mSelectedUnitChangedCallback, Ekr::fEntityScriptObject(unit));
}

void tPlayer::fSetCurrentUnit(Ekr::tLogic* unit)
{
    const tPlayerHost& host = fPlayerHost();
    mQuickSwitchDisabled = 1;
    tPlayerEvent event;
    event.mId = cCurrentUnitEvent;
    // The event first takes the old unit's name and type, which a new unit then overwrites.
    // Leaving a unit therefore reports the one left with value 0, while a direct change from one
    // to another sends a single event for the new one with value 1.
    event.mUnitType = cNoUnitType;
    if (mCurrentUnit != nullptr)
    {
        const tPlayerHost::tUnitFacts old = host.fUnitFacts(*mCurrentUnit);
        event.mName = old.mName;
        event.mUnitType = old.mType;
        host.fSetUnitControlled(*mCurrentUnit, 0.0f);
    }
    mCurrentUnit = unit;
    if (unit != nullptr)
    {
        host.fSetUnitControlled(*unit, 1.0f);
        const tPlayerHost::tUnitFacts facts = host.fUnitFacts(*unit);
        event.mName = facts.mName;
        event.mUnitType = facts.mType;
        if (facts.mType == UNIT_TYPE_TURRET)
        {
            if (facts.mStationAllowsSwitch)
            {
                mDPadSwitchAllowed = 1;
            }
            mSessionStats->fSetComboUpdatesSuspended(false);
            const bool overcharges = facts.mOvercharge > 0.0f;
            mSessionStats->fSetKillsPerMeterLevel(overcharges ? facts.mOverchargeKills : 0.0f);
            mOverchargeMeterShown = overcharges ? 1 : 0;
            if (mPowerPool)
            {
                mPowerPool->fShow(static_cast<Ekr::s32>(mOverchargeMeterShown));
            }
        }
        else if (mInGameMenu && (facts.mType == UNIT_TYPE_VEHICLE || facts.mType == UNIT_TYPE_HERO))
        {
            mInGameMenu->fSetIsVisibleUnitHUD(true);
        }
    }
    else
    {
        mLockedIn = 0;
        // A quick switch passes through having no unit, so its flag spares the combo meter. The
        // flag is cleared below and covers just one such exit.
        if (mSwitchingByQuickSwitch == 0)
        {
            mSessionStats->fResetComboMeter();
        }
        mSwitchingByQuickSwitch = 0;
        mOverchargeMeterShown = 0;
        if (mPowerPool)
        {
            mPowerPool->fShow(0);
        }
        if (mScreenNotification)
        {
            mScreenNotification->fSetVisible(false);
        }
    }
    // Must follow the change of mCurrentUnit, from which the weapons are listed.
    fRefreshWeapons();
    event.mValue = unit != nullptr ? 1 : 0;
    host.fOnPlayerEvent(*this, event);
}

void tPlayer::fRefreshWeapons()
{
    mCurrentWeapons.clear();
    if (mCurrentUnit != nullptr)
    {
        fPlayerHost().fListUnitWeapons(*mCurrentUnit, mCurrentWeapons);
    }
    if (mInGameMenu)
    {
        mInGameMenu->fUpdateCurrentWeapon();
    }
}

// Returns null when no unit has that name. Otherwise the result is the named unit's logic, which
// need not be the current unit yet, since a lock on a different unit is left pending.
Ekr::tLogic* tPlayer::fLockInUnit(const Ekr::tStringPtr& name)
{
    Ekr::tEntity* const entity = fPlayerHost().fFindControllableUnit(name);
    if (entity == nullptr)
    {
        return nullptr;
    }
    fLockInUnitDirect(entity);
    return entity->fLogic();
}

void tPlayer::fLockInUnitDirect(Ekr::tEntity* unit)
{
    if (unit == nullptr)
    {
        return;
    }
    const Ekr::tEntity* const current = mCurrentUnit != nullptr ? mCurrentUnit->fOwnerEntity() : nullptr;
    if (unit != current)
    {
        mPendingLockEntity = unit;
        mPendingLock = 1;
        fUnlockFromUnit(true);
    }
    fLockInCurrentUnit();
}

// With popCameras false only the two flags change; cameras and selection stay.
void tPlayer::fUnlockFromUnit(bool popCameras)
{
    mLockedIn = 0;
    mDPadSwitchAllowed = 0;
    if (!popCameras)
    {
        return;
    }
    const tCameraControllerStack& stack = mControl->mCameraStack;
    for (Ekr::u32 i = stack.fCount(); i-- > 0;)
    {
        tUseUnitCamera* const camera = stack[i]->fCast<tUseUnitCamera>();
        // The RTS and shell cameras also pass the cast to tUseUnitCamera, so they are excluded by
        // name.
        if (camera == nullptr || camera->fCast<tRTSCamera>() != nullptr ||
            camera->fCast<tShellCamera>() != nullptr)
        {
            continue;
        }
        camera->fExit(1);
        fSelectUnit(nullptr);
        // One camera at most is left per call, and the stack is not indexed again after the exit.
        break;
    }
}

// Completes a lock stored by fLockInUnitDirect. While the player still has a unit the request is
// kept for a later call.
void tPlayer::fApplyPendingLock()
{
    if (mPendingLock == 0 || mCurrentUnit != nullptr)
    {
        return;
    }
    if (mPendingLockEntity)
    {
        const tLevelUnit* const unit = tLevelUnit::fFromEntity(mPendingLockEntity.fGetRawPtr());
        if (unit != nullptr && unit->fHitPoints() > 0.0f)
        {
            fPlayerHost().fUseUnit(*this, *mPendingLockEntity);
            if (mAudioSource)
            {
                mAudioSource->fAudioEvent(cUnitEntryEvent);
            }
        }
    }
    // Cleared even if the unit is gone or has no hit points left, so a request gets one attempt
    // and is not retried.
    mPendingLockEntity.fRelease();
    mPendingLock = 0;
}
} // namespace Gav
