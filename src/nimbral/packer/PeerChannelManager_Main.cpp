/*
 * Carries application requests about one session's peer channels to the network half, and creates
 * and deletes both halves. Link makes the network half the receiver of the shared part, which the
 * main half holds as a member; each later request finds that half again through the shared part.
 * Adding a handler first takes a registration with the core and keeps it only if the network half
 * accepts. Requests are passed on under the core's lock when there is a core, while peer arrivals
 * and departures go straight to the shared part.
 */
#include "nimbral/packer/PeerChannelManager_Main.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/packer/PeerChannelManager_Network.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"

namespace nimbral::sonvel
{
PeerChannelManager_Main::PeerChannelManager_Main(S32 sessionRefId, const PeerChannelTypes* channels,
                                                 U32 maxPeers, ObjectFactory* factory, CoreImpl* core,
                                                 LogContext* log) noexcept
    : mSessionRefId(sessionRefId), mCore(core), mLog(log),
      mCommon(sessionRefId, channels, maxPeers, factory, log)
{
}

// The body runs while mCommon is still alive, since members are destroyed after it. That lets the
// network half take itself off the shared part and drop its pointer before the part goes away.
PeerChannelManager_Main::~PeerChannelManager_Main()
{
    for (U32 i = 0; i < mCommon.GetSlotCount(); ++i)
    {
        PeerChannelManager_Common::Slot& slot = mCommon.GetSlot(i);
        if (slot.mainRegistration != -1)
            Unregister(slot.mainRegistration);
        slot.mainRegistration = -1;
    }
    if (PeerChannelManager_Network* network = Network())
        network->SetCommon(nullptr);
}

// Null, or an element that is not a network half, is ignored, because dynamic_cast then gives
// null.
void PeerChannelManager_Main::Link(StreamPackerElement* network) noexcept
{
    if (auto* half = dynamic_cast<PeerChannelManager_Network*>(network))
        half->SetCommon(&mCommon);
}

// The main half keeps no pointer of its own to the network half: the receiver set in the shared
// part is the link. Once the network half has detached itself this gives null, and Forward refuses
// requests.
PeerChannelManager_Network* PeerChannelManager_Main::Network() const noexcept
{
    return dynamic_cast<PeerChannelManager_Network*>(mCommon.GetReceiver());
}

// Gives -1 if the core refuses. Without a core the handler's own id stands in as the registration,
// so callers can still test against -1, and Unregister then does nothing.
S32 PeerChannelManager_Main::Register(S32 handler) noexcept
{
    if (!mCore)
        return handler;
    S32 id = -1;
    return mCore->AddHandlerReference(&id, handler, 0, __FILE__, __LINE__).HasFailed() ? -1 : id;
}

void PeerChannelManager_Main::Unregister(S32 registration) noexcept
{
    if (mCore && registration != -1)
        mCore->RemoveHandler(registration);
}

// The call is direct, so the network half's code runs on the calling thread. Nothing returns
// between Lock and Unlock; an early exit added there would leave the core locked.
EResult PeerChannelManager_Main::Forward(Event& event) noexcept
{
    PeerChannelManager_Network* network = Network();
    if (!network)
    {
        EResult refused(EResult::Failed);
        refused.ErrorFeed() << "The session's peer channels have no network half";
        LogRefusedSend(mLog, event, refused);
        return refused;
    }
    if (mCore)
        mCore->Lock();
    const EResult result = network->NetInvoke(event);
    if (mCore)
        mCore->Unlock();
    return result;
}

EResult PeerChannelManager_Main::NetInvoke(Event& event) noexcept
{
    namespace in = peerChannel::inEvent;
    const auto log = [&](const char* text)
    {
        WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "PeerChannelManager_Main::NetInvoke - " << text << " (Event "
                              << event.GetType().GetName() << ")";
                     });
    };
    if (IsA<in::AddChannelHandler>(event))
    {
        log("netEvent.IsA<peerChannel::inEvent::AddChannelHandler>");
        const auto& add = static_cast<const in::AddChannelHandler&>(event);
        const S32 slot = mCommon.FindSlot(add.channelTypeId.GetId());
        if (slot < 0 || add.handlerRefId == -1)
            return EResult::Failed;
        // Registered before the request is forwarded, so the handler is already held when the
        // network half can start posting to it. The event goes on unchanged, so that half stores
        // the application's handler id, not this registration. Example: a second add on an
        // occupied channel gets Failed from the network half, the new registration is released,
        // and the first stays in the slot.
        const S32 registration = Register(add.handlerRefId);
        if (registration == -1)
            return EResult::Failed;
        const EResult result = Forward(event);
        // A channel keeps the registration of the handler its network half took.
        if (result.HasFailed())
            Unregister(registration);
        else
            mCommon.GetSlot(U32(slot)).mainRegistration = registration;
        return result;
    }
    if (IsA<in::RemoveChannelHandler>(event))
    {
        log("netEvent.IsA<peerChannel::inEvent::RemoveChannelHandler>");
        const S32 slot =
            mCommon.FindSlot(static_cast<const in::RemoveChannelHandler&>(event).channelTypeId.GetId());
        if (slot < 0)
            return EResult::Failed;
        PeerChannelManager_Common::Slot& held = mCommon.GetSlot(U32(slot));
        if (held.mainRegistration != -1)
        {
            Unregister(held.mainRegistration);
            held.mainRegistration = -1;
        }
        // The main registration is gone by now whatever the network half answers, which is Failed
        // if it held no handler for the channel.
        return Forward(event);
    }
    log("Invoke in Network thread");
    return Forward(event);
}

void PeerChannelManager_Main::OnSessionPeerDiscovered(S32 sessionRefId, S32 sessionPeerId,
                                                      const PeerDescriptor&, U32 sessionStep, U32 service,
                                                      TransmissionWindow& window) noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_PEERCHANNEL), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "PeerChannelManager_Main::OnSessionPeerDiscovered (SessionRefId " << sessionRefId
                          << ")(SessionPeerId " << sessionPeerId << ")(SessionStep " << sessionStep
                          << ")(Service " << service << ")";
                 });
    mCommon.OnPeerDiscovered(sessionPeerId, sessionStep, service, window);
}

void PeerChannelManager_Main::OnSessionPeerGone(S32 sessionRefId, S32 sessionPeerId, const PeerDescriptor&,
                                                U32 service) noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_PEERCHANNEL), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "PeerChannelManager_Main::OnSessionPeerGone (SessionRefId " << sessionRefId
                          << ")(SessionPeerId " << sessionPeerId << ")(Service " << service << ")";
                 });
    // The shared part is told the peer id alone; the session id and the service serve only the log
    // line.
    mCommon.OnPeerGone(sessionPeerId);
}

StreamPackerElement* PeerChannelElementFactory::CreateElement(StreamElementKind kind, S32 sessionRefId,
                                                              bool mesh) noexcept
{
    if (kind == StreamElementKind::MainPeerChannel)
        return NewObject<PeerChannelManager_Main>(sessionRefId, &mRegistry.GetPeerChannelTypes(), mMaxPeers,
                                                  mFactory, mCore, mLog);
    // Each half copies its core and log pointers when it is constructed, so they must be set on
    // the factory before this call; setting them later does not reach existing halves.
    if (kind == StreamElementKind::NetworkPeerChannel)
        return NewObject<PeerChannelManager_Network>(sessionRefId, mNetworkCore ? mNetworkCore : mCore, mLog);
    return mOthers ? mOthers->CreateElement(kind, sessionRefId, mesh) : nullptr;
}

// The kind must be the one the element was created with: the static_casts rely on it to choose the
// class to delete, and nothing checks it at run time.
void PeerChannelElementFactory::DestroyElement(StreamElementKind kind, StreamPackerElement* element) noexcept
{
    if (kind == StreamElementKind::MainPeerChannel)
        DeleteObject(static_cast<PeerChannelManager_Main*>(element));
    else if (kind == StreamElementKind::NetworkPeerChannel)
        DeleteObject(static_cast<PeerChannelManager_Network*>(element));
    else if (mOthers)
        mOthers->DestroyElement(kind, element);
}
} // namespace nimbral::sonvel
