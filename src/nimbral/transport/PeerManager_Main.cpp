/*
 * Runs the state machine of the main half and passes requests on to the network half by handler
 * id. OnStartup stores both ids and leaves the start-up pending. NetInvoke ends it when the
 * network half reports success or failure, and clones the peer and quality-of-service requests it
 * knows for the network handler. What it sends goes through Post, which takes over the event, so
 * callers don't touch an event after posting it.
 */
#include "nimbral/transport/PeerManager_Main.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"

namespace nimbral::sonvel
{
// Consumes the event on each path: a missing core or a target of -1 destroys it, otherwise the
// core receives it. A null event, as from a failed allocation, gives Failed.
EResult PeerManager_Main::Post(Event* event, S32 target) noexcept
{
    if (!event)
        return EResult::Failed;
    if (!mCore || target == -1)
    {
        Event::Destroy(event);
        return EResult::InvalidHandlerReferenceId;
    }
    event->SetCallerOwned(false);
    event->SetSender(mCore);
    return mCore->Invoke(event, target);
}

EResult PeerManager_Main::OnInit(ActorParam*, ActorResult*) noexcept
{
    // The entry is added only when the factory has none, and mRegisteredDescriptor records that,
    // so teardown leaves an entry registered elsewhere in place.
    if (mFactory && !mFactory->HasEntry(GetFactoryTypeId<PeerDescriptor>()))
        mRegisteredDescriptor = RegisterDefaultFactoryEntry<PeerDescriptor>(*mFactory).HasSucceeded();
    return mCore ? mCore->AddHandler(static_cast<Handler*>(this), __FILE__, __LINE__) : EResult(EResult::Ok);
}

EResult PeerManager_Main::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    // Without parameters of this type both ids keep their earlier values; at -1, Post destroys
    // what is meant for them.
    if (params && IsA<PeerManagerMainStartupParams>(*params))
    {
        const auto& startup = *static_cast<PeerManagerMainStartupParams*>(params);
        mNetworkHandler = startup.networkHandler;
        mNotifyHandler = startup.notifyHandler;
    }
    mState = STARTING;
    return EResult::OkAsync;
}

EResult PeerManager_Main::OnShutdown() noexcept
{
    mState = STOPPED;
    return EResult::Ok;
}

EResult PeerManager_Main::OnTeardown() noexcept
{
    if (!mFactory)
        return EResult::EngineNotCreated;
    if (mRegisteredDescriptor)
        mFactory->Unregister(GetFactoryTypeId<PeerDescriptor>());
    mRegisteredDescriptor = false;
    if (mCore && GetRefId() != -1)
        mCore->RemoveHandler(static_cast<Handler*>(this));
    return EResult::Ok;
}

EResult PeerManager_Main::NetInvoke(Event& event) noexcept
{
    WriteLogLine(mCore, LogChannel(LOG_SOCKET), LOG_INFO,
                 [](Vorn::String& line) { line << "PeerManager_Network::NetInvoke"; });
    const auto logged = [&](const char* prefix, const char* type)
    {
        WriteLogLine(mCore, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << prefix << "::NetInvoke - netEvent.IsA<" << type << "> "
                              << "(Event " << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                     });
    };
    if (IsA<peerManager::internal::NetworkStarted>(event))
    {
        logged("PeerManager_Network", "peerManager::internal::inEvent::NetworkStarted");
        // The descriptor is copied before Started is posted, so a handler that reacts by querying
        // the local peer already finds it filled in.
        mLocalPeer.AssignFrom(static_cast<peerManager::internal::NetworkStarted&>(event).localPeer);
        mState = STARTED;
        return Post(NewObject<peerManager::internal::Started>(), mNotifyHandler);
    }
    if (IsA<peerManager::internal::NetworkStartupFailed>(event))
    {
        logged("PeerManager_Network", "peerManager::internal::inEvent::NetworkStartupFailed");
        mState = STARTUP_FAILED;
        auto* failed = NewObject<peerManager::internal::StartupFailed>();
        // Post accepts the null of a failed allocation, so only the write to result needs a check.
        if (failed)
            failed->result = static_cast<peerManager::internal::NetworkStartupFailed&>(event).result;
        return Post(failed, mNotifyHandler);
    }
    // The main half's copy of the local peer follows the NAT type the game sets later, so that
    // the engine's local-peer query shows what the network half sends to peers.
    if (IsA<peer::inEvent::SetNATType>(event))
        mLocalPeer.natType.Set(U8(static_cast<peer::inEvent::SetNATType&>(event).natType));
    struct Forwarded
    {
        bool matches;
        const char* name;
    };
    // Each row pairs the type test with the name to log; the first match wins. SetNATType has a
    // row too, because the branch above only updates the local copy and lets the event go on to
    // the network half.
    const Forwarded forwarded[] = {
        {IsA<QOS::inEvent::Ping>(event), "QOS::inEvent::Ping"},
        {IsA<QOS::inEvent::SetPingReplyUserData>(event), "QOS::inEvent::SetPingReplyUserData"},
        {IsA<QOS::inEvent::SetQOSHandler>(event), "QOS::inEvent::SetQOSHandler"},
        {IsA<QOS::inEvent::PingMultiple>(event), "QOS::inEvent::PingMultiple"},
        {IsA<peer::inEvent::SetRttHandler>(event), "peer::inEvent::SetRttHandler"},
        {IsA<peer::inEvent::SetNATType>(event), "peer::inEvent::SetNATType"},
        {IsA<peerManager::internal::SendPacket>(event), "peerManager::internal::SendPacket"},
        {IsA<peerManager::internal::AddPeerToFeed>(event), "peerManager::internal::AddPeerToFeed"},
        {IsA<peerManager::internal::RemovePeerFromFeed>(event), "peerManager::internal::RemovePeerFromFeed"},
    };
    for (const Forwarded& entry : forwarded)
        if (entry.matches)
        {
            logged("PeerManager_Main", entry.name);
            // The event belongs to the caller and is only borrowed here, while Post gives away or
            // destroys what it gets, hence the clone.
            return Post(event.Clone(), mNetworkHandler);
        }
    WriteLogLine(mCore, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [](Vorn::String& line) { line << "PeerManager_Main::NetInvoke - Not Implemented "; });
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel
