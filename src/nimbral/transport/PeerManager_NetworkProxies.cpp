// The peer manager's proxies and connections: creating, reaching, timing out and dropping peers,
// the connection and routing tables, and the per-update protocol with its reception handlers.
#include "nimbral/transport/PeerManager_Network.hpp"

#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/platform/Random.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"
#include "nimbral/transport/SecureKeyManager_Network.hpp"

#include <cstring>

namespace nimbral::sonvel
{
namespace
{
// Contacts and keep-alives every 300 ms, drop notices every 100 ms.
constexpr U32 CONTACT_PERIOD_MS = 300;
constexpr U32 DROP_PERIOD_MS = 100;
// Data that no acknowledgement settled this long after it went (the last of a burst lost, or its
// acknowledgement) is asked about on its own timer: the peer answers a confirmation request at
// once, and what it lacks is resent then rather than after the next keep-alive.
constexpr U32 CONFIRMATION_AFTER_MS = 100;
// The round-trip ping that goes with a reach.
constexpr U32 RTT_PING_TIMEOUT_MS = 5000;
// Message kept on the proxy when a received drop notice cannot be read in full, so that it never
// holds half-read text.
const char* const kStreamError = "Error in sonvel packet stream.";

void AppendPeer(Vorn::String& line, const PeerProxy& proxy) noexcept
{
    line << "PeerID(" << proxy.GetText() << ") ";
}

// An address a proxy can reach: an empty address or port stands for a failed resolution.
bool IsReachableAddress(const IpAddress& address) noexcept
{
    return address.GetIPv4() != 0 && address.GetPort() != 0;
}

void AppendKey(Vorn::String& line, U64 key) noexcept
{
    // The raw number is wrapped in a SecureKey because the stream operator used below is the one
    // for that type, which also prints the key in the other log lines.
    SecureKey secure;
    secure.value.Set(key);
    line << "SecureKey(" << secure << ") ";
}
} // namespace

// --- Proxies ---------------------------------------------------------------------------------

bool PeerManager_Network::DrawActivationId(U16& activationId) const noexcept
{
    // Only connections that have a proxy are compared. Each call walks the whole table, so a draw
    // costs one pass over all connections.
    const auto inUse = [&](U16 candidate)
    {
        for (const auto& entry : mConnections)
            if (entry.second->proxy && entry.second->proxy->activationId == candidate)
                return true;
        return false;
    };
    // Declared outside the loop because the scan further down starts from its last value. It
    // begins at 0 so that the scan has a defined start even when the random source fails on the
    // first draw.
    U16 candidate = 0;
    for (U32 draw = 0; draw < 64; ++draw)
    {
        if (!platform::FillRandomBytes(&candidate, sizeof(candidate)))
            break;
        // Zero is never handed out: ReceivePacketInReachingState reads a remote activation id of 0
        // as not learned yet, so a peer using it could not be told from one that has not been
        // heard.
        if (candidate != 0 && !inUse(candidate))
        {
            activationId = candidate;
            return true;
        }
    }
    // A crowded table: the first free id after the last draw.
    for (U32 step = 1; step <= 0xFFFF; ++step)
    {
        // The cast wraps the sum to 16 bits. From 0xFFFE the steps give 0xFFFF, then 0, which is
        // passed over, then 1. The 0xFFFF steps visit each 16-bit value other than the start once,
        // so the loop ends even when the table is full.
        const U16 next = U16(candidate + step);
        if (next != 0 && !inUse(next))
        {
            activationId = next;
            return true;
        }
    }
    return false;
}

// Builds a proxy, enters it in the connection table, then finds its address in one of three ways:
// the address the caller passed, a traversal probe, or the secure key manager. Null means that
// nothing was left behind in the table. After a probe starts, the proxy is returned without an
// address, and ManagePeerProtocol finishes the work later. In the other two cases
// SetResolvedAddress has already moved it to Reaching or Idle.
PeerProxy* PeerManager_Network::CreatePeerProxy(const PeerDescriptor& peer, bool reachRequested,
                                                U64 secureKey, U32 routingGroup,
                                                const IpAddress* resolvedAddress, bool forceRouting) noexcept
{
    const auto prefix = [&](Vorn::String& line)
    {
        AppendLocal(line);
        line << "CreatePeerProxy PeerID(" << peer.ToString() << ") ";
        AppendKey(line, secureKey);
    };
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            prefix(line);
            line << "RoutingGroupId(" << S32(routingGroup) << ") ";
            if (resolvedAddress)
                line << "ResolvedIP IPAddress(" << resolvedAddress->ToString() << ")";
        });
    U16 activationId = 0;
    if (!DrawActivationId(activationId))
        return nullptr;
    // The limit starts from the payload of the current socket, or the constant when there is no
    // socket yet, and is handed over in bits: a payload of 1200 bytes gives 9600. The first
    // contact from the peer may lower it.
    const U32 payload = mSocketHolder && mSocketHolder->GetCurrentSocket()
                            ? U32(mSocketHolder->GetCurrentSocket()->GetMaxPayloadSize())
                            : U32(Socket::MAX_PAYLOAD_SIZE);
    auto* proxy = NewObject<PeerProxy>(*this, peer, reachRequested, Now(), activationId, 8 * payload);
    if (!proxy)
        return nullptr;
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "Proxy (" << proxy->GetText() << ") created in state "
                 << GetPeerProxyStateName(proxy->state) << " (activationId=" << activationId << ")";
        });
    U16 connectionId = NO_CONNECTION;
    // CreateConnection deletes the connection it could not enter, but not the proxy, which still
    // belongs to this function until the table refers to it. That is why the proxy is deleted by
    // hand on this path.
    if (CreateConnection(connectionId, proxy, secureKey, routingGroup).GetCode() != EResult::Ok)
    {
        Log(LOG_PEERMANAGER, LOG_ERROR,
            [&](Vorn::String& line)
            {
                prefix(line);
                line << "CreateConnection failed";
            });
        DeleteObject(proxy);
        return nullptr;
    }
    // The id is known only after the table has taken the connection, so both the proxy and its
    // acknowledgement timer are given it here. OnAckTimer finds its peer by connection id and not
    // by pointer.
    proxy->localConnectionId = connectionId;
    proxy->ackTimer.connectionId = connectionId;
    if (resolvedAddress)
    {
        SetResolvedAddress(*proxy, *resolvedAddress);
        return proxy;
    }
    if (mPunch && !forceRouting)
    {
        // The proxy waits for the traversal's probe; ManagePeerProtocol takes its answer.
        mPunch->StartProbePeer(peer);
        return proxy;
    }
    // Reached without a traversal, or when routing is forced, since a forced route does not wait
    // for a probe. The secure key takes part in the lookup together with the peer.
    IpAddress address;
    SecureKey key;
    key.value.Set(secureKey);
    if (!mSecureKeyManager || !mSecureKeyManager->ResolveAddress(address, peer, key).HasSucceeded())
    {
        Log(LOG_PEERMANAGER, LOG_ERROR,
            [&](Vorn::String& line)
            {
                prefix(line);
                line << "ResolveAddress failed. ";
            });
        // The connection goes first because DestroyConnection prints the text of the proxy it
        // refers to. Deleting the proxy before it would make that log line read freed memory.
        DestroyConnection(connectionId);
        DeleteObject(proxy);
        return nullptr;
    }
    SetResolvedAddress(*proxy, address);
    return proxy;
}

// State and stateTime are set together here because IsTimedOut measures most ages from stateTime.
// A state assigned directly would be judged by the time spent in the one before. Calling this with
// the current state is allowed and restarts the clock, which StartRouting relies on for a proxy
// that is already reaching.
void PeerManager_Network::ChangeState(PeerProxy& proxy, S32 state) noexcept
{
    proxy.state = state;
    proxy.stateTime = Now();
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "Proxy (" << proxy.GetText() << ") ConnectionId(" << proxy.localConnectionId
                 << ") changed state to " << GetPeerProxyStateName(state);
        });
    // A proxy that had been reported as inactive gets a closing event when it is dropped, marked
    // as ended by the drop. The flag is cleared before the event is allocated, so it is reset even
    // if that allocation fails.
    if (state == PeerProxyState_Dropped && proxy.networkInactive)
    {
        proxy.networkInactive = false;
        if (auto* cleared = NewObject<QOS::outEvent::PeerNetworkInactivityCleared>())
        {
            cleared->peer.AssignFrom(proxy.descriptor);
            cleared->dropped = 1;
            Post(cleared, mQosHandler);
        }
    }
}

// The address is stored even when it is empty, and resolvedAddressValid tells the two cases apart.
// Address lookups and address releases test that flag first. The state that follows depends on who
// wanted the proxy: Reaching when a reach was requested, otherwise Idle until ReachPeer or a
// contact wakes it.
void PeerManager_Network::SetResolvedAddress(PeerProxy& proxy, const IpAddress& address) noexcept
{
    proxy.resolvedAddress = address;
    proxy.resolvedAddressValid = IsReachableAddress(address);
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "Proxy (" << proxy.GetText() << ") address resolved: " << address.ToString();
        });
    ChangeState(proxy, proxy.reachRequested ? PeerProxyState_Reaching : PeerProxyState_Idle);
}

// Commits the proxy to a relay. forcedRouting outlasts single packets: SetRoutingFlag combines it
// with each new value, so a packet that arrives directly afterwards does not switch routing off.
void PeerManager_Network::StartRouting(PeerProxy& proxy) noexcept
{
    proxy.forcedRouting = true;
    proxy.routing = true;
    ChangeState(proxy, PeerProxyState_Reaching);
}

void PeerManager_Network::SetRoutingFlag(PeerProxy& proxy, bool value) noexcept
{
    if (value != proxy.routing)
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "Proxy (" << proxy.GetText() << ") routing flag is reset to "
                     << (value ? "True" : "False");
            });
    // With forcedRouting set, a value of false still gives true here. Without it, the flag simply
    // follows the value.
    const bool routing = proxy.forcedRouting || value;
    // When routing switches on during a reach, the clock restarts so that the relayed attempt gets
    // a full reaching timeout. ManagePeerTimeout depends on this: it turns routing on just after
    // the direct attempt expired, and with the old stateTime the next pass would drop the peer at
    // once. The comparison has to come before the flag is overwritten.
    if (!proxy.routing && routing && proxy.state == PeerProxyState_Reaching)
        proxy.stateTime = Now();
    proxy.routing = routing;
}

// The drop takes effect first and the message is checked after it. A result of Failed therefore
// means only that the text was too long and the earlier message was kept; the state is Dropped and
// the reason is set in both cases.
EResult PeerManager_Network::SetDropped(PeerProxy& proxy, const NameId& reason, const char* message,
                                        U32 length) noexcept
{
    ChangeState(proxy, PeerProxyState_Dropped);
    proxy.goneReason = reason;
    // One byte is kept for the closing zero. The buffer is cleared before the copy because memcpy
    // brings over only the characters, and ManagePeerProtocol later writes dropMessage to the
    // stream as a string.
    if (length > PeerProxy::DROP_MESSAGE_BYTES - 1)
        return EResult::Failed;
    std::memset(proxy.dropMessage, 0, sizeof(proxy.dropMessage));
    if (message && length)
        std::memcpy(proxy.dropMessage, message, length);
    return EResult::Ok;
}

void PeerManager_Network::ResetAgent(PeerProxy& proxy) noexcept
{
    proxy.agent.Reset(Now());
}

// Tells whether the proxy has stayed too long in its state, without changing anything;
// ManagePeerTimeout acts on the answer. Limits are exclusive, so an age equal to the limit has not
// expired yet. With timeouts disabled no state expires, and that includes Dropped.
bool PeerManager_Network::IsTimedOut(const PeerProxy& proxy, U32 now) const noexcept
{
    if (!mParameters.peerTimeoutsEnabled)
        return false;
    // Ages on the wrapping clock: a deadline never misfires where the clock passes 2^32.
    const U32 age = now - proxy.stateTime;
    // Unsigned subtraction gives the right age across the wrap: a stateTime of 0xFFFFFF00 and a
    // now of 0x00000100 give 0x200, which is 512 ms. Comparing now with stateTime plus a limit
    // would fail there.
    switch (proxy.state)
    {
        case PeerProxyState_ResolvingAddress:
            return age > mParameters.peerResolvingTimeoutMs;
        case PeerProxyState_Idle:
            return age > mParameters.peerIdleTimeoutMs;
        case PeerProxyState_Reaching:
            return age > mParameters.peerReachingTimeoutMs;
        case PeerProxyState_Connected:
            // A connected peer is judged by its silence, not by how long it has been connected, so
            // the age is taken from the last receive time of the agent and stateTime plays no
            // part.
            return now - proxy.agent.GetLastReceiveTime() > mParameters.peerConnectedTimeoutMs;
        default:
            return age > mParameters.peerOtherStateTimeoutMs;
    }
}

// True while the last packet taken is no older than the inactivity threshold. States other than
// Reaching and Connected answer false however recent that packet is. ReceivePacketWithoutProxy
// uses this to decide whether an existing relation still has a claim on its address.
bool PeerManager_Network::StillHearsPeer(const PeerProxy& proxy, U32 now) const noexcept
{
    if (proxy.state != PeerProxyState_Reaching && proxy.state != PeerProxyState_Connected)
        return false;
    return now - proxy.agent.GetLastReceiveTime() <= mParameters.peerInactivityThresholdMs;
}

// Moves an expired proxy one step on and returns at once when nothing has expired. A direct reach
// becomes a routed one, a routed reach or a connection becomes Dropped, and Dropped or Idle
// becomes Deleted. Deleted is only a mark: neither the proxy nor its connection is freed here, so
// the caller may go on using both references. The connection may be null.
void PeerManager_Network::ManagePeerTimeout(Connection* connection, PeerProxy& proxy) noexcept
{
    if (!IsTimedOut(proxy, Now()))
        return;
    const auto prefix = [&](Vorn::String& line, const char* operation)
    {
        AppendLocal(line);
        line << operation;
        AppendPeer(line, proxy);
    };
    switch (proxy.state)
    {
        case PeerProxyState_ResolvingAddress:
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    prefix(line, "ManagePeerTimeout ");
                    line << "PeerProxy timed out while resolving address";
                });
            // The proxy is about to leave ResolvingAddress, the only state in which
            // ManagePeerProtocol asks for the answer of the traversal, so the probe has no further
            // use.
            if (mPunch)
                mPunch->StopProbePeer(proxy.descriptor);
            // With no routing group on the connection, FindRoutingGroupForConnection could not
            // name a relay, so a routed attempt would have nowhere to go. Such a peer is given up
            // and reported lost. With at least one group, the reach goes on through a relay.
            if (connection && connection->routingGroups.Count() == 0)
            {
                Log(LOG_PEERMANAGER, LOG_INFO,
                    [&](Vorn::String& line)
                    {
                        prefix(line, "ManagePeerProtocol ");
                        line << "NAT Traversal failed and no route is set";
                    });
                ChangeState(proxy, PeerProxyState_Deleted);
                NotifyPeerLost(proxy);
            }
            else
            {
                Log(LOG_PEERMANAGER, LOG_INFO,
                    [&](Vorn::String& line)
                    {
                        prefix(line, "ManagePeerProtocol ");
                        line << "NAT Traversal failed, use routing to reach";
                    });
                StartRouting(proxy);
            }
            break;
        case PeerProxyState_Idle:
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                { line << proxy.GetText() << ": PeerProxy timed out in idle state"; });
            ChangeState(proxy, PeerProxyState_Deleted);
            break;
        // No loss is reported at this point because it was already reported when the proxy became
        // Dropped. Until this timeout the proxy stays so that ManagePeerProtocol can repeat the
        // drop notice.
        case PeerProxyState_Dropped:
            ChangeState(proxy, PeerProxyState_Deleted);
            break;
        case PeerProxyState_Reaching:
            // A reach has two stages. With a limit of 5000 ms, the first pass after 5000 ms of
            // direct contacts resets the agent and turns routing on, which restarts the clock. If
            // another 5000 ms go by with routing on, the peer is dropped. A proxy that was routed
            // from the start has only the second stage.
            if (!proxy.routing)
            {
                Log(LOG_PEERMANAGER, LOG_INFO,
                    [&](Vorn::String& line)
                    {
                        prefix(line, "ManagePeerTimeout ");
                        line << "Peer unreachable directly, trying routing through groups("
                             << (connection ? connection->GetGroupText() : Vorn::String()) << ").";
                    });
                ResetAgent(proxy);
                SetRoutingFlag(proxy, true);
            }
            else
            {
                ChangeState(proxy, PeerProxyState_Dropped);
                proxy.goneReason = GoneReason::ConnectionTimedOut();
                NotifyPeerLost(proxy);
                // RemovePeerProxy hands an address back only while routing is off, so a routed
                // proxy gives it up here. The opposite tests on routing keep the same address from
                // being released in both places.
                if (proxy.resolvedAddressValid && mSecureKeyManager)
                    mSecureKeyManager->ReleaseAddress(proxy.resolvedAddress);
            }
            break;
        case PeerProxyState_Connected:
            ChangeState(proxy, PeerProxyState_Dropped);
            proxy.goneReason = GoneReason::ConnectionTimedOut();
            NotifyPeerLost(proxy);
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    prefix(line, "ManagePeerTimeout ");
                    line << "Peer gone ";
                });
            break;
        default:
            break;
    }
}

// Starts a reach or joins one that exists. An idle proxy is woken, a dropped or deleted one is
// replaced, and a discovered peer that is still being reached is turned into a requested one. In
// the remaining states the call fails because the relation is already under way. Ok means only
// that the reach has begun; the listener hears of the outcome later.
EResult PeerManager_Network::ReachPeer(const PeerDescriptor& peer, U64 secureKey, U32 routingGroup,
                                       bool forceRouting) noexcept
{
    if (mListenerCallback || peer.IsSamePeer(mLocalPeer))
        return EResult::Failed;
    const auto prefix = [&](Vorn::String& line)
    {
        AppendLocal(line);
        line << "ReachPeer PeerID(" << peer.ToString() << ") ";
    };
    // With a round-trip handler every reach also measures the round trip, whatever becomes of it.
    if (mRttHandler != -1)
        mPing.AddPingRequest(peer, secureKey, RTT_PING_TIMEOUT_MS, true, -1, 0);
    PeerProxy* proxy = FindPeerProxy(peer, secureKey);
    if (proxy)
    {
        // The peer made contact first and this side now wants it too. Clearing discovered leaves
        // the running handshake alone but changes how it is announced:
        // ManageConnectionConfirmation will call OnPeerReached and not OnPeerDiscovered.
        if (proxy->state == PeerProxyState_Reaching && proxy->discovered)
        {
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    prefix(line);
                    line << "Peer proxy is in reaching state ";
                });
            proxy->discovered = false;
            return EResult::Ok;
        }
        // A finished relation is not revived. Its proxy and connection are removed, and a new pair
        // with its own connection id and activation id is created further down. The local pointer
        // must be cleared because RemovePeerProxy has freed the proxy.
        if (proxy->state == PeerProxyState_Dropped || proxy->state == PeerProxyState_Deleted)
        {
            RemovePeerProxy(proxy);
            proxy = nullptr;
        }
        else if (proxy->state != PeerProxyState_Idle)
        {
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    prefix(line);
                    line << "Peer already exists ";
                });
            return EResult::Failed;
        }
    }
    if (proxy)
    {
        proxy->reachRequested = true;
        if (proxy->state == PeerProxyState_Idle)
            ChangeState(*proxy, PeerProxyState_Reaching);
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                prefix(line);
                line << "with routing group(" << S32(routingGroup) << ") Proxy exist ";
            });
    }
    else
    {
        // Forced routing is passed on only when routing groups are in use for reaches. With
        // noRoutingGroupsOnReach set, the new proxy goes through the traversal probe even if the
        // caller asked for forced routing, and StartRouting below is passed over as well.
        proxy = CreatePeerProxy(peer, true, secureKey, routingGroup, nullptr,
                                forceRouting && !mParameters.noRoutingGroupsOnReach);
        if (!proxy)
        {
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    prefix(line);
                    line << "Create proxy failed ";
                });
            return EResult::Failed;
        }
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                prefix(line);
                line << "Proxy created ";
            });
    }
    if (!mParameters.noRoutingGroupsOnReach)
    {
        // A new connection already received this group from CreateConnection. The call matters for
        // an idle proxy that is being reused, whose connection may know only other groups.
        if (Connection* connection = FindConnection(proxy->localConnectionId))
            connection->AddRoutingGroup(routingGroup);
        if (forceRouting)
        {
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    prefix(line);
                    line << "with routing group(" << S32(routingGroup) << ") Force Routing ";
                });
            StartRouting(*proxy);
        }
    }
    return EResult::Ok;
}

// Drops by connection id and sends the first notice in the same call. It refuses to run inside a
// listener callback. The result comes from DropPeerProxy, which is also Ok for a proxy it leaves
// alone, such as an idle one.
EResult PeerManager_Network::DropPeer(U16 connectionId) noexcept
{
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        { line << "PeerManager_Network::DropPeer (ConnectionId " << connectionId << ")"; });
    if (mListenerCallback)
        return EResult::Failed;
    Connection* connection = FindConnection(connectionId);
    if (!connection)
    {
        Log(LOG_PEERMANAGER, LOG_ERROR,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "DropPeer (Connection not found. ConnectionID(" << connectionId << ")";
            });
        return EResult::Failed;
    }
    if (!connection->proxy)
        return EResult::Failed;
    PeerProxy& proxy = *connection->proxy;
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "DropPeer ";
            AppendPeer(line, proxy);
            line << "with ConnectionID(" << connectionId << ")";
        });
    // The drop and its first notice leave now, with what waited for the next pass.
    const SendBatchScope batch(*this);
    const EResult result = DropPeerProxy(&proxy, GoneReason::Drop());
    // The first drop notice leaves at once.
    ManagePeerProtocol(FindConnection(connectionId), proxy);
    return result;
}

// Drops by peer and key. Unlike the form that takes a connection id, this one does not run
// ManagePeerProtocol, so the drop notice is written when the proxy next passes through there.
EResult PeerManager_Network::DropPeer(const PeerDescriptor& peer, U64 secureKey) noexcept
{
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "PeerManager_Network::DropPeer (PeerDescriptor " << peer.ToString() << ")";
            AppendKey(line, secureKey);
        });
    if (peer.IsSamePeer(mLocalPeer))
        return EResult::Failed;
    PeerProxy* proxy = FindPeerProxy(peer, secureKey);
    if (!proxy)
        return EResult::Failed;
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "DropPeer ";
            AppendPeer(line, *proxy);
        });
    return DropPeerProxy(proxy, GoneReason::Drop());
}

EResult PeerManager_Network::DropPeerProxy(PeerProxy* proxy, const NameId& reason) noexcept
{
    if (!proxy)
        return EResult::Failed;
    // What the drop sends leaves now, with what waited for the next pass.
    const SendBatchScope batch(*this);
    // Only a relation that is being set up or is running can be dropped. For a proxy that is
    // already Dropped, doing nothing matters: a second drop would restart its clock, replace the
    // first reason and report the loss twice.
    switch (proxy->state)
    {
        case PeerProxyState_ResolvingAddress:
        case PeerProxyState_Reaching:
        case PeerProxyState_Connected:
        {
            // The text of the reason doubles as the message the peer receives. A reason without
            // text gives an empty message, which keeps strlen away from a null pointer.
            const char* text = reason.GetText() ? reason.GetText() : "";
            SetDropped(*proxy, reason, text, U32(std::strlen(text)));
            NotifyPeerLost(*proxy);
            break;
        }
        default:
            break;
    }
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "DropPeerProxy ";
            AppendPeer(line, *proxy);
        });
    return EResult::Ok;
}

// Frees the proxy and its connection, so each pointer to either is dead afterwards. It erases an
// entry from mConnections, and a loop over that table must not go on with the iterator of this
// entry. No drop notice is sent and no loss is reported from here.
void PeerManager_Network::RemovePeerProxy(PeerProxy* proxy) noexcept
{
    if (!proxy)
        return;
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "RemovePeerProxy ";
            AppendPeer(line, *proxy);
            line << "Routing (" << (proxy->routing ? "TRUE" : "FALSE") << ")"
                 << "Addres valid (" << (proxy->resolvedAddressValid ? "TRUE" : "FALSE") << ")";
        });
    if (proxy->resolvedAddressValid && !proxy->routing && mSecureKeyManager)
        mSecureKeyManager->ReleaseAddress(proxy->resolvedAddress);
    // The connection is destroyed while the proxy is still alive, because its log line and the one
    // after it read the proxy. The proxy is freed last.
    DestroyConnection(proxy->localConnectionId);
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "Proxy (" << proxy->GetText() << ") ConnectionId(" << proxy->localConnectionId
                 << ") destroyed";
        });
    DeleteObject(proxy);
}

// Empties everything at once: proxies, connections and routes. It works without RemovePeerProxy
// because that would erase entries from the table being walked. Peers get no notice from here.
void PeerManager_Network::RemoveAllPeerProxies() noexcept
{
    for (auto& entry : mConnections)
    {
        DeleteObject(entry.second->proxy);
        // RemoveAllConnections prints the proxy of each connection if there is one. Without this
        // reset it would read the proxy that was just freed.
        entry.second->proxy = nullptr;
    }
    RemoveAllConnections();
    ClearRoutingTable();
}

// --- Connections and routing -----------------------------------------------------------------

EResult PeerManager_Network::CreateConnection(U16& connectionId, PeerProxy* proxy, U64 secureKey,
                                              U32 routingGroup) noexcept
{
    // Ids go on from the last one, passing over 0xFFFF and the ids of live connections.
    for (U32 tries = 0; tries <= 0xFFFF; ++tries)
    {
        // Starting after the last id, and not at the lowest free one, puts off the reuse of an id
        // that late packets may still name. The counter wraps: after 0xFFFE comes 0xFFFF, which is
        // skipped as NO_CONNECTION, then 0, which is a valid id. 65536 tries cover each value
        // once, so a full table ends in Failed.
        const U16 candidate = ++mConnectionCounter;
        if (candidate == NO_CONNECTION || mConnections.Contains(candidate))
            continue;
        auto* connection = NewObject<Connection>(candidate, proxy, secureKey);
        // One branch handles a failed allocation and a refused insertion. The id given to the
        // caller is left unwritten, and the proxy remains the caller's to delete.
        if (!connection || !mConnections.Insert(candidate, connection).second)
        {
            DeleteObject(connection);
            return EResult::Failed;
        }
        connection->AddRoutingGroup(routingGroup);
        connectionId = candidate;
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "CreateConnection ConnectionID(" << candidate << ") for PeerID("
                     << (proxy ? proxy->GetText() : Vorn::String()) << ") ";
                AppendKey(line, secureKey);
                line << "RoutingGroupId(" << S32(routingGroup) << ") Creating";
            });
        return EResult::Ok;
    }
    return EResult::Failed;
}

// Removes the connection and its routes but leaves the proxy to the caller. An unknown id counts
// as Ok, so destroying the same connection twice does no harm.
EResult PeerManager_Network::DestroyConnection(U16 connectionId) noexcept
{
    auto found = mConnections.Find(connectionId);
    if (found == mConnections.End())
        return EResult::Ok;
    Connection* connection = found->second;
    // Routes that name this id must go with the connection. Ids come round again, and a row left
    // behind could later send the traffic of a group through an unrelated peer.
    RemoveRoutingConnection(connectionId);
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "DestroyConnection ConnectionID(" << connectionId << ") for PeerID("
                 << (connection->proxy ? connection->proxy->GetText() : Vorn::String()) << ") ";
            AppendKey(line, connection->secureKey);
        });
    mConnections.Erase(found);
    DeleteObject(connection);
    return EResult::Ok;
}

// Deletes only the connections. Proxies and routing rows are not touched, which is why
// RemoveAllPeerProxies deals with the proxies before this call and with the routing table after
// it.
void PeerManager_Network::RemoveAllConnections() noexcept
{
    for (auto& entry : mConnections)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "RemoveAllConnections Connection(-- Connection : peer descriptor ("
                     << (entry.second->proxy ? entry.second->proxy->GetText() : Vorn::String())
                     << ") secure key (";
                SecureKey key;
                key.value.Set(entry.second->secureKey);
                line << key << "))(" << entry.second->GetGroupText() << ")";
            });
        DeleteObject(entry.second);
    }
    mConnections.Clear();
}

Connection* PeerManager_Network::FindConnection(U16 connectionId) const noexcept
{
    auto found = mConnections.Find(connectionId);
    return found == mConnections.End() ? nullptr : found->second;
}

// A relation is identified by peer and secure key together, so the same peer under another key is
// a different connection. The table is keyed by connection id, which makes this a linear search.
// Connections without a proxy cannot match.
Connection* PeerManager_Network::FindConnectionByPeer(const PeerDescriptor& peer,
                                                      U64 secureKey) const noexcept
{
    for (const auto& entry : mConnections)
    {
        Connection* connection = entry.second;
        if (connection->proxy && connection->proxy->IsSamePeer(peer) && connection->secureKey == secureKey)
            return connection;
    }
    return nullptr;
}

U16 PeerManager_Network::GetConnectionId(const PeerDescriptor& peer, U64 secureKey) const noexcept
{
    if (const Connection* connection = FindConnectionByPeer(peer, secureKey))
        return connection->connectionId;
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "GetConnectionId failed to find connection for [peerId=" << peer.ToString() << ", ";
            AppendKey(line, secureKey);
            line << "]";
        });
    return NO_CONNECTION;
}

PeerProxy* PeerManager_Network::FindPeerProxy(const PeerDescriptor& peer, U64 secureKey) const noexcept
{
    const Connection* connection = FindConnectionByPeer(peer, secureKey);
    return connection ? connection->proxy : nullptr;
}

// Compares only addresses that were marked valid, since an unresolved proxy may still hold an
// empty one. The key must match as well. For a routed packet the handlers use this to find the
// relay, because the sender address is then the relay's and not that of the peer.
PeerProxy* PeerManager_Network::FindPeerProxyByAddress(const IpAddress& address, U64 secureKey) const noexcept
{
    for (const auto& entry : mConnections)
    {
        PeerProxy* proxy = entry.second->proxy;
        if (proxy && proxy->resolvedAddressValid && entry.second->secureKey == secureKey &&
            AddressMember::IsSameAddress(proxy->resolvedAddress, address))
            return proxy;
    }
    return nullptr;
}

PeerProxy* PeerManager_Network::FindPeerProxyByConnectionId(U16 connectionId) const noexcept
{
    const Connection* connection = FindConnection(connectionId);
    return connection ? connection->proxy : nullptr;
}

// Both ids have to match: the one this side drew for the proxy and the one taken from the peer's
// first packet. A packet from an earlier activation of the same peer therefore does not find the
// current proxy.
PeerProxy* PeerManager_Network::FindPeerProxyByActivationIds(U16 destinationActivationId,
                                                             U16 sourceActivationId) const noexcept
{
    for (const auto& entry : mConnections)
    {
        PeerProxy* proxy = entry.second->proxy;
        if (proxy && proxy->activationId == destinationActivationId &&
            proxy->remoteActivationId == sourceActivationId)
            return proxy;
    }
    return nullptr;
}

// A group has one relay, and setting it again replaces the earlier one. The reverse does not hold:
// one connection may serve several groups, as RemoveRoutingConnection allows for.
EResult PeerManager_Network::SetRoutingConnection(U32 routingGroup, U16 connectionId) noexcept
{
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "SetRoutingConnection ConnectionID(" << connectionId << ") for RoutingGroupId("
                 << S32(routingGroup) << ")";
        });
    if (U16* relay = mRoutingTable.FindOrInsert(routingGroup))
        *relay = connectionId;
    return EResult::Ok;
}

EResult PeerManager_Network::RemoveRoutingConnection(U16 connectionId) noexcept
{
    for (auto it = mRoutingTable.Begin(); it != mRoutingTable.End();)
    {
        // The iterator advances only past rows that stay. For an erased row, Erase returns the
        // next position, and advancing again would skip a row. The walk goes on to the end because
        // several groups may share the connection.
        if (it->second != connectionId)
        {
            ++it;
            continue;
        }
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "RemoveRoutingConnection ConnectionID(" << connectionId << ") for RoutingGroupId("
                     << S32(it->first) << ")";
            });
        it = mRoutingTable.Erase(it);
    }
    return EResult::Ok;
}

EResult PeerManager_Network::RemoveRoutingGroup(U32 routingGroup) noexcept
{
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "RemoveRoutingGroup RoutingGroupId(" << S32(routingGroup) << ")";
        });
    mRoutingTable.EraseKey(routingGroup);
    return EResult::Ok;
}

void PeerManager_Network::ClearRoutingTable() noexcept
{
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "ClearRoutingTable ";
        });
    for (const auto& entry : mRoutingTable)
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ConnectionID(" << entry.second << ") - RoutingGroupId(" << S32(entry.first) << ")";
            });
    mRoutingTable.Clear();
}

// A row that stores NO_CONNECTION is treated like a group with no row at all. The output is set in
// both outcomes, so callers that ignore the result still read a defined value.
EResult PeerManager_Network::GetRoutingConnection(U32 routingGroup, U16& connectionId) const noexcept
{
    auto found = mRoutingTable.Find(routingGroup);
    if (found == mRoutingTable.End() || found->second == NO_CONNECTION)
    {
        connectionId = NO_CONNECTION;
        return EResult::Failed;
    }
    connectionId = found->second;
    return EResult::Ok;
}

// Searches the table backwards, from relay to group. When a connection relays for more than one
// group, the first in table order is returned, so the answer names a group it serves and not
// necessarily the only one.
EResult PeerManager_Network::GetRoutingGroupOfConnection(U16 connectionId, U32& routingGroup) const noexcept
{
    for (const auto& entry : mRoutingTable)
        if (entry.second == connectionId)
        {
            routingGroup = entry.first;
            return EResult::Ok;
        }
    routingGroup = NO_GROUP;
    return EResult::Failed;
}

// Takes the first group of the connection whose relay still exists, so the order of the groups is
// their order of preference. The state of the relay is not checked. Several callers ignore the
// result and rely on the outputs, which are NO_CONNECTION and NO_GROUP when nothing fits.
bool PeerManager_Network::FindRoutingGroupForConnection(const Connection& connection, U16& relay,
                                                        U32& group) const noexcept
{
    for (U32 candidate : connection.routingGroups)
    {
        U16 id = NO_CONNECTION;
        if (GetRoutingConnection(candidate, id).HasSucceeded() && FindConnection(id))
        {
            relay = id;
            group = candidate;
            return true;
        }
    }
    relay = NO_CONNECTION;
    group = NO_GROUP;
    return false;
}

PeerProxy* PeerManager_Network::FindRoutingProxy(U32 routingGroup) const noexcept
{
    if (routingGroup == NO_GROUP)
        return nullptr;
    U16 relay = NO_CONNECTION;
    if (GetRoutingConnection(routingGroup, relay).HasFailed())
        return nullptr;
    return FindPeerProxyByConnectionId(relay);
}

// Decides which packets may take a relay while a direct connection is still being tried. Contacts
// and drop notices are not on the list, so contacts keep testing the direct path while data
// already flows through the relay. Without alternateProxyWhileReaching there is no such split and
// each type qualifies.
bool PeerManager_Network::IsRoutablePacketType(U32 type) const noexcept
{
    if (!mParameters.alternateProxyWhileReaching)
        return true;
    switch (type)
    {
        case EPacketType_KeepAlive:
        case EPacketType_ConfirmationRequest:
        case EPacketType_SessionMessage:
        case EPacketType_Stream:
        case EPacketType_SessionTime:
        case EPacketType_PlayerManager:
        case EPacketType_Ack:
            return true;
        default:
            return false;
    }
}

// The age runs from stateTime, so it covers the current reach only and starts again when
// SetRoutingFlag or ChangeState resets the clock. A peer that has confirmed anything no longer
// counts as timed out.
bool PeerManager_Network::IsDirectConnectTimedOut(const PeerProxy& proxy) const noexcept
{
    return !proxy.agent.IsConfirmed() && Now() - proxy.stateTime > mParameters.peerDirectConnectTimeoutMs;
}

// Picks the proxy for one packet during a reach and remembers the choice in the mode of the
// connection. If a contact goes first, the mode becomes Direct: contacts go straight to the peer
// and a later keep-alive takes the relay. Once the direct attempt times out, the next contact
// turns the mode to Routed. If routable data goes first, the mode is Routed at once, and later
// contacts use the relay too.
PeerProxy* PeerManager_Network::RthGetAlternateProxy(U32 type, PeerProxy* proxy,
                                                     Connection& connection) noexcept
{
    U16 relay = NO_CONNECTION;
    U32 group = NO_GROUP;
    FindRoutingGroupForConnection(connection, relay, group);
    const auto log = [&](S32 level, const char* text, const char* tail)
    {
        Log(LOG_PEERMANAGER, level,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "RthGetAlternateProxy ";
                AppendPeer(line, *proxy);
                line << text << type << tail;
            });
    };
    U16 chosen = NO_CONNECTION;
    switch (connection.mode)
    {
        case ConnectionMode_Undecided:
            if (IsRoutablePacketType(type))
            {
                connection.mode = ConnectionMode_Routed;
                chosen = relay;
                log(LOG_TRACE, "Switch to routed connection for packet (type:", ")");
            }
            else
            {
                connection.mode = ConnectionMode_Direct;
                chosen = connection.connectionId;
                log(LOG_TRACE, "Switch to direct connection for packet (type:", ")");
            }
            break;
        case ConnectionMode_Direct:
            if (IsRoutablePacketType(type))
            {
                chosen = relay;
                log(LOG_INFO, "Routing packet (type:", ") while waiting for direct connection.");
            }
            else if (IsDirectConnectTimedOut(*proxy))
            {
                connection.mode = ConnectionMode_Routed;
                chosen = relay;
                log(LOG_INFO, "DirectConnect has timed out on packet (type:", ")");
            }
            else
                chosen = connection.connectionId;
            break;
        case ConnectionMode_Routed:
            chosen = relay;
            break;
        default:
            break;
    }
    // Reached when the mode asks for a relay but none was found. The packet then goes out
    // directly, although the mode stays Routed, so a relay that appears later is used without
    // another decision.
    if (chosen == NO_CONNECTION)
        chosen = connection.connectionId;
    PeerProxy* answer = FindPeerProxyByConnectionId(chosen);
    return answer ? answer : proxy;
}

// Finds the proxy a packet physically leaves through, which may be a relay in place of the peer
// itself. Null means that it cannot leave now, either because the connection has no proxy or
// because a needed relay was not found. maximumPacketBits is written only once the direct proxy is
// known, so callers must not rely on it after a null result caused by a missing connection.
PeerProxy* PeerManager_Network::GetPeerProxy(U32 type, U16 connectionId, U32 routingGroup, bool& routed,
                                             U32& maximumPacketBits) noexcept
{
    routed = false;
    Connection* connection = FindConnection(connectionId);
    PeerProxy* direct = connection ? connection->proxy : nullptr;
    if (!direct)
        return nullptr;
    maximumPacketBits = direct->maximumPacketBits;
    PeerProxy* chosen = direct;
    // The policies are tried in a fixed order. Table routing prefers the relay of the group but
    // falls back to the direct proxy. After it comes the mixed sending of a reach, and last the
    // strict routing of a peer marked as routed.
    if (mParameters.alwaysRouteByTable)
    {
        if (routingGroup != NO_GROUP)
            if (PeerProxy* relay = FindRoutingProxy(routingGroup))
                chosen = relay;
    }
    else if (mParameters.alternateProxyWhileReaching && direct->state == PeerProxyState_Reaching)
        chosen = RthGetAlternateProxy(type, direct, *connection);
    else if (direct->routing || connection->mode == ConnectionMode_Routed)
    {
        // Here there is no fall back to the direct proxy, unlike in the two cases above: the peer
        // is marked as reachable through a relay only. FindRoutingProxy gives null for NO_GROUP
        // too, so a routed peer without a usable group cannot be sent to.
        chosen = FindRoutingProxy(routingGroup);
        if (!chosen)
        {
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    U16 relay = NO_CONNECTION;
                    GetRoutingConnection(routingGroup, relay);
                    AppendLocal(line);
                    line << "GetPeerProxy cannot find routing proxy for PeerID(" << direct->GetText()
                         << "), routing ConnectionID(" << relay << ")";
                });
            return nullptr;
        }
    }
    // Peers are compared, not pointers, so a relay that is the peer itself does not count as
    // routing. A routed packet has to fit both legs: with 9600 bits for the peer and 8000 for the
    // relay, the limit is 8000.
    if (!chosen->IsSamePeer(direct->descriptor))
    {
        routed = true;
        if (chosen->maximumPacketBits < maximumPacketBits)
            maximumPacketBits = chosen->maximumPacketBits;
    }
    return chosen;
}

// --- The protocol ----------------------------------------------------------------------------

void PeerManager_Network::ManageConnectionConfirmation(PeerProxy& proxy) noexcept
{
    // Called from the periodic pass and also after data was taken in the Reaching state. Whichever
    // comes first moves the proxy on, and the state test turns the other call into nothing, so one
    // reach is announced once.
    if (!proxy.agent.IsConfirmed() || proxy.state != PeerProxyState_Reaching)
        return;
    ChangeState(proxy, PeerProxyState_Connected);
    if (!mListener)
        return;
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "ManageConnectionConfirmation ";
            AppendPeer(line, proxy);
            line << (proxy.discovered ? "Peer discovered (Routing: " : "Peer reached (Routing: ")
                 << (proxy.routing ? "Yes" : "No") << ") over ConnectionId(" << proxy.localConnectionId
                 << ")";
        });
    // While this flag is set, ReachPeer and the DropPeer that takes a connection id refuse to run.
    // The listener is called in the middle of work on this proxy, and a reach could remove proxies
    // while this function and its callers still hold references to them.
    mListenerCallback = true;
    if (proxy.discovered)
        mListener->OnPeerDiscovered(proxy.localConnectionId, proxy.descriptor);
    else
        mListener->OnPeerReached(proxy.localConnectionId, proxy.descriptor);
    mListenerCallback = false;
    proxy.announced = true;
}

// Polls the traversal for a proxy in ResolvingAddress and needs mPunch to be set, which
// ManagePeerProtocol checks. While the traversal is incomplete the state does not change, and the
// proxy waits for a later pass or for its resolving timeout.
void PeerManager_Network::ManageNatResult(Connection* connection, PeerProxy& proxy) noexcept
{
    const auto prefix = [&](Vorn::String& line)
    {
        AppendLocal(line);
        line << "ManagePeerProtocol ";
        AppendPeer(line, proxy);
    };
    IpAddress address;
    bool completed = false;
    mPunch->GetPreferredAddress(address, proxy.descriptor, completed);
    if (completed)
    {
        // A traversal can complete without success, which shows as an empty address or port.
        // Testing completed alone would store such an address and start sending contacts to it.
        if (IsReachableAddress(address))
            SetResolvedAddress(proxy, address);
        else if (connection && connection->routingGroups.Count() == 0)
        {
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    prefix(line);
                    line << "NAT Traversal failed and no route is set";
                });
            // Without a group there is no relay to try. Idle, unlike Deleted, leaves the proxy
            // open to be woken by ReachPeer or by a contact from the peer until the idle timeout
            // ends it.
            ChangeState(proxy, PeerProxyState_Idle);
            return;
        }
        else
        {
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    prefix(line);
                    line << "NAT Traversal failed, use routing to reach";
                });
            StartRouting(proxy);
        }
    }
    if (proxy.state == PeerProxyState_Reaching)
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                prefix(line);
                line << "Reached state";
            });
}

// One protocol pass for one proxy. It confirms a finished reach, then sends what the state calls
// for: contacts while Reaching, waiting packets or a keep-alive while Connected, repeated notices
// while Dropped. The send ages kept by the agent set the pace, so calling it more often does not
// send more contacts, keep-alives or notices. The connection may be null, in which case no relay
// group is used.
void PeerManager_Network::ManagePeerProtocol(Connection* connection, PeerProxy& proxy) noexcept
{
    if (proxy.state == PeerProxyState_ResolvingAddress)
    {
        // Nothing is sent until the traversal has found the peer's address.
        if (mPunch)
            ManageNatResult(connection, proxy);
        return;
    }
    if (proxy.state == PeerProxyState_Deleted)
        return;
    // This can turn Reaching into Connected. It runs before the switch so that a peer confirmed in
    // this pass is already served as connected and gets no further contact.
    if (proxy.state == PeerProxyState_Reaching)
        ManageConnectionConfirmation(proxy);
    U16 relay = NO_CONNECTION;
    U32 group = NO_GROUP;
    if (connection)
        FindRoutingGroupForConnection(*connection, relay, group);
    const U32 now = Now();
    const U16 id = proxy.localConnectionId;
    PeerPacket* packet = nullptr;
    PeerProxy* via = nullptr;

    // A dropped proxy skips this test, because its notices must go out even if the peer stopped
    // acknowledging and left the window full. For the others a confirmation request is the way
    // out: the answer reports what arrived, and that can free the window.
    if (proxy.state != PeerProxyState_Dropped && !proxy.agent.HasRoom())
    {
        // A full window: only a confirmation request every 300 ms, nothing else.
        if (proxy.agent.GetSendAge(EPacketType_ConfirmationRequest, now) < CONTACT_PERIOD_MS)
            return;
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line) {
                line << "PeerManager_Network::ManagePeerProtocol - Transmission Window Full("
                     << proxy.GetText() << ")";
            });
        if (SendConfirmationRequest(proxy, group))
            Log(LOG_PACKET, LOG_INFO, [&](Vorn::String& line) { line << proxy.GetText() << ": BLOCK "; });
        return;
    }
    switch (proxy.state)
    {
        case PeerProxyState_Reaching:
            // The age is tested before GetSystemPacket so that a packet is obtained only when one
            // is due. After it succeeds, the packet has to be either sent or released on each
            // path.
            if (proxy.agent.GetSendAge(EPacketType_Contact, now) < CONTACT_PERIOD_MS ||
                !GetSystemPacket(EPacketType_Contact, id, packet, via, group))
                return;
            // The peer reads these fields in the same order in ReadContact or
            // ReceivePacketWithoutProxy: first the largest packet this side takes, in bits, then
            // the application descriptor that decides whether the two may connect.
            if (!packet->stream.WriteU32(8 * U32(Socket::MAX_PAYLOAD_SIZE)) ||
                SerializeObject(const_cast<ApplicationDescriptor&>(*mApplicationDescriptor), packet->stream)
                    .HasFailed())
            {
                ReleaseHeldPacket(packet);
                return;
            }
            SendSystemPacket(false, false, false, packet, nullptr, via, group);
            return;
        case PeerProxyState_Connected:
            if (!proxy.pending.IsEmpty())
            {
                // Waiting packets leave strictly in order. The first one that cannot go now ends
                // the loop, since letting a later one overtake it would break the order. While the
                // queue held anything, no keep-alive or confirmation request is sent in this pass.
                while (!proxy.pending.IsEmpty())
                {
                    const PeerProxy::Pending head = proxy.pending.Front();
                    bool routed = false;
                    U32 bits = 0;
                    PeerProxy* leaving = GetPeerProxy(head.packet->type, id, group, routed, bits);
                    if (!CanSendSystemPacket(head.packet->type, &proxy, leaving, true))
                        break;
                    proxy.pending.PopFront();
                    // These values are copied before the send because the packet is not read again
                    // after being handed to SendSystemPacket. The text is built only when the
                    // channel is logging, which spares the work otherwise.
                    const bool resent = head.packet->resent;
                    const U32 packetId = head.packet->packetId;
                    const Vorn::String text =
                        Logs(LOG_PACKET, LOG_INFO) ? head.packet->ToString() : Vorn::String();
                    if (SendSystemPacket(true, false, true, head.packet, head.listener, nullptr, group)
                            .HasFailed())
                    {
                        if (head.listener)
                            head.listener->OnTransmissionResult(2, packetId);
                    }
                    else
                        Log(LOG_PACKET, LOG_INFO,
                            [&](Vorn::String& line) {
                                line << proxy.GetText() << ": " << (resent ? "RSND" : "DLY") << " - " << text;
                            });
                }
                return;
            }
            {
                const U32 keepAliveAge = proxy.agent.GetSendAge(EPacketType_KeepAlive, now);
                const U32 dataAge = proxy.agent.GetSendAge(EPacketType_SessionMessage, now);
                // The last data sent is still unsettled a while after it went, and no keep-alive
                // went after it: ask (again, after as long, while the keep-alive has not gone).
                if (proxy.agent.GetOutstanding() != 0 && dataAge >= CONFIRMATION_AFTER_MS &&
                    dataAge < keepAliveAge &&
                    proxy.agent.GetSendAge(EPacketType_ConfirmationRequest, now) >= CONFIRMATION_AFTER_MS &&
                    dataAge < CONTACT_PERIOD_MS)
                {
                    // For example, with data outstanding, sent 120 ms ago, and the last keep-alive
                    // and the last request both 250 ms ago, a request goes out. If the keep-alive
                    // had gone 80 ms ago it would be newer than the data, and no request would be
                    // needed. From 300 ms on, the regular keep-alive takes over.
                    SendConfirmationRequest(proxy, group);
                    return;
                }
                // Data counts as a sign of life, so the younger of the two ages decides. With a
                // keep-alive 900 ms ago and data 50 ms ago nothing is due; once the data is 300 ms
                // old too, a keep-alive goes out.
                if ((keepAliveAge < dataAge ? keepAliveAge : dataAge) < CONTACT_PERIOD_MS ||
                    !GetSystemPacket(EPacketType_KeepAlive, id, packet, via, group))
                    return;
            }
            CancelAckTimer(proxy); // the keep-alive carries the acknowledgement state
            SendSystemPacket(false, false, false, packet, nullptr, via, group);
            return;
        case PeerProxyState_Dropped:
            // Packets still waiting will not be sent once the relation has ended. Their listeners
            // are told here, on the first pass after the drop; on later passes the queue is
            // normally empty.
            FailPending(proxy);
            if (proxy.agent.GetSendAge(EPacketType_Drop, now) < DROP_PERIOD_MS ||
                !GetSystemPacket(EPacketType_Drop, id, packet, via, group))
                return;
            // The reason travels as its id and comes first, because the connected handler of the
            // peer reads the number and then the string. Notices are not acknowledged, so they are
            // repeated until the proxy times out: with a limit of 1000 ms, about ten of them at
            // most.
            packet->stream.WriteU32(proxy.goneReason.GetId());
            packet->stream.WriteString(proxy.dropMessage);
            SendSystemPacket(false, false, false, packet, nullptr, via, group);
            return;
        default:
            return;
    }
}

// Ends the waiting packets without sending them. Each one leaves the queue before its listener is
// called, so a listener that looks at the queue no longer finds it. The packet is released only
// after the call, since its id is read for it.
void PeerManager_Network::FailPending(PeerProxy& proxy) noexcept
{
    while (!proxy.pending.IsEmpty())
    {
        const PeerProxy::Pending head = proxy.pending.Front();
        proxy.pending.PopFront();
        if (head.listener)
            head.listener->OnTransmissionResult(2, head.packet->packetId);
        ReleaseHeldPacket(head.packet);
    }
}

void PeerManager_Network::SetRemoteConnectionId(PeerProxy& proxy, U16 id) noexcept
{
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "SetRemoteConnectionId " << proxy.GetText() << " " << id;
        });
    proxy.remoteConnectionId = id;
}

// Reads the body of a contact and gives two answers. The return value tells whether the contact
// belongs to this relation and could be read; descriptorValid tells whether the applications
// match. Callers need both to be true before they take the connection id of the sender.
bool PeerManager_Network::ReadContact(PeerProxy& proxy, PeerPacket* packet, bool& descriptorValid,
                                      const char* handler) noexcept
{
    descriptorValid = false;
    // The peer's connection id and packet size are its proxy's, fixed for the activation that the
    // ids checked: a contact that names another connection is a forged copy, and taking it would
    // address every later packet to a connection the peer does not have.
    const bool known = proxy.remoteConnectionId != NO_CONNECTION;
    if (known && packet->sourceConnectionId != proxy.remoteConnectionId)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << handler << " ";
                AppendPeer(line, proxy);
                line << "Drops contact naming ConnectionID(" << packet->sourceConnectionId
                     << ") in place of ConnectionID(" << proxy.remoteConnectionId << ")";
            });
        return false;
    }
    U32 maximum = 0;
    if (!packet->stream.ReadU32(maximum))
        return false;
    // A peer may not ask for packets larger than this socket sends.
    const U32 own = 8 * U32(Socket::MAX_PAYLOAD_SIZE);
    // The size is fixed by the first contact, and the smaller side wins: 20000 offered against
    // 9600 of our own gives 9600, and so does 9600 offered against 20000. In later contacts the
    // number is still read, though not used, so that the stream stands at the descriptor.
    if (!known)
        proxy.maximumPacketBits = maximum < own ? maximum : own;
    // Starts as true so that the contact counts as invalid unless the check says otherwise.
    bool invalid = true;
    ValidateApplicationDescriptor(packet->stream, invalid);
    descriptorValid = !invalid;
    return true;
}

// Handles a packet that matched no proxy. Only a contact can start a relation, and the checks all
// come before CreatePeerProxy, so a refused contact leaves nothing in the tables. The proxy output
// is written only when one was created; on the other paths it keeps the value the caller gave it.
void PeerManager_Network::ReceivePacketWithoutProxy(const IpAddress& from, PeerProxy*& proxy,
                                                    PeerPacket* packet, bool& accepted) noexcept
{
    accepted = false;
    if (packet->type != EPacketType_Contact)
        return;
    // One address is one peer manager. A direct contact from the address of a connected relation
    // that still hears its peer, naming another peer, is a copy with its descriptor changed: a
    // second relation would send that peer contacts of another activation and cut the first.
    if (!packet->routed)
        for (const auto& entry : mConnections)
        {
            // Routed contacts skip this search because their sender address is that of the relay,
            // which several peers may share. The key has to match as well, so one address can
            // still hold relations under different keys.
            const PeerProxy* known = entry.second->proxy;
            if (!known || known->state != PeerProxyState_Connected || !known->resolvedAddressValid ||
                entry.second->secureKey != packet->secureKey ||
                !AddressMember::IsSameAddress(known->resolvedAddress, from) || !StillHearsPeer(*known, Now()))
                continue;
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    AppendLocal(line);
                    line << "ReceivePacketWithoutProxy PeerID(" << packet->sourceDescriptor.ToString() << ") "
                         << "Drops contact from the address of connected PeerID(" << known->GetText() << ")";
                });
            return;
        }
    // Unknown peers make only so many proxies that are not connected yet.
    if (GetDiscoveredHalfOpenCount() >= mParameters.discoveredPeerLimit)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ReceivePacketWithoutProxy PeerID(" << packet->sourceDescriptor.ToString() << ") "
                     << "Too many peers waiting to connect (" << mParameters.discoveredPeerLimit << ")";
            });
        return;
    }
    // The fields are read here and not through ReadContact, which needs a proxy to compare with
    // and write to. The size is kept in a local until the proxy exists.
    U32 maximum = 0;
    if (!packet->stream.ReadU32(maximum))
        return;
    bool invalid = true;
    ValidateApplicationDescriptor(packet->stream, invalid);
    if (invalid)
        return;
    // Passing the sender address skips both the probe and the key manager. With a reach requested,
    // the proxy starts in Reaching and answers with contacts of its own. No routing group is known
    // yet; if the contact came through a relay, the call at the end of this function can learn it.
    PeerProxy* created =
        CreatePeerProxy(packet->sourceDescriptor, true, packet->secureKey, NO_GROUP, &from, false);
    if (!created)
        return;
    SetRemoteConnectionId(*created, packet->sourceConnectionId);
    SetRoutingFlag(*created, packet->routed);
    const U32 own = 8 * U32(Socket::MAX_PAYLOAD_SIZE);
    created->maximumPacketBits = maximum < own ? maximum : own;
    created->discovered = true;
    proxy = created;
    // The flag for an already handled contact must be true. The stream has been read past the size
    // and the descriptor, and reading them a second time would fail or yield wrong values.
    ReceivePacketInReachingState(from, true, *created, packet, accepted);
}

// A contact from the peer settles what this side was waiting for. It supplies an address to a
// proxy that is still resolving and wakes an idle one, then goes on as a contact in the Reaching
// state. Other packet types are ignored, as is a contact whose descriptor does not match.
void PeerManager_Network::ReceivePacketInResolvingOrIdleState(const IpAddress& from, PeerProxy& proxy,
                                                              PeerPacket* packet, bool& accepted) noexcept
{
    accepted = false;
    if (packet->type != EPacketType_Contact)
        return;
    bool valid = false;
    if (!ReadContact(proxy, packet, valid, "ReceivePacketInResolvingOrIdleState") || !valid)
        return;
    SetRemoteConnectionId(proxy, packet->sourceConnectionId);
    // If no reach had been requested, SetResolvedAddress leaves the proxy Idle, and the test for
    // Idle below then moves it to Reaching. If one had been requested it is in Reaching already,
    // and that test does nothing. Both paths end in the same state.
    if (proxy.state == PeerProxyState_ResolvingAddress)
        SetResolvedAddress(proxy, from);
    proxy.reachRequested = true;
    if (proxy.state == PeerProxyState_Idle)
        ChangeState(proxy, PeerProxyState_Reaching);
    ReceivePacketInReachingState(from, true, proxy, packet, accepted);
}

// Takes packets while the handshake runs. Contacts, keep-alives and acknowledgements update the
// routing and the agent; data is also taken, since the peer may regard the relation as connected
// before this side does. accepted becomes true only for data the caller should pass on.
// alreadyHandled tells that the body of the contact has been read.
void PeerManager_Network::ReceivePacketInReachingState(const IpAddress& from, bool alreadyHandled,
                                                       PeerProxy& proxy, PeerPacket* packet,
                                                       bool& accepted) noexcept
{
    accepted = false;
    // Only the first packet sets the activation id of the peer. Keeping it fixed lets
    // FindPeerProxyByActivationIds tell this activation from an earlier or later one of the same
    // peer.
    if (proxy.remoteActivationId == 0)
        proxy.remoteActivationId = packet->sourceActivationId;
    const auto packetText = [&](Vorn::String& line)
    { line << "Packet (type:" << U32(packet->type) << ",Id:" << packet->packetId << ") "; };
    const auto aids = [&](Vorn::String& line)
    { line << "aids (aid:" << proxy.activationId << ",remoteAid:" << proxy.remoteActivationId << ")"; };
    Log(LOG_PEERMANAGER, LOG_TRACE,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "ReceivePacketInReachingState ";
            AppendPeer(line, proxy);
            packetText(line);
            line << "through ConnectionID(" << proxy.localConnectionId << ") ";
            aids(line);
        });
    switch (packet->type)
    {
        case EPacketType_Contact:
            if (!alreadyHandled)
            {
                bool valid = false;
                if (!ReadContact(proxy, packet, valid, "ReceivePacketInReachingState"))
                    return;
                if (!valid)
                {
                    Log(LOG_PEERMANAGER, LOG_INFO,
                        [&](Vorn::String& line)
                        {
                            AppendLocal(line);
                            line << "ReceivePacketInReachingState ";
                            AppendPeer(line, proxy);
                            line << "Drops packet (type:" << U32(packet->type) << ",Id:" << packet->packetId
                                 << ") ";
                            aids(line);
                        });
                    return;
                }
                SetRemoteConnectionId(proxy, packet->sourceConnectionId);
            }
            break;
        case EPacketType_KeepAlive:
        case EPacketType_Ack:
            break;
        case EPacketType_ConfirmationRequest:
            HandleConfirmationRequest(proxy, packet, "ReceivePacketInReachingState");
            return;
        case EPacketType_SessionMessage:
        case EPacketType_Stream:
        case EPacketType_SessionTime:
        case EPacketType_PlayerManager:
            // Accepted data can carry the confirmation that completes the handshake. Checking this
            // at once, and not on the next pass, lets the listener hear of the peer before the
            // caller receives the accepted data. The acknowledgement timer is not started in this
            // state.
            UpdateTransmissionAgent(proxy, packet, &accepted, false);
            if (accepted)
                ManageConnectionConfirmation(proxy);
            return;
        default:
            return;
    }
    // The common step of contacts, keep-alives and acknowledgements.
    SetRoutingFlag(proxy, packet->routed);
    Connection* connection = FindConnection(proxy.localConnectionId);
    if (packet->routed && connection)
    {
        // For a routed packet the sender address belongs to the relay. Looking up that relay and
        // then its group lets this connection answer along the path the packet came by, which is
        // how a discovered peer created with NO_GROUP gets its first usable group.
        if (PeerProxy* relay = FindPeerProxyByAddress(from, packet->secureKey))
        {
            U32 group = NO_GROUP;
            if (GetRoutingGroupOfConnection(relay->localConnectionId, group).HasSucceeded())
            {
                connection->AddRoutingGroup(group);
                if (proxy.routing)
                    connection->mode = ConnectionMode_Routed;
            }
        }
    }
    UpdateTransmissionAgent(proxy, packet, nullptr, false);
}

// Takes packets of an established relation. Data is handed on through accepted and starts the
// acknowledgement timer, confirmation requests are answered at once, and a drop notice ends the
// relation. The sender address is not used, so packets do not change the address of a connected
// proxy.
void PeerManager_Network::ReceivePacketInConnectedState(const IpAddress&, PeerProxy& proxy,
                                                        PeerPacket* packet, bool& accepted) noexcept
{
    accepted = false;
    if (packet->routed && mParameters.alternateProxyWhileReaching)
        Log(LOG_PEERMANAGER, LOG_TRACE,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ReceivePacketInConnectedState ";
                AppendPeer(line, proxy);
                line << "Packet (type:" << U32(packet->type) << ",Id:" << packet->packetId << ") ";
            });
    switch (packet->type)
    {
        // Contacts still arrive here when the peer has not yet seen its own packets confirmed and
        // so remains in Reaching. They go through the same checks as before and update the agent
        // like a keep-alive.
        case EPacketType_Contact:
        {
            bool valid = false;
            if (!ReadContact(proxy, packet, valid, "ReceivePacketInConnectedState") || !valid)
                return;
            SetRemoteConnectionId(proxy, packet->sourceConnectionId);
            UpdateTransmissionAgent(proxy, packet, nullptr, false);
            return;
        }
        case EPacketType_KeepAlive:
        case EPacketType_Ack:
            UpdateTransmissionAgent(proxy, packet, nullptr, false);
            return;
        case EPacketType_ConfirmationRequest:
            // The acknowledgement goes out now and not through the timer, because the peer asks
            // either with a full window or with data left unsettled. A request that was refused
            // gets no answer.
            if (HandleConfirmationRequest(proxy, packet, "ReceivePacketInConnectedState") &&
                SendAck(proxy.localConnectionId).HasFailed())
                Log(LOG_PEERMANAGER, LOG_INFO,
                    [&](Vorn::String& line)
                    {
                        AppendLocal(line);
                        line << "ReceivePacketInConnectedState : failed to start ACK timer on connecionId("
                             << proxy.localConnectionId << ").";
                    });
            return;
        case EPacketType_Drop:
        {
            // The sequence number is checked before the body is read. Since the peer repeats its
            // notice, only the first copy may set the reason and report the loss.
            if (!TakeDropNotice(proxy, *packet))
                return;
            U32 hash = 0;
            if (!packet->stream.ReadU32(hash))
            {
                SetDropped(proxy, GoneReason::Invalid(), kStreamError, U32(std::strlen(kStreamError)));
                NotifyPeerLost(proxy);
                return;
            }
            const NameId reason = GoneReason::FromHash(hash);
            char text[801] = {};
            const bool read = packet->stream.ReadString(text, sizeof(text));
            const U32 length = U32(std::strlen(text));
            // A message that could not be read or is too long is replaced, but the drop still
            // counts. The limit is one character stricter than the one in SetDropped, so that
            // function always stores the text: if the constant were 800, 798 characters would pass
            // here and 799 would be replaced.
            if (!read || length + 1 > PeerProxy::DROP_MESSAGE_BYTES - 1)
            {
                SetDropped(proxy, reason, kStreamError, U32(std::strlen(kStreamError)));
                NotifyPeerLost(proxy);
                return;
            }
            SetDropped(proxy, reason, text, length);
            NotifyPeerLost(proxy);
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    AppendLocal(line);
                    line << "ReceivePacketInConnectedState ";
                    AppendPeer(line, proxy);
                    line << "Peer gone";
                });
            return;
        }
        case EPacketType_SessionMessage:
        case EPacketType_Stream:
        case EPacketType_SessionTime:
        case EPacketType_PlayerManager:
            UpdateTransmissionAgent(proxy, packet, &accepted, true);
            return;
        default:
            return;
    }
}

// Asks the peer to report what it has received and tells it the same about this side.
// HandleConfirmationRequest reads the three numbers in this order: highest id received, history
// bits, last id sent. False means that no packet could be obtained; the result of the send itself
// is not passed on.
bool PeerManager_Network::SendConfirmationRequest(PeerProxy& proxy, U32 group) noexcept
{
    PeerPacket* packet = nullptr;
    PeerProxy* via = nullptr;
    if (!GetSystemPacket(EPacketType_ConfirmationRequest, proxy.localConnectionId, packet, via, group))
        return false;
    Log(LOG_PACKET, LOG_INFO,
        [&](Vorn::String& line)
        { line << proxy.GetText() << ": CONF -" << 3 << "-> " << packet->ToString(); });
    packet->stream.WriteU32(proxy.agent.GetHighestReceivedId());
    packet->stream.WriteU32(proxy.agent.GetHistoryBits());
    packet->stream.WriteU32(proxy.agent.GetLastSendId());
    SendSystemPacket(false, false, false, packet, nullptr, via, group);
    return true;
}

// Returns true when the request deserves an answer. All three numbers are read and the last sent
// id is tested against the window before the agent is changed, so a short or implausible request
// leaves it as it was.
bool PeerManager_Network::HandleConfirmationRequest(PeerProxy& proxy, PeerPacket* packet,
                                                    const char* handler) noexcept
{
    U32 confirmed = 0;
    U32 history = 0;
    U32 lastSent = 0;
    if (!packet->stream.ReadU32(confirmed) || !packet->stream.ReadU32(history) ||
        !packet->stream.ReadU32(lastSent))
        return false;
    // The last id the peer sent lies within its window, or the request is forged.
    if (!proxy.agent.IsWithinWindow(lastSent))
    {
        LogBeyondWindow(proxy, *packet, lastSent);
        return false;
    }
    const PeerTransmissionAgent::ReceiveVerdict verdict = proxy.agent.ReceiveUnreliableId(packet->sendId);
    // A repeated request is still answered, since the first answer may have been lost. The other
    // verdicts are refused, and only an id ahead of the window is logged.
    if (verdict != PeerTransmissionAgent::RECEIVE_TAKEN && verdict != PeerTransmissionAgent::RECEIVE_REPEATED)
    {
        if (verdict == PeerTransmissionAgent::RECEIVE_AHEAD)
            LogBeyondWindow(proxy, *packet, packet->sendId);
        return false;
    }
    // A confirmation that does not fit is logged and otherwise passed over. The answer still
    // matters, because it tells the peer which of its packets arrived.
    if (!proxy.agent.ConfirmManyTransmission(confirmed, history, false))
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << handler << " ";
                AppendPeer(line, proxy);
                line << "Packet (type:" << U32(packet->type) << ",Id:" << packet->packetId << ") "
                     << "Transmission agent drops a packet. (confirmedId:" << confirmed
                     << ",NextSendId:" << proxy.agent.GetNextSendId()
                     << ",NextConfirmId:" << proxy.agent.GetNextConfirmId() << ")";
            });
    // A request repeated under the same sequence number is answered, but keeps nobody alive.
    if (proxy.agent.ReceiveId(Now(), lastSent, false, verdict == PeerTransmissionAgent::RECEIVE_TAKEN) !=
        PeerTransmissionAgent::RECEIVE_TAKEN)
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << handler << " ";
                AppendPeer(line, proxy);
                line << "ConnectionID(" << proxy.localConnectionId
                     << ") Confirmation request (confirmId:" << lastSent << ") ignored";
            });
    return true;
}

// Feeds one received packet to the agent. Unreliable packets only have their id checked: they
// confirm nothing and start no timer. For the others the id comes first, and only a new one lets
// the confirmation fields take effect. accepted may be null for packets that carry nothing to hand
// on; armAck asks for a delayed acknowledgement.
void PeerManager_Network::UpdateTransmissionAgent(PeerProxy& proxy, PeerPacket* packet, bool* accepted,
                                                  bool armAck) noexcept
{
    if (accepted)
        *accepted = false;
    if (packet->deliveryMode == EDeliveryMode_Unreliable)
    {
        const PeerTransmissionAgent::ReceiveVerdict verdict = proxy.agent.ReceiveUnreliableId(packet->sendId);
        if (verdict == PeerTransmissionAgent::RECEIVE_AHEAD)
            LogBeyondWindow(proxy, *packet, packet->sendId);
        // A repeated unreliable packet is accepted as well, so code that consumes such packets has
        // to cope with seeing one twice. Reliable packets further down are accepted once only.
        if (accepted)
            *accepted = verdict == PeerTransmissionAgent::RECEIVE_TAKEN ||
                        verdict == PeerTransmissionAgent::RECEIVE_REPEATED;
        return;
    }
    switch (proxy.agent.ReceiveSendId(Now(), packet->sendId))
    {
        case PeerTransmissionAgent::RECEIVE_TAKEN:
            break;
        case PeerTransmissionAgent::RECEIVE_AHEAD:
            LogBeyondWindow(proxy, *packet, packet->sendId);
            return;
        default:
            Log(LOG_PACKET, LOG_INFO,
                [&](Vorn::String& line)
                {
                    AppendLocal(line);
                    line << "UpdateTransmissionAgent " << proxy.GetText() << ": DUP  <- "
                         << packet->ToString();
                });
            return;
    }
    if (accepted)
        *accepted = true;
    // The packet was already accepted above, and a confirmation that does not fit does not undo
    // that. Its data is still handed on and acknowledged; only the confirmation part is left out.
    if (!proxy.agent.ConfirmManyTransmission(packet->confirmId, packet->historyBits, true))
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "UpdateTransmissionAgent ";
                AppendPeer(line, proxy);
                line << "Packet (type:" << U32(packet->type) << ",Id:" << packet->packetId << ") "
                     << "Transmission agent drops a packet from future. (Packet Tid:" << packet->confirmId
                     << ",NextSendId:" << proxy.agent.GetNextSendId()
                     << ",NextConfirmId:" << proxy.agent.GetNextConfirmId() << ")";
            });
    if (armAck)
        StartAckTimer(proxy);
}

void PeerManager_Network::LogBeyondWindow(PeerProxy& proxy, const PeerPacket& packet, U32 id) noexcept
{
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "UpdateTransmissionAgent ";
            AppendPeer(line, proxy);
            line << "Packet (type:" << U32(packet.type) << ",Id:" << packet.packetId << ") refused: id " << id
                 << " lies beyond the window (highest received " << proxy.agent.GetHighestReceivedId()
                 << ", unreliable " << proxy.agent.GetHighestUnreliableReceived() << ")";
        });
}

// Stricter than the handling of other unreliable packets, where a repeated id is also taken. A
// repeat is logged as a duplicate and an id beyond the window as refused, and both leave the
// relation running.
bool PeerManager_Network::TakeDropNotice(PeerProxy& proxy, const PeerPacket& packet) noexcept
{
    // A drop notice ends the relation: only a new one, within the window, counts.
    const PeerTransmissionAgent::ReceiveVerdict verdict = proxy.agent.ReceiveUnreliableId(packet.sendId);
    if (verdict == PeerTransmissionAgent::RECEIVE_TAKEN)
        return true;
    if (verdict == PeerTransmissionAgent::RECEIVE_AHEAD)
        LogBeyondWindow(proxy, packet, packet.sendId);
    else
        Log(LOG_PACKET, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "UpdateTransmissionAgent " << proxy.GetText() << ": DUP  <- " << packet.ToString();
            });
    return false;
}

EResult PeerManager_Network::StartAckTimer(PeerProxy& proxy) noexcept
{
    return proxy.ackTimer.Start();
}

void PeerManager_Network::CancelAckTimer(PeerProxy& proxy) noexcept
{
    proxy.ackTimer.Cancel();
}

// Works from an id because the connection may have been destroyed since the timer was started.
// SendAck then finds nothing and fails, where a kept pointer would be dead.
bool PeerManager_Network::OnAckTimer(U16 connectionId) noexcept
{
    return SendAck(connectionId).HasSucceeded();
}

// Sends an acknowledgement with the current receive state of the agent, directly or through a
// relay. It fails without sending when the connection is gone, no path exists, the window is full
// or the socket cannot take a packet.
EResult PeerManager_Network::SendAck(U16 connectionId) noexcept
{
    Connection* connection = FindConnection(connectionId);
    if (!connection || !connection->proxy)
        return EResult::Failed;
    PeerProxy& destination = *connection->proxy;
    U16 relay = NO_CONNECTION;
    U32 group = NO_GROUP;
    // The result is not tested: without a usable relay the group stays NO_GROUP, and GetPeerProxy
    // decides whether the direct path will do.
    FindRoutingGroupForConnection(*connection, relay, group);
    bool routed = false;
    U32 bits = 0;
    PeerProxy* via = GetPeerProxy(EPacketType_Ack, connectionId, group, routed, bits);
    // While the peer is still being reached, an acknowledgement may go only through a relay, since
    // the direct path has not been proven yet. A connected peer gets it either way. These tests
    // come before GetSystemPacket, so that no packet is taken that could not be sent.
    if (!via ||
        !(destination.state == PeerProxyState_Connected ||
          (destination.state == PeerProxyState_Reaching && routed)) ||
        !destination.agent.HasRoom() || !CanMainSocketSendPacket(via))
        return EResult::Failed;
    PeerPacket* packet = nullptr;
    if (!GetSystemPacket(EPacketType_Ack, connectionId, packet, via, group))
        return EResult::Failed;
    return SendSystemPacket(false, false, false, packet, nullptr, via, group);
}
} // namespace nimbral::sonvel
