/*
 * Samples a graph by index through one checked path: the typed samplers fetch the pointer with
 * fGraph, and fSampleAs compares the stored class id before it casts to the record of the wanted
 * width. The list owns nothing and keeps just a pointer to the array's first element, so those
 * elements must outlive it.
 */
#include "engine/fx/tGraphList.hpp"

namespace Ekr::Effects
{
namespace
{
template <typename tRecord, u32 N>
typename tGraphValue<N>::tType fSampleAs(const lip::tBinaryGraph* graph, Rtti::tClassId id,
                                         tRandomTable& random, f32 t) noexcept
{
    if (graph == nullptr || graph->mClassId != id)
    {
        // The random table is not touched here, so a missing or mismatched graph leaves its cursor
        // where it was.
        return typename tGraphValue<N>::tType{};
    }
    // The loader checked the class id of every graph it relocated.
    return reinterpret_cast<const tRecord*>(graph)->base.fSample(random, t);
}
} // namespace

// An empty array has no element 0 to point at, so it gives a null pointer with count 0, and fGraph
// then rejects every index before reading it.
tGraphList::tGraphList(const lip::Array<lip::Ptr<lip::tBinaryGraph>>& graphs) noexcept
    : mGraphs(graphs.fCount() != 0 ? &graphs[0] : nullptr), mCount(graphs.fCount())
{
}

const lip::tBinaryGraph* tGraphList::fGraph(u32 index) const noexcept
{
    return index < mCount ? mGraphs[index].get() : nullptr;
}

f32 tGraphList::fF32(u32 index, tRandomTable& random, f32 t) const noexcept
{
    return fSampleAs<lip::tBinaryF32Graph, 1>(fGraph(index), Rtti::FixedId::tBinaryF32Graph, random, t).x;
}

Math::tVec2f tGraphList::fV2(u32 index, tRandomTable& random, f32 t) const noexcept
{
    return fSampleAs<lip::tBinaryV2Graph, 2>(fGraph(index), Rtti::FixedId::tBinaryV2Graph, random, t);
}

Math::tVec3f tGraphList::fV3(u32 index, tRandomTable& random, f32 t) const noexcept
{
    return fSampleAs<lip::tBinaryV3Graph, 3>(fGraph(index), Rtti::FixedId::tBinaryV3Graph, random, t);
}

Math::tVec4f tGraphList::fV4(u32 index, tRandomTable& random, f32 t) const noexcept
{
    return fSampleAs<lip::tBinaryV4Graph, 4>(fGraph(index), Rtti::FixedId::tBinaryV4Graph, random, t);
}
} // namespace Ekr::Effects
