#pragma once

// Random numbers: Knuth's subtractive generator, which the start-up also builds as the core's
// shared generator and which takes its spin lock for every draw, so any thread may draw; and a tiny
// xorshift generator for a caller that keeps its own state on one thread. Neither allocates.

#include "vorn/base/RecursiveSpinLock.hpp"
#include "vorn/base/Types.hpp"

namespace Vorn
{
// Knuth's subtractive generator.
class Random
{
public:
    // Seed 0 takes the low bits of the tick counter.
    explicit Random(S32 seed = 0) noexcept;
    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;

    // A positive seed is stored negated, a negative one unchanged, 0 draws one from the clock.
    void Seed(S32 seed) noexcept;
    S32 GetSeed() const noexcept { return mSeed; }
    // The next value in [0, 1000000000).
    U32 Next() noexcept;
    // The next value in [0, 1).
    F64 NextUnit() noexcept;
    // The next value in [0, bound); 0 for a bound of 0.
    U32 NextBelow(U32 bound) noexcept;
    const S32* GetTable() const noexcept { return mTable; }

private:
    RecursiveSpinLock mLock;
    S32 mTable[56] = {};
    S32 mSeed = 0;
    S32 mNext = 0;
    S32 mNextP = 31;
};

using RandomGenerator = Random;

// A tiny generator for callers that keep their own state. A state of 0 stays 0.
struct Xorshift
{
    U32 state = 0;
    U32 previous = 0;

    U32 Next() noexcept
    {
        previous = state;
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state + previous;
    }
    // In [0, 1).
    F32 NextFloat() noexcept { return F32(S32(Next())) * 2.328306e-10f + 0.5f; }
};
} // namespace Vorn
