#pragma once

// The library's record of one session that a Steam lobby stands for: the session record with
// the lobby's 64-bit Steam id beside it, kept as two 32-bit words, low word first. The same id
// is the session id of the record's descriptor, as an 8-byte block in big-endian order (the high
// word first), the form in which the library carries and keys the session.

#include "engine/base/core/Types.hpp"
#include "nimbral/controllers/SessionController.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"

namespace Gav
{
class tLobbySessionEntry : public nimbral::SessionRecord
{
public:
    // Sets the descriptor's session id (touched only when the block changes) and the words.
    void fSetLobbyId(Ekr::u32 low, Ekr::u32 high) noexcept;
    void fSetLobbyId(Ekr::u64 lobby) noexcept
    {
        fSetLobbyId(static_cast<Ekr::u32>(lobby), static_cast<Ekr::u32>(lobby >> 32));
    }
    // The id as last set; 0 (the empty Steam id) when never set.
    Ekr::u64 fLobbyId() const noexcept { return Ekr::u64(mLobbyHigh) << 32 | mLobbyLow; }

    Ekr::u32 mLobbyLow = 0;
    Ekr::u32 mLobbyHigh = 0;
    // How to reach the session's host: the lobby's game server as its address (when the lobby
    // has one), its local address, GUID and traversal id from the lobby data (when present).
    nimbral::sonvel::PeerDescriptor mHost;
    bool mHasHostAddress = false;
};
} // namespace Gav
