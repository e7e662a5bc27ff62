/*
 * Both functions pass their arguments unchecked to one shared posting template, chosen by event
 * type, and return its result unchanged.
 */
#include "nimbral/transport/PeerEntryFunctions.hpp"

#include "nimbral/sonvel/engine/EngineAccess.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"

namespace nimbral::sonvel::peer::inEvent
{
namespace
{
using EngineAccess::PostInitialised;
constexpr EngineAccess::Reach ANY = EngineAccess::Reach::AnyEngine;
} // namespace

EResult PostSetNATType(S32 natType, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SetNATType>(ANY, resultHandlerRefId, userValue, natType);
}

EResult PostSetRttHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    // Both ids are S32, so swapping them would still compile: the answer's handler goes first, the
    // round-trip handler last.
    return PostInitialised<SetRttHandler>(ANY, resultHandlerRefId, userValue, handlerRefId);
}
} // namespace nimbral::sonvel::peer::inEvent
