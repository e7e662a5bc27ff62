#pragma once

// Which peers receive an object. A plain value kept with its object.

#include "nimbral/base/NameId.hpp"
#include "nimbral/base/Types.hpp"

namespace nimbral::sonvel
{
// Which peers receive an object: a named mode and, for the modes that name one, the session peer.
struct ReplicationMode
{
    static const NameId& EverySessionPeerMode() noexcept;
    static const NameId& ExcludeSessionPeerMode() noexcept;
    static const NameId& UniqueSessionPeerMode() noexcept;
    static const NameId& ManualMode() noexcept;
    static const NameId& SimulationCameraMode() noexcept;

    // The mode's wire code 0 to 4; 0 for a name that is no mode.
    static U32 ToCode(const NameId& mode) noexcept;
    // The mode of a code; the empty name for codes above 4.
    static NameId FromCode(U32 code) noexcept;
    // Codes 1 and 2 carry the mode peer.
    static bool CarriesPeer(U32 code) noexcept { return code == 1 || code == 2; }

    NameId mode = EverySessionPeerMode();
    S32 peer = -1;
};
} // namespace nimbral::sonvel
