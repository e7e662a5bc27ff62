#pragma once

// What a worker list costs the main thread, and whether its next run goes to the workers or
// stays on the main thread. A hand-over costs the main thread a wake of the workers and a wait
// for the last of them, which dwarfs a short list of cheap logics: such a list is cheaper run
// in place. The choice weighs the two from what earlier runs took:
//
//   in place:     items x (time per item in place)
//   on workers:   overhead + items x (time per item in place) / threads sharing the items
//
// where the overhead is what a run on the workers cost the main thread beyond its share of the
// items. A list's first run goes to the workers and its second stays in place, so that both
// are known; after that the cheaper way is taken, and now and then the other way is tried
// again when it comes within reach, so that both estimates follow the load of the machine and
// the length of the list. A run in place quicker than the estimate replaces it (a disturbance
// only lengthens a run), and an in-place estimate measured on a list of quite another length is
// measured again: otherwise a list's cold first run in place, alone, could keep it on the
// workers for thousands of runs, each a wake of every worker. Where the items run changes
// nothing they compute: a worker list's items never depend on one another.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tRunListCosts
{
public:
    struct tChoice
    {
        bool mInPlace;
        // Whether the caller times this run and records it.
        bool mTimed;
    };

    // A timed try of the other way every this many runs when its estimate is within
    // `cReachFactor` of the chosen way's, and every `cAnywayRuns` runs regardless.
    static constexpr u32 cRetryRuns = 64;
    static constexpr f64 cReachFactor = 4.0;
    static constexpr u32 cAnywayRuns = 4096;
    // Runs in place are timed once in this many (two clock reads cost as much as a short
    // list of cheap items).
    static constexpr u32 cTimeInPlaceRuns = 16;

    // The way for a run of `items` items shared by `threads` threads on the workers.
    tChoice fChoose(u32 items, u32 threads) noexcept;
    void fRecordInPlace(u32 items, f64 nanoseconds) noexcept;
    void fRecordWorkers(u32 items, u32 threads, f64 nanoseconds) noexcept;

    // Below 0: not measured yet.
    f64 fInPlaceNsPerItem() const noexcept { return mInPlaceNsPerItem; }
    f64 fOverheadNs() const noexcept { return mOverheadNs; }

private:
    f64 mInPlaceNsPerItem = -1.0;
    f64 mOverheadNs = -1.0;
    // The length of the list the in-place estimate was last measured on.
    u32 mInPlaceItems = 0;
    u32 mRuns = 0;
};
} // namespace Ekr
