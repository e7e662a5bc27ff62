/*
 * Routes events to the packer's main half: object, peer channel and simulation requests go to
 * their tables or the simulation, while session notices run as steps under the engine lock. The
 * steps keep four things in line for a session: the two element tables here, the network half, the
 * shared stream list and the regulator's peer count. OnStartup must supply the shared part and the
 * network half before a session can be created. A session then goes through creation, peer
 * discovery, connection, possible host migration and leave, and the flags on its peer streams
 * record where each peer stands.
 */
#include "nimbral/packer/StreamPacker_Main.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/packer/StreamPacketPort.hpp"
#include "nimbral/packer/StreamPackerSimulation.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"

namespace nimbral::sonvel
{
namespace
{
// Runs a session step on the notice as the record of its class.
template <class Notice, EResult (StreamPacker_Main::*Step)(const Notice&) noexcept>
EResult RunStep(StreamPacker_Main& packer, const Event& event) noexcept
{
    // The cast is unchecked. It holds because Dispatch calls this after finding that the event's
    // type contains the Notice type of the same table row.
    return (packer.*Step)(static_cast<const Notice&>(event));
}

template <class Build>
void MainLog(LogContext* log, S32 level, Build build) noexcept
{
    // Fixes the channel for this file's step lines; build appends the text to the line it is
    // given.
    WriteLogLine(log, LogChannel(LOG_STREAMPACKER), level, build);
}

void InvokeLine(LogContext* log, const char* text, const Event& event) noexcept
{
    // Request lines go to the net-invoke channel, apart from the step lines of MainLog.
    WriteLogLine(log, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line) {
                     line << "StreamPacker_Main::NetInvoke - " << text << "(Event "
                          << event.GetType().GetName() << ")";
                 });
}
} // namespace

StreamPacker_Main::StreamPacker_Main(CoreImpl* core, LogContext* log) noexcept
    : mCore(core), mLog(log ? log : core)
{
    // Gives both tables their log and element kind at once; the factory stays null until OnStartup
    // passes the real one.
    SetTables(nullptr);
}

StreamPacker_Main::~StreamPacker_Main()
{
    mObjects.RemoveAllElements();
    mPeerChannels.RemoveAllElements();
}

void StreamPacker_Main::AttachCore(CoreImpl* core) noexcept
{
    // Equal pointers mean the log was the core itself, or that both were null, so the log follows
    // the new core. A separate log given to the constructor is kept. The comparison has to come
    // before mCore changes.
    if (mLog == mCore)
        mLog = core;
    mCore = core;
    mObjects.SetLog(mLog);
    mPeerChannels.SetLog(mLog);
}

// The two tables share one factory and differ in the kind set on their rules, which tells main
// object elements from main peer channel elements. Runs once from the constructor and again at
// start-up.
void StreamPacker_Main::SetTables(StreamElementFactory* factory) noexcept
{
    mObjects.SetLog(mLog);
    mObjects.GetRule().factory = factory;
    mObjects.GetRule().kind = StreamElementKind::MainObject;
    mPeerChannels.SetLog(mLog);
    mPeerChannels.GetRule().factory = factory;
    mPeerChannels.GetRule().kind = StreamElementKind::MainPeerChannel;
}

// --- Life cycle ------------------------------------------------------------------------------

EResult StreamPacker_Main::OnInit(ActorParam*, ActorResult*) noexcept
{
    // Without a core there is nothing to register with, and a second call must not add the handler
    // twice; both cases succeed without doing anything.
    if (!mCore || mRegisteredHandler)
        return EResult::Ok;
    const EResult added = mCore->AddHandler(static_cast<Handler*>(this), __FILE__, __LINE__);
    // Remembers the outcome so that OnTeardown takes out a handler just when one was added.
    mRegisteredHandler = added.HasSucceeded();
    return added;
}

EResult StreamPacker_Main::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    // Unlike the shared part, this half cannot start without its parameters.
    if (!params || !IsA<StreamPackerMainStartupParams>(*params))
        return EResult::Failed;
    const auto& startup = static_cast<const StreamPackerMainStartupParams&>(*params);
    // The shared part and the network half are required. The port and the simulation may be null,
    // and the code tests them where it uses them.
    if (!startup.common || !startup.network)
        return EResult::Failed;
    mCommon = startup.common;
    mNetwork = startup.network;
    mPort = startup.port;
    mSimulation = startup.simulation;
    mReplyTarget = startup.replyTarget;
    mKeptValue = startup.keptValue;
    // The factory has to be in the rules before OnSessionCreated adds the first elements.
    SetTables(startup.elements);
    return EResult::Ok;
}

EResult StreamPacker_Main::OnUpdate(U32) noexcept
{
    // Elements and simulation get no update while there is no session, nor before start-up or
    // after shutdown, when mCommon is null.
    if (mCommon && mCommon->GetSessionCount() != 0)
    {
        mObjects.UpdateElements();
        if (mSimulation)
            mSimulation->OnSessionsUpdated();
    }
    return EResult::Ok;
}

EResult StreamPacker_Main::OnShutdown() noexcept
{
    // One hold of the lock covers the whole shutdown, so nobody else who takes it can see elements
    // gone but sessions still present. Elements of both halves go before the streams, whose owners
    // point at the elements of this half. The core and log pointers stay, since OnTeardown still
    // needs the core.
    return Locked(
        [&]()
        {
            mObjects.RemoveAllElements();
            mPeerChannels.RemoveAllElements();
            if (mNetwork)
                mNetwork->RemoveAllElements();
            if (mCommon)
                mCommon->RemoveAllSessions();
            // With mCommon null, Dispatch reports no session and the steps that need the shared
            // part fail or do nothing.
            mCommon = nullptr;
            mNetwork = nullptr;
            mPort = nullptr;
            mSimulation = nullptr;
            mReplyTarget = -1;
            return EResult(EResult::Ok);
        });
}

EResult StreamPacker_Main::OnTeardown() noexcept
{
    // The cast to Handler gives the same base address that OnInit registered.
    if (mCore && mRegisteredHandler)
        mCore->RemoveHandler(static_cast<Handler*>(this));
    mRegisteredHandler = false;
    return EResult::Ok;
}

// Takes the event over from the caller in every case, so callers must not touch it afterwards. A
// missing core or a target of -1, the value OnShutdown sets, destroys it here.
EResult StreamPacker_Main::PostEvent(Event* event, S32 target) noexcept
{
    if (!event)
        return EResult::Failed;
    if (!mCore || target == -1)
    {
        Event::Destroy(event);
        return EResult::Failed;
    }
    // From here on the event no longer belongs to the caller, and the core is named as its sender
    // before it is sent.
    event->SetCallerOwned(false);
    event->SetSender(mCore);
    return mCore->Invoke(event, target);
}

template <class Step>
EResult StreamPacker_Main::Locked(Step step) noexcept
{
    // Without a core the step still runs, just without a lock. The core must not change during the
    // step, because it is tested again for the unlock.
    if (mCore)
        mCore->Lock();
    // The result is held until the lock is released. Replies posted by a step are therefore sent
    // while the lock is still held.
    const EResult result = step();
    if (mCore)
        mCore->Unlock();
    return result;
}

// The peer is passed by pointer so that null leaves it out. For session 3, OnSessionLeave writes
// "StreamPacker_Main::OnSessionLeave (SessionRefId 3)".
void StreamPacker_Main::LogStep(const char* text, S32 sessionRefId, const S32* peerId) const noexcept
{
    MainLog(mLog, LOG_INFO,
            [&](Vorn::String& line)
            {
                line << "StreamPacker_Main::" << text << "(SessionRefId " << sessionRefId << ")";
                if (peerId)
                    line << "(PeerId " << *peerId << ")";
            });
}

// --- Events ------------------------------------------------------------------------------------

EResult StreamPacker_Main::NetInvoke(Event& event) noexcept
{
    // Events are refused outside the running state, so no step sees a half started or stopped
    // packer.
    if (!IsRunning())
        return EResult::Failed;
    return Dispatch(event);
}

EResult StreamPacker_Main::Dispatch(Event& event) noexcept
{
    // Read once, before the event is sorted, and without taking the lock here. The object and
    // simulation branches use it to refuse requests while there is no session.
    const bool sessions = mCommon && mCommon->GetSessionCount() != 0;
    if (IsA<peerChannel::inEvent::Event>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<peerChannel::inEvent::Event> ", event);
        // The session state is handed on rather than tested here, so InvokePeerChannels decides
        // what to do without one.
        return InvokePeerChannels(mPeerChannels, sessions, event, mLog);
    }
    if (IsA<object::inEvent::Event>(event) || IsA<objectObserver::inEvent::Event>(event))
    {
        InvokeLine(mLog,
                   "netEvent.IsA<object::inEvent::Event> || netEvent.IsA<objectObserver::inEvent::Event> ",
                   event);
        return sessions ? mObjects.InvokeEvent(event) : EResult(EResult::ModuleOnlyInSession);
    }
    if (IsA<simulation::inEvent::Event>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<simulation::inEvent::Event> ", event);
        if (!sessions)
            return EResult::ModuleOnlyInSession;
        // Two refusals stay distinct: no session gives ModuleOnlyInSession, while a session
        // without an attached simulation gives NotImplemented.
        return mSimulation ? mSimulation->NetInvoke(event) : EResult(EResult::NotImplemented);
    }
    namespace in = session::internal::inEvent;
    namespace out = session::outEvent;
    if (IsA<in::SessionCreated>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::internal::inEvent::SessionCreated> ", event);
        return Locked([&]() { return OnSessionCreated(static_cast<in::SessionCreated&>(event)); });
    }
    if (IsA<session::internal::outEvent::Leave>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::internal::outEvent::Leave> ", event);
        return Locked([&]()
                      { return OnSessionLeave(static_cast<session::internal::outEvent::Leave&>(event)); });
    }
    if (IsA<in::SessionDeleted>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::internal::inEvent::SessionDeleted> ", event);
        // Nothing is left to do, as the session's elements and streams are dropped by the Leave
        // step.
        return EResult::Ok;
    }
    if (IsA<in::PeerDiscovered>(event))
    {
        InvokeLine(mLog, "netEvent.IsA<session::internal::inEvent::PeerDiscovered> ", event);
        return Locked([&]() { return OnSessionPeerDiscovered(static_cast<in::PeerDiscovered&>(event)); });
    }
    // Each notice reaches its step as the record of its class.
    struct NoticeStep
    {
        const DynamicType& type;
        const char* text;
        EResult (*step)(StreamPacker_Main&, const Event&) noexcept;
    };
    using M = StreamPacker_Main;
    // A row's type and the class given to RunStep must be the same, because the cast there is
    // unchecked. A new notice needs a row here and a step taking its record.
    const NoticeStep notices[] = {
        {out::PeerConnected::GetStaticType(), "netEvent.IsA<session::outEvent::PeerConnected> ",
         &RunStep<out::PeerConnected, &M::OnSessionPeerConnected>},
        {out::PeerGone::GetStaticType(), "netEvent.IsA<session::outEvent::PeerGone> ",
         &RunStep<out::PeerGone, &M::OnSessionPeerGone>},
        {out::HostMigrationStart::GetStaticType(), "netEvent.IsA<session::outEvent::HostMigrationStart> ",
         &RunStep<out::HostMigrationStart, &M::OnSessionHostMigrationStart>},
        {out::HostElected::GetStaticType(), "netEvent.IsA<session::outEvent::HostElected> ",
         &RunStep<out::HostElected, &M::OnSessionHostElected>},
        {out::HostMigrationEnd::GetStaticType(), "netEvent.IsA<session::outEvent::HostMigrationEnd> ",
         &RunStep<out::HostMigrationEnd, &M::OnSessionHostMigrationEnd>},
        {out::SessionDescriptorUpdate::GetStaticType(),
         "netEvent.IsA<session::outEvent::SessionDescriptorUpdate> ",
         &RunStep<out::SessionDescriptorUpdate, &M::OnSessionDescriptorUpdate>},
        {out::PeerStreamOpen::GetStaticType(), "netEvent.IsA<session::outEvent::PeerStreamOpen> ",
         &RunStep<out::PeerStreamOpen, &M::OnSessionPeerStreamOpen>},
    };
    // The first matching row wins, so a more general type would have to stand after the types
    // derived from it.
    for (const NoticeStep& notice : notices)
        if (event.GetType().Contains(notice.type))
        {
            InvokeLine(mLog, notice.text, event);
            return Locked([&]() { return notice.step(*this, event); });
        }
    InvokeLine(mLog, "Not Implemented ", event);
    return EResult::NotImplemented;
}

EResult StreamPacker_Main::OnSyncEvent(const CallRecord& call, void* data) noexcept
{
    // The data is taken to be an event without a check. Null is allowed: it is logged with an
    // empty name and answered with NotImplemented.
    const auto* function = static_cast<const Event*>(data);
    const bool sessions = mCommon && mCommon->GetSessionCount() != 0;
    const auto line = [&](const char* text)
    {
        WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& out)
                     {
                         out << "StreamPacker_Main::NetInvoke - " << text << "(Function "
                             << (function ? function->GetType().GetName() : "") << ")";
                     });
    };
    if (function && object::IsObjectEvent(*function))
    {
        line("function.IsA<object::inFunc::Function>() && "
             "functionReturn.IsA<object::inFunc::FunctionReturn> ");
        // The table gets the call record and the untouched data pointer, not the event view used
        // for the test.
        return sessions ? mObjects.InvokeFunction(call, data) : EResult(EResult::ModuleOnlyInSession);
    }
    line("Not Implemented ");
    return EResult::NotImplemented;
}

// --- Session steps -----------------------------------------------------------------------------

EResult StreamPacker_Main::OnSessionCreated(const session::internal::inEvent::SessionCreated& event) noexcept
{
    const S32 session = event.sessionRefId;
    LogStep("OnSessionCreated ", session, nullptr);
    // Checked before anything is added, so a failure here leaves no part of the session behind.
    if (!mCommon || !mNetwork)
        return EResult::Failed;
    // From this entry on the session counts as existing, which opens the requests in Dispatch and
    // the work in OnUpdate.
    mCommon->AddSession(session);
    mPeerChannels.AddElement(session);
    // A notice without a descriptor (its copy failed) takes the default descriptor's settings.
    const SessionDescriptor none;
    const SessionDescriptor& descriptor = event.GetSessionDescriptor() ? *event.GetSessionDescriptor() : none;
    // The mesh setting sits on the table's rule, not on a session, so it has to be set anew before
    // each element is added.
    mObjects.GetRule().mesh = descriptor.meshFlag.Get() == 1;
    mObjects.AddElement(session);
    // Comes before the links below, which look up the network half's elements for this session.
    mNetwork->OnSessionCreated(session);
    if (StreamPackerElement* element = mPeerChannels.GetElement(session))
        element->Link(mNetwork->GetPeerChannelElement(session));
    if (StreamPackerElement* element = mObjects.GetElement(session))
    {
        element->Link(mNetwork->GetObjectElement(session));
        // The objects learn the local peer and its persistent id here: a peer that joins is never
        // discovered by its own session, and two masters of equal versions and activation times are
        // told apart by these ids.
        if (event.info.localPeerId >= 0)
            element->OnSessionLocalPeer(session, event.info.localPeerId);
        // The descriptor is passed on even when the notice carried no valid local peer id.
        element->OnSessionLocalPeerDescriptor(session, event.localPeerDescriptor);
    }
    if (mSimulation)
        mSimulation->OnSessionCreated(session, event.info.localPeerId, descriptor);
    return EResult::Ok;
}

EResult StreamPacker_Main::OnSessionLeave(const session::internal::outEvent::Leave& event) noexcept
{
    const S32 session = event.sessionRefId;
    LogStep("OnSessionLeave ", session, nullptr);
    // Elements and simulation hear of the leave while both elements are still in their tables; the
    // removal follows once all have been told.
    if (StreamPackerElement* element = mPeerChannels.GetElement(session))
        element->OnSessionLeave(session);
    if (StreamPackerElement* element = mObjects.GetElement(session))
        element->OnSessionLeave(session);
    if (mSimulation)
        mSimulation->OnSessionLeave(session);
    mObjects.RemoveElement(session);
    mPeerChannels.RemoveElement(session);
    // The network half is told while the shared part still has the session's streams, since
    // RemoveSession resets them.
    if (mNetwork)
        mNetwork->OnSessionLeave(session);
    if (mCommon)
    {
        // Every stream of the session leaves the regulator's count with it.
        if (const SessionEntry* entry = mCommon->FindSession(session))
            for (U32 i = 0; i < entry->count; ++i)
                mCommon->GetRegulator().RemovePeer();
        // Has to follow the loop above, because it sets the entry's count to zero and the
        // regulator would then keep peers that are gone.
        mCommon->RemoveSession(session);
    }
    // The reply is sent even when the session was not known here. If it cannot be allocated, the
    // step still succeeds.
    if (auto* reply = NewObject<session::internal::inEvent::LeaveReply>())
    {
        reply->sessionRefId = session;
        reply->text = event.reason;
        reply->value = S32(event.reasonId.GetId());
        PostEvent(reply, mReplyTarget);
    }
    return EResult::Ok;
}

EResult
StreamPacker_Main::OnSessionPeerDiscovered(const session::internal::inEvent::PeerDiscovered& event) noexcept
{
    const S32 session = event.sessionRefId;
    const S32 peer = event.peerId;
    LogStep("OnSessionPeerDiscovered ", session, &peer);
    if (!mCommon || !mNetwork)
        return EResult::Failed;
    // Stays null when the discovered peer is the local one, which gets no stream; the network half
    // is then called with null.
    PeerStream* stream = nullptr;
    // Every discovery repeats the local peer's id to the objects, whichever peer was found.
    if (StreamPackerElement* object = mObjects.GetElement(session))
        object->OnSessionLocalPeer(session, event.info.localPeerId);
    if (peer == event.info.localPeerId)
        if (StreamPackerElement* object = mObjects.GetElement(session))
            object->OnSessionLocalPeerDescriptor(session, event.peerDescriptor);
    if (peer != event.info.localPeerId)
    {
        StreamPackerElement* peerChannel = mPeerChannels.GetElement(session);
        StreamPackerElement* object = mObjects.GetElement(session);
        SessionEntry* entry = mCommon->FindSession(session);
        // Everything the stream depends on is looked up before a record is taken, so these
        // failures have no record to give back. They also send no reply.
        if (!peerChannel || !object || !entry)
            return EResult::Failed;
        stream = mCommon->TakePeerStream();
        if (!stream)
            return EResult::Failed;
        stream->sessionRefId = session;
        stream->sessionPeerId = peer;
        stream->remoteSessionRefId = event.remoteSessionRefId;
        stream->service = PeerStream::SERVICE_DISCOVERED;
        stream->nextPassNumber = 0;
        stream->lastReservationMs = 0;
        stream->reserved = false;
        stream->connectionId = PeerStream::NO_CONNECTION;
        stream->peer.AssignFrom(event.peerDescriptor);
        stream->secureKey = event.secureKey.value.Get();
        // Prepared before the elements are called below, as both are handed this window.
        stream->window.Init(mPort, mNetwork->GetLogContext());
        // Open but not active, so IsSendable is still false. OnSessionPeerConnected adds the
        // missing flag: 4 | 2 = 6.
        stream->flags = PeerStream::FLAG_OPEN;
        // Two of the three owner slots are filled here. The voice slot keeps the null from the
        // record's reset, which is why OnSessionPeerGone tests each owner.
        stream->owners[PeerStream::OWNER_PEER_CHANNEL] = peerChannel;
        stream->owners[PeerStream::OWNER_OBJECT] = object;
        mCommon->InsertPeerStream(*entry, *stream);
        // InsertPeerStream does not touch the regulator, so its peer count is kept by hand. Each
        // call here is matched by a RemovePeer in OnSessionPeerGone or OnSessionLeave.
        mCommon->GetRegulator().AddPeer();
        // One counter serves all sessions and rises once per remote peer, so both elements receive
        // the same number for the same discovery.
        ++mSessionStep;
        peerChannel->OnSessionPeerDiscovered(session, peer, stream->peer, mSessionStep, stream->service,
                                             stream->window);
        object->OnSessionPeerDiscovered(session, peer, stream->peer, mSessionStep, stream->service,
                                        stream->window);
    }
    mNetwork->OnSessionPeerDiscovered(stream);
    // The reply also goes out for the local peer, though no stream was made for it.
    if (auto* reply = NewObject<session::inEvent::PeerDiscoveredReply>())
    {
        reply->sessionRefId = session;
        reply->peerId = peer;
        PostEvent(reply, mReplyTarget);
    }
    return EResult::Ok;
}

EResult StreamPacker_Main::OnSessionPeerConnected(const session::outEvent::PeerConnected& event) noexcept
{
    LogStep("OnSessionPeerConnected ", event.sessionRefId, &event.peerId);
    // The local peer has no stream, so there is nothing to activate.
    if (event.peerId == event.info.localPeerId || !mCommon)
        return EResult::Ok;
    if (PeerStream* stream = mCommon->FindPeerStream(event.sessionRefId, event.peerId))
    {
        // With the open flag still set from discovery, the stream becomes sendable here. During a
        // migration the open flag is clear, and it stays unsendable until OnSessionPeerStreamOpen.
        stream->flags |= PeerStream::FLAG_ACTIVE;
        MainLog(mLog, LOG_TRACE,
                [&](Vorn::String& line)
                {
                    line << "StreamPacker_Main::OnSessionPeerConnected - Active (SessionRefId "
                         << event.sessionRefId << ")(PeerId " << event.peerId << ")";
                });
    }
    return EResult::Ok;
}

EResult StreamPacker_Main::OnSessionPeerGone(const session::outEvent::PeerGone& event) noexcept
{
    LogStep("OnSessionPeerGone ", event.sessionRefId, &event.peerId);
    if (event.peerId == event.info.localPeerId || !mCommon)
        return EResult::Ok;
    SessionEntry* entry = mCommon->FindSession(event.sessionRefId);
    PeerStream* stream = mCommon->FindPeerStream(event.sessionRefId, event.peerId);
    // A repeated notice, or one for an unknown peer, ends here and so cannot lower the regulator's
    // count twice.
    if (!entry || !stream)
        return EResult::Ok;
    // The network half and the owners are told first, since they are given the stream or its
    // descriptor and RemovePeerStream resets the record.
    if (mNetwork)
        mNetwork->OnSessionPeerGone(*stream);
    for (StreamContent* owner : stream->owners)
        if (owner)
            owner->OnSessionPeerGone(stream->sessionRefId, stream->sessionPeerId, stream->peer,
                                     stream->service);
    mCommon->GetRegulator().RemovePeer();
    mCommon->RemovePeerStream(*entry, *stream);
    return EResult::Ok;
}

EResult
StreamPacker_Main::OnSessionHostMigrationStart(const session::outEvent::HostMigrationStart& event) noexcept
{
    const S32 session = event.sessionRefId;
    LogStep("OnSessionHostMigrationStart ", session, nullptr);
    if (StreamPackerElement* element = mPeerChannels.GetElement(session))
        element->OnSessionHostMigrationStart(session);
    if (StreamPackerElement* element = mObjects.GetElement(session))
        element->OnSessionHostMigrationStart(session);
    if (mNetwork)
        mNetwork->OnSessionHostMigrationStart(session);
    const SessionEntry* entry = mCommon ? mCommon->FindSession(session) : nullptr;
    PeerStream* stream = entry ? entry->first : nullptr;
    // The count keeps the walk inside this session, as the list goes on with the next one's
    // streams.
    for (U32 i = 0; entry && stream && i < entry->count; ++i, stream = stream->next)
    {
        // Stops sending by clearing the open flag but keeps the active one. An active, open stream
        // goes from 6 to (6 & ~4) | 1 = 3.
        stream->flags = U8((stream->flags & ~PeerStream::FLAG_OPEN) | PeerStream::FLAG_HOST_MIGRATION);
        MainLog(mLog, LOG_TRACE,
                [&](Vorn::String& line)
                {
                    line << "StreamPacker_Main::OnSessionHostMigrationStart "
                         << "(SessionRefId " << session << ")"
                         << "(PeerId " << stream->sessionPeerId << ")";
                });
    }
    return EResult::Ok;
}

EResult StreamPacker_Main::OnSessionHostElected(const session::outEvent::HostElected& event) noexcept
{
    MainLog(mLog, LOG_INFO,
            [&](Vorn::String& line)
            {
                line << "StreamPacker_Main::OnSessionHostElected (SessionRefId " << event.sessionRefId
                     << ") (HostPeerId " << event.hostPeerId << ")";
            });
    // The object element is the one receiver of this notice; the peer channels and the network
    // half are not called.
    if (StreamPackerElement* element = mObjects.GetElement(event.sessionRefId))
        element->OnSessionHostElected(event.sessionRefId, event.hostPeerId);
    return EResult::Ok;
}

EResult
StreamPacker_Main::OnSessionHostMigrationEnd(const session::outEvent::HostMigrationEnd& event) noexcept
{
    const S32 session = event.sessionRefId;
    LogStep("OnSessionHostMigrationEnd ", session, nullptr);
    if (StreamPackerElement* element = mPeerChannels.GetElement(session))
        element->OnSessionHostMigrationEnd(session, event.previousHostPeerId);
    if (StreamPackerElement* element = mObjects.GetElement(session))
        element->OnSessionHostMigrationEnd(session, event.previousHostPeerId);
    if (mNetwork)
        mNetwork->OnSessionHostMigrationEnd(session, event.previousHostPeerId);
    const SessionEntry* entry = mCommon ? mCommon->FindSession(session) : nullptr;
    PeerStream* stream = entry ? entry->first : nullptr;
    for (U32 i = 0; entry && stream && i < entry->count; ++i, stream = stream->next)
    {
        MainLog(mLog, LOG_TRACE,
                [&](Vorn::String& line)
                {
                    line << "StreamPacker_Main::OnSessionHostMigrationEnd "
                         << "(SessionRefId " << session << ")"
                         << "(PeerId " << stream->sessionPeerId << ")";
                });
        // Clears just the migration flag, so 3 becomes 2 and the stream is still not sendable.
        // OnSessionPeerStreamOpen has to set the open flag again.
        stream->flags &= U8(~PeerStream::FLAG_HOST_MIGRATION);
        const U16 old = stream->connectionId;
        // The connection is asked for anew from the peer's descriptor and key, as the id held
        // before the migration may no longer apply. Without a port the stream is left with
        // NO_CONNECTION.
        stream->connectionId =
            mPort ? mPort->GetConnectionId(stream->peer, stream->secureKey) : PeerStream::NO_CONNECTION;
        MainLog(mLog, LOG_INFO,
                [&](Vorn::String& line)
                {
                    line << "StreamPacker_Main::OnSessionHostMigrationEnd "
                         << "(SessionRefId " << session << ")"
                         << "(PeerId " << stream->sessionPeerId << ")"
                         << "(OldConnectionId " << old << ")"
                         << "(NewConnectionId " << stream->connectionId << ")";
                });
    }
    return EResult::Ok;
}

EResult
StreamPacker_Main::OnSessionDescriptorUpdate(const session::outEvent::SessionDescriptorUpdate& event) noexcept
{
    const S32 session = event.sessionRefId;
    LogStep("OnSessionDescriptorUpdate ", session, nullptr);
    StreamPackerElement* peerChannel = mPeerChannels.GetElement(session);
    StreamPackerElement* object = mObjects.GetElement(session);
    const DataContainer* data = event.data.Get();
    // Both elements must exist before either is told, so an update never reaches just one of them.
    if (!peerChannel || !object)
        return EResult::Failed;
    // Missing data or data of another type is passed over and still counts as success.
    if (data && IsA<SessionDescriptor>(*data))
    {
        const auto& descriptor = static_cast<const SessionDescriptor&>(*data);
        peerChannel->OnSessionDescriptorUpdate(session, descriptor);
        object->OnSessionDescriptorUpdate(session, descriptor);
        if (mSimulation)
            mSimulation->OnSessionDescriptorUpdate(session, descriptor);
    }
    return EResult::Ok;
}

EResult StreamPacker_Main::OnSessionPeerStreamOpen(const session::outEvent::PeerStreamOpen& event) noexcept
{
    LogStep("OnSessionPeerStreamOpen ", event.sessionRefId, &event.peerId);
    const SessionEntry* entry = mCommon ? mCommon->FindSession(event.sessionRefId) : nullptr;
    // This walk has no count to stop it. It relies on a session's streams lying together: the
    // first stream with another session's id means this session has been passed.
    for (PeerStream* stream = entry ? entry->first : nullptr; stream; stream = stream->next)
    {
        if (stream->sessionRefId != event.sessionRefId)
        {
            MainLog(mLog, LOG_INFO,
                    [&](Vorn::String& line)
                    {
                        line << "StreamPacker_Main::OnSessionPeerStreamOpen - Peer not found "
                             << "(SessionRefId " << event.sessionRefId << ")"
                             << "(PeerId " << event.peerId << ")";
                    });
            break;
        }
        if (stream->sessionPeerId == event.peerId)
        {
            MainLog(mLog, LOG_TRACE,
                    [&](Vorn::String& line)
                    {
                        line << "StreamPacker_Main::OnSessionPeerStreamOpen - Open"
                             << "(SessionRefId " << event.sessionRefId << ")"
                             << "(PeerId " << event.peerId << ")";
                    });
            // Completes the return from a migration: 2 | 4 = 6, active and open. Setting the flag
            // on a stream that is already open changes nothing.
            stream->flags |= PeerStream::FLAG_OPEN;
            break;
        }
    }
    return EResult::Ok;
}

StreamPackerElement* StreamPacker_Main::GetObjectElement(S32 sessionRefId) const noexcept
{
    // The element leaves the table in OnSessionLeave or OnShutdown, so the pointer must not be
    // kept across either.
    return mObjects.GetElement(sessionRefId);
}

StreamPackerElement* StreamPacker_Main::GetPeerChannelElement(S32 sessionRefId) const noexcept
{
    return mPeerChannels.GetElement(sessionRefId);
}
} // namespace nimbral::sonvel
