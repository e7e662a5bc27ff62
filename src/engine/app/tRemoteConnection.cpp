/*
 * Forwards sending and disconnecting to the ENet peer and publishes the connection to scripts. A
 * null peer, as left by an immediate disconnect, turns both calls into no-ops.
 */
#include "engine/app/tRemoteConnection.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"

namespace Ekr
{
void tRemoteConnection::fDisconnect(bool now)
{
    if (mPeer.fIsNull())
    {
        return;
    }
    if (now)
    {
        mPeer.fDisconnectNow(0);
    }
    else
    {
        mPeer.fDisconnect(true, 0);
    }
}

void tRemoteConnection::fSend(const tBinaryStream& stream, tENetHost& host, u8 channel, u32 packetFlags)
{
    if (mPeer.fIsNull())
    {
        return;
    }
    const tGrowableArray<u8>& bytes = stream.fBuffer();
    mPeer.fSend(bytes.fBegin(), bytes.fCount(), channel, packetFlags, false);
    // ENet queues a sent packet until the host is serviced or flushed; this flush avoids that
    // wait.
    host.fFlush();
}

tLocalizedString tRemoteConnection::fGamerTag() const
{
    return mUser ? mUser->fGamerTag() : tLocalizedString();
}

void tRemoteConnection::fSetUser(tUser* user) noexcept
{
    // The counted pointer shares ownership of the user.
    mUser = tRefCounterPtr<tUser>(user);
}

void tRemoteConnection::fExportScriptInterface(tScriptVm& vm)
{
    tScriptClass<tRemoteConnection, tScriptNoConstructor<tRemoteConnection>> connections(vm.fVm());
    // GamerTag has a getter alone, so scripts can read it but not assign it; AcceptedToSession
    // also has a setter.
    connections.fProp("GamerTag", &tRemoteConnection::fGamerTag)
        .fProp("AcceptedToSession", &tRemoteConnection::fAcceptedToSession,
               &tRemoteConnection::fSetAcceptedToSession);
    vm.fRootTable().fBind("RemoteConnection", connections);
}
} // namespace Ekr
