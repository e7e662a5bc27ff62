#include "game/level/presentation/tFrontEnd3DDisplay.hpp"

namespace Gav
{
using namespace Ekr;

void tFrontEnd3DDisplay::fSetup(tEntity* anchor, s32 playerIndex, bool frontEnd) noexcept
{
    mOwner.fReset(anchor);
    mPlayerIndex = playerIndex;
    ++mRefreshes;
    if (!frontEnd)
    {
        mState = cStateInMatch;
        fSwitchDisplay(0);
    }
}

tDisplayCase* tFrontEnd3DDisplay::fCurrentCase() noexcept
{
    switch (mState)
    {
        case cStateHeroSelect:
            return &mHeroCase;
        case cStateHeroStuff:
            return &mStuffCase;
        case cStateStore:
            return &mStoreCase;
        default:
            return nullptr;
    }
}

void tFrontEnd3DDisplay::fSwitchDisplay(s32) noexcept
{
    // Rebuilding a case needs the player's UI data; without it the case keeps its items.
    const tDisplayCase* current = fCurrentCase();
    for (tDisplayCase* each : {&mHeroCase, &mStuffCase, &mStoreCase})
    {
        each->mVisible = each == current ? 1 : 0;
    }
}

void tFrontEnd3DDisplay::fHideAll() noexcept
{
    mHeroCase.mVisible = 0;
    mStuffCase.mVisible = 0;
    mStoreCase.mVisible = 0;
}

void tFrontEnd3DDisplay::fRespawnDisplays(bool frontEnd) noexcept
{
    if (!frontEnd)
    {
        return;
    }
    const s32 state = mState;
    fSetup(mOwner.fGetEntity(), mPlayerIndex, frontEnd);
    mState = state;
    fSwitchDisplay(0);
}

bool tFrontEnd3DDisplay::fStepNext() noexcept
{
    tDisplayCase* current = fCurrentCase();
    return current != nullptr && current->fNext();
}

bool tFrontEnd3DDisplay::fStepPrevious() noexcept
{
    tDisplayCase* current = fCurrentCase();
    return current != nullptr && current->fPrevious();
}

void tFrontEnd3DDisplay::fShowBlindBoxReward(s32) noexcept
{
    fHideAll();
}
} // namespace Gav
