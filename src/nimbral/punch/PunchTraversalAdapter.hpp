#pragma once

// Carries the traversal module's datagrams over the peer manager's socket, and what it needs of
// that socket. It owns the packets it is handed; network thread only.

#include "nimbral/events/Handler.hpp"
#include "nimbral/net/IpAddress.hpp"
#include "nimbral/transport/PeerManagerListener.hpp"

namespace nimbral
{
class CoreImpl;
namespace sonvel
{
class BasePacket;
class NatPacket;
} // namespace sonvel
} // namespace nimbral

namespace nimbral::punch
{
class PunchClient;

// What the adapter needs of the peer manager's main socket.
class NatPacketPort
{
public:
    virtual ~NatPacketPort() = default;
    // The peer manager is starting or started.
    virtual bool IsReadyToSend() const noexcept = 0;
    // One datagram of the bytes to the address; Failed when none can go out.
    virtual EResult SendNatDatagram(const IpAddress& destination, const U8* bytes, U32 count) noexcept = 0;
    // The handler of received NAT packets (null: none).
    virtual EResult SetNatPacketHandler(sonvel::PeerPacketHandler* handler) noexcept = 0;
    virtual void ReleasePacket(sonvel::BasePacket* packet) noexcept = 0;
    // The address the main socket is bound to, as configured ("" when none is).
    virtual const char* GetBindAddress() const noexcept = 0;
};

// Carries the traversal module's datagrams over the peer manager's socket: each one the module
// sends goes out as given (the 7-byte NAT packet header it was registered with, then its payload),
// and each NAT packet of version 2 the peer manager receives goes to the module without its
// header, once the module confirmed the registration.
class PunchTraversalAdapter : public Handler, public sonvel::PeerPacketHandler
{
public:
    static constexpr U64 REGISTER_REQUEST_ID = 10;
    static constexpr U64 UNREGISTER_REQUEST_ID = 11;
    static constexpr U8 NAT_PACKET_VERSION = 2;

    PunchTraversalAdapter() noexcept = default;
    ~PunchTraversalAdapter() override;
    PunchTraversalAdapter(const PunchTraversalAdapter&) = delete;
    PunchTraversalAdapter& operator=(const PunchTraversalAdapter&) = delete;

    void Attach(NatPacketPort* port, CoreImpl* core, PunchClient* client, LogContext* log) noexcept;
    // Writes the header, registers with the module and takes the NAT packets of the port (the
    // local address: the bind address, else the host's first IPv4 address, with the port given).
    // A refusal leaves nothing set up and is answered.
    EResult OnStartup(U64 value, U16 port) noexcept;
    // Ok in every case.
    EResult OnShutdown() noexcept;
    EResult OnEvent(Event& event) noexcept override;
    // Ok in every case; the packet goes back to the port.
    EResult OnPacket(sonvel::BasePacket* packet) noexcept override;

    bool IsStarted() const noexcept { return mStarted; }
    bool IsRegistered() const noexcept { return mRegistered; }
    const IpAddress& GetLocalAddress() const noexcept { return mLocalAddress; }
    // The header bytes the module was given (empty until started).
    const U8* GetHeader() const noexcept;
    U32 GetHeaderBits() const noexcept { return mHeaderBits; }

private:
    template <class Build>
    void Trace(Build build) const noexcept;
    // Frees the template packet and its buffer.
    void DropTemplate() noexcept;

    NatPacketPort* mPort = nullptr;
    CoreImpl* mCore = nullptr;
    PunchClient* mClient = nullptr;
    LogContext* mLog = nullptr;
    sonvel::NatPacket* mTemplate = nullptr;
    U32 mHeaderBits = 0;
    IpAddress mLocalAddress;
    bool mStarted = false;
    bool mRegistered = false;
};
} // namespace nimbral::punch
