#pragma once

// One Steam transaction as the game's web backend reports it: its id (the Steam order id),
// the offer bought, flag bits and the backend's state ("Unspecified", "Created", "Verified",
// "Completed", "Failed", "Cancelled"; received states are kept, not interpreted).

#include "engine/base/core/Types.hpp"
#include "engine/base/json/tJsonObject.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <string_view>
#include <vector>

namespace Gav::Client
{
struct tSteamTransactionState
{
    Ekr::s64 mId = 0;
    Ekr::s64 mOfferId = 0;
    Ekr::u32 mFlags = 0;
    Ekr::tStringPtr mState;

    // Reads "id", "offerId" (decimal strings), "state" (a string) and "flags" (a number), in
    // that order; false at the first that is missing or of another kind, the record then
    // holding what was read before.
    bool fRead(const Ekr::tJsonObject& object);
    // A reply that is one transaction object; false for any other text.
    bool fReadReply(std::string_view text);
};

// A reply that is an array of transaction objects; false (and no transactions) when it is not
// one or any element does not read.
bool fReadTransactionStates(std::string_view text, std::vector<tSteamTransactionState>& states);
} // namespace Gav::Client
