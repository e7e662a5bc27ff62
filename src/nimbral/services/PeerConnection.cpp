/*
 * Drives the link to one peer as a state machine whose transitions run the action methods below. A
 * link opens either by Reach, which asks the peer manager and waits in Reaching for the outcome,
 * or by Discovered, which goes straight to Connected with an id already in hand. The connection id
 * stored on either path is what sending and dropping use afterwards. Group connections share the
 * link, and removing the last one feeds the machine a DropPeer event. The table gives Disconnected
 * no transition to another state.
 */
#include "nimbral/services/PeerConnection.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/services/GroupConnectionEvents.hpp"
#include "nimbral/transport/Connection.hpp"
#include "nimbral/transport/Packets.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::sonvel
{
namespace events = group::ConnectionEvents;

PeerConnection::PeerConnection(LogContext* log, PeerManager_Network* peerManager) noexcept
    : StateMachine(log, "", NameId()), mLog(log), mPeerManager(peerManager)
{
    const NameId initial("Initial");
    const NameId reaching("Reaching");
    const NameId connected("Connected");
    const NameId disconnected("Disconnected");
    for (const NameId* state : {&initial, &reaching, &connected, &disconnected})
        AddState(*state);
    SetInitialState(initial);
    using Action = MemberAction<PeerConnection>;
    // The request and its outcome are separate events, so the machine waits in Reaching between
    // them; both outcomes run the same action, and the table alone picks Connected or
    // Disconnected.
    AddTransition(initial, events::Reach::GetStaticType(), Action(this, &PeerConnection::ActionReach), reaching);
    AddTransition(reaching, events::Reached::GetStaticType(), Action(this, &PeerConnection::ActionReachFinished),
                  connected);
    AddTransition(reaching, events::Unreachable::GetStaticType(),
                  Action(this, &PeerConnection::ActionReachFinished), disconnected);
    AddTransition(initial, events::Discovered::GetStaticType(), Action(this, &PeerConnection::ActionDiscovered),
                  connected);
    AddTransition(connected, events::Gone::GetStaticType(), Action(this, &PeerConnection::ActionGone),
                  disconnected);
    AddTransition(connected, events::DropPeer::GetStaticType(), Action(this, &PeerConnection::ActionDropPeer),
                  disconnected);
    // After a DropPeer has led here, a late Gone or a second DropPeer still finds a transition and
    // does not run ActionDropPeer again.
    AddTransition(disconnected, events::Gone::GetStaticType(), Action(this, &PeerConnection::ActionIgnore),
                  disconnected);
    AddTransition(disconnected, events::DropPeer::GetStaticType(), Action(this, &PeerConnection::ActionIgnore),
                  disconnected);
}

template <class Build>
void PeerConnection::Trace(Build build) const noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_GROUP), LOG_INFO, build);
}

EResult PeerConnection::ActionReach(Event& event) noexcept
{
    // The type is checked before the cast; an event of another class changes no member and still
    // answers Ok.
    if (!IsA<events::Reach>(event))
        return EResult::Ok;
    const auto& reach = static_cast<const events::Reach&>(event);
    mPeerDescriptor = reach.peerDescriptor;
    // Stored before the request, because ReachPeer is passed these members and the outcome's
    // traces print the descriptor again.
    mSecureKey = reach.secureKey;
    Trace([&](Vorn::String& line)
          { line << "PeerConnection::ActionReach Peer(" << mPeerDescriptor.ToString() << ")"; });
    // The peer manager answers with OnPeerReached or OnPeerUnreachable.
    if (mPeerManager)
        mPeerManager->ReachPeer(mPeerDescriptor, mSecureKey.value.Get(), PeerManager_Network::NO_GROUP, false);
    return EResult::Ok;
}

EResult PeerConnection::ActionReachFinished(Event& event) noexcept
{
    if (IsA<events::Reached>(event))
    {
        const auto& reached = static_cast<const events::Reached&>(event);
        Trace(
            [&](Vorn::String& line)
            {
                line << "PeerConnection::ActionReachFinished Reached PeerDescriptor(" << mPeerDescriptor.ToString()
                     << ") ConnectionId(" << reached.connectionId << ")";
            });
        // Only a reached peer brings an id; the Unreachable branch leaves this member as it was.
        mConnectionId = reached.connectionId;
    }
    else if (IsA<events::Unreachable>(event))
        Trace(
            [&](Vorn::String& line)
            {
                line << "PeerConnection::ActionReachFinished Unreachable PeerDescriptor("
                     << mPeerDescriptor.ToString() << ")";
            });
    return EResult::Ok;
}

EResult PeerConnection::ActionDiscovered(Event& event) noexcept
{
    if (!IsA<events::Discovered>(event))
        return EResult::Ok;
    const auto& discovered = static_cast<const events::Discovered&>(event);
    mConnectionId = discovered.connectionId;
    mPeerDescriptor = discovered.peerDescriptor;
    // The lookup needs the id stored just above. The event itself supplies no key here, so it is
    // copied from the peer manager's connection; with no manager or no such connection, the
    // present key stays.
    if (const Connection* connection = mPeerManager ? mPeerManager->FindConnection(mConnectionId) : nullptr)
        mSecureKey.value.Set(connection->secureKey);
    Trace(
        [&](Vorn::String& line)
        {
            line << "PeerConnection::ActionDiscovered ConnectionId(" << mConnectionId << ") PeerDescriptor("
                 << mPeerDescriptor.ToString() << ")";
        });
    return EResult::Ok;
}

// The peer has already left, so nothing is asked of the peer manager, unlike in ActionDropPeer.
// The id is kept.
EResult PeerConnection::ActionGone(Event&) noexcept
{
    Trace([&](Vorn::String& line) { line << "PeerConnection::ActionGone ConnectionId(" << mConnectionId << ")"; });
    return EResult::Ok;
}

EResult PeerConnection::ActionDropPeer(Event&) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "PeerConnection::ActionDropPeer ConnectionId(" << mConnectionId << ")"; });
    if (mPeerManager)
        mPeerManager->DropPeer(mConnectionId);
    return EResult::Ok;
}

// Takes a packet for the stored connection id, serializes the message into its stream and hands it
// to the peer manager. Each failing step ends in the dropped lambda, which logs the reason and
// returns false.
bool PeerConnection::SendMessage(DataContainer& message) noexcept
{
    // Group messages are reliable and their senders do not look at the answer: a drop is logged.
    const auto dropped = [&](const char* reason)
    {
        WriteLogLine(mLog, LogChannel(LOG_GROUP), LOG_WARNING,
                     [&](Vorn::String& line)
                     {
                         line << "PeerConnection::SendMessage - " << message.GetType().GetName()
                              << " dropped: " << reason << " (ConnectionId " << mConnectionId << ")";
                     });
        return false;
    };
    PeerPacket* packet = nullptr;
    if (!mPeerManager ||
        !mPeerManager->GetPacket(EPacketType_SessionMessage, mConnectionId, PeerManager_Network::NO_GROUP, packet) ||
        !packet)
        return dropped("no packet to the peer");
    if (SerializeObject(message, packet->stream).HasFailed())
    {
        // The packet was obtained but will not be sent, so it goes back to the manager that
        // supplied it.
        BasePacket* base = packet;
        mPeerManager->ReleasePacket(base);
        return dropped("it does not fit a packet");
    }
    if (mPeerManager->SendPacket(nullptr, packet, PeerManager_Network::NO_GROUP).HasFailed())
        return dropped("the peer manager refused it");
    return true;
}

void PeerConnection::AddGroupConnection(GroupConnection* connection) noexcept
{
    mGroupConnections.Insert(connection, true);
}

// With two groups on the link, removing the first leaves a count of 1 and returns; removing the
// second gives 0 and processes DropPeer, which in Connected runs ActionDropPeer. The count
// decides, not whether an entry was erased.
void PeerConnection::RemoveGroupConnection(GroupConnection* connection) noexcept
{
    mGroupConnections.EraseKey(connection);
    if (mGroupConnections.Count() != 0)
        return;
    events::DropPeer drop;
    drop.connectionId = mConnectionId;
    ProcessEvent(drop);
}
} // namespace nimbral::sonvel
