#pragma once

// How the NAT in front of this machine maps and filters, what that makes of it for players, and the
// texts of both. Plain values and functions; any thread may use them.

#include "nimbral/base/Types.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::punch
{
// How the NAT in front of this machine maps and filters, and what that makes of it for players.
namespace NatClassification
{
enum NatBehaviour : S32
{
    Behaviour_Unknown = 0,
    // Endpoint independent.
    Behaviour_EI = 1,
    // Depends on the remote address.
    Behaviour_EAD = 2,
    // Depends on the remote address and port.
    Behaviour_EAPD = 3,
};
enum NatType : S32
{
    Type_Unknown = 0,
    Type_Strict = 1,
    Type_Moderate = 2,
    Type_Open = 3,
};

S32 GetNatType(S32 mapping, S32 filtering) noexcept;
// "v(0)wk(m)ft(eapd)mt(ei)": the type's letter, then the filtering and the mapping when known.
Vorn::String GetDetailText(S32 mapping, S32 filtering) noexcept;
// "Unknown", "EI", "EAD", "EAPD", else "Invalid".
const char* GetBehaviourName(S32 behaviour) noexcept;
// "Unknown", "Strict", "Moderate", "Open", else "Invalid".
const char* GetTypeName(S32 type) noexcept;
} // namespace NatClassification
} // namespace nimbral::punch
