#pragma once

// A session member's connection to one remote machine: the ENet peer that reaches it and the
// user it belongs to, with the flag the session sets once the member is accepted. Scripts see it
// as "RemoteConnection"; only native code makes one.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/user/tUser.hpp"
#include "engine/web/tENetHost.hpp"

namespace Ekr
{
class tBinaryStream;
class tScriptVm;

class tRemoteConnection
{
public:
    explicit tRemoteConnection(const tENetPeer& peer) noexcept : mPeer(peer) {}

    // Nothing without a peer. `now`: the peer is dropped at once (the remote side is told) and
    // forgotten; otherwise it goes once its queued data has been sent, and is kept.
    void fDisconnect(bool now);
    // The stream's whole buffer as one packet to the peer, sent out by the host at once.
    void fSend(const tBinaryStream& stream, tENetHost& host, u8 channel, u32 packetFlags);

    // The user's gamer tag; empty without a user.
    tLocalizedString fGamerTag() const;
    s32 fAcceptedToSession() const noexcept { return mAcceptedToSession; }
    void fSetAcceptedToSession(s32 accepted) noexcept { mAcceptedToSession = accepted; }

    const tENetPeer& fPeer() const noexcept { return mPeer; }
    void fSetUser(tUser* user) noexcept;

    static void fExportScriptInterface(tScriptVm& vm);

private:
    tENetPeer mPeer;
    tRefCounterPtr<tUser> mUser;
    s32 mAcceptedToSession = 0;
};
} // namespace Ekr
