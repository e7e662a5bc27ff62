#pragma once

// The engine's pseudo-random generator: a linear congruential generator with one 32-bit state
// word. Its sequences are part of the shared simulation (peers draw in the same order), so every
// draw steps the state exactly once and the outputs for a seed never change.
//
// Two process-wide generators exist: the objective one, which gameplay draws from and the game
// reseeds when a level starts, and the subjective one, seeded from the clock. Neither is locked:
// a caller that shares a generator between threads provides its own lock.

#include "engine/base/core/Types.hpp"

#include <type_traits>

namespace Ekr
{
template <typename T>
class tGrowableArray;

class tRandom
{
public:
    constexpr explicit tRandom(u32 seed = 1) noexcept : mState(seed) {}

    constexpr u32 fState() const noexcept { return mState; }
    constexpr void fSetState(u32 state) noexcept { mState = state; }

    // state × 1103515245 + 12345, modulo 2^32; returns the new state.
    constexpr u32 fNext() noexcept
    {
        mState = mState * 1103515245u + 12345u;
        return mState;
    }
    // One of 2^23 equally spaced values in [0, 1) from the low 23 bits of the new state.
    f32 fFloatZeroToOne() noexcept;
    // One of 2^23 equally spaced values in [-1, 1).
    f32 fFloatMinusOneToOne() noexcept;
    // True when fFloatZeroToOne is at least 0.5.
    bool fBool() noexcept { return fFloatZeroToOne() >= 0.5f; }
    // An integer in [min, max]; min and max come up 0.99 times as often as the values between.
    s32 fInt(s32 min, s32 max) noexcept;
    // r · (max − min) + min in single precision.
    f32 fFloat(f32 min, f32 max) noexcept { return fFloatZeroToOne() * (max - min) + min; }
    // Appends `wanted` of the indices 0 to count - 1 in increasing order (all of them when more
    // are wanted): index k is kept when a draw fInt(0, count - k - 1) falls below the number
    // still wanted, so exactly min(wanted, count) are kept. One draw per index looked at.
    void fChooseInOrder(u32 wanted, u32 count, tGrowableArray<u32>& out);

    // The 32-bit seed of a draw r in [0, 1): floor(r x 2^32 + 0.5) in double precision, formed in
    // 64 bits and taken modulo 2^32, so that a draw near 1 stays in range.
    static u32 fSeedFromDraw(f32 r) noexcept;
    // The same in single precision, as the stored tables, the lightning and the replicated
    // players' child seeds have always formed it (it differs from the double form near some
    // draws); 0 for a draw that is negative or not a number.
    static u32 fSeedFromDrawSingle(f32 r) noexcept;

    // The objective generator (state 1 at program start); callers step it in place.
    static tRandom& fObjectiveRand() noexcept;
    static void fSeedObjectiveRand(u32 seed) noexcept { fObjectiveRand().fSetState(seed); }
    // The subjective generator, seeded once from the clock.
    static tRandom& fSubjectiveRand() noexcept;

private:
    u32 mState;
};

static_assert(std::is_standard_layout_v<tRandom> && std::is_trivially_copyable_v<tRandom>);
static_assert(sizeof(tRandom) == 4 && alignof(tRandom) == 4);
} // namespace Ekr
