/*
 * Holds the fixed list of names the library hashes, and enters them in the name registry.
 * Registration walks the list from front to back, once per process, however many threads ask for
 * it. After that a name can be found again from its id alone. The peer state names used for
 * printing come from a small table of their own, apart from the list.
 */
#include "nimbral/base/LibraryNames.hpp"

#include "nimbral/base/NameId.hpp"

namespace nimbral
{
namespace
{
// An id is the CRC of the text, so changing one letter changes the id: "PeerBroadcasr" and
// "PeerBroadcast" are two different names here. Some texts, such as "none", "Initial", "Connected"
// and "Unknown", stand in more than one section; they hash to the same id, yet each place counts
// as an entry of the list. Every entry needs its comma, because two neighbouring literals without
// one join into a single name without any error.
const char* const kLibraryNames[] = {
    // Cipher ids.
    "none",
    "xtea",
    "blowfish",
    // Object replication modes.
    "ObjectReplicationMode.ManualMode",
    "ObjectReplicationMode.ExcludeSessionPeerMode",
    "ObjectReplicationMode.UniqueSessionPeerMode",
    "ObjectReplicationMode.EverySessionPeerMode",
    "ObjectReplicationMode.SimulationCameraMode",
    // Object migration modes.
    "ObjectMigrationMode.Disable",
    "ObjectMigrationMode.Active",
    "ObjectMigrationMode.SessionHostOnly",
    // Delivery and memento kinds (the misspelt broadcast is the peers' own name).
    "broadcast",
    "unicast",
    "message",
    "PullMemento",
    "PushMemento",
    "PeerUnicast",
    "PeerBroadcasr",
    "Unreliable",
    "Reliable",
    "ReliableOrdered",
    // Stream kinds, then the default cipher id.
    "NetDataStream",
    "NetDataContainerStream",
    "none",
    // Connection states of the first machine, then of the handshake machine.
    "Initial",
    "Reaching",
    "Connected",
    "Disconnected",
    "Initial",
    "WaitingForAccept",
    "WaitingForConnect",
    "WaitingForResponse",
    "WaitingForConnection",
    "Connected",
    "Disconnected",
    // Latency metrics.
    "LatencyMetricsGroup",
    "LatencyMetricsObject",
    "LatencyMetricsObjMemento",
    "LatencyMetricsObjMasterBroadcast",
    "LatencyMetricsObjMasterUnicast",
    "LatencyMetricsObjReplicaUnicast",
    // The object manager's peer channel and its messages.
    "PeerChannel.ObjectManager",
    "PeerChannel.ObjectManager.MasterDeletedBroadcast",
    "PeerChannel.ObjectManager.MasterDeletedUnicast",
    "PeerChannel.ObjectManager.MementoActivationBroadcast",
    "PeerChannel.ObjectManager.MementoActivationUnicast",
    "PeerChannel.ObjectManager.CreateReplicaUnicast",
    "PeerChannel.ObjectManager.DeleteReplicaUnicast",
    "PeerChannel.ObjectManager.ReplicaCreatedUnicast",
    "PeerChannel.ObjectManager.GiveMasterRoleUnicast",
    "PeerChannel.ObjectManager.AcquireMasterRoleUnicast",
    "PeerChannel.ObjectManager.ReplicaReadyUnicast",
    "PeerChannel.ObjectManager.GiveMasterRoleFailUnicast",
    "PeerChannel.ObjectManager.AcquireMasterRoleFailUnicast",
    "PeerChannel.ObjectManager.RecreateReplicaUnicast",
    "PeerChannel.ObjectManager.MasterDeleteReplicaUnicast",
    // Replica message kinds.
    "Descriptor",
    "ReplicaMessage",
    "MasterBroadcast",
    "MasterUnicast",
    "Memento",
    "Delete",
    "PeerUnicast",
    "PeerBroadcast",
    "Unknown",
    // Simulation camera objects.
    "NetObject.NetSimulationCamera",
    "NetObjectGroup.NetSimulationCamera",
    // Failure reasons.
    "ProtocolEntryId.Descriptor",
    "INVALID",
    "UNKNOWN",
    "LEAVING",
    "CONNECTION_FAILED",
    "CONNECTION_TIMED_OUT",
    "VERSION_MISMATCH",
    "KICKED",
    "BANNED",
    "SESSION_JOIN_TIMED_OUT",
    "REFUSED",
    "MIGRATION_FAILED",
    "DISSOLVED",
    "HOST_GONE",
    "INVALID_TICKET",
    "INVALID_SESSION_ID",
    "DROP",
    "TICKET_PENDING",
    "MAXIMUM_ROUTED_PEERS_REACHED",
    // Peer states (the resolving state's name as the peers spell it).
    "Unknown",
    "ResolvingAddres",
    "Idle",
    "Reaching",
    "Connected",
    "Dropped",
    "Deleted",
    // The voice chatter.
    "NetObjectDescriptor.SessionChatter_Main",
    "NetObjectGroup.SessionChatter_Main",
    "NetObject.SessionChatter_Main",
    "ChatterUpdateLocal",
    "ChatterUpdateRelation",
    "ChatterUpdateActiveSession",
    // Simulation shape messages.
    "NetSimulation.ObjectShape.Broadcast",
    "NetSimulation.ObjectShape.Unicast",
    // Stream-packer entries.
    "Initial",
    "Frame",
    "Packet",
    "NoFramePacket",
    "PeerChannel",
    "ObjectStream",
    "Object",
    "ObjectMessageStream",
    "VoiceChat",
    "GiveMasterRoleInitial",
    "GiveMasterRoleFrame",
    // The memento type, then the controllers' names.
    "DRMementoType",
    "sonvelctrlsession",
    "sonvelctrlobject",
    "sonvelctrlsimulation",
    "sonvelctrlpeerchannel",
    "sonvelctrlvoice",
    "sonvelctrlpeer",
};
} // namespace

void RegisterLibraryNames() noexcept
{
    // The initialiser of a local static runs once: a second thread that arrives meanwhile waits
    // until it has finished, so no caller returns before all names are entered. The lambda exists
    // to give the loop a value to initialise with.
    static const bool registered = []
    {
        for (const char* name : kLibraryNames)
        {
            // The object itself is dropped at once; it is built for the entry its constructor
            // makes in the registry.
            NameId(name, false, false);
        }
        return true;
    }();
    // Nothing else reads the flag, and the cast keeps compilers from warning about that.
    static_cast<void>(registered);
}

const char* GetPeerStateName(Vorn::S32 state) noexcept
{
    // The index is the state number. It is not an offset into the peer states of kLibraryNames,
    // where "ResolvingAddres" stands between "Unknown" and "Idle": state 1 is "Idle" here but
    // would be "ResolvingAddres" there.
    static const char* const kStates[] = {"Unknown", "Idle", "Reaching", "Connected", "Dropped", "Deleted"};
    // The range is tested before the index is used, so -1 and 6 give "Unknown" and never reach
    // outside the table.
    return state >= 1 && state <= 5 ? kStates[state] : kStates[0];
}

const char* const* GetLibraryNames(Vorn::U32& count) noexcept
{
    // The count covers repeated texts too. The array has no null at its end, so a caller must stop
    // at the count; it is static storage and stays valid without being freed.
    count = sizeof(kLibraryNames) / sizeof(kLibraryNames[0]);
    return kLibraryNames;
}
} // namespace nimbral
