#pragma once

// One end the traversal module punches towards. A plain value.

#include "nimbral/net/IpAddress.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::punch
{
// One end the traversal module punches towards: its punch GUID, its public and local addresses and
// the description of its NAT.
struct TraversalEndpoint
{
    Vorn::String punchGuid;
    IpAddress publicAddress;
    IpAddress localAddress;
    Vorn::String natDescription;

    // "PunchGUID(<guid>) Public(<address>) Local(<address>) NAT(<description>)".
    Vorn::String ToString() const noexcept;
    // A punch GUID's text form (PunchGuid::IsText).
    static bool IsPunchGuid(const Vorn::String& text) noexcept;
};
} // namespace nimbral::punch
