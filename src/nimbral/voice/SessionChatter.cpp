/*
 * Carries one chatter's state between the machines of a session through a replicated object. The
 * object's life runs from a Create request through OnCreateResult, which stores the object id and
 * asks for activation, to OnReady, which opens sending. The master side sends the owner's state to
 * the replicas; the replica side checks each message in OnMasterMessage and applies it to the
 * owner in Deliver. The object id, -1 while there is none, and the ready flag decide what either
 * side may do.
 */
#include "nimbral/voice/SessionChatter.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/voice/ChatterTable.hpp"

namespace nimbral::sonvel::voice
{
namespace
{
// Texts are cut at 255 bytes before they go into a byte member: of a text of 300 bytes the first
// 255 are kept.
void SetText(ByteVectorMember& member, const Vorn::String& text) noexcept
{
    member.Set(reinterpret_cast<const U8*>(text.CStr()), text.Length() > 255 ? 255 : text.Length());
}

Vorn::String TextOf(const ByteVectorMember& member) noexcept
{
    Vorn::String text;
    for (U32 i = 0; i < member.GetCount(); ++i)
    {
        // The member gives its bytes with a count, so each one is appended as a one-character
        // string with its own terminator.
        const char unit[2] = {char(member.GetData()[i]), 0};
        text << unit;
    }
    return text;
}
} // namespace

SessionChatter_Main::SessionChatter_Main(Chatter& owner, SessionChatterReplication* replication,
                                         const VoiceSessionRecord& session, U8 controllerIndex, U64 platformId,
                                         const Vorn::String& deviceText) noexcept
    : mOwner(owner), mReplication(replication), mBinding(this), mGuid(session.guid), mDeviceText(deviceText),
      mPlatformId(platformId), mSessionRefId(session.sessionRefId), mSessionPeerId(session.localPeerId),
      mControllerIndex(controllerIndex), mMaster(true)
{
    // The peer id sits above the low four bits, which hold the controller index: peer 3 with
    // controller 2 gives 48 + 2 = 50.
    mDescriptor.engineChatterId = (U32(session.localPeerId) << 4) | (controllerIndex & 0x0F);
    if (mReplication)
        mReplication->AddHandler(mBinding);
    Log("SessionChatter_Main::SessionChatter_Main - Master ");
}

// Here mSessionPeerId is the peer that owns the master, not this machine's own id: FromOwnMaster
// compares senders with it. The descriptor stays unfilled until CreateObjectReplica.
SessionChatter_Main::SessionChatter_Main(Chatter& owner, SessionChatterReplication* replication, S32 sessionRefId,
                                         S32 masterPeerId, const Vorn::String& guid) noexcept
    : mOwner(owner), mReplication(replication), mBinding(this), mGuid(guid), mSessionRefId(sessionRefId),
      mSessionPeerId(masterPeerId), mMaster(false)
{
    if (mReplication)
        mReplication->AddHandler(mBinding);
    Log("SessionChatter_Main::SessionChatter_Main - Replica ");
}

// Queued messages are dropped without being applied, and the handler is withdrawn if its binding
// has an id. No delete request is made here: that is DeleteObject's part, which has to come
// earlier.
SessionChatter_Main::~SessionChatter_Main()
{
    if (!mDelayed.IsEmpty())
        Log("SessionChatter_Main::~SessionChatter_Main - Cleaning delayed messages.");
    mDelayed.Clear();
    if (mReplication && mBinding.GetRefId() != -1)
        mReplication->RemoveHandler(mBinding);
}

void SessionChatter_Main::Log(const char* text) const noexcept
{
    const S32 session = mSessionRefId;
    const U32 chatter = mOwner.GetId();
    WriteLogLine(mOwner.GetTable().GetLog(), LogChannel(LOG_VOICE), LOG_INFO, [&](Vorn::String& line)
                 { line << text << "ChatterRefId(" << chatter << ") SessionRefId(" << session << ")"; });
}

void SessionChatter_Main::SetSessionGUID(const Vorn::String& guid) noexcept
{
    mGuid = guid;
    // A replica only remembers the text; publishing the descriptor is the master's part.
    if (!mMaster)
        return;
    SetText(mDescriptor.sessionGuid, guid);
    if (mReplication && mObjectRefId != -1)
        mReplication->UpdateDescriptor(mObjectRefId, mDescriptor, GetHandlerRefId());
}

// Fills the descriptor, then asks for the object. The object id is not returned: it comes with
// OnCreateResult, and sending stays closed until the object is ready. Without a replication the
// descriptor is still filled and the call succeeds, with no object behind it.
EResult SessionChatter_Main::CreateObjectMaster(const ChatterDescriptor& descriptor, const Vorn::String& name) noexcept
{
    mDescriptor.SetObjectType(SessionChatterObjectType());
    mDescriptor.SetGroup(SessionChatterObjectGroup());
    mDescriptor.SetGuid(reinterpret_cast<const U8*>(name.CStr()), name.Length() > 255 ? 255 : name.Length());
    mDescriptor.SetValue(0);
    SetText(mDescriptor.sessionGuid, mGuid);
    mDescriptor.platformId.Set(mPlatformId);
    mDescriptor.controllerIndex.Set(mControllerIndex);
    mDescriptor.deviceText.Set(mDeviceText.CStr());
    PlatformChatterDescriptor platform;
    // The identity is nested twice, the chatter descriptor inside the platform descriptor inside
    // the object's own. If either step fails, no create request goes out.
    if (platform.descriptor.Set(&descriptor).HasFailed() || mDescriptor.chatter.Set(&platform).HasFailed())
        return EResult::Failed;
    Log("SessionChatter_Main::CreateObjectMaster ");
    if (!mReplication)
        return EResult::Ok;
    return mReplication->Create(mSessionRefId, SessionChatterReplication::ROLE_MASTER, mDescriptor,
                                GetHandlerRefId());
}

EResult SessionChatter_Main::CreateObjectReplica(const SessionChatterDescriptor& discovered) noexcept
{
    mDescriptor.AssignFrom(discovered);
    mDescriptor.engineChatterId = 0;
    mPlatformId = mDescriptor.platformId.Get();
    // The session's record here names the session; the master's text is the fallback.
    if (mGuid.IsEmpty())
        mGuid = TextOf(mDescriptor.sessionGuid);
    Log("SessionChatter_Main::CreateObjectReplica ");
    if (!mReplication)
        return EResult::Ok;
    return mReplication->Create(mSessionRefId, SessionChatterReplication::ROLE_REPLICA, mDescriptor,
                                GetHandlerRefId());
}

// Needs both the object id and an event handler on the owner, so a call made before both are there
// does nothing and has to be repeated. The replica in the tests has its id first and is activated
// when its chatter gets a handler.
void SessionChatter_Main::ActivateObject() noexcept
{
    if (mReplication && mOwner.GetEventHandler() != -1 && mObjectRefId != -1)
        mReplication->Activate(mObjectRefId, GetHandlerRefId());
}

// Forgets the object at once, whatever the request returns: sends then give false, FromOwnMaster
// refuses incoming messages, and a second call requests nothing.
void SessionChatter_Main::DeleteObject() noexcept
{
    if (mReplication && mObjectRefId != -1)
        mReplication->Delete(mObjectRefId, GetHandlerRefId());
    mObjectRefId = -1;
    mReady = false;
}

// The flag sent comes from mActive, not from guid, so SetActive has to precede this call for a new
// state to go out.
bool SessionChatter_Main::SendActiveSessionMessage(const Vorn::String& guid, S32 peer) noexcept
{
    if (!mReady || !mReplication)
        return false;
    SessionChatterUpdateActiveSessionMessage message;
    message.sessionActive.Set(mActive);
    SetText(message.activeSessionGuid, guid);
    if (peer == -1)
    {
        Log("SessionChatter_Main::SendActiveSessionMessage Broadcast ");
        return mReplication->Broadcast(mObjectRefId, ChatterUpdateActiveSessionEntry(), message, GetHandlerRefId())
            .HasSucceeded();
    }
    Log("SessionChatter_Main::SendActiveSessionMessage Unicast ");
    return mReplication->Unicast(mObjectRefId, peer, ChatterUpdateActiveSessionEntry(), message, GetHandlerRefId())
        .HasSucceeded();
}

// Reads the owner's three states at the moment of sending and sends them all, so a replica needs
// just the latest message and none before it.
bool SessionChatter_Main::SendLocalMessage(S32 peer) noexcept
{
    if (!mReady || !mReplication)
        return false;
    SessionChatterUpdateLocalMessage message;
    message.headsetConnected.Set((mOwner.GetFlags() & Chatter::HEADSET) != 0);
    message.micMuted.Set(mOwner.IsMicMuted());
    message.speakerMuted.Set(mOwner.IsSpeakerMuted());
    if (peer == -1)
        return mReplication->Broadcast(mObjectRefId, ChatterUpdateLocalEntry(), message, GetHandlerRefId())
            .HasSucceeded();
    return mReplication->Unicast(mObjectRefId, peer, ChatterUpdateLocalEntry(), message, GetHandlerRefId())
        .HasSucceeded();
}

// The target is looked up in this session by peer and controller index, and its descriptor travels
// so that the receiver can tell which chatter is meant. With no such chatter, or one without a
// descriptor, nothing is sent. Unlike the other two sends this one has no broadcast form, since
// OnMasterMessage refuses a broadcast relation.
bool SessionChatter_Main::SendRelationMessage(S32 peer, U8 controllerIndex, bool mute) noexcept
{
    if (!mReady || !mReplication)
    {
        Log("SessionChatter_Main::SendRelationMessage cannot send UpdateRelationMessage because the object is not "
            "ready yet. ");
        return false;
    }
    Chatter* target = mOwner.GetTable().FindChatterInSession(mSessionRefId, peer, controllerIndex);
    if (!target || !target->GetDescriptor())
        return false;
    SessionChatterUpdateRelationMessage message;
    message.mute.Set(mute);
    if (message.target.Set(target->GetDescriptor()).HasFailed())
        return false;
    return mReplication->Unicast(mObjectRefId, peer, ChatterUpdateRelationEntry(), message, GetHandlerRefId())
        .HasSucceeded();
}

EResult SessionChatter_Main::OnCreateResult(const object::resultEvent::Create& result) noexcept
{
    if (result.GetResult().GetCode() != EResult::Ok)
        return result.GetResult();
    // Stored first because ActivateObject reads it; a failed create returns above and leaves the
    // id as it was.
    mObjectRefId = result.objectRefId;
    ActivateObject();
    mOwner.SendChatterDiscovered();
    return EResult::Ok;
}

EResult SessionChatter_Main::OnReady(const ObjectEvent& event) noexcept
{
    if (event.objectRefId != mObjectRefId || mObjectRefId == -1)
        return EResult::NotImplemented;
    // Set before the owner is told and the queue is worked off, so that a send made from within
    // those calls is not turned away as too early.
    mReady = true;
    mOwner.SendChatterReady();
    if (!mDelayed.IsEmpty())
    {
        Log("SessionChatter_Main::OnReady - Processing queued messages.");
        Vorn::Vector<OwnedDataContainer> delayed;
        // Swapped out first, so the loop runs over a list of its own that no call into the owner
        // can change.
        delayed.Swap(mDelayed);
        for (const OwnedDataContainer& message : delayed)
            if (message.Get())
                Deliver(*message.Get());
    }
    return EResult::Ok;
}

// Earlier messages may have gone out before this replica was there, so the present state is sent
// once more, to its peer alone. A replica, or a master that is not ready, has nothing to tell and
// answers Ok.
EResult SessionChatter_Main::OnResolvedReplicaReady(const ObjectEvent& event) noexcept
{
    if (!mMaster || !mReady)
        return EResult::Ok;
    const S32 peer = event.peer;
    SendLocalMessage(peer);
    if (mActive)
        SendActiveSessionMessage(mGuid, peer);
    // Controller indices 0 to 3 are tried. For an index with no chatter in the session
    // SendRelationMessage finds no target and sends nothing.
    for (U8 index = 0; index < 4; ++index)
        if (!mOwner.GetRelationMuteForPeer(mSessionRefId, peer, index))
            SendRelationMessage(peer, index, false);
    return EResult::Ok;
}

// No state is held per replica, so there is nothing to undo.
EResult SessionChatter_Main::OnReplicaGone(const ObjectEvent&) noexcept
{
    Log("SessionChatter_Main::OnObjectReplicaGone ");
    return EResult::Ok;
}

EResult SessionChatter_Main::OnMasterGone(const ObjectEvent& event) noexcept
{
    if (event.objectRefId != mObjectRefId)
        return EResult::NotImplemented;
    // The empty text stands for no active session; a session that is not the active one needs no
    // change.
    if (mActive)
        mOwner.SetActiveSession(Vorn::String());
    return EResult::Ok;
}

// Without the test for -1, an event carrying -1 would match a replica that has no object yet.
bool SessionChatter_Main::FromOwnMaster(const ObjectEvent& event) const noexcept
{
    return !mMaster && mObjectRefId != -1 && event.objectRefId == mObjectRefId && event.peer == mSessionPeerId;
}

EResult SessionChatter_Main::OnMasterBroadcast(const ObjectEvent& event) noexcept
{
    return OnMasterMessage(event, false);
}

EResult SessionChatter_Main::OnMasterUnicast(const ObjectEvent& event) noexcept
{
    return OnMasterMessage(event, true);
}

// Checks run from source to entry to class to readiness. A foreign message or an unknown entry
// answers NotImplemented; a known entry with a missing or wrong container is dropped with Ok. What
// reaches the queue is therefore something Deliver can handle.
EResult SessionChatter_Main::OnMasterMessage(const ObjectEvent& event, bool unicast) noexcept
{
    if (!IsA<object::outEvent::ObjectProtocolEvent>(event) || !FromOwnMaster(event))
    {
        Log("SessionChatter_Main::NetInvoke - refused a message not from this replica's master ");
        return EResult::NotImplemented;
    }
    // The cast rests on the IsA test above: an event of another kind has already returned.
    const auto& carried = static_cast<const object::outEvent::ObjectProtocolEvent&>(event);
    const NameId* entry = carried.GetEntryId();
    const DataContainer* message = carried.GetContainer();
    const bool local = entry && *entry == ChatterUpdateLocalEntry();
    const bool active = entry && *entry == ChatterUpdateActiveSessionEntry();
    // A relation's mute is meant for one peer only: a broadcast one is refused.
    const bool relation = unicast && entry && *entry == ChatterUpdateRelationEntry();
    if (!local && !active && !relation)
    {
        Log("SessionChatter_Main::NetInvoke - Not Implemented ");
        return EResult::NotImplemented;
    }
    // The exact class is asked for because Deliver picks its branch by the same test; a derived
    // class would match none of them.
    if (!message || (local && !IsExactlyA<SessionChatterUpdateLocalMessage>(*message)) ||
        (active && !IsExactlyA<SessionChatterUpdateActiveSessionMessage>(*message)) ||
        (relation && !IsExactlyA<SessionChatterUpdateRelationMessage>(*message)))
    {
        Log("SessionChatter_Main::NetInvoke - ignored a message of the wrong class ");
        return EResult::Ok;
    }
    if (!mReady)
    {
        Log(local    ? "SessionChatter_Main::HandleUpdateLocalMessage - Object is not yet ready, queue the "
                       "SessionChatterUpdateLocalMessage message."
            : active ? "SessionChatter_Main::HandleUpdateActiveSessionMessage - Object is not yet ready, queue the "
                       "SessionChatterUpdateActiveSessionMessage message."
                     : "SessionChatter_Main::HandleUpdateRelationMessage - Object is not yet ready, queue the "
                       "SessionChatterUpdateRelationMessage message.");
        // The queue holds a copy, so a waiting message does not depend on the event once this call
        // has returned.
        OwnedDataContainer copy;
        if (copy.SetCopy(*message))
            mDelayed.PushBack(copy);
        return EResult::Ok;
    }
    return Deliver(*message);
}

// Applies one checked message to the owner, either straight from OnMasterMessage or from the queue
// in OnReady. It goes by the class alone, since the entry name is not queued with the message.
EResult SessionChatter_Main::Deliver(const DataContainer& message) noexcept
{
    if (IsExactlyA<SessionChatterUpdateLocalMessage>(message))
    {
        const auto& state = static_cast<const SessionChatterUpdateLocalMessage&>(message);
        mOwner.SetHeadsetConnected(state.headsetConnected.Get());
        mOwner.MuteLocalMic(state.micMuted.Get());
        mOwner.MuteLocalSpeaker(state.speakerMuted.Get());
        return EResult::Ok;
    }
    if (IsExactlyA<SessionChatterUpdateActiveSessionMessage>(message))
    {
        const auto& active = static_cast<const SessionChatterUpdateActiveSessionMessage&>(message);
        // Only the flag is used: the session is named by this object's own text, not by the one
        // the message carries.
        return mOwner.SetActiveSession(active.sessionActive.Get() ? mGuid : Vorn::String());
    }
    if (IsExactlyA<SessionChatterUpdateRelationMessage>(message))
    {
        const auto& relation = static_cast<const SessionChatterUpdateRelationMessage&>(message);
        // Null when nothing, or something other than a chatter descriptor, is held; the message is
        // then ignored.
        const ChatterDescriptor* target = relation.GetTarget();
        if (!target)
            return EResult::Ok;
        return mOwner.UpdateChatterRelation(*target, relation.mute.Get());
    }
    return EResult::Ok;
}
} // namespace nimbral::sonvel::voice
