/*
 * Builds, collects and frees the parts of one session table version. On the host, Build replaces
 * the list with a new version; on a receiver, AddPart copies incoming parts until there are as
 * many as the first one announces. Both hand their parts to Add, which makes the list their owner.
 * Clear empties the list but leaves mBuiltVersion alone, so versions keep growing across rebuilds.
 */
#include "nimbral/session/SessionTableParts.hpp"

namespace nimbral::sonvel::session
{
// A part that the list cannot take is destroyed at once, so the caller must not use the pointer
// after this call.
void SessionTableParts::Add(SessionTableMessage* part) noexcept
{
    if (part && !mParts.PushBack(part))
        mFactory.Destroy(part);
}

bool SessionTableParts::IsComplete() const noexcept
{
    return !mParts.IsEmpty() && mParts.Count() == mParts[0]->partCount.Get();
}

U32 SessionTableParts::GetVersion() const noexcept
{
    return IsComplete() ? mParts[0]->version.Get() : NO_VERSION;
}

U32 SessionTableParts::Build(const SessionPeerMap& peers) noexcept
{
    Clear();
    ++mBuiltVersion;
    const auto listed = [](const SessionPeer& peer)
    {
        return peer.sessionStatus == ESessionStatus_JoinAccept ||
               peer.sessionStatus == ESessionStatus_Joining || peer.sessionStatus == ESessionStatus_Connected;
    };
    U32 count = 0;
    for (const auto& entry : peers)
        count += listed(*entry.second) ? 1 : 0;
    // Rounds up for two entries to a part: 5 listed peers give (5 + 1) / 2 = 3 parts with 2, 2 and
    // 1 entries, and no listed peer gives 0 parts.
    const U32 partCount = (count + 1) / SessionTableMessage::ENTRIES_PER_PART;
    auto next = peers.begin();
    for (U32 index = 0; index < partCount; ++index)
    {
        auto* part =
            static_cast<SessionTableMessage*>(mFactory.Create(GetFactoryTypeId<SessionTableMessage>()));
        if (!part)
            break;
        part->version.Set(mBuiltVersion);
        part->partCount.Set(partCount);
        part->part.Set(index);
        const U32 entries = index + 1 < partCount
                                ? SessionTableMessage::ENTRIES_PER_PART
                                : count - SessionTableMessage::ENTRIES_PER_PART * (partCount - 1);
        part->entries.Resize(entries);
        // next carries on from part to part, so each listed peer is written once; filled moves
        // only for listed peers.
        for (U32 filled = 0; filled < entries && next != peers.end(); ++next)
        {
            const SessionPeer& peer = *next->second;
            if (!listed(peer))
                continue;
            SessionTableEntry& entry = part->entries[filled++].Get();
            entry.peerId.Set(U32(peer.peerId));
            entry.joinTime.Set(peer.joinTime);
            entry.peerDescriptor.Set(peer.peerDescriptor);
            entry.peerSessionRefId.Set(U32(peer.peerSessionRefId));
        }
        Add(part);
    }
    return mBuiltVersion;
}

bool SessionTableParts::AddPart(const SessionTableMessage& part) noexcept
{
    const U32 version = part.version.Get();
    if (!mParts.IsEmpty())
    {
        const U32 held = mParts[0]->version.Get();
        if (held != NO_VERSION && version < held)
            return false;
        // A part of the version already held falls through and joins the others.
        if (version != NO_VERSION && version > held)
            Clear();
    }
    auto* copy = static_cast<SessionTableMessage*>(mFactory.Create(GetFactoryTypeId<SessionTableMessage>()));
    if (!copy)
        return false;
    copy->AssignFrom(part);
    Add(copy);
    return true;
}

void SessionTableParts::Clear() noexcept
{
    for (SessionTableMessage* part : mParts)
        mFactory.Destroy(part);
    mParts.FreeStorage();
}
} // namespace nimbral::sonvel::session
