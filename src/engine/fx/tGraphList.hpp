#pragma once

// A list of stored graphs as an effect definition holds them (one pointer each, any of the four
// kinds), sampled by index. A graph asked for with a width other than its own, or an index past
// the list, gives zero in every channel: effect files are outside input, so a list may be short
// or hold the wrong kind.

#include "engine/fx/tBinaryGraph.hpp"
#include "engine/math/tRandomTable.hpp"

namespace Ekr::Effects
{
class tGraphList
{
public:
    tGraphList() noexcept = default;
    explicit tGraphList(const lip::Array<lip::Ptr<lip::tBinaryGraph>>& graphs) noexcept;

    u32 fCount() const noexcept { return mCount; }
    // The graph at the index, null past the list or for a null entry.
    const lip::tBinaryGraph* fGraph(u32 index) const noexcept;

    f32 fF32(u32 index, tRandomTable& random, f32 t) const noexcept;
    Math::tVec2f fV2(u32 index, tRandomTable& random, f32 t) const noexcept;
    Math::tVec3f fV3(u32 index, tRandomTable& random, f32 t) const noexcept;
    Math::tVec4f fV4(u32 index, tRandomTable& random, f32 t) const noexcept;

private:
    const lip::Ptr<lip::tBinaryGraph>* mGraphs = nullptr;
    u32 mCount = 0;
};
} // namespace Ekr::Effects
