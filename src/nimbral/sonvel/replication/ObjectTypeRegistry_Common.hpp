#pragma once

// What the application declares about its networked objects and peer channels before the engine
// starts: object and group types, protocol entries, memento operators and peer-channel types. The
// registry owns its records; it is filled before start-up and only read afterwards, on either
// thread.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/base/NameId.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"

#include "vorn/containers/Map.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class Event;
class LogContext;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
// Kinds of protocol entry (bit values) and transport modes, as registered and as sent.
namespace EntryKind
{
constexpr U16 DESCRIPTOR = 1;
constexpr U16 REPLICA_MESSAGE = 2;
constexpr U16 MASTER_BROADCAST = 4;
constexpr U16 MASTER_UNICAST = 8;
constexpr U16 PULL_MEMENTO = 16;
constexpr U16 PUSH_MEMENTO = 32;
constexpr U16 DELETE = 64;
constexpr U16 PEER_UNICAST = 128;
constexpr U16 PEER_BROADCAST = 256;
// The name a log prints for a kind ("Unknown" for any other value).
const char* NameOf(U32 kind) noexcept;
} // namespace EntryKind

namespace Transport
{
constexpr U8 UNRELIABLE = 1;
constexpr U8 RELIABLE = 2;
constexpr U8 RELIABLE_ORDERED = 4;
constexpr U8 NET_DATA_STREAM = 8;
constexpr U8 NET_DATA_CONTAINER_STREAM = 16;
} // namespace Transport

// One kind of message an object type or a peer channel exchanges.
struct ProtocolEntry
{
    // The owning object type or channel type.
    NameId protocolId;
    NameId entryId;
    U16 kind = 0;
    // The message factory's key of the class carried.
    NameId messageTypeId;
    U8 transport = 0;
    // Set: every message of the entry carries the sender's session time.
    U8 sessionTime = 0;
    NameId operatorId;
    U8 hasOperator = 0;
    U32 mementoParameters[3] = {0, 0, 0};
};
using ProtocolEntries = Vorn::Vector<ProtocolEntry>;

struct ObjectTypeRecord
{
    NameId typeId;
    NameId descriptorTypeId;
    // Set: objects of the type may use the simulation-camera replication mode.
    U8 flag = 0;
    ProtocolEntry descriptor;
    ProtocolEntries broadcastAndUnicast;
    ProtocolEntries messages;
    ProtocolEntries mementos;
    bool hasUnicast = false;
    bool hasMessage = false;
};

// A peer-channel type; its position in the registry's list is its index on the wire, and after
// start-up the position of an entry in its (sorted) entries is the entry's index.
struct PeerChannelType
{
    NameId channelTypeId;
    ProtocolEntries entries;
};
using PeerChannelTypes = Vorn::Vector<PeerChannelType>;

// Everything the application declares about its networked objects and peer channels before the
// engine starts: object types with their entries, group types, memento operators and peer-channel
// types. Registrations run on the main thread; start-up validates the declaration against the
// message factory and locks the registry (later registrations fail); afterwards the tables are
// read from the network thread without locks, since nothing changes them until teardown.
class ObjectTypeRegistry_Common : public Actor
{
public:
    explicit ObjectTypeRegistry_Common(LogContext* log = nullptr) noexcept : mLog(log) {}
    ~ObjectTypeRegistry_Common() override { Clear(); }

    void SetLog(LogContext* log) noexcept { mLog = log; }

    // Hands a registry request to its operation (Failed for any once validated);
    // NotImplemented for other events.
    EResult NetInvoke(Event& event) noexcept;

    EResult AddObjectGroupType(const NameId& groupTypeId) noexcept;
    EResult AddObjectType(const NameId& typeId, const NameId& descriptorTypeId, U8 flag) noexcept;
    EResult AddObjectProtocolEntry(const NameId& typeId, const char* kind, const NameId& entryId,
                                   const NameId& messageTypeId, const char* transport,
                                   U8 sessionTime) noexcept;
    EResult AddObjectMementoEntry(const NameId& typeId, const char* kind, const NameId& entryId,
                                  const NameId& mementoTypeId, const char* transport, U8 sessionTime,
                                  const U32 (&parameters)[3]) noexcept;
    EResult AddObjectMementoOperatorToEntry(const NameId& typeId, const NameId& entryId,
                                            const NameId& operatorId) noexcept;
    EResult AddPeerChannelType(const NameId& channelTypeId) noexcept;
    EResult AddPeerChannelProtocolEntry(const NameId& channelTypeId, const char* kind, const NameId& entryId,
                                        const NameId& messageTypeId, const char* transport,
                                        U8 sessionTime) noexcept;

    // Validates against the factory and locks (what the start-up with its parameter does).
    EResult Validate(ObjectFactory* factory) noexcept;
    bool IsValidated() const noexcept { return mValidated; }
    // After validation: whether the channel types passed (the object types are judged apart).
    bool HaveChannelTypesPassed() const noexcept { return mValidated && !mChannelTypesFailed; }

    const ObjectTypeRecord* FindObjectType(U32 typeHash) const noexcept;
    bool HasObjectGroupType(U32 groupTypeHash) const noexcept;
    // The entry of the kind's array with the hash, or null.
    const ProtocolEntry* FindObjectEntry(U32 typeHash, U16 kind, U32 entryHash) const noexcept;
    const PeerChannelTypes& GetPeerChannelTypes() const noexcept { return mChannels; }
    U32 GetObjectTypeCount() const noexcept { return mObjectTypes.Count(); }

    // The reserved entry ids.
    static const NameId& DescriptorEntryId() noexcept;
    static const NameId& ServiceMessageEntryId() noexcept;
    static const NameId& ServiceUnicastEntryId() noexcept;

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override { return EResult::Ok; }
    // Takes an ObjectTypeRegistryStartUpParam.
    EResult OnStartup(ActorParam* params, ActorResult*) noexcept override;
    EResult OnUpdate(U32) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override { return EResult::Ok; }
    EResult OnTeardown() noexcept override
    {
        Clear();
        return EResult::Ok;
    }

private:
    EResult AddEntry(const NameId& typeId, const char* kind, const NameId& entryId,
                     const NameId& messageTypeId, const char* transport, U8 sessionTime,
                     const U32 (&parameters)[3]) noexcept;
    // Sorts the entries by hash and checks them against the factory.
    static bool CheckEntries(ProtocolEntries& entries, ObjectFactory* factory) noexcept;
    void Clear() noexcept;

    LogContext* mLog;
    Vorn::Map<U32, ObjectTypeRecord> mObjectTypes;
    Vorn::Map<U32, NameId> mGroupTypes;
    PeerChannelTypes mChannels;
    bool mValidated = false;
    bool mObjectTypesFailed = false;
    bool mChannelTypesFailed = false;
};

// The module's own declarations: the object group "NetObjectGroup.Default", the channel type
// "PeerChannel.ObjectManager" with its broadcast and unicast entries, and the factory entries of
// their messages (in the factory given, else the current one). The first failure is answered; the
// sequence goes on past it.
EResult RegisterObjectManagerProtocol(ObjectTypeRegistry_Common& registry,
                                      ObjectFactory* factory = nullptr) noexcept;
} // namespace nimbral::sonvel
