/*
 * Numbers the live logics of a networked level and finds them again by number. Registration takes
 * a number from a counter, turns it into an id and passes it to fAdd, which writes it into the
 * logic and appends a weak entry; fFind walks those entries and drops dead ones as it goes. The
 * ids match between machines only if each makes the same calls per counter after fReset, so the
 * calls that give back or pass over a number exist to keep the counters in step.
 */
#include "game/level/net/tNetObjectRegistry.hpp"

#include "engine/base/debug/Log.hpp"

#include <algorithm>
#include <utility>

namespace Gav
{
using namespace Ekr;

namespace
{
tNetObjectRegistry* gSwapped = nullptr;
}

tNetObjectRegistry& tNetObjectRegistry::fInstance()
{
    if (gSwapped != nullptr)
    {
        return *gSwapped;
    }
    // Outlives every level: the weak pointers unlink themselves from logics that die first.
    static tNetObjectRegistry* const registry = new tNetObjectRegistry();
    return *registry;
}

// The pointer is only borrowed: nothing here deletes it, so the caller keeps the registry alive
// until it swaps it out.
tNetObjectRegistry* tNetObjectRegistry::fSwapInstance(tNetObjectRegistry* registry) noexcept
{
    return std::exchange(gSwapped, registry);
}

void tNetObjectRegistry::fReset()
{
    // Popping one by one unlinks each weak pointer; the storage stays for the next level.
    while (!mObjects.empty())
    {
        mObjects.pop_back();
    }
    // Indexed by category. Only the first two entries advance; the other four stay as the starting
    // values that fCounterOf copies and fGiveBackLast compares against.
    mNextNumber = {1, 1, 10000, 1000, 2000, 3000};
    mBaseCounters.clear();
    mCollisions = 0;
}

tNetObjectRegistry::tBaseCounter& tNetObjectRegistry::fCounterOf(u32 category, s32 base)
{
    for (tBaseCounter& counter : mBaseCounters)
    {
        if (counter.mCategory == category && counter.mBase == base)
        {
            return counter;
        }
    }
    // The reference points into the vector, so another call that adds a counter may invalidate it.
    return mBaseCounters.emplace_back(tBaseCounter{category, base, mNextNumber[category]});
}

s32 tNetObjectRegistry::fRegister(u32 category, s32 base, tLogic* logic)
{
    if (base == cNoId || logic == nullptr || category >= cCategoryCount)
    {
        return cNoId;
    }
    // Computed in unsigned words: a session long enough to run a counter past the 32-bit range
    // wraps its ids instead of overflowing.
    s32& next = category <= cCategoryGenerator ? mNextNumber[category] : fCounterOf(category, base).mNext;
    const u32 number = static_cast<u32>(next);
    u32 id = 0;
    switch (category)
    {
        case cCategoryPlayer:
            id = number * 100000u;
            break;
        case cCategoryGenerator:
            id = number * 1000000u;
            break;
        default:
            id = static_cast<u32>(base) + number;
            break;
    }
    next = static_cast<s32>(number + 1u);
    return fAdd(id, *logic);
}

s32 tNetObjectRegistry::fRegisterPlayer(s32 number, tLogic* logic)
{
    // The upper bound keeps the id positive: 21473 gives 21474 x 100000 = 2147400000, and one more
    // would pass the 32-bit signed range.
    if (logic == nullptr || number < 0 || number > cMaxPlayerNumber)
    {
        return cNoId;
    }
    const s32 counter = number + 1;
    // Number 1 moves the counter from 1 to 3; number 0 afterwards leaves it at 3, so the next
    // fRegister gives 300000.
    mNextNumber[cCategoryPlayer] = std::max(mNextNumber[cCategoryPlayer], counter + 1);
    return fAdd(static_cast<u32>(counter) * 100000u, *logic);
}

bool tNetObjectRegistry::fGiveBackLast(u32 category, s32 base, s32 id)
{
    if (category <= cCategoryGenerator || category >= cCategoryCount || base == cNoId || id == cNoId)
    {
        return false;
    }
    tBaseCounter& counter = fCounterOf(category, base);
    const u32 last = static_cast<u32>(counter.mNext) - 1u;
    // A counter still at its first number has nothing to give back. With base 300000 and mNext
    // 3002, last is 3001, so only id 303001 passes. The object's entry and id are left alone.
    if (counter.mNext == mNextNumber[category] || static_cast<u32>(base) + last != static_cast<u32>(id))
    {
        return false;
    }
    counter.mNext = static_cast<s32>(last);
    return true;
}

bool tNetObjectRegistry::fPassOverNumber(u32 category, s32 base)
{
    if (category <= cCategoryGenerator || category >= cCategoryCount || base == cNoId)
    {
        return false;
    }
    tBaseCounter& counter = fCounterOf(category, base);
    counter.mNext = static_cast<s32>(static_cast<u32>(counter.mNext) + 1u);
    return true;
}

s32 tNetObjectRegistry::fRegisterAgain(s32 id, tLogic* logic)
{
    if (logic == nullptr || id == cNoId || fFind(id) != nullptr)
    {
        return cNoId;
    }
    // No counter moves, since the number was taken when the id was first given.
    return fAdd(static_cast<u32>(id), *logic);
}

s32 tNetObjectRegistry::fAdd(u32 id, tLogic& logic)
{
    // The numbering is what every machine agrees on, so it stays; a meeting is only reported.
    if (fFind(static_cast<s32>(id)) != nullptr)
    {
        fLogPrint(LOG_GROUP_NONE, "Warning: network object id %d is given a second live object.\n",
                  static_cast<s32>(id));
        ++mCollisions;
    }
    logic.fSetNetId(static_cast<s32>(id));
    mObjects.emplace_back(&logic);
    return static_cast<s32>(id);
}

tLogic* tNetObjectRegistry::fFind(s32 id)
{
    if (id == cNoId)
    {
        return nullptr;
    }
    for (size_t i = mObjects.size(); i-- > 0;)
    {
        tLogic* const logic = mObjects[i].fGet();
        if (logic == nullptr)
        {
            // The entry moved in from the end was walked over already.
            if (i + 1 != mObjects.size())
            {
                mObjects[i] = mObjects.back();
            }
            mObjects.pop_back();
            continue;
        }
        // Compares the id the logic holds now; the entry stores none of its own.
        if (logic->fNetId() == id)
        {
            return logic;
        }
    }
    return nullptr;
}
} // namespace Gav
