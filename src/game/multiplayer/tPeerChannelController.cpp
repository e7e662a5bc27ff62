/*
 * Ties the game's messages to the library's peer channel. Initialization posts the channel type
 * and one protocol entry for each of the two kinds, and startup adds the observer adapter to the
 * core; sessions reported afterwards attach the channel under the adapter's id. Outgoing messages
 * go from the library transport into the inherited send calls, and incoming ones pass the base
 * class before they reach the network manager. Registration, attachment and sending take their ids
 * from the same two functions, so the names agree on both sides.
 */
#include "game/multiplayer/tPeerChannelController.hpp"

#include "game/multiplayer/tGameMessages.hpp"
#include "game/multiplayer/tNimbralMessage.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"

namespace Gav
{
namespace
{
// Requests whose answer nobody waits for: tag -2, user data -1.
constexpr nimbral::U64 cChannelUnanswered = nimbral::MakeCookie(nimbral::U32(-2), nimbral::U32(-1));


// Built on first call rather than at program start, and shared by registration, session handling
// and sends.
const nimbral::NameId& fChannelId() noexcept
{
    static const nimbral::NameId id(tPeerChannelController::cChannelType);
    return id;
}

// The id returned here is both the entry id given to the registry and the protocol half of a
// send's identifier, so the two have to change together.
const nimbral::NameId& fProtocolId(bool broadcast) noexcept
{
    static const nimbral::NameId broadcastId(tNimbralMessage::cBroadcastProtocol);
    static const nimbral::NameId unicastId(tNimbralMessage::cUnicastProtocol);
    return broadcast ? broadcastId : unicastId;
}
} // namespace

nimbral::EResult tPeerChannelController::fOnRegisterTypes() noexcept
{
    namespace registry = nimbral::sonvel::registry::inEvent;
    static const nimbral::NameId broadcastKind(cBroadcastKind);
    static const nimbral::NameId unicastKind(cUnicastKind);
    static const nimbral::NameId reliable("Reliable");
    static const nimbral::NameId messageType(tNimbralMessage::GetClassTypeName());
    // The type goes first because both protocol entries below refer to it by id. The controller
    // itself is not added to the core, only its adapter is, so GetRefId() names no handler that
    // would take an answer.
    registry::PostAddPeerChannelType(fChannelId(), GetRefId(), cChannelUnanswered);
    // The result is not looked at: another controller may have made the entry already, and then
    // that one stays in use.
    nimbral::RegisterDefaultEngineFactoryEntry<tNimbralMessage>();
    registry::PostAddPeerChannelProtocolEntry(fChannelId(), broadcastKind, fProtocolId(true), messageType,
                                              reliable, true, GetRefId(), cChannelUnanswered);
    registry::PostAddPeerChannelProtocolEntry(fChannelId(), unicastKind, fProtocolId(false), messageType,
                                              reliable, true, GetRefId(), cChannelUnanswered);
    return nimbral::EResult::Ok;
}

nimbral::EResult tPeerChannelController::OnTeardown() noexcept
{
    // The net-object controller shares the entry: whichever goes second finds nothing.
    nimbral::UnregisterFactoryEntry(nimbral::GetFactoryTypeId<tNimbralMessage>());
    // Ok in either case, since finding no entry is a normal outcome here.
    return nimbral::EResult::Ok;
}

nimbral::EResult tPeerChannelController::OnRegister(nimbral::IProductParamStartup*) noexcept
{
    // This gives the adapter the id that session handlers are posted with, so sessions should be
    // reported after it has run.
    if (GetCore())
        GetCore()->AddHandler(&GetObserverAdapter(), "Project/src/GameApp/tPeerChannelController", __LINE__);
    return nimbral::EResult::Ok;
}

void tPeerChannelController::tSessions::OnSessionAdded(nimbral::S32 session) noexcept
{
    const nimbral::S32 handler = mOwner.GetObserverAdapter().GetRefId();
    nimbral::sonvel::peerChannel::inEvent::PostAddChannelHandler(session, fChannelId(), handler, handler,
                                                                 cChannelUnanswered);
}

void tPeerChannelController::tSessions::OnSessionRemoved(nimbral::S32 session) noexcept
{
    // Names the same session, channel and handler as the matching add.
    const nimbral::S32 handler = mOwner.GetObserverAdapter().GetRefId();
    nimbral::sonvel::peerChannel::inEvent::PostRemoveChannelHandler(session, fChannelId(), handler, handler,
                                                                    cChannelUnanswered);
}

nimbral::EResult tPeerChannelController::tLibraryTransport::fSendUnicast(const tNimbralMessage& message,
                                                                         nimbral::ResultRelayer& relayer,
                                                                         Ekr::s32 session,
                                                                         Ekr::s32 machine) noexcept
{
    const nimbral::sonvel::MessageIdentifier identifier{fChannelId().GetId(), fProtocolId(false).GetId()};
    // The message type is read from the payload's own bytes, not passed in by the caller. The
    // result goes back unchanged, so the caller sees a failed send.
    return mOwner.SendPeerUnicast(relayer, session, machine,
                                  fReadMessageType(message.fData(), message.fSize()), identifier, &message);
}

nimbral::EResult tPeerChannelController::tLibraryTransport::fSendBroadcast(const tNimbralMessage& message,
                                                                           nimbral::ResultRelayer& relayer,
                                                                           Ekr::s32 session) noexcept
{
    const nimbral::sonvel::MessageIdentifier identifier{fChannelId().GetId(), fProtocolId(true).GetId()};
    return mOwner.SendPeerBroadcast(relayer, session, fReadMessageType(message.fData(), message.fSize()),
                                    identifier, &message);
}

nimbral::EResult tPeerChannelController::OnPeerUnicast(
    const nimbral::sonvel::peerChannel::outEvent::PeerUnicast& event) noexcept
{
    // The base class keeps the received counts, so it runs first and the message is counted before
    // the game acts on it.
    DefaultPeerChannelController::OnPeerUnicast(event);
    fDeliver(event);
    return nimbral::EResult::Ok;
}

nimbral::EResult tPeerChannelController::OnPeerBroadcast(
    const nimbral::sonvel::peerChannel::outEvent::PeerBroadcast& event) noexcept
{
    DefaultPeerChannelController::OnPeerBroadcast(event);
    fDeliver(event);
    return nimbral::EResult::Ok;
}

// The container may be empty; null is then passed on, and the network manager has to accept it.
void tPeerChannelController::fDeliver(const nimbral::sonvel::peerChannel::outEvent::Message& event) noexcept
{
    mOwner.fOnPeerChannelMessage(event.container.Get(), event.sessionRefId, event.peer);
}
} // namespace Gav
