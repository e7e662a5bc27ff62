/*
 * Gives the default answers for units and the fixed helpers that turn a hit or a player index into
 * a player or a statistic. The helpers go through the virtual fPlayerAt, fPlayerCount and
 * fCount/fMax calls, so overriding those changes their results too. With the defaults there are no
 * players, and a hit resolves to its seat alone.
 */
#include "game/unit/tUnitServices.hpp"

#include "game/player/tPlayer.hpp"
#include "game/unit/controls/tUnitWorldControls.hpp"
#include "game/unit/state/tHitRecord.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"

#include "engine/math/tRandom.hpp"

namespace Gav
{
Ekr::s32 tUnitServices::fTracerIndex(const Ekr::tStringPtr& name)
{
    return tWeaponDescTable::fInstance().fTracerIndex(name);
}

tPlayer* tUnitServices::fAttackingPlayer(const tHitRecord& hit)
{
    return fHitPlayer(hit);
}

tPlayer* tUnitServices::fHitPlayer(const tHitRecord& hit)
{
    // The index goes on unchecked, so an fPlayerAt override must answer null for one out of range,
    // or the seat is never tried.
    tPlayer* const player = fPlayerAt(hit.mSource.mAttackerPlayer);
    return player != nullptr ? player : hit.mSource.mAttackerSeat.fGet();
}

Ekr::s32 tUnitServices::fPlayerIndexOf(const tPlayer& player)
{
    for (Ekr::u32 i = 0, count = fPlayerCount(); i < count; ++i)
    {
        // Matches by address, so an equal but separate player object gives -1.
        if (fPlayerAt(static_cast<Ekr::s32>(i)) == &player)
        {
            return static_cast<Ekr::s32>(i);
        }
    }
    return -1;
}

void tUnitServices::fCountSeatStat(Ekr::s32 player, tPlayer* seat, const Ekr::tStringPtr& stat,
                                   Ekr::f32 amount)
{
    // Index 0 is a valid player. Given index 2 and a seat, only fCountStat runs, so the amount is
    // not counted twice; given -1 and a null seat, nothing is counted.
    if (player >= 0)
    {
        fCountStat(player, stat, amount);
    }
    else if (seat != nullptr)
    {
        seat->fStats().fIncStat(stat, amount);
    }
}

void tUnitServices::fMaxSeatStat(Ekr::s32 player, tPlayer* seat, const Ekr::tStringPtr& stat, Ekr::f32 value)
{
    if (player >= 0)
    {
        fMaxStat(player, stat, value);
    }
    else if (seat != nullptr)
    {
        seat->fStats().fMaxStat(stat, value);
    }
}

void tUnitServices::fCountSeatDistance(Ekr::s32 player, tPlayer* seat, Ekr::s32 unitType,
                                       const Ekr::Math::tVec3f& velocity, Ekr::f32 dt)
{
    // The seat is no fallback for an index that fCountDistance ignores.
    if (player >= 0)
    {
        fCountDistance(player, unitType, velocity, dt);
    }
    else if (seat != nullptr)
    {
        seat->fCountDistanceTraveled(unitType, velocity, dt);
    }
}

Ekr::tRandom& tUnitServices::fRandom()
{
    return Ekr::tRandom::fObjectiveRand();
}

Ekr::tRefCounterPtr<tUnitHealthBar> tUnitServices::fCreateHealthBar(tUnitLogic& /*unit*/)
{
    return Ekr::tRefCounterPtr<tUnitHealthBar>();
}

Ekr::tRefCounterPtr<tUnitIconMarker> tUnitServices::fCreateIconMarker(tUnitLogic& /*unit*/,
                                                                      Ekr::s32 /*scriptIndex*/)
{
    return Ekr::tRefCounterPtr<tUnitIconMarker>();
}

Ekr::tRefCounterPtr<tUnitNamePlate> tUnitServices::fAddNamePlate(tUnitLogic& /*unit*/, Ekr::s32 /*player*/,
                                                                 bool /*ownTeam*/)
{
    return Ekr::tRefCounterPtr<tUnitNamePlate>();
}
} // namespace Gav
