/*
 * Keeps peer records in two doubly linked lists, the live peers and the death row, and does the
 * finding, adding, unlinking and freeing for both. Lookups walk a list from its front. A record
 * carries its own prev and next links and can therefore sit on one list at a time, so moving it
 * means RemovePeerInfo with destroy false, then AddPeerInfo with the same record.
 */
#include "nimbral/session/SessionManager_Common.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral::sonvel::session
{
// Compares addresses, so it tells whether this very record is linked here, not whether an equal
// one is. The record itself is not read, and null gives false.
bool PeerInfoList::Contains(const PeerInfo* record) const noexcept
{
    for (const PeerInfo* walk = head; walk; walk = walk->next)
        if (walk == record)
            return true;
    return false;
}

SessionManager_Common::~SessionManager_Common()
{
    DestroyAll(mLivePeers);
    DestroyAll(mDeathRow);
}

void SessionManager_Common::DestroyAll(PeerInfoList& list) noexcept
{
    while (PeerInfo* record = list.head)
    {
        // The next link is read before the record is freed, as it lives inside the record.
        list.head = record->next;
        DeleteObject(record);
    }
    list = PeerInfoList();
}

void SessionManager_Common::AppendPeer(Vorn::String& line, const PeerDescriptor& peer) noexcept
{
    line << "(" << peer.ToString() << ")";
}

PeerInfo* SessionManager_Common::AddPeerInfo(PeerInfoList& list, U16 connectionId, const PeerDescriptor& peer,
                                             const SecureKey& key) noexcept
{
    // The connection id is tried first and the peer with its key second, so a record found by the
    // second lookup may carry a connection id other than the one passed in. The refcount is left
    // to the caller.
    PeerInfo* record = FindPeerInfo(list, connectionId);
    if (!record)
        record = FindPeerInfo(list, peer, key);
    if (record)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Common::AddPeerInfo - Peer already present. ";
                AppendPeer(line, record->peerDescriptor);
                line << "(ConnectionId " << record->connectionId << ")(Refcount (" << record->refCount << ")";
            });
        return record;
    }
    record = NewObject<PeerInfo>(peer, key, connectionId);
    if (!record)
        return nullptr;
    // The conditional picks the link to fill: the old tail's next, or head when the list is empty.
    // It has to run before tail moves on to the new record.
    record->prev = list.tail;
    (list.tail ? list.tail->next : list.head) = record;
    list.tail = record;
    ++list.count;
    Trace(
        [&](Vorn::String& line)
        {
            line << "SessionManager_Common::AddPeerInfo - Adding peer info ";
            AppendPeer(line, record->peerDescriptor);
            line << "(ConnectionId " << connectionId << ")(Refcount (" << record->refCount << ")";
        });
    return record;
}

PeerInfo* SessionManager_Common::AddPeerInfo(PeerInfoList& list, PeerInfo* record) noexcept
{
    if (PeerInfo* present = FindPeerInfo(list, record->connectionId))
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager_Common::AddPeerInfo - Peer already present. ";
                AppendPeer(line, present->peerDescriptor);
                line << "(ConnectionId " << present->connectionId << ")(Refcount (" << present->refCount
                     << ")";
            });
        return record;
    }
    // A link left over from an earlier list would make later walks run on past the tail.
    record->next = nullptr;
    record->prev = list.tail;
    (list.tail ? list.tail->next : list.head) = record;
    list.tail = record;
    ++list.count;
    Trace(
        [&](Vorn::String& line)
        {
            line << "SessionManager_Common::AddPeerInfo - Adding peer info ";
            AppendPeer(line, record->peerDescriptor);
            line << "(ConnectionId " << record->connectionId << ")(Refcount (" << record->refCount << ")";
        });
    return record;
}

PeerInfo* SessionManager_Common::FindPeerInfo(const PeerInfoList& list, const PeerDescriptor& peer,
                                              const SecureKey& key) noexcept
{
    for (PeerInfo* walk = list.head; walk; walk = walk->next)
        if (walk->peerDescriptor.IsSamePeer(peer) && walk->secureKey == key)
            return walk;
    return nullptr;
}

PeerInfo* SessionManager_Common::FindPeerInfo(const PeerInfoList& list, U16 connectionId) noexcept
{
    for (PeerInfo* walk = list.head; walk; walk = walk->next)
        if (walk->connectionId == connectionId)
            return walk;
    return nullptr;
}

EResult SessionManager_Common::RemovePeerInfo(PeerInfoList& list, PeerInfo* record, bool destroy) noexcept
{
    // Membership is checked first, since unlinking a record of another list could rewrite this
    // list's head or tail and would make its count wrong.
    if (!record || !list.Contains(record))
    {
        Trace([&](Vorn::String& line)
              { line << "SessionManager_Common::RemovePeerInfo - Peer info not found."; });
        return EResult(EResult::Failed);
    }
    (record->prev ? record->prev->next : list.head) = record->next;
    (record->next ? record->next->prev : list.tail) = record->prev;
    record->prev = record->next = nullptr;
    --list.count;
    if (destroy)
        DeleteObject(record);
    return EResult(EResult::Ok);
}
} // namespace nimbral::sonvel::session
