// The time spans the memento agents wait between two sends of a memento to a peer.
#include "nimbral/simulation/ObjectSimulationManager_Network.hpp"

namespace nimbral::sonvel
{
U32 ObjectSimulationManager_Network::ScaleTimeSpan(U32 a, U32 b, F32 factor) noexcept
{
    const U32 difference = b - a;
    // Both steps round to single precision: the product is truncated, not rounded.
    const F32 span = static_cast<F32>(difference);
    const F32 product = span * factor;
    // A product no 64-bit integer holds (or no number) takes nothing off, as the processor's
    // conversion gives a value whose low half is 0.
    constexpr F32 limit = 9.2233720e18f;
    const U32 taken = product > -limit && product < limit ? U32(U64(static_cast<S64>(product))) : 0u;
    return b - taken;
}

U32 ObjectSimulationManager_Network::GetCompressedTimeSpan(U32 a, U32 b) const noexcept
{
    return ScaleTimeSpan(a, b, mCompressionRatio);
}

U32 ObjectSimulationManager_Network::GetSimulationTimeSpan(U32 role, U32 a, U32 b, U32 c, F32 cameraRatio,
                                                           bool found) const noexcept
{
    const U32 compressed = GetCompressedTimeSpan(a, b);
    if (role == 1 || !mSimulationScaling || !found)
        return compressed;
    return ScaleTimeSpan(compressed, c, cameraRatio);
}
} // namespace nimbral::sonvel
