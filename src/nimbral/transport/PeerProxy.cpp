/*
 * Names a remote peer's states and gone reasons, runs its delayed acknowledgement timer, and sets
 * up and tears down the proxy that ties these together. The proxy lends its owner to the agent,
 * the order window and the timer, so the owner must outlive it. The timer calls back into the
 * owner from OnTimer, and that call may in turn cancel the timer. Start does nothing until Init
 * has given the timer a service, and again after Stop has taken it away.
 */
#include "nimbral/transport/PeerProxy.hpp"

#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::sonvel
{
const char* GetPeerProxyStateName(S32 state) noexcept
{
    switch (state)
    {
        case PeerProxyState_Idle:
            return "Idle";
        case PeerProxyState_Reaching:
            return "Reaching";
        case PeerProxyState_Connected:
            return "Connected";
        case PeerProxyState_Dropped:
            return "Dropped";
        case PeerProxyState_Deleted:
            return "Deleted";
        default:
            return "Unknown";
    }
}

namespace GoneReason
{
namespace
{
// The functions below pick reasons by position, for example Drop is 3 and Unknown is 15, so a new
// reason goes at the end or those numbers must change too.
const char* const kReasons[] = {"CONNECTION_FAILED",
                                "CONNECTION_TIMED_OUT",
                                "DISSOLVED",
                                "DROP",
                                "HOST_GONE",
                                "INVALID",
                                "INVALID_SESSION_ID",
                                "INVALID_TICKET",
                                "KICKED",
                                "LEAVING",
                                "MAXIMUM_ROUTED_PEERS_REACHED",
                                "MIGRATION_FAILED",
                                "REFUSED",
                                "SESSION_JOIN_TIMED_OUT",
                                "TICKET_PENDING",
                                "UNKNOWN",
                                "VERSION_MISMATCH",
                                "BANNED"};
constexpr U32 kReasonCount = sizeof(kReasons) / sizeof(kReasons[0]);

const NameId& Reason(U32 index) noexcept
{
    // Built once, on the first call. The ids are static, so the references handed out stay valid;
    // the index is not checked and must be below kReasonCount.
    static const NameId* const table = []
    {
        static NameId ids[kReasonCount];
        for (U32 i = 0; i < kReasonCount; ++i)
            ids[i] = NameId(kReasons[i]);
        return ids;
    }();
    return table[index];
}
} // namespace

const NameId& ConnectionFailed() noexcept
{
    return Reason(0);
}
const NameId& ConnectionTimedOut() noexcept
{
    return Reason(1);
}
const NameId& Drop() noexcept
{
    return Reason(3);
}
const NameId& Invalid() noexcept
{
    return Reason(5);
}
const NameId& MaximumRoutedPeersReached() noexcept
{
    return Reason(10);
}
const NameId& Unknown() noexcept
{
    return Reason(15);
}

NameId FromHash(U32 hash) noexcept
{
    for (U32 i = 0; i < kReasonCount; ++i)
        if (Reason(i).GetId() == hash)
            return Reason(i);
    return Unknown();
}
} // namespace GoneReason

// Registers the timer for one period. The first tick only arms it, so the acknowledgement is tried
// two periods, about 20 ms, after this call at the earliest, which leaves time for another packet
// to carry it and cancel the timer.
EResult PeerProxyAckTimer::Start() noexcept
{
    if (mState == ARMED || mRegistered || !mService)
        return EResult::Failed;
    mState = STARTED;
    mRegistered = true;
    mService->SetTimer(this, &mTimerId, PERIOD_MS);
    return EResult::Ok;
}

void PeerProxyAckTimer::Cancel() noexcept
{
    mState = DONE;
    mRegistered = false;
    // During its own tick the state alone is enough: OnTimer sets no new timer once the state is
    // DONE.
    if (!mRunning && mService)
        mService->KillTimer(this, &mTimerId);
}

void PeerProxyAckTimer::Stop() noexcept
{
    if (mService)
        mService->KillTimer(this, &mTimerId);
    mState = DONE;
    mRegistered = false;
    mOwner = nullptr;
    mService = nullptr;
}

void PeerProxyAckTimer::OnTimer(const U32*) noexcept
{
    if (!mOwner || !mService)
        return;
    mRunning = true;
    if (mState == STARTED)
    {
        // The first tick only arms the timer.
        mState = ARMED;
        mService->SetTimer(this, &mTimerId, PERIOD_MS);
    }
    else if (mState == ARMED)
    {
        // The owner may call Cancel from inside this call, so the state is tested again before
        // another period is set; otherwise a cancelled timer would come back.
        if (mOwner->OnAckTimer(connectionId))
        {
            mState = DONE;
            mRegistered = false;
        }
        else if (mState == ARMED)
            mService->SetTimer(this, &mTimerId, PERIOD_MS);
    }
    mRunning = false;
}

PeerProxy::PeerProxy(PeerManager_Network& owner, const PeerDescriptor& peer, bool reach, U32 now,
                     U16 activation, U32 maximumBits) noexcept
    : owner(owner), agent(&owner, now), stateTime(now), activationId(activation),
      goneReason(GoneReason::Invalid()), orderWindow(ORDER_WINDOW_SLOTS, 0, ORDER_WINDOW_AHEAD_LIMIT,
                                                     &PeerManager_Network::ReleaseOrdered, &owner),
      reachRequested(reach), maximumPacketBits(maximumBits)
{
    descriptor.AssignFrom(peer);
    text = descriptor.ToString();
    ackTimer.Init(&owner, &owner.mTimers);
}

// Listeners of pending packets are not told. The agent is destroyed after this body and releases
// its own held packets through the owner.
PeerProxy::~PeerProxy()
{
    // Comes first, so that no tick can reach a proxy that is being emptied.
    ackTimer.Stop();
    while (!pending.IsEmpty())
    {
        owner.ReleaseHeldPacket(pending.Front().packet);
        pending.PopFront();
    }
    orderWindow.Clear();
}
} // namespace nimbral::sonvel
