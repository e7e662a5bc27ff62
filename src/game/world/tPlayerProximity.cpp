/*
 * Keeps a list of the players near a point and derives arrivals and departures by comparing each
 * scan with the one before. fUpdate runs the countdown and calls fScan when it is due; fScan
 * rebuilds mInside from the unit services and fills mEntered and mExited. Those two lists last
 * only until the next fUpdate, so callers must read them in between.
 */
#include "game/world/tPlayerProximity.hpp"

#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/weapon/RestartingCountdown.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
bool fListed(const tPlayerProximity::tPlayers& list, const tPlayer* player)
{
    return std::any_of(list.begin(), list.end(),
                       [player](const auto& entry) { return entry.fGetRawPtr() == player; });
}
} // namespace

// Defined here because the header only forward-declares tPlayer, while the lists hold counted
// pointers to it.
tPlayerProximity::tPlayerProximity() = default;
tPlayerProximity::~tPlayerProximity() = default;

bool tPlayerProximity::fUpdate(f32 dt)
{
    mEntered.clear();
    mExited.clear();
    // The next scan counts from when this one was due, not from the frame that found it, so that
    // the scans, and the shared stream's draws of their jitter, keep their times at every step.
    f32 overshoot = 0.0f;
    if (!RestartingCountdown::fRunDown(mCountdown, dt, overshoot))
    {
        return false;
    }
    fScan();
    // The draw from 0 to 1 is stretched to -1 to 1: with an interval of 0.25 and a jitter of 0.1,
    // a draw of 0 gives 0.15 s and 0.5 gives 0.25 s.
    RestartingCountdown::fRestart(
        mCountdown,
        mInterval +
            mJitter * (2.0f * mJitterDraws.fStream(tRandom::fObjectiveRand()).fFloatZeroToOne() - 1.0f),
        overshoot);
    return true;
}

// The countdown keeps running. Players still in range are reported as entered again at the next
// scan, and no exits are reported for those forgotten.
void tPlayerProximity::fClear()
{
    mInside.clear();
    mEntered.clear();
    mExited.clear();
}

void tPlayerProximity::fScan()
{
    // The swap empties mInside for refilling, while the counted pointers in the old list keep its
    // players alive until the comparison is done.
    tPlayers old;
    old.swap(mInside);
    tUnitServices& services = tUnitServices::fGet();
    const u32 count = services.fPlayerCount();
    for (u32 index = 0; index < count; ++index)
    {
        tPlayer* player = services.fPlayerAt(index);
        const tUnitLogic* unit =
            player != nullptr ? fLogicCast<tUnitLogic>(player->fCurrentUnitLogic()) : nullptr;
        const tEntity* entity = unit != nullptr ? unit->fOwnerEntity() : nullptr;
        if (entity == nullptr || (mUnitTypeFilter != cAnyType && unit->fUnitType() != mUnitTypeFilter))
        {
            continue;
        }
        const Math::tVec3f at = entity->fGetMatrix().fTranslation();
        const f32 dx = at.x - mCentre.x;
        const f32 dz = at.z - mCentre.z;
        if (mRadiusSquared > dx * dx + dz * dz)
        {
            mInside.emplace_back(player);
        }
    }
    for (const auto& player : old)
    {
        if (!fListed(mInside, player.fGetRawPtr()))
        {
            mExited.push_back(player);
        }
    }
    for (const auto& player : mInside)
    {
        if (!fListed(old, player.fGetRawPtr()))
        {
            mEntered.push_back(player);
        }
    }
}
} // namespace Gav
