/*
 * Takes a barrage from idle through a timed roll to available, or makes one available directly by
 * its list index. fGiveBarrage starts the roll and fUpdate counts it down. HUD calls are recorded
 * for a local user only, but the states advance for any player.
 */
#include "game/player/tBarrageController.hpp"

#include "game/player/tPlayer.hpp"

namespace Gav
{
void tBarrageController::fTellHud(std::string call)
{
    if (mPlayer.fIsLocalUser())
    {
        mHudCalls.push_back(std::move(call));
    }
}

void tBarrageController::fGiveBarrage(Ekr::s32 hudArgument, bool grant)
{
    // A give in any state but idle is dropped, not queued; the empty check keeps front() valid.
    if (mState != cIdle || mBarrages.empty())
    {
        return;
    }
    mIndex = 0;
    mRestrictedName.clear();
    mCurrent = mBarrages.front();
    mState = cRolling;
    mRollTimer = cRollSeconds;
    mGranted = grant;
    fTellHud("StartSpinning(1," + std::to_string(hudArgument) + ")");
}

void tBarrageController::fUpdate(Ekr::f32 frameTime)
{
    if (mState != cRolling)
    {
        return;
    }
    mRollTimer -= frameTime;
    // With 0.4 s frames the timer goes 0.6, 0.2, -0.2, so the third ends the roll.
    if (mRollTimer <= 0.0f)
    {
        mState = cAvailable;
        if (mIndex >= 0)
        {
            fTellHud("SetAvailable()");
        }
    }
}

void tBarrageController::fRestoreIndex(Ekr::s32 index)
{
    // An index the list does not hold (a save a player can be given) restores nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= mBarrages.size())
    {
        return;
    }
    // The state is not checked, so this replaces whatever barrage is current.
    mIndex = index;
    mRestrictedName.clear();
    mCurrent = mBarrages[static_cast<std::size_t>(index)];
    mState = cAvailable;
    fTellHud("StartSpinning(1,0)");
    fTellHud("SetAvailable()");
}
} // namespace Gav
