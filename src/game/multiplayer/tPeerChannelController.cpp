#include "game/multiplayer/tPeerChannelController.hpp"

#include "game/multiplayer/tGameMessages.hpp"
#include "game/multiplayer/tNimbralMessage.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"

namespace Gav
{
nimbral::EResult tPeerChannelController::tLibraryTransport::fSendUnicast(const tNimbralMessage& message,
                                                                         nimbral::ResultRelayer& relayer,
                                                                         Ekr::s32 session,
                                                                         Ekr::s32 machine) noexcept
{
    static const nimbral::NameId channel(cChannelType);
    static const nimbral::NameId entry(cProtocolEntry);
    const nimbral::sonvel::MessageIdentifier identifier{channel.GetId(), entry.GetId()};
    return mOwner.SendPeerUnicast(relayer, session, machine,
                                  fReadMessageType(message.fData(), message.fSize()), identifier, &message);
}

nimbral::EResult tPeerChannelController::OnPeerUnicast(
    const nimbral::sonvel::peerChannel::outEvent::PeerUnicast& event) noexcept
{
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

void tPeerChannelController::fDeliver(const nimbral::sonvel::peerChannel::outEvent::Message& event) noexcept
{
    mOwner.fOnPeerChannelMessage(event.container.Get(), event.sessionRefId, event.peer);
}
} // namespace Gav
