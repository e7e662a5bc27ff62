#pragma once

// The engine's ban list of peers and addresses, each banned until a time of the engine clock or for
// good. It owns its entries and runs on the network thread, where the peer manager asks it about
// every datagram; the clock it reads is the engine's unless it made its own.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/actors/ModuleOwner.hpp"
#include "nimbral/base/Timer.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/net/IpAddress.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
class CoreImpl;
}

namespace nimbral::sonvel
{
// The engine's ban list on the network thread: peers (address with port, and GUID) and addresses
// (every port), each banned until a time of the engine clock or indefinitely. The application bans
// through the ban::inEvent requests, each update forgets the bans whose time has passed, and the
// peer manager asks about every datagram it reads. A ban that has run out keeps counting until the
// next update sweeps it.
class BanManager_Network : public Handler, public Actor
{
public:
    static constexpr S32 INDEFINITELY = -1;
    static constexpr U32 END_NONE = 0;
    static constexpr U32 END_INDEFINITE = 0xFFFFFFFFu;

    // Without a core nothing registers; without a clock the core's (or a private one) is used.
    explicit BanManager_Network(CoreImpl* core = nullptr, const MillisecondClock* clock = nullptr,
                                LogContext* log = nullptr) noexcept;

    // The core half it registers with and logs to (before OnLocalInit).
    void AttachCore(CoreImpl* core) noexcept;
    // Events are acted on only while the owner has started (always, without one).
    void SetOwner(const ModuleOwner* owner) noexcept { mOwner = owner; }

    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult NetInvoke(Event& event) noexcept;

    // A duration in milliseconds, or INDEFINITELY; a ban already held is replaced.
    EResult AddPeerBan(const PeerDescriptor& peer, S32 duration) noexcept;
    EResult AddAddressBan(const IpAddress& address, S32 duration) noexcept;
    // Ok whether or not the ban existed. An address ban is found only by an address of port 0.
    EResult RemovePeerBan(const PeerDescriptor& peer) noexcept;
    EResult RemoveAddressBan(const IpAddress& address) noexcept;
    bool IsPeerBanned(const PeerDescriptor& peer) const noexcept;
    // Any port of the address.
    bool IsAddressBanned(const IpAddress& address) const noexcept;

    // Forgets every ban whose end the clock has passed.
    void SweepExpired() noexcept;
    U32 GetPeerBanCount() const noexcept { return mPeerBans.Count(); }
    U32 GetAddressBanCount() const noexcept { return mAddressBans.Count(); }

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override;
    EResult OnStartup(ActorParam*, ActorResult*) noexcept override { return EResult::Ok; }
    EResult OnUpdate(U32) noexcept override;
    EResult OnShutdown() noexcept override { return EResult::Ok; }
    EResult OnTeardown() noexcept override;

private:
    // A peer by address (with port) and GUID, or an address (port 0, no GUID).
    using Key = PeerIdentity;
    using BanMap = Vorn::Map<Key, U32>;

    static Key AddressKey(const IpAddress& address) noexcept;
    U32 EndTime(S32 duration) const noexcept;
    bool IsBanned(const BanMap& bans, const Key& key) const noexcept;
    void Sweep(BanMap& bans, bool peers) noexcept;

    CoreImpl* mCore;
    LogContext* mLog;
    Timer mOwnClock;
    const MillisecondClock* mClock;
    const ModuleOwner* mOwner = nullptr;
    BanMap mPeerBans;
    BanMap mAddressBans;
};
} // namespace nimbral::sonvel
