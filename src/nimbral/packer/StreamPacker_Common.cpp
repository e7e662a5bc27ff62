/*
 * Keeps the sessions and their peer streams as linked lists, with one free list for session
 * entries and one for streams. AddSession comes before InsertPeerStream, which places a stream so
 * that its session's run stays unbroken; lookups and removals rely on that run. Removal resets
 * records and moves them to the free lists, and FreeAll, at teardown or destruction, is what
 * deletes them.
 */
#include "nimbral/packer/StreamPacker_Common.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral::sonvel
{
void PeerStream::Reset() noexcept
{
    window.Clear();
    flags = FLAG_OPEN;
    next = previous = nullptr;
    sessionRefId = sessionPeerId = remoteSessionRefId = -1;
    nextPassNumber = 0;
    lastReservationMs = 0;
    reserved = false;
    connectionId = NO_CONNECTION;
    secureKey = 0;
    // The owners are borrowed pointers: they are forgotten here, not deleted.
    for (StreamContent*& owner : owners)
        owner = nullptr;
}

StreamPacker_Common::StreamPacker_Common() noexcept
{
    mStatistics.SetRegulator(&mRegulator);
    mRegulator.SetPackingStatistics(&mStatistics);
}

StreamPacker_Common::~StreamPacker_Common()
{
    // FreeAll sees just the free lists, so the live sessions must be moved there first.
    RemoveAllSessions();
    FreeAll();
}

EResult StreamPacker_Common::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    // Missing or foreign parameters are no error: the log, engine parameters and values are left
    // as they were and start-up goes on.
    if (params && IsA<StreamPackerCommonStartupParams>(*params))
    {
        const auto& startup = static_cast<const StreamPackerCommonStartupParams&>(*params);
        mRegulator.SetLog(startup.log);
        mRegulator.SetStartUpParam(startup.engineParameters);
        mValues[0] = startup.firstValue;
        mValues[1] = startup.secondValue;
    }
    mStatistics.StartUp();
    return mRegulator.StartUp();
}

EResult StreamPacker_Common::OnShutdown() noexcept
{
    mValues[0] = mValues[1] = -1;
    mRegulator.Shutdown();
    mStatistics.Shutdown();
    return EResult::Ok;
}

EResult StreamPacker_Common::OnTeardown() noexcept
{
    RemoveAllSessions();
    FreeAll();
    return EResult::Ok;
}

void StreamPacker_Common::FreeAll() noexcept
{
    while (SessionEntry* entry = mFreeSessions)
    {
        mFreeSessions = entry->next;
        DeleteObject(entry);
    }
    while (PeerStream* stream = mFreeStreams)
    {
        mFreeStreams = stream->next;
        // Reset clears next, so the list head has to move on before this.
        stream->Reset();
        DeleteObject(stream);
    }
}

SessionEntry* StreamPacker_Common::AddSession(S32 sessionRefId) noexcept
{
    SessionEntry* entry = mFreeSessions;
    if (entry)
        mFreeSessions = entry->next;
    else if (!(entry = NewObject<SessionEntry>()))
        return nullptr;
    entry->next = nullptr;
    entry->sessionRefId = sessionRefId;
    entry->first = nullptr;
    entry->count = 0;
    // Walks to the last link, so entries keep the order they were added in. No check is made for
    // an entry with the same id; FindSession would return the older one.
    SessionEntry** end = &mSessions;
    while (*end)
        end = &(*end)->next;
    *end = entry;
    ++mSessionCount;
    return entry;
}

SessionEntry* StreamPacker_Common::FindSession(S32 sessionRefId) const noexcept
{
    for (SessionEntry* entry = mSessions; entry; entry = entry->next)
        if (entry->sessionRefId == sessionRefId)
            return entry;
    return nullptr;
}

void StreamPacker_Common::RemoveSession(S32 sessionRefId) noexcept
{
    for (SessionEntry** link = &mSessions; *link; link = &(*link)->next)
    {
        SessionEntry* entry = *link;
        if (entry->sessionRefId != sessionRefId)
            continue;
        // RemovePeerStream moves first along and sets it to null after the session's last stream,
        // which ends this loop.
        while (entry->first)
            RemovePeerStream(*entry, *entry->first);
        *link = entry->next;
        entry->sessionRefId = -1;
        entry->count = 0;
        entry->next = mFreeSessions;
        mFreeSessions = entry;
        if (mSessionCount != 0)
            --mSessionCount;
        return;
    }
}

void StreamPacker_Common::RemoveAllSessions() noexcept
{
    // The head always matches its own id, so each call takes one entry off and the loop ends.
    while (mSessions)
        RemoveSession(mSessions->sessionRefId);
}

PeerStream* StreamPacker_Common::TakePeerStream() noexcept
{
    PeerStream* stream = mFreeStreams;
    if (stream)
    {
        mFreeStreams = stream->next;
        stream->next = nullptr;
        return stream;
    }
    return NewObject<PeerStream>();
}

void StreamPacker_Common::InsertPeerStream(SessionEntry& session, PeerStream& stream) noexcept
{
    // Steps count - 1 times from the first stream to the session's last. With streams a1, a2 of
    // one session and b1 of the next, a new a3 lands between a2 and b1.
    PeerStream* after = session.first;
    for (U32 i = 1; after && i < session.count; ++i)
        after = after->next;
    if (!after)
        after = mTail;
    stream.previous = after;
    // Without a stream to follow, the list is empty and mHead is null too.
    stream.next = after ? after->next : mHead;
    if (stream.next)
        stream.next->previous = &stream;
    else
        mTail = &stream;
    if (after)
        after->next = &stream;
    else
        mHead = &stream;
    if (!session.first)
        session.first = &stream;
    ++session.count;
    ++mPeerStreamCount;
}

void StreamPacker_Common::RemovePeerStream(SessionEntry& session, PeerStream& stream) noexcept
{
    // Must run before the unlinking and Reset, which clear next and the id. A following stream of
    // another session means this one was the last.
    if (session.first == &stream)
        session.first =
            stream.next && stream.next->sessionRefId == session.sessionRefId ? stream.next : nullptr;
    if (stream.previous)
        stream.previous->next = stream.next;
    else
        mHead = stream.next;
    if (stream.next)
        stream.next->previous = stream.previous;
    else
        mTail = stream.previous;
    if (session.count != 0)
        --session.count;
    if (mPeerStreamCount != 0)
        --mPeerStreamCount;
    stream.Reset();
    stream.next = mFreeStreams;
    mFreeStreams = &stream;
}

PeerStream* StreamPacker_Common::FindPeerStream(S32 sessionRefId, S32 sessionPeerId) const noexcept
{
    const SessionEntry* session = FindSession(sessionRefId);
    if (!session)
        return nullptr;
    PeerStream* stream = session->first;
    // The count bounds the walk, because next runs on into the following session's streams.
    for (U32 i = 0; stream && i < session->count; ++i, stream = stream->next)
        if (stream->sessionPeerId == sessionPeerId)
            return stream;
    return nullptr;
}

U32 StreamPacker_Common::GetFreePeerStreamCount() const noexcept
{
    U32 count = 0;
    for (const PeerStream* stream = mFreeStreams; stream; stream = stream->next)
        ++count;
    return count;
}
} // namespace nimbral::sonvel
