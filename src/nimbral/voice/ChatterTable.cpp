/*
 * Keeps the voice chat participants of this machine and its peers, and works out who may hear
 * whom. ChatterTable owns the Chatter objects and the session records; each Chatter owns its
 * session chatters and its Relations to other chatters. Relations are added on both sides of a
 * pair, and only where at least one side is local. Changes of mute, gain and active session pass
 * through EvaluatePaths to the voice engine and then to the event sink. Local chatters join
 * sessions only once the engine has taken them, while remote ones come and go with peers' notices.
 */
#include "nimbral/voice/ChatterTable.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"

namespace nimbral::sonvel::voice
{
namespace out = voicechat::outEvent;

namespace
{
// An id is one of these bases joined with a 16-bit count. Bit 0x20000 is set only in the local
// base, which is how the Chatter constructor tells the kinds apart: 0x30002 is local, 0x10002 is
// remote. The table keys chatters by the low 16 bits alone, so both kinds have to draw from one
// counter.
constexpr U32 LOCAL_ID = 0x30000;
constexpr U32 REMOTE_ID = 0x10000;

const char* Role(const Chatter& chatter) noexcept
{
    return chatter.IsLocal() ? "Master " : "Replica ";
}
} // namespace

// Both mute bits start set, so no path is open until they are cleared. Whether the chatter is
// local is read from the id here and kept as a flag. Initialize has to succeed before the chatter
// is used, as the descriptor is still missing.
Chatter::Chatter(ChatterTable& table, U32 chatterRefId, U8 controllerIndex) noexcept
    : mTable(table), mId(chatterRefId), mControllerIndex(controllerIndex),
      mFlags(U8(MIC_MUTED | SPEAKER_MUTED | ((chatterRefId & 0x20000) ? LOCAL : 0)))
{
}

// Frees this chatter's own session chatters and Relations without following a Relation's pointer
// to its partner. Partners may still point here, so while they live on,
// ChatterTable::RemoveChatterRelation has to run first. The table reference is used for the log
// line, so the table must outlive its chatters.
Chatter::~Chatter()
{
    for (auto& item : mSessions)
        DestroySessionChatter(item.second);
    mSessions.Clear();
    for (auto& item : mRelations)
        DeleteObject(item.second);
    mRelations.Clear();
    const U32 id = mId;
    const bool local = IsLocal();
    WriteLogLine(mTable.GetLog(), LogChannel(LOG_VOICE), LOG_INFO, [id, local](Vorn::String& line)
                 { line << "Chatter::~Chatter - Deleting " << (local ? "LOCAL " : "REMOTE ") << "ChatterRefId(" << id << ") "; });
}

void Chatter::Log(S32 level, const char* text) const noexcept
{
    const U32 id = mId;
    const char* role = Role(*this);
    WriteLogLine(mTable.GetLog(), LogChannel(LOG_VOICE), level, [text, id, role](Vorn::String& line)
                 { line << text << role << "ChatterRefId(" << id << ") "; });
}

// Does the part of the set-up that can fail, which a constructor could not report by a return
// value. On false the chatter still belongs to the caller, which deletes it.
bool Chatter::Initialize(const ChatterDescriptor& descriptor, const Vorn::String& name,
                         const Vorn::String& deviceText, U64 platformId) noexcept
{
    mName = name;
    mDeviceText = deviceText;
    mPlatformId = platformId;
    if (!IsA<ChatterDescriptor>(descriptor) || !mDescriptor.SetCopy(descriptor))
        return false;
    const U32 id = mId;
    const bool local = IsLocal();
    WriteLogLine(mTable.GetLog(), LogChannel(LOG_VOICE), LOG_INFO, [id, local](Vorn::String& line)
                 { line << "Chatter::Chatter - Creating " << (local ? "LOCAL " : "REMOTE ") << "ChatterRefId(" << id << ") "; });
    return true;
}

// The first handler stays for good: -1 means none, and a call made once one is set changes
// nothing.
void Chatter::SetEventHandler(S32 handlerRefId) noexcept
{
    if (mEventHandler != -1)
        return;
    mEventHandler = handlerRefId;
    if (IsLocal())
        return;
    // Replicas that have their object are activated now that someone listens; one that is ready
    // already reports at once.
    for (const auto& item : mSessions)
        item.second->ActivateObject();
    // One ready session is enough, because the event reports the chatter and not a single session.
    for (const auto& item : mSessions)
        if (item.second->IsReady())
        {
            SendChatterReady();
            break;
        }
}

bool Chatter::GetRelation(U32 otherId, bool& mute, F32& gain) const noexcept
{
    auto found = mRelations.Find(otherId);
    if (found == mRelations.End())
        return false;
    mute = found->second->mute;
    gain = found->second->gain;
    return true;
}

const Chatter::Relation* Chatter::FindRelation(const Chatter& other) const noexcept
{
    auto found = mRelations.Find(other.mId);
    return found != mRelations.End() ? found->second : nullptr;
}

// Adds this direction only; the table calls it on both chatters to make the pair. A second call
// for the same partner leaves the existing Relation, with its mute and gain, as it is.
void Chatter::AddChatterRelation(Chatter& other) noexcept
{
    if (mRelations.Contains(other.mId))
        return;
    Relation* relation = NewObject<Relation>();
    if (!relation)
        return;
    relation->other = &other;
    if (!mRelations.Insert(other.mId, relation).second)
    {
        DeleteObject(relation);
        return;
    }
    const U32 from = mId, to = other.mId;
    WriteLogLine(mTable.GetLog(), LogChannel(LOG_VOICE), LOG_INFO, [from, to](Vorn::String& line)
                 { line << "Chatter::AddChatterRelation from ChatterRefId(" << from << ") to ChatterRefId(" << to << ") "; });
}

// A Relation holds a plain pointer to its partner, so each partner has to drop its own before this
// chatter or the other one is deleted.
void Chatter::RemoveChatterRelation(Chatter& other) noexcept
{
    auto found = mRelations.Find(other.mId);
    if (found == mRelations.End())
        return;
    DeleteObject(found->second);
    mRelations.Erase(found);
    Log(LOG_INFO, "Chatter::RemoveChatterRelation from ");
}

// Joins a session as its owner. While the engine hasn't taken the chatter this does nothing and
// returns Ok; ChatterTable::ChatterAddedToEngine makes up for it later through AddKnownSessions. A
// session already held also gives Ok, so a repeated call changes nothing.
EResult Chatter::Addsession(const VoiceSessionRecord& session) noexcept
{
    if (!IsAddedToEngine() || mSessions.Contains(session.sessionRefId))
        return EResult::Ok;
    SessionChatterReplication* replication = mTable.GetReplication();
    auto* sessionChatter = NewObject<SessionChatter_Main>(*this, replication, session, mControllerIndex,
                                                          mPlatformId, mDeviceText);
    if (!sessionChatter)
        return EResult::Failed;
    if (!mSessions.Insert(session.sessionRefId, sessionChatter).second)
    {
        DeleteObject(sessionChatter);
        return EResult::Failed;
    }
    Log(LOG_INFO, "Chatter::Addsession - ");
    const ChatterDescriptor* descriptor = GetDescriptor();
    if (descriptor)
        sessionChatter->CreateObjectMaster(*descriptor, mName);
    // Without replication there is no creation result to wait for.
    if (!replication)
        SendChatterDiscovered();
    return EResult::Ok;
}

// Remote counterpart of Addsession: it wraps an object published by a peer instead of creating
// one. Without an object, replication is left out even if the table has it, and the discovery is
// announced at once. Here a session already held is an error, since two peers' objects can't share
// one entry.
EResult Chatter::SessionChatterDiscovered(S32 sessionRefId, S32 sessionPeerId, const Vorn::String& guid,
                                          const SessionChatterDescriptor* object) noexcept
{
    if (mSessions.Contains(sessionRefId))
    {
        Log(LOG_WARNING, "SessionChatter already exist, caused by a non unique ChatterDescriptor. ");
        return EResult::Failed;
    }
    SessionChatterReplication* replication = object ? mTable.GetReplication() : nullptr;
    auto* sessionChatter = NewObject<SessionChatter_Main>(*this, replication, sessionRefId, sessionPeerId, guid);
    if (!sessionChatter)
        return EResult::Failed;
    if (!mSessions.Insert(sessionRefId, sessionChatter).second)
    {
        DeleteObject(sessionChatter);
        return EResult::Failed;
    }
    Log(LOG_INFO, "Chatter::SessionChatterDiscovered - ");
    if (object)
        sessionChatter->CreateObjectReplica(*object);
    if (!replication)
        SendChatterDiscovered();
    return EResult::Ok;
}

// Trying the active session first only saves a search. The result is null when the chatter isn't
// in the session, and callers have to check for it.
SessionChatter_Main* Chatter::FindSessionChatter(S32 sessionRefId) const noexcept
{
    if (mActive && mActive->GetSessionRefId() == sessionRefId)
        return mActive;
    auto found = mSessions.Find(sessionRefId);
    return found != mSessions.End() ? found->second : nullptr;
}

void Chatter::SessionChatterReady(S32 sessionRefId) noexcept
{
    SessionChatter_Main* sessionChatter = FindSessionChatter(sessionRefId);
    if (!sessionChatter)
        return;
    sessionChatter->SetReady(true);
    SendChatterReady();
}

// The active pointer is cleared first so that FindSessionChatter can't return freed memory. The
// member DeleteObject then gives up the session chatter's object, and the free function of the
// same name destroys the session chatter itself. Removing the entry from mSessions is left to the
// caller.
void Chatter::DestroySessionChatter(SessionChatter_Main* sessionChatter) noexcept
{
    if (mActive == sessionChatter)
        mActive = nullptr;
    sessionChatter->DeleteObject();
    DeleteObject(sessionChatter);
}

// Session, peer and controller must all match, because one peer can have several chatters. With no
// match the answer is muted, so an unknown speaker isn't let through.
bool Chatter::GetRelationMuteForPeer(S32 sessionRefId, S32 sessionPeerId, U8 controllerIndex) const noexcept
{
    for (const auto& item : mRelations)
    {
        const Chatter& other = *item.second->other;
        if (other.mControllerIndex != controllerIndex)
            continue;
        const SessionChatter_Main* theirs = other.FindSessionChatter(sessionRefId);
        if (theirs && theirs->GetSessionPeerId() == sessionPeerId)
            return item.second->mute;
    }
    return true;
}

void Chatter::UpdateSessionGUID(S32 sessionRefId, const Vorn::String& guid) noexcept
{
    SessionChatter_Main* sessionChatter = FindSessionChatter(sessionRefId);
    if (!sessionChatter)
        return;
    Log(LOG_INFO, "Chatter::UpdateSessionGUID - ");
    sessionChatter->SetSessionGUID(guid);
}

void Chatter::BroadcastLocalState() noexcept
{
    for (const auto& item : mSessions)
        item.second->SendLocalMessage();
}

// The second argument does two jobs: it is returned when the session isn't held, and its sign
// picks the log text. A negative code logs as SessionChatterGone, any other as RemoveSession.
EResult Chatter::LoseSession(S32 sessionRefId, EResult missing) noexcept
{
    auto found = mSessions.Find(sessionRefId);
    if (found == mSessions.End())
    {
        Log(LOG_INFO, missing.GetCode() < 0 ? "Chatter::SessionChatterGone - not found. "
                                            : "Chatter::RemoveSession - not found. ");
        return missing;
    }
    // Leaving the active session has to come before the erase, as SetActiveSession still reads the
    // old session's ids to post the leave event and unlink the engine.
    if (found->second == mActive)
        SetActiveSession(Vorn::String());
    SessionChatter_Main* sessionChatter = found->second;
    mSessions.Erase(found);
    DestroySessionChatter(sessionChatter);
    Log(LOG_INFO, missing.GetCode() < 0 ? "Chatter::SessionChatterGone - " : "Chatter::RemoveSession - ");
    // With its last session the chatter is gone for listeners. Clearing the sent flags lets a
    // later session announce it again as discovered and ready.
    if (mSessions.IsEmpty())
    {
        if (mEventHandler != -1)
        {
            out::ChatterGone gone;
            gone.chatterId = mId;
            gone.descriptor.SetCopyOf(mDescriptor.Get());
            Post(gone);
        }
        mFlags &= U8(~(DISCOVERED_SENT | READY_SENT));
    }
    return EResult::Ok;
}

// Drops all sessions at once without passing through SetActiveSession, so no leave event is
// posted. A gone event goes out only if the chatter had been reported ready and the caller didn't
// ask for silence. The flags are cleared last because that test needs their old value.
void Chatter::RemoveAllSessions(bool silent) noexcept
{
    for (auto& item : mSessions)
        DestroySessionChatter(item.second);
    mSessions.Clear();
    mActive = nullptr;
    Log(LOG_INFO, "Chatter::RemoveAllSessions -");
    if ((mFlags & READY_SENT) && !silent)
    {
        out::ChatterGone gone;
        gone.chatterId = mId;
        gone.descriptor.SetCopyOf(mDescriptor.Get());
        Post(gone);
    }
    mFlags &= U8(~(DISCOVERED_SENT | READY_SENT));
}

// Makes the session with this guid the active one; an empty guid means none. The order matters:
// the leave event comes first, then the sessions are marked again, peers are told, the engine
// drops the old link before making the new one, and the enter event closes the change. After a
// plain leave that last event carries session -1.
EResult Chatter::SetActiveSession(const Vorn::String& guid) noexcept
{
    if ((!mActive && guid.IsEmpty()) || (mActive && mActive->GetSessionGUID() == guid))
    {
        Log(LOG_INFO, "Chatter::SetActiveSession - not changed. ");
        return EResult::Ok;
    }
    SessionChatter_Main* old = mActive;
    const S32 oldRefId = old ? old->GetSessionRefId() : -1;
    const S32 oldPeerId = old ? old->GetSessionPeerId() : -1;
    if (old && mEventHandler != -1)
    {
        out::ChatterLeaveSession leave;
        leave.chatterId = mId;
        leave.sessionRefId = oldRefId;
        Post(leave);
    }
    mActive = nullptr;
    for (auto& item : mSessions)
    {
        // The empty guid is tested by itself because a session whose own guid is still empty would
        // otherwise match a request to leave.
        const bool active = !guid.IsEmpty() && item.second->GetSessionGUID() == guid;
        item.second->SetActive(active);
        if (active)
            mActive = item.second;
    }
    const S32 newRefId = mActive ? mActive->GetSessionRefId() : -1;
    const S32 newPeerId = mActive ? mActive->GetSessionPeerId() : -1;
    Log(LOG_INFO, "Chatter::SetActiveSession - ");
    if (IsLocal())
    {
        const Vorn::String activeGuid = mActive ? mActive->GetSessionGUID() : Vorn::String();
        for (auto& item : mSessions)
            item.second->SendActiveSessionMessage(activeGuid);
    }
    VoiceEngineRequests& engine = mTable.GetEngine();
    if (oldRefId != -1)
        engine.UnlinkChatter(oldRefId, oldPeerId, mControllerIndex);
    if (newRefId != -1)
        engine.LinkChatter(S32(mId), newRefId, newPeerId, mControllerIndex);
    // Paths are open only in a common active session, so they are worked out again when the
    // chatter goes from no session to one or back. On leaving this happens before the packet
    // handler is deselected, on entering only after the new one is selected.
    const bool leaving = oldRefId != -1 && guid.IsEmpty();
    const bool entering = oldRefId == -1 && !guid.IsEmpty();
    auto reevaluate = [this]
    {
        if (IsLocal())
            UpdateAllRelations();
        else
            for (auto& item : mRelations)
                if (item.second->other->IsLocal())
                    UpdateOneMuteRelation(*item.second->other);
    };
    if (leaving)
        reevaluate();
    engine.SelectActiveVoicePacketHandler(S32(mId), newRefId, newPeerId);
    if (entering)
        reevaluate();
    if (mEventHandler != -1)
    {
        out::ChatterEnterSession enter;
        enter.chatterId = mId;
        enter.sessionRefId = newRefId;
        Post(enter);
    }
    return EResult::Ok;
}

// An unchanged value ends here, so engine, peers and handler hear only of real changes. A local
// chatter tells its peers and its handler and refreshes every path; for a remote one only the
// paths to local chatters are affected.
EResult Chatter::SetMuteBit(U8 bit, bool mute, const char* operation) noexcept
{
    if (bool(mFlags & bit) == mute)
    {
        Log(LOG_INFO, operation);
        return EResult::Ok;
    }
    // The flag is written before anything is sent, as EvaluatePaths reads it. The casts are needed
    // because the bit operators widen U8 to int.
    mFlags = mute ? U8(mFlags | bit) : U8(mFlags & ~bit);
    Log(LOG_INFO, operation);
    if (IsLocal())
    {
        BroadcastLocalState();
        UpdateAllRelations();
        if (mEventHandler != -1)
        {
            out::LocalChatterMuted muted;
            muted.chatterId = mId;
            muted.micMuted = IsMicMuted();
            muted.speakerMuted = IsSpeakerMuted();
            Post(muted);
        }
    }
    else
        for (auto& item : mRelations)
            if (item.second->other->IsLocal())
                UpdateOneMuteRelation(*item.second->other);
    return EResult::Ok;
}

EResult Chatter::SetHeadsetConnected(bool connected) noexcept
{
    if (bool(mFlags & HEADSET) == connected)
    {
        Log(LOG_INFO, "Chatter::SetHeadsetConnected - is already ");
        return EResult::Ok;
    }
    mFlags = connected ? U8(mFlags | HEADSET) : U8(mFlags & ~HEADSET);
    Log(LOG_INFO, "Chatter::SetHeadsetConnected - HeadsetConnected(");
    if (IsLocal())
        BroadcastLocalState();
    // Until the chatter has been reported ready nothing is posted here; the ready event carries
    // the headset state itself.
    if ((mFlags & READY_SENT) && mEventHandler != -1)
    {
        out::HeadsetConnected event;
        event.chatterId = mId;
        event.connected = connected;
        Post(event);
    }
    return EResult::Ok;
}

// Unlike mute and headset changes, talking isn't sent to peers from here. Only this chatter's own
// handler is told, and only once the ready event has gone out.
EResult Chatter::SetTalking(bool talking) noexcept
{
    if (bool(mFlags & TALKING) == talking)
        return EResult::Ok;
    mFlags = talking ? U8(mFlags | TALKING) : U8(mFlags & ~TALKING);
    Log(LOG_INFO, "Chatter::SetTalking - IsTalking(");
    if ((mFlags & READY_SENT) && mEventHandler != -1)
    {
        out::ChatterTalking event;
        event.chatterId = mId;
        event.talking = talking;
        Post(event);
    }
    return EResult::Ok;
}

// The mute is stored on this side only, yet it closes both directions, because EvaluatePaths looks
// at both Relations. If both chatters are local, each has its own engine settings and both are
// refreshed. A missing Relation is logged and gives Ok, whereas SetRelationGain returns Failed for
// it.
EResult Chatter::MuteRelation(Chatter& other, bool mute) noexcept
{
    auto found = mRelations.Find(other.mId);
    if (found == mRelations.End())
    {
        Log(LOG_INFO, "Chatter::MuteRelation is missing. ");
        return EResult::Ok;
    }
    found->second->mute = mute;
    Log(LOG_INFO, mute ? "Chatter::MuteRelation turn to mute " : "Chatter::MuteRelation turn to unmute ");
    UpdateOneMuteRelation(other);
    if (other.IsLocal())
        other.UpdateOneMuteRelation(*this);
    else if (IsLocal())
        // The other's owner learns the mute through this chatter's object in each shared session.
        for (const auto& item : mSessions)
            if (const SessionChatter_Main* theirs = other.FindSessionChatter(item.first))
                item.second->SendRelationMessage(theirs->GetSessionPeerId(), other.mControllerIndex, mute);
    return EResult::Ok;
}

// Names the other side by descriptor because ids come from each machine's own counter and mean
// nothing elsewhere. A descriptor that matches no local chatter is passed over with Ok. Unlike
// MuteRelation this sends no relation message, so the change isn't passed on again.
EResult Chatter::UpdateChatterRelation(const ChatterDescriptor& localDescriptor, bool mute) noexcept
{
    Chatter* local = mTable.FindLocalChatterByDescriptor(localDescriptor);
    if (!local)
        return EResult::Ok;
    auto found = mRelations.Find(local->mId);
    if (found == mRelations.End())
    {
        Log(LOG_INFO, "Chatter::UpdateChatterRelation is missing. ");
        return EResult::Ok;
    }
    found->second->mute = mute;
    Log(LOG_INFO, mute ? "Chatter::UpdateChatterRelation is now muted " : "Chatter::UpdateChatterRelation is now unmuted ");
    UpdateOneMuteRelation(*local);
    return EResult::Ok;
}

// A gain of 0 or less counts as a closed path in EvaluatePaths, but for one direction only: this
// chatter stops hearing the other and can still be heard by it.
EResult Chatter::SetRelationGain(Chatter& other, F32 gain) noexcept
{
    auto found = mRelations.Find(other.mId);
    if (found == mRelations.End())
    {
        Log(LOG_INFO, "Chatter::SetRelationGain is missing. ");
        return EResult::Failed;
    }
    found->second->gain = gain;
    Log(LOG_INFO, "Chatter::SetRelationGain is set to ");
    UpdateOneMuteRelation(other);
    return EResult::Ok;
}

// Being in the same session isn't enough; it has to be the active one on both sides.
bool Chatter::HasCommonActiveSession(const Chatter& other) const noexcept
{
    for (const auto& item : mSessions)
    {
        if (!item.second->IsActive())
            continue;
        auto theirs = other.mSessions.Find(item.first);
        if (theirs != other.mSessions.End() && theirs->second->IsActive())
            return true;
    }
    return false;
}

// Works out both directions as this chatter sees them: its microphone towards the other, and the
// other's voice in its speaker. A missing Relation counts as unmuted with gain 1. Say both share
// an active session and nothing is muted: a gain of 0 on this side makes speakerMuted true and
// leaves micMuted false. A mute on either side makes both true.
void Chatter::EvaluatePaths(const Chatter& other, bool& micMuted, bool& speakerMuted) const noexcept
{
    const Relation* mine = FindRelation(other);
    const Relation* theirs = other.FindRelation(*this);
    const bool mineMute = mine && mine->mute;
    const F32 mineGain = mine ? mine->gain : 1.0f;
    const bool theirsMute = theirs && theirs->mute;
    const F32 theirsGain = theirs ? theirs->gain : 1.0f;
    const bool common = HasCommonActiveSession(other);
    micMuted = IsMicMuted() || mineMute || theirsMute || theirsGain <= 0.0f || other.IsSpeakerMuted() || !common;
    speakerMuted =
        IsSpeakerMuted() || mineGain <= 0.0f || mineMute || theirsMute || other.IsMicMuted() || !common;
}

// Tells the engine the state of one pair and posts it to this chatter's own handler. The engine
// call takes the local chatter first, so one of the two has to be local; for two remote ones
// nothing is sent.
void Chatter::UpdateOneMuteRelation(Chatter& other) noexcept
{
    bool mic = true, speaker = true;
    EvaluatePaths(other, mic, speaker);
    const Relation* mine = FindRelation(other);
    const Relation* theirs = other.FindRelation(*this);
    Log(LOG_INFO, "Chatter::UpdateOneMuteRelation - ");
    out::RelationMuted event;
    if (IsLocal())
    {
        mTable.GetEngine().EnableCommunicationWithChatter(S32(mId), S32(other.mId), !mic, !speaker,
                                                          mine ? mine->gain : 1.0f);
        event.chatterId = other.mId;
        event.localChatterId = mId;
        event.remoteToLocalMuted = speaker;
        event.localToRemoteMuted = mic;
    }
    else
    {
        if (!other.IsLocal())
            return;
        // Seen from the remote side the directions turn round: its microphone path is what the
        // local chatter hears. So speaker and mic change places, and the gain is taken from the
        // local chatter's Relation.
        mTable.GetEngine().EnableCommunicationWithChatter(S32(other.mId), S32(mId), !speaker, !mic,
                                                          theirs ? theirs->gain : 1.0f);
        event.chatterId = mId;
        event.localChatterId = other.mId;
        event.remoteToLocalMuted = mic;
        event.localToRemoteMuted = speaker;
    }
    if (mEventHandler != -1)
        Post(event);
}

// A local partner has engine settings of its own and needs a second call from its side. For a
// remote partner that call would only repeat the same local-first request.
void Chatter::UpdateAllRelations() noexcept
{
    for (auto& item : mRelations)
    {
        Chatter& other = *item.second->other;
        UpdateOneMuteRelation(other);
        if (other.IsLocal())
            other.UpdateOneMuteRelation(*this);
    }
}

// Goes to the table's discovery handler, since the table gives a remote chatter no event handler
// of its own when it is found. A local chatter sets the flag but posts nothing; its creator
// already has the id.
void Chatter::SendChatterDiscovered() noexcept
{
    if (mFlags & DISCOVERED_SENT)
        return;
    mFlags |= DISCOVERED_SENT;
    if (IsLocal())
        return;
    out::ChatterDiscovered event;
    event.chatterId = mId;
    event.descriptor.SetCopyOf(mDescriptor.Get());
    Post(event, true);
}

// Runs once until the chatter loses its last session and the flags are reset. A local chatter
// reports its own mute bits, a remote one the state of its paths to local chatters.
void Chatter::SendChatterReady() noexcept
{
    if (mFlags & READY_SENT)
        return;
    mFlags |= READY_SENT;
    out::ChatterReady event;
    event.chatterId = mId;
    event.descriptor.SetCopyOf(mDescriptor.Get());
    event.headsetConnected = (mFlags & HEADSET) != 0;
    event.isLocal = IsLocal();
    if (IsLocal())
    {
        event.micMuted = IsMicMuted();
        event.speakerMuted = IsSpeakerMuted();
    }
    else
    {
        // Starting from true, a remote chatter with no local partner is reported as muted both
        // ways.
        bool mic = true, speaker = true;
        for (const auto& item : mRelations)
            if (item.second->other->IsLocal())
                EvaluatePaths(*item.second->other, mic, speaker);
        event.micMuted = mic;
        event.speakerMuted = speaker;
    }
    if (mEventHandler != -1)
        Post(event);
}

// Handler -1 means nobody is listening, and the event is dropped without a log line.
void Chatter::Post(Event& event, bool toDiscoveryHandler) noexcept
{
    const S32 handler = toDiscoveryHandler ? mTable.GetDiscoveryHandler() : mEventHandler;
    if (handler == -1)
        return;
    const char* name = event.GetType().GetName();
    const U32 id = mId;
    WriteLogLine(mTable.GetLog(), LogChannel(LOG_VOICE), LOG_INFO, [name, id](Vorn::String& line)
                 { line << name << " sent for ChatterRefId(" << id << ") "; });
    mTable.GetEvents().PostChatterOutEvent(handler, event);
}

// ---------------------------------------------------------------------------------------------

Chatter* ChatterTable::NewChatter(U32 chatterRefId, U8 controllerIndex) noexcept
{
    // May be null. The new chatter belongs to the caller until it is inserted in mChatters.
    return NewObject<Chatter>(*this, chatterRefId, controllerIndex);
}

// Allows one local chatter per controller. The id is written to the caller's variable only on
// success, so it must not be read after Failed.
EResult ChatterTable::CreateLocalChatter(U32& chatterRefId, const ChatterDescriptor& descriptor,
                                         const Vorn::String& name, U8 controllerIndex,
                                         const Vorn::String& captureDevice, const Vorn::String& playbackDevice,
                                         S32 eventHandler) noexcept
{
    for (const auto& item : mChatters)
        if (item.second->IsLocal() && item.second->GetControllerIndex() == controllerIndex)
            return EResult::Failed;
    WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                 [](Vorn::String& line) { line << "ChatterTable::CreateLocalChatter"; });
    // A count of 5 gives id 0x30005 and key 5. After 65536 chatters the count starts again, and
    // the insert below fails if that key is still in use.
    const U32 id = LOCAL_ID | (mCounter++ & 0xFFFF);
    Chatter* chatter = NewChatter(id, controllerIndex);
    if (!chatter)
        return EResult::Failed;
    if (!chatter->Initialize(descriptor, name, captureDevice, 0) || !mChatters.Insert(U16(id), chatter).second)
    {
        DeleteObject(chatter);
        return EResult::Failed;
    }
    chatter->SetEventHandler(eventHandler);
    // Relations are made before the engine is asked. Sessions aren't joined here: that waits for
    // ChatterAddedToEngine. The capture device is passed a second time as the device text, where a
    // remote chatter passes the text it was found with.
    AddChatterRelation(*chatter);
    mEngine.AddChatter(S32(id), true, controllerIndex, chatter->GetPlatformId(), captureDevice, playbackDevice,
                       captureDevice);
    chatterRefId = id;
    return EResult::Ok;
}

// Partners drop their pointers to the chatter first, then its sessions end with a gone event if it
// had been reported ready. The engine is asked to remove only a chatter it has taken. The chatter
// is deleted last, as the steps before still read its id.
EResult ChatterTable::DeleteLocalChatter(U32 chatterRefId) noexcept
{
    Chatter* chatter = FindChatter(chatterRefId);
    if (!chatter || !chatter->IsLocal())
        return EResult::Failed;
    RemoveChatterRelation(*chatter);
    chatter->RemoveAllSessions(false);
    if (chatter->IsAddedToEngine())
        mEngine.RemoveChatter(S32(chatter->GetId()));
    mChatters.EraseKey(U16(chatter->GetId()));
    DeleteObject(chatter);
    return EResult::Ok;
}

// A local chatter now joins the sessions that were added while the engine was still busy with it.
void ChatterTable::ChatterAddedToEngine(Chatter& chatter) noexcept
{
    chatter.SetAddedToEngine();
    if (chatter.IsLocal())
        AddKnownSessions(chatter);
}

EResult ChatterTable::AddSession(const VoiceSessionRecord& session) noexcept
{
    const S32 refId = session.sessionRefId;
    WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [refId](Vorn::String& line)
                 { line << "ChatterTable::AddSession - SessionRefId(" << refId << ")"; });
    // An insert would refuse a key that exists, so the old record goes first and the new one
    // replaces it. Local chatters already in the session keep their session chatter.
    mSessions.EraseKey(refId);
    if (!mSessions.Insert(refId, session).second)
        return EResult::Failed;
    for (const auto& item : mChatters)
        if (item.second->IsLocal())
            item.second->Addsession(session);
    return EResult::Ok;
}

void ChatterTable::AddKnownSessions(Chatter& chatter) noexcept
{
    for (const auto& item : mSessions)
        chatter.Addsession(item.second);
}

void ChatterTable::DestroyChatter(Chatter* chatter) noexcept
{
    RemoveChatterRelation(*chatter);
    mEngine.RemoveChatter(S32(chatter->GetId()));
    mChatters.EraseKey(U16(chatter->GetId()));
    DeleteObject(chatter);
}

EResult ChatterTable::RemoveSession(S32 sessionRefId) noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [sessionRefId](Vorn::String& line)
                 { line << "ChatterTable::RemoveSession - SessionRefId(" << sessionRefId << ")"; });
    // Remote chatters left without a session are collected first and destroyed after the loop,
    // because DestroyChatter erases from the map being walked. Local chatters stay, even with no
    // session left.
    Vorn::Vector<Chatter*> gone;
    for (const auto& item : mChatters)
    {
        item.second->RemoveSession(sessionRefId);
        if (!item.second->IsLocal() && item.second->GetSessionCount() == 0)
            gone.PushBack(item.second);
    }
    for (Chatter* chatter : gone)
        DestroyChatter(chatter);
    mSessions.EraseKey(sessionRefId);
    return EResult::Ok;
}

void ChatterTable::RemoveAllSessions() noexcept
{
    if (mSessions.IsEmpty())
        return;
    WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                 [](Vorn::String& line) { line << "ChatterTable::RemoveAllSessions"; });
    for (const auto& item : mChatters)
        item.second->RemoveAllSessions(true);
    mSessions.Clear();
}

EResult ChatterTable::SessionChatterDiscovered(S32 sessionRefId, S32 sessionPeerId, const DiscoveredChatter& found,
                                               const Vorn::String& guid) noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [sessionRefId](Vorn::String& line)
                 { line << "ChatterTable::SessionChatterDiscovered - SessionRefId(" << sessionRefId << ")"; });
    if (!found.descriptor || found.controllerIndex > 3)
        return EResult::Failed;
    // The search by descriptor lets one player have one chatter across sessions: found in session
    // 6 and then in session 7, it gets a second session chatter and no second id.
    Chatter* chatter = FindChatterByDescriptor(*found.descriptor);
    // A peer speaks only for its own chatters: one that names a chatter of this machine is refused.
    if (chatter && chatter->IsLocal())
    {
        WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_WARNING, [sessionRefId, sessionPeerId](Vorn::String& line)
                     {
                         line << "ChatterTable::SessionChatterDiscovered - SessionRefId(" << sessionRefId
                              << ") SessionPeerId(" << sessionPeerId << ") names a local chatter: refused.";
                     });
        return EResult::Failed;
    }
    if (!chatter)
    {
        const U32 id = REMOTE_ID | (mCounter++ & 0xFFFF);
        // Once the count has wrapped, the key may belong to a living chatter, so it is checked
        // before anything is created.
        if (mChatters.Contains(U16(id)))
            return EResult::Failed;
        chatter = NewChatter(id, found.controllerIndex);
        if (!chatter)
            return EResult::Failed;
        if (!chatter->Initialize(*found.descriptor, found.name, found.deviceText, 0) ||
            !mChatters.Insert(U16(id), chatter).second)
        {
            DeleteObject(chatter);
            return EResult::Failed;
        }
        AddChatterRelation(*chatter);
        mEngine.AddChatter(S32(id), false, found.controllerIndex, found.platformId, Vorn::String(), Vorn::String(),
                           found.deviceText);
    }
    return chatter->SessionChatterDiscovered(sessionRefId, sessionPeerId, guid, found.object);
}

// An unknown descriptor gives Ok, as there is nothing to remove, but a known chatter that isn't in
// this session gives Failed.
EResult ChatterTable::SessionChatterGone(S32 sessionRefId, const ChatterDescriptor& descriptor) noexcept
{
    Chatter* chatter = FindChatterByDescriptor(descriptor);
    if (!chatter)
    {
        WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [sessionRefId](Vorn::String& line)
                     { line << "ChatterTable::SessionChatterGone - SessionRefId(" << sessionRefId << ") not found."; });
        return EResult::Ok;
    }
    SessionChatter_Main* sessionChatter = chatter->FindSessionChatter(sessionRefId);
    if (!sessionChatter)
        return EResult::Failed;
    WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [sessionRefId](Vorn::String& line)
                 { line << "ChatterTable::SessionChatterGone - SessionRefId(" << sessionRefId << ")"; });
    // The peer id has to be read now, since the next call destroys the session chatter and the
    // engine still needs the id for the unlink.
    const S32 peerId = sessionChatter->GetSessionPeerId();
    chatter->SessionChatterGone(sessionRefId);
    if (chatter->GetSessionCount() == 0)
    {
        RemoveChatterRelation(*chatter);
        mEngine.UnlinkChatter(sessionRefId, peerId, chatter->GetControllerIndex());
        mEngine.RemoveChatter(S32(chatter->GetId()));
        mChatters.EraseKey(U16(chatter->GetId()));
        DeleteObject(chatter);
    }
    return EResult::Ok;
}

// Pairs the chatter with every other one where at least one side is local. Two local and three
// remote chatters make seven pairs, one local and six mixed, and so fourteen Relations.
void ChatterTable::AddChatterRelation(Chatter& chatter) noexcept
{
    for (const auto& item : mChatters)
    {
        Chatter& other = *item.second;
        if (&other == &chatter || !(other.IsLocal() || chatter.IsLocal()))
            continue;
        chatter.AddChatterRelation(other);
        other.AddChatterRelation(chatter);
    }
}

void ChatterTable::RemoveChatterRelation(Chatter& chatter) noexcept
{
    for (const auto& item : mChatters)
    {
        Chatter& other = *item.second;
        if (&other == &chatter)
            continue;
        chatter.RemoveChatterRelation(other);
        other.RemoveChatterRelation(chatter);
    }
}

// Only the low 16 bits count: 0x10002 and 0x30002 both look up key 2. A caller that needs a local
// chatter has to test IsLocal itself, as DeleteLocalChatter does.
Chatter* ChatterTable::FindChatter(U32 chatterRefId) const noexcept
{
    auto found = mChatters.Find(U16(chatterRefId));
    return found != mChatters.End() ? found->second : nullptr;
}

Chatter* ChatterTable::FindChatterByDescriptor(const ChatterDescriptor& descriptor) const noexcept
{
    for (const auto& item : mChatters)
        if (const ChatterDescriptor* mine = item.second->GetDescriptor(); mine && mine->IsEqual(descriptor))
            return item.second;
    return nullptr;
}

Chatter* ChatterTable::FindLocalChatterByDescriptor(const ChatterDescriptor& descriptor) const noexcept
{
    for (const auto& item : mChatters)
        if (const ChatterDescriptor* mine = item.second->GetDescriptor();
            item.second->IsLocal() && mine && mine->IsEqual(descriptor))
            return item.second;
    return nullptr;
}

Chatter* ChatterTable::FindChatterInSession(S32 sessionRefId, S32 sessionPeerId, U8 controllerIndex) const noexcept
{
    for (const auto& item : mChatters)
    {
        const SessionChatter_Main* sessionChatter = item.second->FindSessionChatter(sessionRefId);
        if (sessionChatter && sessionChatter->GetSessionPeerId() == sessionPeerId &&
            item.second->GetControllerIndex() == controllerIndex)
            return item.second;
    }
    return nullptr;
}

// The guid is kept twice. The table's record serves GetSessionGUID and chatters that join later,
// and each session chatter has a copy that SetActiveSession compares, so both have to change
// together.
void ChatterTable::UpdateSessionGUID(S32 sessionRefId, const Vorn::String& guid) noexcept
{
    auto found = mSessions.Find(sessionRefId);
    if (found != mSessions.End())
        found->second.guid = guid;
    for (const auto& item : mChatters)
        item.second->UpdateSessionGUID(sessionRefId, guid);
}

Vorn::String ChatterTable::GetSessionGUID(S32 sessionRefId) const noexcept
{
    auto found = mSessions.Find(sessionRefId);
    return found != mSessions.End() ? found->second.guid : Vorn::String();
}

// Posts every remote chatter again whatever its sent flag says, so a discovery handler set after
// they arrived can still learn of them.
void ChatterTable::AnnounceRemoteChatters() noexcept
{
    for (const auto& item : mChatters)
    {
        if (item.second->IsLocal())
            continue;
        out::ChatterDiscovered event;
        event.chatterId = item.second->GetId();
        event.descriptor.SetCopyOf(item.second->GetDescriptor());
        if (mDiscoveryHandler != -1)
            mEvents.PostChatterOutEvent(mDiscoveryHandler, event);
    }
}

// Ends the sessions silently, then deletes the chatters without undoing their Relations. That
// works because the destructor frees its own Relations and never reads the partner, which may
// already be gone.
void ChatterTable::Shutdown() noexcept
{
    RemoveAllSessions();
    for (auto& item : mChatters)
        DeleteObject(item.second);
    mChatters.Clear();
}
} // namespace nimbral::sonvel::voice
