#include "vorn/system/Random.hpp"

#include "vorn/system/Time.hpp"

namespace Vorn
{
namespace
{
constexpr S64 BIG = 1000000000;
constexpr S64 SEED = 161803398;
} // namespace

Random::Random(S32 seed) noexcept
{
    Seed(seed);
}

void Random::Seed(S32 seed) noexcept
{
    RecursiveSpinLock::Scope hold(mLock);
    if (seed == 0)
        seed = S32(U32(GetTicks()));
    if (seed > 0)
        seed = -seed;
    mSeed = seed;
    const S64 magnitude = seed < 0 ? -S64(seed) : S64(seed);
    S64 mj = SEED - magnitude;
    if (mj < 0)
        mj = -mj;
    mj %= BIG;
    mTable[55] = S32(mj);
    S64 mk = 1;
    for (S32 i = 1; i <= 54; ++i)
    {
        const S32 ii = (21 * i) % 55;
        mTable[ii] = S32(mk);
        mk = mj - mk;
        if (mk < 0)
            mk += BIG;
        mj = mTable[ii];
    }
    for (S32 round = 0; round < 4; ++round)
        for (S32 i = 1; i <= 55; ++i)
        {
            mTable[i] -= mTable[1 + (i + 30) % 55];
            if (mTable[i] < 0)
                mTable[i] += S32(BIG);
        }
    mNext = 0;
    mNextP = 31;
}

U32 Random::Next() noexcept
{
    RecursiveSpinLock::Scope hold(mLock);
    if (++mNext == 56)
        mNext = 1;
    if (++mNextP == 56)
        mNextP = 1;
    S32 value = mTable[mNext] - mTable[mNextP];
    if (value < 0)
        value += S32(BIG);
    mTable[mNext] = value;
    return U32(value);
}

F64 Random::NextUnit() noexcept
{
    return F64(Next()) / F64(BIG);
}

U32 Random::NextBelow(U32 bound) noexcept
{
    return bound == 0 ? 0u : U32(U64(Next()) * bound / U64(BIG));
}
} // namespace Vorn
