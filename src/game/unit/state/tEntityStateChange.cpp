/*
 * Walks an entity tree depth first, either to find the range of states its entities are bound to
 * or to bring them to a new state. In a change a parent comes before its children, and a skipped
 * or broken-off entity ends the walk of its branch.
 */
#include "game/unit/state/tEntityStateChange.hpp"

#include "engine/scene/world/tStateableEntity.hpp"

#include <algorithm>
#include <bit>

namespace Gav
{
using namespace Ekr;

namespace
{
bool fShows(u16 mask, s32 state) noexcept
{
    // The range test comes first because a shift by a negative count is undefined.
    return state >= 0 && state < 16 && (mask & (1u << state)) != 0;
}

void fWidenRange(tEntity& entity, tEntityStateRange& range, bool& found)
{
    if (const tStateableEntity* stateable = fLogicCast<tStateableEntity>(&entity))
    {
        const u16 mask = stateable->fStateMask();
        if (mask != 0 && mask != 0xFFFF)
        {
            // Mask 0x0014 has 11 leading and 2 trailing zeros, so highest is 4 and lowest 2.
            const s32 highest = 15 - std::countl_zero(mask);
            const s32 lowest = std::countr_zero(mask);
            // The first bound entity replaces the default zeros, which would otherwise hold the
            // lowest state at 0.
            range.mHighest = found ? std::max(range.mHighest, highest) : highest;
            range.mLowest = found ? std::min(range.mLowest, lowest) : lowest;
            found = true;
        }
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fWidenRange(*entity.fChild(i), range, found);
    }
}
} // namespace

tEntityStateRange tEntityStateChange::fStateRange(tEntity& root)
{
    tEntityStateRange range;
    bool found = false;
    fWidenRange(root, range, found);
    return range;
}

void tEntityStateChange::fApply(tEntity& root)
{
    mBrokenOff.fSetCount(0);
    fApplyTo(root);
}

void tEntityStateChange::fApplyTo(tEntity& entity)
{
    if (entity.fHasAnyGameTag(mSkipTags))
    {
        return;
    }
    if (tStateableEntity* stateable = fLogicCast<tStateableEntity>(&entity))
    {
        const u16 mask = stateable->fStateMask();
        // A piece showing only state 0 breaks off going from 0 to 1, but from 2 to 3 only with
        // mBreakOffAll.
        const bool debris = entity.fHasAnyGameTag(cTagSpawnAsDebris) && !fShows(mask, mTo) &&
                            (mBreakOffAll || fShows(mask, mFrom));
        if (debris && !mNoBreakOff)
        {
            mBrokenOff.fPushBack(&entity);
            return;
        }
        stateable->fStateMaskEnable(mTo);
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fApplyTo(*entity.fChild(i));
    }
}
} // namespace Gav
