#pragma once

// Whether an object seen through simulation cameras matters to a session peer. An interface the
// simulation manager implements, asked by the object manager on the network thread.

#include "nimbral/base/Types.hpp"

namespace nimbral
{
class CoreImpl;
}

namespace nimbral::sonvel
{
class NetObject;

// Answers whether an object seen through simulation cameras matters to a session peer. The
// extended range applies when the object already goes to the peer, so that it must come within
// the plain range to be added and leaves only beyond the extended one.
//
// The object manager's simulation pass first lets each object refresh its position (asking the
// object's handler on the core), then asks about each peer, then ends the pass.
class SimulationRelevance
{
public:
    virtual ~SimulationRelevance() = default;
    virtual void RefreshPosition(CoreImpl*, NetObject&) noexcept {}
    virtual bool IsRelevant(S32 sessionRefId, const NetObject& object, U32 peer, bool extended) noexcept = 0;
    // Objects of the session that the pass did not see are forgotten.
    virtual void EndSimulationPass(S32) noexcept {}
};
} // namespace nimbral::sonvel
