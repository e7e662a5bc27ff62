/*
 * Routes main-side voice chat traffic through two entry points: NetInvoke takes events from the
 * game, sessions, streams and object observers, and OnUpdate takes the reports queued by the voice
 * thread. Local chatter creation and deletion span both: NetInvoke starts the work, files a reply
 * address under the chatter id and returns OkAsync, and ApplyChatterEvent later takes the address
 * out and posts the result. Other machines' chatters arrive as replicated objects, whose type
 * RegisterTypes declares and whose group SessionCreated observes. mChatterEventLock guards the
 * report queue; the pending maps have no lock and belong to the main thread.
 */
#include "nimbral/voice/ChatterManager_Main.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/packer/StreamPackerEvents.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/voice/VoicePacketHandler.hpp"

namespace nimbral::sonvel::voice
{
namespace in = voicechat::inEvent;

namespace
{
// A session's text id: its id bytes in hex.
Vorn::String SessionGuidText(const SessionDescriptor* descriptor) noexcept
{
    Vorn::String text;
    // Without a descriptor the id is empty text, the same as for a descriptor whose id has no
    // bytes.
    if (!descriptor)
        return text;
    static const char digits[] = "0123456789abcdef";
    const ByteVectorMember& id = descriptor->sessionId;
    for (U32 i = 0; i < id.GetCount(); ++i)
    {
        // The high half of the byte comes first and a leading zero is kept, so 0x0a becomes "0a"
        // and a 16-byte id becomes 32 characters. The third element terminates the string.
        const char pair[3] = {digits[id.GetData()[i] >> 4], digits[id.GetData()[i] & 15], 0};
        text << pair;
    }
    return text;
}

void LogLine(LogContext* log, S32 level, const char* text) noexcept
{
    WriteLogLine(log, LogChannel(LOG_VOICE), level, [text](Vorn::String& line) { line << text; });
}
} // namespace

EResult EngineChatterReplication::AddHandler(Handler& handler) noexcept
{
    // Only handler registration needs the core here. The object requests below go through free
    // post functions and never look at mCore.
    return mCore ? mCore->AddHandler(&handler, __FILE__, __LINE__) : EResult(EResult::Failed);
}

void EngineChatterReplication::RemoveHandler(Handler& handler) noexcept
{
    if (mCore)
        mCore->RemoveHandler(&handler);
}

EResult EngineChatterReplication::Create(S32 sessionRefId, U32 role, const ObjectDescriptor& descriptor,
                                         S32 handler) noexcept
{
    // The one handler fills both handler arguments of the post call, as in the other object
    // requests of this class.
    return object::inEvent::PostCreate(sessionRefId, role, descriptor, handler, handler, 0);
}

EResult EngineChatterReplication::Activate(S32 objectRefId, S32 handler) noexcept
{
    return object::inEvent::PostActivate(objectRefId, handler, 0);
}

EResult EngineChatterReplication::Delete(S32 objectRefId, S32 handler) noexcept
{
    return object::inEvent::PostDelete(objectRefId, handler, 0);
}

EResult EngineChatterReplication::UpdateDescriptor(S32 objectRefId, const ObjectDescriptor& descriptor,
                                                   S32 handler) noexcept
{
    return object::inEvent::PostUpdateObjectDescriptor(objectRefId, descriptor, handler, 0);
}

EResult EngineChatterReplication::Broadcast(S32 objectRefId, const NameId& entry, const DataContainer& message,
                                            S32 handler) noexcept
{
    return object::inEvent::PostSendMasterBroadcast(objectRefId, entry, message, 0, handler, 0);
}

EResult EngineChatterReplication::Unicast(S32 objectRefId, S32 peer, const NameId& entry,
                                          const DataContainer& message, S32 handler) noexcept
{
    return object::inEvent::PostSendMasterUnicast(objectRefId, peer, entry, message, 0, handler, 0);
}

// The table is built from a reference to the engine and from this object as its event sink. The
// engine must therefore stay declared before the table in the class, so that it is constructed
// first and destroyed last.
ChatterManager_Main::ChatterManager_Main(LogContext* log, const MillisecondClock& clock,
                                         ChatterEventSink& posts) noexcept
    : mLog(log), mPosts(posts), mEngine(log, clock), mTable(log, mEngine, *this)
{
}

ChatterManager_Main::~ChatterManager_Main()
{
    // This runs even when the owner has already shut the module down, so the steps of OnShutdown
    // have to bear being repeated. OnFree is not called from here and stays with the owner.
    OnShutdown();
}

// The three pointers are kept, not owned, and are used up to OnFree, so they must outlive that
// call.
void ChatterManager_Main::AttachEngine(CoreImpl* core, ObjectTypeRegistry_Common* registry,
                                       ObjectFactory* factory) noexcept
{
    mCore = core;
    mRegistry = registry;
    mFactory = factory;
    mReplication.SetCore(core);
    // The table is given the replication only when there is a core behind it; a null core also
    // takes away a replication set earlier.
    mTable.SetReplication(core ? &mReplication : nullptr);
}

// Files the session chatter classes with the factory first, then teaches the registry the object
// type, its group and its messages. Without a registry, or when the registry already has the type,
// only the factory step happens.
EResult ChatterManager_Main::RegisterTypes() noexcept
{
    if (mFactory)
    {
        const EResult filed = RegisterSessionChatterClasses(*mFactory);
        if (filed.HasFailed())
            return filed;
    }
    const NameId type = SessionChatterObjectType();
    // The registry is locked at the engine's first start and keeps what it learnt then.
    if (!mRegistry || mRegistry->FindObjectType(type.GetId()))
        return EResult::Ok;
    // A locked registry that lacks the type is not an error: initialization goes on, and voice
    // chat runs without session chatters.
    if (mRegistry->IsValidated())
    {
        LogLine(mLog, LOG_WARNING, "ChatterManager_Main::OnInit - the object types are locked: no session chatters");
        return EResult::Ok;
    }
    // All five registrations run, in the order written, before the first result is looked at. The
    // loop then returns the earliest failure, so a failed entry does not keep the later ones from
    // being tried.
    const EResult results[] = {
        mRegistry->AddObjectType(type, NameId(SessionChatterDescriptor::GetStaticType().GetName()), 0),
        mRegistry->AddObjectGroupType(SessionChatterObjectGroup()),
        mRegistry->AddObjectProtocolEntry(
            type, "broadcast", ChatterUpdateActiveSessionEntry(),
            NameId(SessionChatterUpdateActiveSessionMessage::GetStaticType().GetName()), "ReliableOrdered", 0),
        mRegistry->AddObjectProtocolEntry(type, "broadcast", ChatterUpdateLocalEntry(),
                                          NameId(SessionChatterUpdateLocalMessage::GetStaticType().GetName()),
                                          "ReliableOrdered", 0),
        mRegistry->AddObjectProtocolEntry(type, "unicast", ChatterUpdateRelationEntry(),
                                          NameId(SessionChatterUpdateRelationMessage::GetStaticType().GetName()),
                                          "ReliableOrdered", 0),
    };
    for (const EResult& result : results)
        if (result.HasFailed())
            return result;
    return EResult::Ok;
}

EResult ChatterManager_Main::OnInit() noexcept
{
    // A reference id of -1 means the handler is not registered yet, which keeps a repeated OnInit
    // from adding it twice.
    if (mCore && mHandler.GetRefId() == -1)
    {
        const EResult added = mCore->AddHandler(&mHandler, __FILE__, __LINE__);
        if (added.HasFailed())
            return added;
    }
    const EResult registered = RegisterTypes();
    if (registered.HasFailed())
        return registered;
    // The engine comes last and receives this object as its owner, the receiver of its chatter and
    // counter events.
    return mEngine.Initialize(this);
}

EResult ChatterManager_Main::OnStartup(bool voiceEnabled) noexcept
{
    mVoiceEnabled = voiceEnabled;
    // Set before the engine starts, because PostChatterEvent drops reports while this is false and
    // the voice thread may report as soon as it runs. It is set with voice chat off too.
    mRunning = true;
    return voiceEnabled ? mEngine.Startup() : EResult(EResult::Ok);
}

// The table goes first, while the engine it refers to is still up. The queue is emptied only after
// the engine's shutdown, so reports made during that shutdown are discarded as well. Reply
// addresses still waiting are dropped without a result event.
EResult ChatterManager_Main::OnShutdown() noexcept
{
    mTable.Shutdown();
    if (mVoiceEnabled)
        mEngine.Shutdown();
    mChatterEventLock.Lock();
    // Cleared under the same lock as the queue, so no report can slip in between the emptying and
    // the end of the run.
    mRunning = false;
    mChatterEvents.Clear();
    mChatterEventLock.Unlock();
    mPendingCreations.Clear();
    mPendingDeletions.Clear();
    return EResult::Ok;
}

void ChatterManager_Main::OnFree() noexcept
{
    // Undoes OnInit: the engine first, then the factory's classes, and the manager's own handler
    // last.
    mEngine.Deinitialize();
    if (mFactory)
        UnregisterSessionChatterClasses(*mFactory);
    if (mCore && mHandler.GetRefId() != -1)
        mCore->RemoveHandler(&mHandler);
}

// Turns a discovered object into a table entry. An object of another type gives NotImplemented,
// while a session chatter with unusable values is logged and gives Failed; for example, controller
// index 3 passes and 4 is refused.
EResult ChatterManager_Main::OnObjectDiscovered(S32 sessionRefId, S32 masterPeerId,
                                                const DataContainer* object) noexcept
{
    if (!object || !IsExactlyA<SessionChatterDescriptor>(*object))
        return EResult::NotImplemented;
    const auto& descriptor = static_cast<const SessionChatterDescriptor&>(*object);
    const ChatterDescriptor* chatter = descriptor.GetChatterDescriptor();
    // Only the registered classes, a controller index of a console's four and a peer of the session.
    if (!chatter || descriptor.controllerIndex.Get() > 3 || masterPeerId < 0)
    {
        LogLine(mLog, LOG_WARNING, "ChatterManager_Main::NetInvoke - refused a session chatter descriptor");
        return EResult::Failed;
    }
    DiscoveredChatter found;
    found.descriptor = chatter;
    // The name is a counted run of bytes, so it is appended one character at a time, each with a
    // terminator of its own.
    const ByteVectorMember& name = descriptor.GetGuid();
    for (U32 i = 0; i < name.GetCount(); ++i)
    {
        const char unit[2] = {char(name.GetData()[i]), 0};
        found.name << unit;
    }
    found.deviceText = descriptor.deviceText.Get();
    found.platformId = descriptor.platformId.Get();
    found.controllerIndex = descriptor.controllerIndex.Get();
    found.object = &descriptor;
    // The table wants the session's text id too, so it is looked up from the reference id that the
    // observer reported.
    return mTable.SessionChatterDiscovered(sessionRefId, masterPeerId, found, mTable.GetSessionGUID(sessionRefId));
}

// A local chatter's object going away is answered with Ok and leaves the chatter in the table;
// local chatters are removed through DeleteLocalChatter instead.
EResult ChatterManager_Main::OnObjectGone(S32 sessionRefId, const DataContainer* object) noexcept
{
    if (!object || !IsExactlyA<SessionChatterDescriptor>(*object))
        return EResult::NotImplemented;
    const ChatterDescriptor* chatter = static_cast<const SessionChatterDescriptor&>(*object).GetChatterDescriptor();
    if (!chatter)
        return EResult::NotImplemented;
    // Only the replica of another machine's chatter goes with its object.
    if (Chatter* known = mTable.FindChatterByDescriptor(*chatter); known && known->IsLocal())
        return EResult::Ok;
    return mTable.SessionChatterGone(sessionRefId, *chatter);
}

void ChatterManager_Main::PostCounterEvent(S32 target, Event& event) noexcept
{
    if (!mCore || target == -1)
        return;
    // The caller keeps its own event, so a copy is made for the queue to deliver later on another
    // thread.
    Event* copy = event.Clone();
    if (!copy)
        return;
    // Marks the copy as not belonging to the caller before it is handed to the dispatch; nothing
    // here touches it after the next call.
    copy->SetCallerOwned(false);
    mCore->TrySync(mCore, copy, target, 0);
}

void ChatterManager_Main::PostChatterEvent(const VoiceChatterEvent& event) noexcept
{
    mChatterEventLock.Lock();
    // Tested inside the lock because OnShutdown clears the flag under it. Reports from outside a
    // run are dropped silently.
    if (mRunning)
        mChatterEvents.PushBack(event);
    mChatterEventLock.Unlock();
}

// Gives null for an unknown id and for another machine's chatter alike, so the requests that use
// it refuse both with Failed.
Chatter* ChatterManager_Main::FindLocal(U32 chatterRefId) const noexcept
{
    Chatter* chatter = mTable.FindChatter(chatterRefId);
    return chatter && chatter->IsLocal() ? chatter : nullptr;
}

EResult ChatterManager_Main::OnCreateLocalChatter(const in::CreateLocalChatter& request) noexcept
{
    U32 locals = 0;
    // Each local chatter adds one and each remote one zero. With a maximum of 4, the fourth
    // creation passes at a count of 3 and the fifth is refused at 4.
    for (const auto& item : mTable.GetChatters())
        locals += item.second->IsLocal();
    if (locals >= mEngine.GetMaxLocalChatters())
        return EResult::Failed;
    const DataContainer* descriptor = request.descriptor.Get();
    if (!descriptor || !IsA<ChatterDescriptor>(*descriptor))
        return EResult::Failed;
    U32 id = 0;
    const EResult created = mTable.CreateLocalChatter(
        id, static_cast<const ChatterDescriptor&>(*descriptor), request.name, request.controllerIndex,
        request.captureDevice, request.playbackDevice, request.eventHandler);
    if (created.GetCode() < EResult::Ok)
        return created;
    // Filing the address after the creation has started is early enough: the engine's answer is
    // applied only in OnUpdate, on this same thread. Erasing first makes the new address replace
    // one left under the same id.
    mPendingCreations.EraseKey(id);
    mPendingCreations.Insert(id, ReplyAddress{request.GetReplyTo(), request.GetCookie()});
    // Tells the caller that the real result comes later as an event, once ADD_CHATTER_RESULT has
    // been applied.
    return EResult::OkAsync;
}

EResult ChatterManager_Main::OnDeleteLocalChatter(const in::DeleteLocalChatter& request) noexcept
{
    const EResult deleted = mTable.DeleteLocalChatter(request.chatterId);
    if (deleted.GetCode() < EResult::Ok)
        return deleted;
    // As with creations, the latest accepted request for an id holds the reply address, and the
    // answer waits for DELETE_CHATTER_RESULT.
    mPendingDeletions.EraseKey(request.chatterId);
    mPendingDeletions.Insert(request.chatterId, ReplyAddress{request.GetReplyTo(), request.GetCookie()});
    return EResult::OkAsync;
}

// Tests the event against one type after another, and the first match decides the result. New
// event types need their test before the ResultEvent check and the final log line.
EResult ChatterManager_Main::NetInvoke(Event& event) noexcept
{
    if (IsA<objectObserver::outEvent::Discovered>(event))
    {
        const auto& found = static_cast<const objectObserver::outEvent::Discovered&>(event);
        return OnObjectDiscovered(found.sessionRefId, found.masterPeerId, found.object.Get());
    }
    if (IsA<objectObserver::outEvent::Gone>(event))
    {
        const auto& gone = static_cast<const objectObserver::outEvent::Gone&>(event);
        return OnObjectGone(gone.sessionRefId, gone.object.Get());
    }
    if (IsA<in::CreateLocalChatter>(event))
        return OnCreateLocalChatter(static_cast<const in::CreateLocalChatter&>(event));
    if (IsA<in::DeleteLocalChatter>(event))
        return OnDeleteLocalChatter(static_cast<const in::DeleteLocalChatter&>(event));
    if (IsA<in::MoveLocalChatterToSession>(event))
    {
        const auto& move = static_cast<const in::MoveLocalChatterToSession&>(event);
        Chatter* chatter = FindLocal(move.chatterId);
        if (!chatter)
            return EResult::Failed;
        // Session reference 0 stands for no session and becomes an empty text id; other values are
        // translated by the table.
        return chatter->SetActiveSession(move.sessionRefId != 0 ? mTable.GetSessionGUID(move.sessionRefId)
                                                                : Vorn::String());
    }
    if (IsA<in::MuteLocalSpeaker>(event))
    {
        const auto& mute = static_cast<const in::MuteLocalSpeaker&>(event);
        Chatter* chatter = FindLocal(mute.chatterId);
        return chatter ? chatter->MuteLocalSpeaker(mute.mute) : EResult(EResult::Failed);
    }
    if (IsA<in::MuteLocalMic>(event))
    {
        const auto& mute = static_cast<const in::MuteLocalMic&>(event);
        Chatter* chatter = FindLocal(mute.chatterId);
        return chatter ? chatter->MuteLocalMic(mute.mute) : EResult(EResult::Failed);
    }
    if (IsA<in::MuteRelation>(event))
    {
        const auto& mute = static_cast<const in::MuteRelation&>(event);
        Chatter* from = mTable.FindChatter(mute.fromChatterId);
        Chatter* to = mTable.FindChatter(mute.toChatterId);
        // Only the low 16 bits of the ids are compared, so 0x10002 and 0x20002 both reduce to 2
        // and are refused as the same chatter. The target must also have reached IsReadySent,
        // while the source may be local or remote.
        if (U16(mute.fromChatterId) == U16(mute.toChatterId) || !from || !to || !to->IsReadySent())
            return EResult::Failed;
        return from->MuteRelation(*to, mute.mute);
    }
    if (IsA<in::SetChatterEventHandler>(event))
    {
        const auto& handler = static_cast<const in::SetChatterEventHandler&>(event);
        if (Chatter* chatter = mTable.FindChatter(handler.chatterId))
            chatter->SetEventHandler(handler.handlerRefId);
        // An unknown chatter id is accepted quietly here, unlike in the mute requests.
        return EResult::Ok;
    }
    if (IsA<in::SetChatterDiscoveryEventHandler>(event))
    {
        // The handler is set before the announcement so that chatters discovered before this
        // request can be reported to it.
        mTable.SetDiscoveryHandler(static_cast<const in::SetChatterDiscoveryEventHandler&>(event).handlerRefId);
        mTable.AnnounceRemoteChatters();
        return EResult::Ok;
    }
    if (IsA<in::SetPlaybackVolume>(event) || IsA<in::EnableCounters>(event))
    {
        mEngine.DispatchEvent(event);
        return EResult::Ok;
    }
    if (IsA<in::SetRelationGain>(event))
    {
        const auto& gain = static_cast<const in::SetRelationGain&>(event);
        Chatter* from = mTable.FindChatter(gain.fromChatterId);
        Chatter* to = mTable.FindChatter(gain.toChatterId);
        if (!from || !to)
            return EResult::Failed;
        // The gain goes to the chatter first, and the same event is then passed to the engine
        // whatever the chatter answered. The caller sees the chatter's result only.
        const EResult result = from->SetRelationGain(*to, gain.gain);
        mEngine.DispatchEvent(event);
        return result;
    }
    if (IsA<session::internal::inEvent::SessionCreated>(event))
    {
        const auto& created = static_cast<const session::internal::inEvent::SessionCreated&>(event);
        VoiceSessionRecord session;
        session.sessionRefId = created.sessionRefId;
        session.localPeerId = created.info.localPeerId;
        // A session may come without its descriptor; its text id is then empty until a
        // SessionDescriptorUpdate supplies one.
        session.guid = SessionGuidText(created.GetSessionDescriptor());
        return SessionCreated(session);
    }
    if (IsA<session::internal::inEvent::SessionDeleted>(event))
    {
        // Nothing is released here: the table entry and the packet handler go in Leave.
        LogLine(mLog, LOG_INFO, "ChatterManager_Main::NetInvoke - SessionDeleted ");
        return EResult::Ok;
    }
    if (IsA<session::internal::outEvent::Leave>(event))
        return Leave(static_cast<const session::internal::outEvent::Leave&>(event).sessionRefId);
    if (IsA<session::outEvent::SessionDescriptorUpdate>(event))
    {
        const auto& update = static_cast<const session::outEvent::SessionDescriptorUpdate&>(event);
        const DataContainer* held = update.data.Get();
        // Data that is absent or of another type counts as no descriptor, which sets the session's
        // text id to empty.
        const auto* descriptor =
            held && IsA<SessionDescriptor>(*held) ? static_cast<const SessionDescriptor*>(held) : nullptr;
        mTable.UpdateSessionGUID(update.sessionRefId, SessionGuidText(descriptor));
        return EResult::Ok;
    }
    if (IsA<streamPacker::internal::inEvent::StreamCreated>(event))
    {
        const auto& created = static_cast<const streamPacker::internal::inEvent::StreamCreated&>(event);
        // The cast gives null both for a stream without a voice element and for an element of
        // another kind. Both are logged and answered with Ok.
        auto* voice = dynamic_cast<VoicePacketHandler_Network*>(created.voiceElement);
        const S32 session = created.sessionRefId;
        WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [session, voice](Vorn::String& line)
                     {
                         line << "ChatterManager_Main::NetInvoke - StreamCreated SessionRefId(" << session << ")"
                              << (voice ? "" : " without a voice stream");
                     });
        // The engine gets the address of a handler that lives inside the stream's voice element,
        // so that element has to stay alive until Leave unregisters the session.
        if (voice)
            mEngine.RegisterVoicePacketHandler(session, &voice->GetHandler());
        return EResult::Ok;
    }
    // Results need no action, and answering them here keeps them out of the "Not Implemented" log.
    if (IsA<ResultEvent>(event))
        return EResult::Ok;
    WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                 [](Vorn::String& line) { line << "ChatterManager_Main::NetInvoke - Not Implemented "; });
    return EResult::NotImplemented;
}

EResult ChatterManager_Main::SessionCreated(const VoiceSessionRecord& session) noexcept
{
    // The session enters the table before observing starts, because a discovered chatter is filed
    // with the session's text id from that table.
    mTable.AddSession(session);
    if (mCore && mHandler.GetRefId() != -1)
        objectObserver::inEvent::PostAddGroupObserver(session.sessionRefId, SessionChatterObjectGroup(), 0,
                                                      mHandler.GetRefId(), mHandler.GetRefId(), 0);
    return EResult::Ok;
}

// Stops observing the group, then clears the session from the table, then takes its packet handler
// from the engine. The conditions guard the observer request alone; the other two steps run for
// any id, also after shutdown.
EResult ChatterManager_Main::Leave(S32 sessionRefId) noexcept
{
    if (sessionRefId != -1 && mRunning && mCore && mHandler.GetRefId() != -1)
        objectObserver::inEvent::PostRemoveGroupObserver(sessionRefId, SessionChatterObjectGroup(), 0,
                                                         mHandler.GetRefId(), mHandler.GetRefId(), 0);
    mTable.RemoveSession(sessionRefId);
    mEngine.UnregisterVoicePacketHandler(sessionRefId);
    return EResult::Ok;
}

void ChatterManager_Main::ApplyChatterEvent(const VoiceChatterEvent& event) noexcept
{
    // May be null, since the chatter can have been deleted between the report and this update;
    // each case deals with that itself.
    Chatter* chatter = mTable.FindChatter(U32(event.chatterRefId));
    switch (event.type)
    {
    case VoiceChatterEvent::HEADSET_CONNECTED:
        if (chatter)
            chatter->SetHeadsetConnected(event.value != 0);
        break;
    case VoiceChatterEvent::IS_TALKING:
        if (chatter)
            chatter->SetTalking(event.value != 0);
        break;
    case VoiceChatterEvent::HARDWARE_MIC_MUTE:
        // A hardware mute takes the same path as the game's own MuteLocalMic request.
        if (chatter)
            chatter->MuteLocalMic(event.value != 0);
        break;
    case VoiceChatterEvent::ADD_CHATTER_RESULT:
    {
        const U32 id = U32(event.chatterRefId);
        auto pending = mPendingCreations.Find(id);
        if (!chatter)
        {
            WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [id](Vorn::String& line)
                         {
                             line << "ChatterManager_Main::OnUpdate  ChatterEventType(voice::internal::AddChatterResult) "
                                     "Could not find chatter: "
                                  << id;
                         });
            if (pending != mPendingCreations.End())
                mPendingCreations.Erase(pending);
            break;
        }
        if (pending != mPendingCreations.End())
        {
            voicechat::resultEvent::CreateLocalChatter result(EResult(event.value), pending->second.requestId);
            result.chatterId = id;
            result.controllerIndex = chatter->GetControllerIndex();
            result.descriptor.SetCopyOf(chatter->GetDescriptor());
            // The handler is copied out and the entry erased before posting: erasing invalidates
            // the iterator, and the map no longer holds the entry if the receiver reacts at once.
            const S32 handler = pending->second.handler;
            mPendingCreations.Erase(pending);
            mPosts.PostChatterOutEvent(handler, result);
        }
        // The result event above goes out first, while the chatter still exists to fill it in. A
        // positive value then completes the addition, a negative one deletes a local chatter
        // again, and 0 does neither.
        if (event.value > 0)
            mTable.ChatterAddedToEngine(*chatter);
        else if (event.value < 0 && chatter->IsLocal())
            mTable.DeleteLocalChatter(id);
        break;
    }
    case VoiceChatterEvent::DELETE_CHATTER_RESULT:
    {
        auto pending = mPendingDeletions.Find(U32(event.chatterRefId));
        // A deletion nobody asked for, such as the one after a failed addition, has no address and
        // ends here without an event.
        if (pending == mPendingDeletions.End())
            break;
        voicechat::resultEvent::DeleteLocalChatter result(EResult(event.value), pending->second.requestId);
        // The id comes from the report, not from the chatter, which may no longer be in the table.
        result.chatterId = U32(event.chatterRefId);
        const S32 handler = pending->second.handler;
        mPendingDeletions.Erase(pending);
        mPosts.PostChatterOutEvent(handler, result);
        break;
    }
    default:
        break;
    }
}

EResult ChatterManager_Main::OnUpdate() noexcept
{
    mChatterEventLock.Lock();
    Vorn::Vector<VoiceChatterEvent> events;
    // Swapping takes the whole queue in one short step, so the voice thread is not held up while
    // the reports are applied. They are applied in the order posted, and those arriving meanwhile
    // wait for the next update.
    events.Swap(mChatterEvents);
    mChatterEventLock.Unlock();
    for (const VoiceChatterEvent& event : events)
        ApplyChatterEvent(event);
    return EResult::Ok;
}
} // namespace nimbral::sonvel::voice
