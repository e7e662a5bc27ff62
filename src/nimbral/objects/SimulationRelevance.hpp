#pragma once

#include "nimbral/base/Types.hpp"

namespace nimbral::sonvel
{
class NetObject;

// Answers whether an object seen through simulation cameras matters to a session peer. The
// extended range applies when the object already goes to the peer, so that it must come within
// the plain range to be added and leaves only beyond the extended one.
class SimulationRelevance
{
public:
    virtual ~SimulationRelevance() = default;
    virtual bool IsRelevant(S32 sessionRefId, const NetObject& object, U32 peer, bool extended) noexcept = 0;
};
} // namespace nimbral::sonvel
