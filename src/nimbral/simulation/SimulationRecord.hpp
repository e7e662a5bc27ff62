#pragma once

// What the simulation manager keeps of one object seen through simulation cameras. A plain record
// its manager owns, on the network thread.

#include "nimbral/base/Types.hpp"
#include "vorn/containers/Map.hpp"

namespace nimbral::sonvel
{
// What the simulation manager keeps of one object seen through simulation cameras: whether it takes
// part (its descriptor carries a position), its kind, where it is as its handler last said, how far
// the position request got, and per peer the ratio the relevance test last found with the plain
// range. A peer's ratio is stale (flag set) from the moment anything it was computed from may have
// moved: the object's position or any camera.
struct SimulationRecord
{
    // The position request: not asked yet, refused by a handler that does not answer the call (it is
    // not asked again), answered (asked again on every update).
    static constexpr U32 POSITION_UNASKED = 0;
    static constexpr U32 POSITION_NOT_ANSWERED = 1;
    static constexpr U32 POSITION_ANSWERED = 2;

    struct PeerRelevance
    {
        U8 flag = 1;
        F32 ratio = 0.0f;
    };

    void MarkStale() noexcept
    {
        for (auto& peer : peers)
            peer.second.flag = 1;
    }

    bool enabled = false;
    U32 kind = 0;
    F32 position[3] = {0.0f, 0.0f, 0.0f};
    U32 positionState = POSITION_UNASKED;
    Vorn::Map<U32, PeerRelevance> peers;
    // A simulation pass of the object's session saw it since the last one ended; a record that a
    // whole pass did not see is dropped.
    bool seen = false;
};
} // namespace nimbral::sonvel
