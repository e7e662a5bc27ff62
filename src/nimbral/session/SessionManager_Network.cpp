#include "nimbral/session/SessionManager_Network.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/sonvel/SessionEvents.hpp"

namespace nimbral::sonvel::session
{
PeerInfo* SessionManager_Network::AddPeer(U16 connectionId, const PeerDescriptor& peer,
                                          const SecureKey& key) noexcept
{
    if (PeerInfo* live = FindPeerInfo(mLivePeers, connectionId))
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Network::AddPeer - Exising Peer ";
                AppendPeer(line, peer);
                line << key << "(ConnectionId " << connectionId << ")(RefCount " << live->refCount + 1 << ")";
            });
        ++live->refCount;
        return live;
    }
    PeerInfo* record = FindPeerInfo(mDeathRow, connectionId);
    if (record)
    {
        RemovePeerInfo(mDeathRow, record, false);
        AddPeerInfo(mLivePeers, record);
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Network::AddPeer - Deathrow Peer ";
                AppendPeer(line, peer);
                line << key << "(ConnectionId " << record->connectionId << ")";
            });
    }
    else
    {
        record = AddPeerInfo(mLivePeers, connectionId, peer, key);
        if (!record)
            return nullptr;
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Network::AddPeer - New Peer ";
                AppendPeer(line, peer);
                line << key << "(ConnectionId " << connectionId << ")";
            });
    }
    record->refCount = 1;
    return record;
}

void SessionManager_Network::UpdateDeathRow() noexcept
{
    const U32 now = Now();
    PeerInfo* walk = mDeathRow.head;
    while (walk)
    {
        PeerInfo* next = walk->next;
        // Expired when the expiry lies behind now, read as a signed distance so that a wrap of the
        // clock between the two neither expires records early nor keeps them for 49 days.
        if (S32(now - walk->deathRowExpiry) > 0)
        {
            const bool droppable = (walk->flags & (PeerInfo::DROP_REQUESTED | PeerInfo::PEER_GONE)) == 0 &&
                                   walk->connectionId != LocalConnectionId &&
                                   walk->connectionId != InvalidConnectionId;
            if (droppable)
            {
                walk->flags |= PeerInfo::DROP_REQUESTED;
                mLink.DropPeer(walk->connectionId);
            }
            RemovePeerInfo(mDeathRow, walk, true);
        }
        walk = next;
    }
}

void SessionManager_Network::RegisterStartupHandler(S32 handlerId) noexcept
{
    if (handlerId == -1)
        return;
    AddEventHandler(outEvent::HostMigrationEnd::GetStaticType(), handlerId);
    AddEventHandler(outEvent::SessionDescriptorUpdate::GetStaticType(), handlerId);
}

void SessionManager_Network::AddEventHandler(const DynamicType& type, S32 handlerId) noexcept
{
    U32 index = 0;
    while (index < mTypes.Count() && mTypes[index] != &type)
        ++index;
    if (index == mTypes.Count())
        mTypes.PushBack(&type);
    mForwarding.PushBack(Forwarding{index, handlerId});
}

EResult SessionManager_Network::CollectEventHandlers(const Event& event,
                                                     Vorn::Vector<S32>& handlers) const noexcept
{
    bool found = false;
    for (U32 index = 0; index < mTypes.Count(); ++index)
    {
        if (!event.GetType().Contains(*mTypes[index]))
            continue;
        for (const Forwarding& entry : mForwarding)
            if (entry.typeIndex == index)
            {
                handlers.PushBack(entry.handler);
                found = true;
            }
    }
    return EResult(found ? EResult::Ok : EResult::Failed);
}
} // namespace nimbral::sonvel::session
