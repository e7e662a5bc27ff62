/*
 * Keeps sessions under reference ids drawn from a pool, and counts how many holds they have on
 * shared peer records. An id leaves the pool when its session is created and returns only after
 * that session is destroyed. A peer record moves from the live list to the death row when its last
 * hold goes, with an expiry time that can be restarted while it waits there. The virtual event
 * functions here deliver nothing and destroy what they are given, so NotifyResult reaches a
 * requester only through an overriding Post.
 */
#include "nimbral/session/SessionManager.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"

namespace nimbral::sonvel::session
{
namespace
{
void AppendKeyAndId(Vorn::String& line, const SecureKey& key, U16 connectionId) noexcept
{
    line << key << "(ConnectionId " << connectionId << ")";
}
} // namespace

SessionManager::SessionManager(LogContext* log, const MillisecondClock& clock, SessionPeerLink& link,
                               U32 deathRowMs, U32 poolSize) noexcept
    : SessionManager_Common(log), mClock(clock), mLink(link), mDeathRowMs(deathRowMs), mPoolSize(poolSize)
{
}

// The first entry is fetched anew each round because DestroySession erases it. Virtual calls a
// session makes on the manager during this shutdown reach this class's own versions, since the
// derived part is already gone.
SessionManager::~SessionManager()
{
    while (!mSessions.IsEmpty())
        DestroySession(mSessions.begin()->first);
}

Session* SessionManager::CreateSession(S32 sessionRefId, const SessionDescriptor& descriptor) noexcept
{
    // For -1 this value is only a placeholder, which Take replaces with a free id.
    U32 id = U32(sessionRefId);
    if (sessionRefId == -1 && mSessionRefIds.Take(id).HasFailed())
        return nullptr;
    // Valid ids are 0 to 127. Other negative ids fail here too, since -2 becomes 4294967294 when
    // unsigned.
    if (id >= SESSION_REF_COUNT || mSessions.Contains(S32(id)))
        return nullptr;
    // A caller's id leaves the pool so that the pool never hands it out twice; the other ids
    // keep their order.
    if (sessionRefId != -1)
        mSessionRefIds.Remove(id);
    auto* session = NewObject<Session>(*this, id, descriptor, mPoolSize);
    if (!session)
    {
        // Returns the id in both cases, whether it came from the pool or from the caller, so a
        // failed creation does not use it up.
        mSessionRefIds.Return(id);
        return nullptr;
    }
    // Inserted only once the object exists, so the map holds no null and its walkers need no
    // check.
    mSessions.Insert(S32(id), session);
    return session;
}

EResult SessionManager::DestroySession(S32 sessionRefId) noexcept
{
    auto found = mSessions.Find(sessionRefId);
    if (found == mSessions.end())
        return EResult(EResult::Failed);
    Session* session = found->second;
    // Taken out of the map before Shutdown, so that a lookup made meanwhile cannot reach a session
    // that is going away.
    mSessions.Erase(found);
    session->Shutdown();
    DeleteObject(session);
    // Given back last, so the pool cannot hand the id to a new session while the old one still
    // exists.
    mSessionRefIds.Return(U32(sessionRefId));
    // Otherwise the current id could later name an unrelated session that reuses it.
    if (mCurrentSession == sessionRefId)
        mCurrentSession = -1;
    return EResult(EResult::Ok);
}

Session* SessionManager::FindSession(S32 sessionRefId) const noexcept
{
    auto found = mSessions.Find(sessionRefId);
    if (found != mSessions.end())
        return found->second;
    Trace([&](Vorn::String& line)
          { line << "Could not find session (SessionRefId " << sessionRefId << ")."; });
    return nullptr;
}

Session* SessionManager::FindSession(const ByteVectorMember& sessionId) const noexcept
{
    for (const auto& entry : mSessions)
        if (entry.second->GetSessionId() == sessionId)
            return entry.second;
    Trace(
        [&](Vorn::String& line)
        {
            line << "Could not find session ";
            AppendSessionId(line, sessionId);
            line << ".";
        });
    return nullptr;
}

// Looks among the live peers first, then on the death row. With two holds, the first drop leaves
// the record live with a count of 1, and the second moves it to the death row; both answer Ok.
EResult SessionManager::DropPeer(U16 connectionId, const PeerDescriptor& peer, const SecureKey& key) noexcept
{
    const bool byPeer = connectionId == InvalidConnectionId;
    PeerInfo* record = byPeer ? FindPeerInfo(mLivePeers, peer, key) : FindPeerInfo(mLivePeers, connectionId);
    if (!record)
        record = byPeer ? FindPeerInfo(mDeathRow, peer, key) : FindPeerInfo(mDeathRow, connectionId);
    if (!record)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager::DropPeer - Unknown Peer! ";
                AppendPeer(line, peer);
                AppendKeyAndId(line, key, connectionId);
            });
        return byPeer ? mLink.DropPeer(peer, key.value.Get()) : mLink.DropPeer(connectionId);
    }
    // The guard keeps a record already at zero, such as one waiting on the death row, from
    // counting below it.
    if (record->refCount > 0)
        --record->refCount;
    if (record->refCount > 0)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager::DropPeer - Refcount";
                AppendPeer(line, record->peerDescriptor);
                AppendKeyAndId(line, key, record->connectionId);
                line << "(Refcount " << record->refCount << ")";
            });
        return EResult(EResult::Ok);
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "SessionManager::DropPeer - Deathrow ";
            AppendPeer(line, record->peerDescriptor);
            AppendKeyAndId(line, key, record->connectionId);
            line << "(Refcount " << record->refCount << ")";
        });
    RemovePeerInfo(mLivePeers, record, false);
    // A record found here keeps its old expiry; dropping a peer again does not prolong its wait,
    // which is left to ExtendPeerDeathrow.
    if (mDeathRow.Contains(record))
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "SessionManager::DropPeer - Peer is already present in deathrow.";
                AppendPeer(line, record->peerDescriptor);
                AppendKeyAndId(line, key, record->connectionId);
            });
        return EResult(EResult::Failed);
    }
    // The sum may wrap: at 4294967000 with 5000 ms it gives 4704. Expiry must therefore be judged
    // by signed difference, not by plain comparison.
    record->deathRowExpiry = Now() + mDeathRowMs;
    AddPeerInfo(mDeathRow, record);
    return EResult(EResult::Ok);
}

EResult SessionManager::ExtendPeerDeathrow(const PeerDescriptor& peer, const SecureKey& key) noexcept
{
    PeerInfo* record = FindPeerInfo(mDeathRow, peer, key);
    if (!record)
        return EResult(EResult::Ok);
    // Counted from now, not added to the old time: at 12000 with 5000 ms, an expiry of 15000
    // becomes 17000. The hold count is left alone.
    const U32 expiry = Now() + mDeathRowMs;
    Trace(
        [&](Vorn::String& line)
        {
            line << "SessionManager::ExtendPeerDeathrow - Deathrow extended";
            AppendPeer(line, record->peerDescriptor);
            line << key << "(Old time " << record->deathRowExpiry << ")(New time " << expiry << ")";
        });
    record->deathRowExpiry = expiry;
    return EResult(EResult::Ok);
}

void SessionManager::NotifyInternalLeave(Session&, const char*, const NameId&) noexcept {}

// Ownership came with the call, so the event is destroyed here; posters such as
// Session::StartHostMigration do not free it.
void SessionManager::PostNetworkEvent(Event* event) noexcept
{
    Event::Destroy(event);
}

EResult SessionManager::Post(S32, Event* event, S32) noexcept
{
    Event::Destroy(event);
    return EResult(EResult::Failed);
}

EResult SessionManager::PostToMain(S32 handlerId, Event* event) noexcept
{
    return Post(handlerId, event, 1);
}

void SessionManager::NotifyObservers(Event* event) noexcept
{
    Event::Destroy(event);
}

void SessionManager::SetSessionTime(U32, U32) noexcept {}

U32 SessionManager::GetSessionTimeMs(U32) noexcept
{
    return Now();
}

void SessionManager::NotifyResult(S32 sessionRefId, const EResult& result, S32 requester, U64 cookie) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[E_OUT]] (SRefId " << sessionRefId << ") session::ResultEvent (Result "
                 << EResult::NameOf(result.GetCode()) << ")(Cookie " << cookie << ")";
        });
    // Tested after the trace, so that results nobody waits for still appear in the log.
    if (requester == -1)
        return;
    if (auto* answer = NewObject<ResultEvent>(result, cookie))
    {
        answer->sessionRefId = sessionRefId;
        // Post takes the event over even when it fails, so the answer must not be touched
        // afterwards.
        Post(requester, answer, 1);
    }
}
} // namespace nimbral::sonvel::session
