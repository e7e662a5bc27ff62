#pragma once

// One remote peer as the peer manager sees it, with its states, the reasons peers go, and the
// delayed acknowledgement timer. The peer manager owns its proxies; a proxy owns its transmission
// agent and its timer. Network thread only.

#include "nimbral/base/NameId.hpp"
#include "nimbral/base/ReceiveWindow.hpp"
#include "nimbral/core/TimerActor.hpp"
#include "nimbral/transport/PeerTransmissionAgent.hpp"

#include "vorn/containers/Ring.hpp"

namespace nimbral::sonvel
{
class PeerManager_Network;

enum PeerProxyState : S32
{
    PeerProxyState_ResolvingAddress = 0,
    PeerProxyState_Idle = 1,
    PeerProxyState_Reaching = 2,
    PeerProxyState_Connected = 3,
    PeerProxyState_Dropped = 4,
    PeerProxyState_Deleted = 5,
};

// The state's text in log lines; "Unknown" for ResolvingAddress and any value outside the table.
const char* GetPeerProxyStateName(S32 state) noexcept;

// Why a peer went: the reasons peers tell each other in drop notices.
namespace GoneReason
{
const NameId& ConnectionFailed() noexcept;
const NameId& ConnectionTimedOut() noexcept;
const NameId& Drop() noexcept;
const NameId& Invalid() noexcept;
const NameId& MaximumRoutedPeersReached() noexcept;
const NameId& Unknown() noexcept;
// The reason whose hash a peer sent; "UNKNOWN" for a hash that names none of the reasons.
NameId FromHash(U32 hash) noexcept;
} // namespace GoneReason

// Sends a proxy's delayed acknowledgement: started by reliable data from a connected peer, it arms
// on its first tick and sends an acknowledgement packet on the next ones until one goes out;
// any packet that carries the acknowledgement state cancels it.
class PeerProxyAckTimer : public TimerClient
{
public:
    static constexpr U32 PERIOD_MS = 10;
    enum State : U8
    {
        STARTED = 0,
        ARMED = 1,
        DONE = 2,
    };

    void Init(PeerManager_Network* owner, TimerActor* service) noexcept
    {
        mOwner = owner;
        mService = service;
    }
    // Refused while armed or registered.
    EResult Start() noexcept;
    // Done; taken off the service unless its own tick is running.
    void Cancel() noexcept;
    // Unregisters it for good (the proxy goes).
    void Stop() noexcept;
    void OnTimer(const U32* idLocation) noexcept override;
    bool IsDone() const noexcept { return mState == DONE; }
    bool IsRegistered() const noexcept { return mRegistered; }

    U16 connectionId = 0xFFFF;

private:
    PeerManager_Network* mOwner = nullptr;
    TimerActor* mService = nullptr;
    U32 mTimerId = 0;
    State mState = DONE;
    bool mRegistered = false;
    bool mRunning = false;
};

// One remote peer as the peer manager sees it: its addresses and ids, its transmission agent, the
// packets waiting for it, the ordered packets received from it, and its state.
class PeerProxy
{
public:
    static constexpr U32 DROP_MESSAGE_BYTES = 401;
    static constexpr U32 ORDER_WINDOW_SLOTS = 128;
    // An order number further ahead than this cannot be waited for: the peer is dropped.
    static constexpr U32 ORDER_WINDOW_AHEAD_LIMIT = 1024;

    struct Pending
    {
        PeerPacket* packet;
        TransmissionResultListener* listener;
    };

    PeerProxy(PeerManager_Network& owner, const PeerDescriptor& descriptor, bool reachRequested, U32 now,
              U16 activationId, U32 maximumPacketBits) noexcept;
    // Releases the pending packets and the ordered packets still held; stops the timer.
    ~PeerProxy();
    PeerProxy(const PeerProxy&) = delete;
    PeerProxy& operator=(const PeerProxy&) = delete;

    // The peer's descriptor text for log lines, made once.
    const Vorn::String& GetText() const noexcept { return text; }
    bool IsSamePeer(const PeerDescriptor& other) const noexcept { return descriptor.IsSamePeer(other); }

    PeerManager_Network& owner;
    PeerTransmissionAgent agent;
    U32 forwardedBytes = 0;
    // Bytes the peer reported receiving, and bytes received from it.
    U32 reportedBytes = 0;
    U32 receivedBytes = 0;
    // Received from the peer and not yet reported to it.
    U32 unreportedBytes = 0;
    U32 sentBytes = 0;
    PeerDescriptor descriptor;
    Vorn::String text;
    U16 localConnectionId = 0xFFFF;
    U16 remoteConnectionId = 0xFFFF;
    S32 state = PeerProxyState_ResolvingAddress;
    U32 stateTime = 0;
    bool discovered = false;
    bool networkInactive = false;
    U16 activationId = 0;
    U16 remoteActivationId = 0;
    char dropMessage[DROP_MESSAGE_BYTES] = {};
    NameId goneReason;
    Vorn::CircularVector<Pending> pending;
    bool announced = false;
    ReceiveWindow<PeerPacket*> orderWindow;
    IpAddress resolvedAddress;
    bool resolvedAddressValid = false;
    bool forcedRouting = false;
    bool routing = false;
    bool reachRequested = false;
    bool goneNotified = false;
    U32 maximumPacketBits = 0;
    PeerProxyAckTimer ackTimer;
};
} // namespace nimbral::sonvel
