/*
 * Sorts the keys once at construction, so that evaluation can scan forward to the first key at or
 * after the given time.
 */
#include "engine/fx/tSourceGraph.hpp"

#include <algorithm>
#include <utility>

namespace Ekr::Effects
{
tKeyedSourceGraph::tKeyedSourceGraph(tGraphValueType type, std::vector<tKey> keys, bool useLerp,
                                     bool useRandom)
    : mType(type), mKeys(std::move(keys)), mUseLerp(useLerp ? 1 : 0), mUseRandom(useRandom ? 1 : 0)
{
    // Keys with equal times keep the order they were given in, which makes a step: the earlier one
    // ends the segment before it, the later one starts the next.
    std::stable_sort(mKeys.begin(), mKeys.end(),
                     [](const tKey& a, const tKey& b) { return a.mTime < b.mTime; });
}

Math::tVec4f tKeyedSourceGraph::fValueAt(f32 t) const
{
    if (mKeys.empty())
    {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    // Written as a negation so that a NaN time also returns the first key.
    if (!(t > mKeys.front().mTime))
    {
        return mKeys.front().mValue;
    }
    for (std::size_t i = 1; i < mKeys.size(); ++i)
    {
        const tKey& next = mKeys[i];
        if (t <= next.mTime)
        {
            const tKey& previous = mKeys[i - 1];
            const f32 span = next.mTime - previous.mTime;
            // Keys of 1 at 0.2 and 3 at 0.6 give f = 0.25 and a value of 1.5 at time 0.3.
            const f32 f = span > 0.0f ? (t - previous.mTime) / span : 1.0f;
            return previous.mValue + (next.mValue - previous.mValue) * f;
        }
    }
    return mKeys.back().mValue;
}
} // namespace Ekr::Effects
