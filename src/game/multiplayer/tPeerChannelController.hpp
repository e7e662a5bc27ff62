#pragma once

// The game's peer channel over the library's: it registers the channel type and its two game
// message protocols, attaches the channel to every session it is told about, sends game messages to
// one member or to all members of a session, and hands every message received to the network
// manager. Sends go through a transport, the library's channel unless a test installs its own.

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
    // Transports that only stand in for unicasts refuse broadcasts.
    virtual nimbral::EResult fSendBroadcast(const tNimbralMessage&, nimbral::ResultRelayer&,
                                            Ekr::s32) noexcept
    {
        return nimbral::EResult::Failed;
    }
};

class tPeerChannelController : public nimbral::DefaultPeerChannelController
{
public:
    static constexpr const char* cChannelType = "NimbralPeerChannel";
    // The registry's protocol kinds, spelled as the registry spells them.
    static constexpr const char* cBroadcastKind = "PeerBroadcasr";
    static constexpr const char* cUnicastKind = "PeerUnicast";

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
    nimbral::EResult fSendBroadcast(const tNimbralMessage& message, nimbral::ResultRelayer& relayer,
                                    Ekr::s32 session) noexcept
    {
        return mTransport->fSendBroadcast(message, relayer, session);
    }

    // Attaches and detaches the channel as sessions come and go; the library's own listener does
    // nothing for a peer channel.
    nimbral::SessionListener& GetSessionListener() noexcept { return mSessions; }

protected:
    nimbral::EResult OnInitialize(void*) noexcept override { return fOnRegisterTypes(); }
    nimbral::EResult OnTeardown() noexcept override;
    // Only the channel's handler part takes events; the controller posts fire-and-forget.
    nimbral::EResult OnRegister(nimbral::IProductParamStartup* parameters) noexcept override;
    nimbral::EResult
    OnPeerUnicast(const nimbral::sonvel::peerChannel::outEvent::PeerUnicast& event) noexcept override;
    nimbral::EResult
    OnPeerBroadcast(const nimbral::sonvel::peerChannel::outEvent::PeerBroadcast& event) noexcept override;

private:
    class tSessions final : public nimbral::SessionListener
    {
    public:
        explicit tSessions(tPeerChannelController& owner) noexcept : mOwner(owner) {}
        void OnSessionAdded(nimbral::S32 session) noexcept override;
        void OnSessionRemoved(nimbral::S32 session) noexcept override;

    private:
        tPeerChannelController& mOwner;
    };

    // The library's channel.
    class tLibraryTransport final : public tPeerChannelTransport
    {
    public:
        explicit tLibraryTransport(tPeerChannelController& owner) noexcept : mOwner(owner) {}
        nimbral::EResult fSendUnicast(const tNimbralMessage& message, nimbral::ResultRelayer& relayer,
                                      Ekr::s32 session, Ekr::s32 machine) noexcept override;
        nimbral::EResult fSendBroadcast(const tNimbralMessage& message, nimbral::ResultRelayer& relayer,
                                        Ekr::s32 session) noexcept override;

    private:
        tPeerChannelController& mOwner;
    };

    nimbral::EResult fOnRegisterTypes() noexcept;
    void fDeliver(const nimbral::sonvel::peerChannel::outEvent::Message& event) noexcept;

    tOZMNetwork& mOwner;
    tSessions mSessions{*this};
    tLibraryTransport mLibrary{*this};
    tPeerChannelTransport* mTransport = &mLibrary;
};
} // namespace Gav
