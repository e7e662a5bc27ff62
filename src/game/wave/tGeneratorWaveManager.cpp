/*
 * Feeds a generator's single wave list and keeps the meter above it in step. A launch copies the
 * caller's wave, binds the copy to the generator and activates the list. Each update then drives
 * the list, turns its state into a meter percentage and serves a banked launch request. Everything
 * shares that one list, so a new wave is refused until the last one has left it.
 */
#include "game/wave/tGeneratorWaveManager.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/wave/tGeneratorLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <vector>

namespace Gav
{
using namespace Ekr;

tGeneratorWaveManager::tGeneratorWaveManager(tGeneratorLogic& generator)
    : tWaveManager("GeneratorWaveManager"), mGenerator(generator.fOwnerEntity()), mList(new tWaveList())
{
    mList->fSetCountryAndTeam(generator.fCountry(), generator.fTeam());
    fAddList(mList);
    if (tEntity* owner = generator.fOwnerEntity())
    {
        mMeter.mPosition = owner->fGetPosition() + generator.fLaunchIndicatorPosition();
        mIndicator =
            Gui::tWorldSpaceMeter::fCreateOver(Gui::tWorldSpaceMeter::cGeneratorWaveLaunchIndicatorScript,
                                               owner, generator.fLaunchIndicatorPosition());
    }
}

tGeneratorWaveManager::~tGeneratorWaveManager()
{
    // Each copy names the list by a raw pointer, and wave spawns may hold a copy longer than this
    // manager lives. The pointer is cleared here so that it cannot outlast the list.
    for (const tWaveDescPtr& copy : mCopies)
    {
        if (copy->mList == mList.fGetRawPtr())
        {
            copy->mList = nullptr;
        }
    }
    Gui::tWorldSpaceMeter::fRemove(mIndicator);
}

void tGeneratorWaveManager::fUpdate(f32 frameTime)
{
    // Read before the list is driven, because that update can drop a launched wave. A nonzero
    // count here with an idle list afterwards marks the one update in which the indicator has to
    // be hidden.
    const u32 heldBefore = mList->fWaveCount();
    if (heldBefore != 0)
    {
        mList->fUpdate(frameTime);
    }
    const s32 state = mList->fState();
    const bool busy = mList->fWaveCount() != 0 && state != tWaveList::cInactive;
    if (!busy)
    {
        mMeter.mProgress = 0.0f;
        // The meter goes once the list has let its wave go.
        if (heldBefore != 0 && mIndicator)
        {
            mIndicator->fHide();
        }
        return;
    }
    if (state == tWaveList::cLaunching)
    {
        mMeter.mProgress = cLaunchingPercent;
    }
    else
    {
        const tWaveDesc* const wave = mList->fCurrentWave();
        const f32 waiting = wave != nullptr ? wave->mWaitingTime : 0.0f;
        // With a waiting time of 20 and 5 left the meter stands at 1 - 5 / 20 = 0.75. A wave
        // without waiting time stays at 0, which also avoids a division by zero.
        mMeter.mProgress = waiting > 0.0f ? 1.0f - mList->fTimeRemaining() / waiting : 0.0f;
    }
    if (mIndicator)
    {
        mIndicator->fSetPercent(mMeter.mProgress);
    }
    // Uses the state read before the meter was set, so the launch shows on the meter from the next
    // update on. The early return above leaves banked requests untouched while the list is idle.
    if (state == tWaveList::cWaiting && mPendingLaunches != 0)
    {
        mList->fLaunchCurrentWave();
        --mPendingLaunches;
    }
}

void tGeneratorWaveManager::fRequestLaunch()
{
    if (mList->fState() == tWaveList::cWaiting)
    {
        mList->fLaunchCurrentWave();
    }
    else
    {
        ++mPendingLaunches;
    }
}

bool tGeneratorWaveManager::fLaunchWave(const tWaveDesc& wave, const tPlayer* player, s32 playerIndex)
{
    tEntity* generator = mGenerator.fGetEntity();
    // All refusals come before the first change, so a false result leaves the list, its team and
    // the copies as they were.
    if (!fIsIdle() || player == nullptr || generator == nullptr || tGeneratorLogic::fFromEntity(generator) == nullptr)
    {
        return false;
    }
    tWaveDescPtr copy(new tWaveDesc(wave));
    copy->mList = mList.fGetRawPtr();
    mList->fSetCountryAndTeam(player->fCountry(), player->fTeam());
    copy->mGenerators.clear();
    copy->mGenerators.emplace_back(generator);
    // Gone once launched, so the list is idle again for the next offer.
    copy->mRemoveAfterLaunch = 1;
    // Copies nobody else holds any more are let go.
    std::erase_if(mCopies, [](const tWaveDescPtr& held) { return held->fRefCount() == 1; });
    mCopies.push_back(copy);
    // Index 2 gives the list {2}; a negative index gives an empty one, so that -1 is never cast to
    // a huge unsigned index.
    mList->fSetPlayers(playerIndex >= 0 ? std::vector<u32>{static_cast<u32>(playerIndex)} : std::vector<u32>{});
    mList->fAddWave(copy);
    mList->fSetOwnerActionNode(tPlayerActionNodePtr(player->fActionNode()));
    // Activation comes last, when the wave, its players and the action node are all in place.
    mList->fSetActive(true);
    if (mIndicator)
    {
        mIndicator->fSetIcon(copy->fIconPath());
        mIndicator->fHideCapText();
        const tLevelLogic* const level = tLevelLogic::fCurrent();
        // The icon is set in every mode, but the meter is shown only in a versus game that is not
        // round based.
        if (level != nullptr && level->fGameMode().fIsVersus() &&
            !level->fGameMode().fHas(tGameMode::cRoundBased))
        {
            mIndicator->fShow();
        }
    }
    return true;
}
} // namespace Gav
