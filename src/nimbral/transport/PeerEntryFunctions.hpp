#pragma once

// The posting functions of the peer manager's requests: each builds its request, posts it with
// the result handler and the user value its answer carries back, and answers the posting's result
// (Failed without an engine).
//
// Called from the game's thread; each posts to the engine and owns nothing.

#include "nimbral/base/EResult.hpp"
#include "nimbral/base/Types.hpp"

namespace nimbral::sonvel::peer::inEvent
{
// The local peer's NAT type as the game's NAT detection classified it; the local peer descriptor
// carries it from then on.
EResult PostSetNATType(S32 natType, S32 resultHandlerRefId, U64 userValue) noexcept;
// The handler that hears the round-trip times measured to the peers; -1 switches them off.
EResult PostSetRttHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace nimbral::sonvel::peer::inEvent
