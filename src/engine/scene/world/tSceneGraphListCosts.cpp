#include "engine/scene/world/tSceneGraphListCosts.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
// Each new measure moves an estimate a quarter of the way, so one disturbed run (a page fault,
// a preempted worker) does not flip the choice alone.
f64 fBlend(f64 estimate, f64 measure) noexcept
{
    return estimate < 0.0 ? measure : estimate + (measure - estimate) * 0.25;
}
} // namespace

tRunListCosts::tChoice tRunListCosts::fChoose(u32 items, u32 threads) noexcept
{
    ++mRuns;
    if (mOverheadNs < 0.0)
    {
        return {false, true};
    }
    if (mInPlaceNsPerItem < 0.0)
    {
        return {true, true};
    }
    const f64 inPlace = mInPlaceNsPerItem * items;
    const f64 onWorkers = mOverheadNs + inPlace / std::max(threads, 1u);
    const bool here = inPlace <= onWorkers;
    const f64 chosen = here ? inPlace : onWorkers;
    const f64 other = here ? onWorkers : inPlace;
    // An in-place estimate taken on a list of half or twice the length, or further off, says
    // little of this one (a list's fixed costs were spread over other items): it is measured
    // again at the next retry, whatever its reach.
    const bool inPlaceOffLength = !here && (items / 2 >= mInPlaceItems || items * 2 <= mInPlaceItems);
    if ((mRuns % cRetryRuns == 0 && (other <= cReachFactor * chosen || inPlaceOffLength)) ||
        mRuns % cAnywayRuns == 0)
    {
        return {!here, true};
    }
    return {here, !here || mRuns % cTimeInPlaceRuns == 0};
}

void tRunListCosts::fRecordInPlace(u32 items, f64 nanoseconds) noexcept
{
    if (items == 0)
    {
        return;
    }
    // A disturbance only lengthens a run: a quicker one is taken at once.
    const f64 measure = nanoseconds / items;
    mInPlaceItems = items;
    mInPlaceNsPerItem = mInPlaceNsPerItem >= 0.0 && measure < mInPlaceNsPerItem
                            ? measure
                            : fBlend(mInPlaceNsPerItem, measure);
}

void tRunListCosts::fRecordWorkers(u32 items, u32 threads, f64 nanoseconds) noexcept
{
    const f64 share = mInPlaceNsPerItem < 0.0 ? 0.0 : mInPlaceNsPerItem * items / std::max(threads, 1u);
    mOverheadNs = fBlend(mOverheadNs, std::max(0.0, nanoseconds - share));
}
} // namespace Ekr
