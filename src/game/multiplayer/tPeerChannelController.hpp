#pragma once

// The game's peer channel over the library's: it sends each game message to one member of a
// session and hands every message received to the network manager. Sends go through a
// transport, the library's channel unless a test installs its own.

#include "engine/base/core/Types.hpp"
#include "nimbral/controllers/PeerChannelController.hpp"

namespace Gav
{
class tOZMNetwork;
class tNimbralMessage;

// Where the controller's sends go.
class tPeerChannelTransport
{
public:
    virtual ~tPeerChannelTransport() = default;
    virtual nimbral::EResult fSendUnicast(const tNimbralMessage& message, nimbral::ResultRelayer& relayer,
                                          Ekr::s32 session, Ekr::s32 machine) noexcept = 0;
};

class tPeerChannelController : public nimbral::DefaultPeerChannelController
{
public:
    // The game's messages travel under this channel type and protocol entry.
    static constexpr const char* cChannelType = "PeerChannel.Game";
    static constexpr const char* cProtocolEntry = "PeerChannel.Game.Message";

    explicit tPeerChannelController(tOZMNetwork& owner) noexcept : mOwner(owner) {}

    // Null puts back the library's channel.
    void fSetTransport(tPeerChannelTransport* transport) noexcept
    {
        mTransport = transport ? transport : &mLibrary;
    }
    nimbral::EResult fSendUnicast(const tNimbralMessage& message, nimbral::ResultRelayer& relayer,
                                  Ekr::s32 session, Ekr::s32 machine) noexcept
    {
        return mTransport->fSendUnicast(message, relayer, session, machine);
    }

protected:
    nimbral::EResult
    OnPeerUnicast(const nimbral::sonvel::peerChannel::outEvent::PeerUnicast& event) noexcept override;
    nimbral::EResult
    OnPeerBroadcast(const nimbral::sonvel::peerChannel::outEvent::PeerBroadcast& event) noexcept override;

private:
    // The library's channel.
    class tLibraryTransport final : public tPeerChannelTransport
    {
    public:
        explicit tLibraryTransport(tPeerChannelController& owner) noexcept : mOwner(owner) {}
        nimbral::EResult fSendUnicast(const tNimbralMessage& message, nimbral::ResultRelayer& relayer,
                                      Ekr::s32 session, Ekr::s32 machine) noexcept override;

    private:
        tPeerChannelController& mOwner;
    };

    void fDeliver(const nimbral::sonvel::peerChannel::outEvent::Message& event) noexcept;

    tOZMNetwork& mOwner;
    tLibraryTransport mLibrary{*this};
    tPeerChannelTransport* mTransport = &mLibrary;
};
} // namespace Gav
