#pragma once

// The group layer's view of the transport link to one remote peer, a state machine shared by the
// group connections that run over it, and the member-function actions of such machines. The group
// manager owns it and feeds it on the network thread; it points at the peer manager without owning
// it.

#include "nimbral/core/StateMachine.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/protocol/SecureKey.hpp"

#include "vorn/containers/Map.hpp"

namespace nimbral
{
class DataContainer;
class LogContext;
} // namespace nimbral

namespace nimbral::sonvel
{
class GroupConnection;
class PeerManager_Network;

// The group layer's view of the transport link to one remote peer, shared by the group connections
// (one per group) that run over it: "Initial" -> "Reaching" (the local side asked to reach it) ->
// "Connected" (reached, or discovered by the peer manager) -> "Disconnected" (unreachable, gone,
// or dropped when its last group connection went away). Fed by the group manager on the network
// thread; an event without a transition from the current state is ignored.
class PeerConnection : public StateMachine
{
public:
    static constexpr U16 NO_CONNECTION = 0xFFFF;

    // Without a peer manager nothing is probed, dropped or sent.
    PeerConnection(LogContext* log, PeerManager_Network* peerManager) noexcept;
    ~PeerConnection() override = default;

    // One group message alone in one group packet (kind 5): false when no packet could be had or
    // the peer manager refused it (the message is then lost).
    virtual bool SendMessage(DataContainer& message) noexcept;
    // Called by each group connection when it goes: the last one's going drops a connected peer.
    void AddGroupConnection(GroupConnection* connection) noexcept;
    void RemoveGroupConnection(GroupConnection* connection) noexcept;

    U16 GetConnectionId() const noexcept { return mConnectionId; }
    const PeerDescriptor& GetPeerDescriptor() const noexcept { return mPeerDescriptor; }
    const SecureKey& GetSecureKey() const noexcept { return mSecureKey; }
    U32 GetGroupConnectionCount() const noexcept { return mGroupConnections.Count(); }
    bool IsState(const char* name) const noexcept { return GetCurrentStateId() == NameId(name).GetId(); }

private:
    EResult ActionReach(Event& event) noexcept;
    EResult ActionReachFinished(Event& event) noexcept;
    EResult ActionDiscovered(Event& event) noexcept;
    EResult ActionGone(Event& event) noexcept;
    EResult ActionDropPeer(Event& event) noexcept;
    EResult ActionIgnore(Event&) noexcept { return EResult::Ok; }
    template <class Build>
    void Trace(Build build) const noexcept;

    LogContext* mLog;
    PeerManager_Network* mPeerManager;
    U16 mConnectionId = NO_CONNECTION;
    CopyableContainer<PeerDescriptor> mPeerDescriptor;
    CopyableContainer<SecureKey> mSecureKey;
    Vorn::Map<GroupConnection*, bool> mGroupConnections;
};

// A transition's action: one member function of the machine.
template <class Machine>
class MemberAction : public StateAction
{
public:
    using Function = EResult (Machine::*)(Event&) noexcept;
    MemberAction(Machine* machine, Function function) noexcept : mMachine(machine), mFunction(function) {}
    EResult Execute(Event& event) noexcept override { return (mMachine->*mFunction)(event); }
    StateAction* Clone() const noexcept override;

private:
    Machine* mMachine;
    Function mFunction;
};
} // namespace nimbral::sonvel

#include "nimbral/memory/AllocatorAccess.hpp"

template <class Machine>
nimbral::StateAction* nimbral::sonvel::MemberAction<Machine>::Clone() const noexcept
{
    return NewObject<MemberAction<Machine>>(mMachine, mFunction);
}
