/*
 * Bakes a time-ordered key list into parallel value and random tables, which sampling then reads
 * instead of the keys. Adding a key rebakes at once, but a new random range, a changed hold switch
 * or a clear reaches the tables only with the next bake, so set these before the keys or bake
 * afterwards. A single key becomes a two-entry step rather than a ramp, and mUseLerp tells fSample
 * which of the two it reads.
 */
#include "engine/fx/tKeyframeGraph.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Effects
{
tKeyframeGraph::tKeyframeGraph(tGraphValueType type) noexcept : mType(type) {}

void tKeyframeGraph::fAddKey(const tKey& key)
{
    std::erase_if(mKeys,
                  [&key](const tKey& held) { return held.mTime == key.mTime && held.mValue == key.mValue; });
    mKeys.push_back(key);
    std::stable_sort(mKeys.begin(), mKeys.end(),
                     [](const tKey& a, const tKey& b) { return a.mTime < b.mTime; });
    fBake();
}

void tKeyframeGraph::fSetRandomRange(f32 minimum, f32 maximum) noexcept
{
    mRandomMin = minimum;
    mRandomMax = maximum;
}

void tKeyframeGraph::fBake()
{
    const std::size_t keys = mKeys.size();
    // Both sizes are at least 2, which keeps the divisor count - 1 below from being zero.
    const u32 count = keys == 1 ? 2 : cTableSize;
    mValues.assign(count, Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f));
    mRandom.assign(count, Math::tVec2f(0.0f, 0.0f));
    const u32 channels = fGraphChannels(mType);
    for (u32 i = 0; i < count; ++i)
    {
        const f32 g = static_cast<f32>(i) / static_cast<f32>(count - 1);
        // A key counts as reached up to e (1/128 in the full table) early and stays the target
        // until e after its time. With keys at 0 and 0.5, sample 64 at 0.5039 still interpolates
        // toward the second key, since 0.5039 - 0.0078 is below 0.5; sample 65 at 0.5118 is past
        // it.
        const f32 e = 1.0f / static_cast<f32>(count);
        const f32 h = g + e;
        const tKey* current = nullptr;
        const tKey* next = nullptr;
        for (std::size_t j = 0; j < keys; ++j)
        {
            if (mKeys[j].mTime <= h)
            {
                current = &mKeys[j];
            }
            if (j + 1 < keys && mKeys[j + 1].mTime > g - e)
            {
                next = &mKeys[j + 1];
                break;
            }
        }
        // Before the first key, or with no keys at all, the sample keeps the zeros that both
        // tables were filled with.
        if (current == nullptr)
        {
            continue;
        }
        Math::tVec4f value(0.0f, 0.0f, 0.0f, 0.0f);
        if (next != nullptr)
        {
            // Neighbouring keys may share a time; l is then 0 and the earlier key's value is
            // taken, which avoids a division by zero.
            const f32 l =
                next->mTime > current->mTime ? (g - current->mTime) / (next->mTime - current->mTime) : 0.0f;
            const f32* from = &current->mValue.x;
            const f32* to = &next->mValue.x;
            f32* out = &value.x;
            for (u32 c = 0; c < channels; ++c)
            {
                out[c] = from[c] + (to[c] - from[c]) * l;
            }
        }
        else if (keys == 1 || g - e <= current->mTime || mHoldLast)
        {
            // Past the last key the value stays only within e of it or with the hold switch on;
            // otherwise the sample is zero.
            value = current->mValue;
        }
        mValues[i] = value;
        mRandom[i] = Math::tVec2f(mRandomMin, mRandomMax);
    }
    mUseLerp = keys != 1;
    mUseRandom = true;
    if (keys == 1)
    {
        // Replaces what the loop wrote. Entry 1 carries the key's time in its random pair, where
        // fSample looks for the step; the real spread sits in entry 0, the one the step path draws
        // from because k and k2 stay 0 there.
        mValues[0] = mKeys[0].mValue;
        mValues[1] = mKeys[0].mValue;
        mRandom[0] = Math::tVec2f(mRandomMin, mRandomMax);
        mRandom[1] = Math::tVec2f(mKeys[0].mTime, mKeys[0].mTime);
    }
    // Equal bounds switch the offset off even when they are not zero: 0.5 to 0.5 adds nothing and
    // uses no random numbers.
    if (mRandomMin == mRandomMax)
    {
        mUseRandom = false;
    }
    mBaked = true;
}

Math::tVec4f tKeyframeGraph::fSample(tRandomTable* random, f32 t) const noexcept
{
    Math::tVec4f value(0.0f, 0.0f, 0.0f, 0.0f);
    const u32 count = static_cast<u32>(mValues.size());
    if (count == 0)
    {
        return value;
    }
    // Written so that a NaN fails the first comparison and becomes 0, since converting it to an
    // index would be undefined.
    t = t >= 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f;
    u32 k = 0;
    u32 k2 = 0;
    if (!mUseLerp)
    {
        if (count < 2 || t < mRandom[1].x)
        {
            return value;
        }
        value = mValues[1];
    }
    else
    {
        const f32 u = t * static_cast<f32>(count - 1);
        // At t = 1, u is 127, so k and k2 are both 127 and f is 0, and nothing is read past the
        // table. At t = 0.5, u is 63.5, halfway between samples 63 and 64.
        k = std::min(static_cast<u32>(u), count - 1);
        k2 = k == count - 1 ? k : k + 1;
        const f32 f = u - static_cast<f32>(k);
        value = mValues[k] + (mValues[k2] - mValues[k]) * f;
    }
    if (mUseRandom && random != nullptr)
    {
        const f32 lower = mRandom[k].x;
        const f32 upper = mRandom[k2].y;
        f32* out = &value.x;
        for (u32 c = 0; c < fGraphChannels(mType); ++c)
        {
            const f32 x = random->fNextUnit();
            out[c] += lower + x * (upper - lower);
        }
    }
    return value;
}

f32 tKeyframeGraph::fInvert(f32 target) const noexcept
{
    target -= 1e-5f;
    f32 lo = 0.0f;
    f32 hi = 1.0f;
    // Seventeen halvings bring the interval from 1 to about 7.6e-6, which ends the loop. A target
    // above the whole graph moves lo each time and ends just below 1.
    while (lo < hi - 1e-5f)
    {
        const f32 mid = (lo + hi) * 0.5f;
        if (target > fSample(nullptr, mid).x)
        {
            lo = mid;
        }
        else
        {
            hi = mid;
        }
    }
    return lo;
}

Math::tVec4f tKeyframeGraph::fValueAt(f32 t) const
{
    const u32 count = static_cast<u32>(mValues.size());
    if (count == 0)
    {
        return Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    t = t >= 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f;
    // Adding 0.5 before the floor rounds to the nearest sample, so a t computed as i / (n - 1)
    // finds sample i again despite small float errors.
    const u32 index = static_cast<u32>(std::floor(t * static_cast<f32>(count - 1) + 0.5f));
    return mValues[std::min(index, count - 1)];
}
} // namespace Ekr::Effects
