#include "game/unit/tCargoNetSync.hpp"

#include "game/unit/tCargo.hpp"

#include <algorithm>

namespace Gav
{
void tCargoNetSync::fRecord(Ekr::s32 index, Ekr::s32 remaining)
{
    if (!mPairs.empty() && mPairs.back().mIndex == index && mPairs.back().mRemaining != 0)
    {
        mPairs.back().mRemaining = remaining;
        return;
    }
    mPairs.push_back(tPair{index, remaining});
}

void tCargoNetSync::fStartPendingDrop(tCargo& cargo)
{
    mPairs.erase(
        std::remove_if(mPairs.begin(), mPairs.end(), [](const tPair& p) { return p.mRemaining == 0; }),
        mPairs.end());
    if (!mPairs.empty())
    {
        cargo.fBeginDrop(mPairs.back().mIndex);
    }
}

void tCargoNetSync::fRegisterSpawned(tUnitLogic&)
{
    mChildren.emplace_back(new tNetSyncComponent(fIsAuthority()));
}
} // namespace Gav
