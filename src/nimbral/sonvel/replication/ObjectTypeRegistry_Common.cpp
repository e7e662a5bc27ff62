/*
 * Keeps the registry of object types, group types and peer channels with their protocol entries,
 * and answers lookups by id hash. Registry events enter through NetInvoke, which unpacks each into
 * one of the Add methods. OnStartup then runs Validate, which sorts the entries, checks them
 * against an object factory and sets mValidated; from then on the Add methods answer Failed.
 * RegisterObjectManagerProtocol feeds the same events for the object manager's own channel and
 * therefore has to run before startup.
 */
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/sonvel/engine/ManagerParams.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"

#include <algorithm>
#include <cstring>

namespace nimbral::sonvel
{
// Both memento kinds give the same name, so a name does not lead back to one kind. These are also
// not the texts a registration uses: the kind named ReplicaMessage here is registered as
// "message".
const char* EntryKind::NameOf(U32 kind) noexcept
{
    switch (kind)
    {
        case DESCRIPTOR:
            return "Descriptor";
        case REPLICA_MESSAGE:
            return "ReplicaMessage";
        case MASTER_BROADCAST:
            return "MasterBroadcast";
        case MASTER_UNICAST:
            return "MasterUnicast";
        case PULL_MEMENTO:
        case PUSH_MEMENTO:
            return "Memento";
        case DELETE:
            return "Delete";
        case PEER_UNICAST:
            return "PeerUnicast";
        case PEER_BROADCAST:
            return "PeerBroadcast";
        default:
            return "Unknown";
    }
}

namespace
{
// Texts compare by their name ids, as the registration's kind and transport names are hashed.
bool Names(const char* text, const char* expected) noexcept
{
    return text && NameId(text, false, false).GetId() == NameId(expected, false, false).GetId();
}

// Returns 0 for an unknown text, which AddEntry takes as a refusal. The peer kinds are not known
// here; AddPeerChannelProtocolEntry compares those itself.
U16 ObjectKindOf(const char* text) noexcept
{
    if (Names(text, "message"))
        return EntryKind::REPLICA_MESSAGE;
    if (Names(text, "broadcast"))
        return EntryKind::MASTER_BROADCAST;
    if (Names(text, "unicast"))
        return EntryKind::MASTER_UNICAST;
    if (Names(text, "PullMemento"))
        return EntryKind::PULL_MEMENTO;
    if (Names(text, "PushMemento"))
        return EntryKind::PUSH_MEMENTO;
    return 0;
}

U8 TransportOf(const char* text) noexcept
{
    if (Names(text, "Unreliable"))
        return Transport::UNRELIABLE;
    if (Names(text, "Reliable"))
        return Transport::RELIABLE;
    if (Names(text, "ReliableOrdered"))
        return Transport::RELIABLE_ORDERED;
    if (Names(text, "NetDataStream"))
        return Transport::NET_DATA_STREAM;
    if (Names(text, "NetDataContainerStream"))
        return Transport::NET_DATA_CONTAINER_STREAM;
    return 0;
}

// Messages go over the three plain transports and mementos over the two stream transports. So
// "message" with "Reliable" passes, while "PullMemento" with "Reliable" and "message" with
// "NetDataStream" are refused.
bool IsAllowed(U16 kind, U8 transport) noexcept
{
    const bool message = kind == EntryKind::REPLICA_MESSAGE || kind == EntryKind::MASTER_BROADCAST ||
                         kind == EntryKind::MASTER_UNICAST;
    const bool memento = kind == EntryKind::PULL_MEMENTO || kind == EntryKind::PUSH_MEMENTO;
    if (message)
        return transport == Transport::UNRELIABLE || transport == Transport::RELIABLE ||
               transport == Transport::RELIABLE_ORDERED;
    return memento &&
           (transport == Transport::NET_DATA_STREAM || transport == Transport::NET_DATA_CONTAINER_STREAM);
}

// A kind or a transport as a registration names it: its text, empty for none.
const char* RegistryNameText(const NameId& name) noexcept
{
    return name.GetText() ? name.GetText() : "";
}

// Leaves the memento parameters and the operator fields as ProtocolEntry constructs them; AddEntry
// and AddObjectMementoOperatorToEntry fill them in later.
ProtocolEntry MakeEntry(const NameId& protocolId, const NameId& entryId, U16 kind,
                        const NameId& messageTypeId, U8 transport, U8 sessionTime) noexcept
{
    ProtocolEntry entry;
    entry.protocolId = protocolId;
    entry.entryId = entryId;
    entry.kind = kind;
    entry.messageTypeId = messageTypeId;
    entry.transport = transport;
    entry.sessionTime = sessionTime;
    return entry;
}

// A linear scan, because AddPeerChannelProtocolEntry searches before CheckEntries has sorted the
// array. The pointer leads into the array, so adding to it or sorting it can make the pointer
// wrong.
const ProtocolEntry* FindIn(const ProtocolEntries& entries, U32 hash) noexcept
{
    for (const ProtocolEntry& entry : entries)
        if (entry.entryId.GetId() == hash)
            return &entry;
    return nullptr;
}

template <class Build>
void RegistryLog(LogContext* log, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_NETINVOKE), LOG_INFO, build);
}
} // namespace

// Built on first use, so it is ready even when other static initialisers ask for it; the same
// holds for the two ids below.
const NameId& ObjectTypeRegistry_Common::DescriptorEntryId() noexcept
{
    static const NameId id("ProtocolEntryId.Descriptor");
    return id;
}

const NameId& ObjectTypeRegistry_Common::ServiceMessageEntryId() noexcept
{
    static const NameId id("ProtocolEntryId.ServiceMessageEntry");
    return id;
}

const NameId& ObjectTypeRegistry_Common::ServiceUnicastEntryId() noexcept
{
    static const NameId id("ProtocolEntryId.ServiceUnicastEntry");
    return id;
}

EResult ObjectTypeRegistry_Common::NetInvoke(Event& event) noexcept
{
    namespace in = registry::inEvent;
    if (!IsA<in::Event>(event))
        return EResult::NotImplemented;
    // Camera shapes belong to the simulation manager, which takes them after the registry.
    if (IsA<in::AddSimulationCameraShape>(event))
        return EResult::NotImplemented;
    // Tested after both NotImplemented answers, so an event that belongs elsewhere is still
    // declined as such once the registry is closed, while a registration gets Failed.
    if (mValidated)
        return EResult::Failed;
    const auto log = [&](const char* text)
    {
        RegistryLog(mLog,
                    [&](Vorn::String& line)
                    {
                        line << "ObjectTypeRegistry_Common::NetInvoke - " << text << " (Event "
                             << event.GetType().GetName() << ")";
                    });
    };
    if (IsA<in::AddObjectGroupType>(event))
    {
        log("netEvent.IsA<registry::inEvent::AddObjectGroupType>");
        return AddObjectGroupType(static_cast<const in::AddObjectGroupType&>(event).groupTypeId);
    }
    if (IsA<in::AddObjectType>(event))
    {
        log("netEvent.IsA<registry::inEvent::AddObjectType>");
        const auto& add = static_cast<const in::AddObjectType&>(event);
        return AddObjectType(add.typeId, add.descriptorTypeId, add.flag);
    }
    if (IsA<in::AddObjectMementoEntry>(event))
    {
        log("netEvent.IsA<registry::inEvent::AddObjectMementoEntry>");
        const auto& add = static_cast<const in::AddObjectMementoEntry&>(event);
        // An entry registered without a kind is pulled.
        const U32 parameters[3] = {U32(add.parameters[0]), U32(add.parameters[1]), U32(add.parameters[2])};
        return AddObjectMementoEntry(
            add.protocolId, add.kind.GetId() == NameId::NONE ? "PullMemento" : RegistryNameText(add.kind),
            add.entryId, add.messageTypeId, RegistryNameText(add.transport), add.sessionTime, parameters);
    }
    if (IsA<in::AddObjectProtocolEntry>(event))
    {
        log("netEvent.IsA<registry::inEvent::AddObjectProtocolEntry>");
        const auto& add = static_cast<const in::AddObjectProtocolEntry&>(event);
        return AddObjectProtocolEntry(add.protocolId, RegistryNameText(add.kind), add.entryId,
                                      add.messageTypeId, RegistryNameText(add.transport), add.sessionTime);
    }
    if (IsA<in::AddObjectMementoOperatorToEntry>(event))
    {
        log("netEvent.IsA<registry::inEvent::AddObjectMementoOperatorToEntry>");
        const auto& add = static_cast<const in::AddObjectMementoOperatorToEntry&>(event);
        return AddObjectMementoOperatorToEntry(add.typeId, add.entryId, add.operatorId);
    }
    if (IsA<in::AddPeerChannelType>(event))
    {
        log("netEvent.IsAKindOf<registry::inEvent::AddPeerChannelType::GetClassTypeId>");
        return AddPeerChannelType(static_cast<const in::AddPeerChannelType&>(event).channelTypeId);
    }
    if (IsA<in::AddPeerChannelProtocolEntry>(event))
    {
        log("netEvent.IsAKindOf<registry::inEvent::AddPeerChannelProtocolEntry::GetClassTypeId>");
        const auto& add = static_cast<const in::AddPeerChannelProtocolEntry&>(event);
        return AddPeerChannelProtocolEntry(add.protocolId, RegistryNameText(add.kind), add.entryId,
                                           add.messageTypeId, RegistryNameText(add.transport),
                                           add.sessionTime);
    }
    return EResult::NotImplemented;
}

// A repeated group type is refused and the first registration stays. Validate does not look at
// group types.
EResult ObjectTypeRegistry_Common::AddObjectGroupType(const NameId& groupTypeId) noexcept
{
    if (mValidated || mGroupTypes.Contains(groupTypeId.GetId()))
        return EResult::Failed;
    return mGroupTypes.Insert(groupTypeId.GetId(), groupTypeId).second ? EResult(EResult::Ok)
                                                                       : EResult(EResult::Failed);
}

EResult ObjectTypeRegistry_Common::AddObjectType(const NameId& typeId, const NameId& descriptorTypeId,
                                                 U8 flag) noexcept
{
    // FindOrInsert would hand back an existing record, so this test is what keeps a second
    // registration from overwriting the first.
    if (mValidated || mObjectTypes.Contains(typeId.GetId()))
        return EResult::Failed;
    ObjectTypeRecord* record = mObjectTypes.FindOrInsert(typeId.GetId());
    if (!record)
        return EResult::Failed;
    static const NameId serviceUnicast("nimbral::sonvel::CServiceUnicastDataContainer");
    static const NameId serviceMessage("nimbral::sonvel::CServiceMessageDataContainer");
    record->typeId = typeId;
    record->descriptorTypeId = descriptorTypeId;
    record->flag = flag;
    // The descriptor is a single entry outside the three arrays, so CheckEntries never sees it and
    // Validate checks descriptorTypeId by itself.
    record->descriptor = MakeEntry(typeId, DescriptorEntryId(), EntryKind::DESCRIPTOR, descriptorTypeId,
                                   Transport::RELIABLE, 0);
    // Each object type starts with these two service entries; AddEntry reserves their ids, and
    // Validate requires the factory to know both container types.
    if (!record->broadcastAndUnicast.PushBack(MakeEntry(typeId, ServiceUnicastEntryId(),
                                                        EntryKind::MASTER_UNICAST, serviceUnicast,
                                                        Transport::RELIABLE_ORDERED, 0)) ||
        !record->messages.PushBack(MakeEntry(typeId, ServiceMessageEntryId(), EntryKind::REPLICA_MESSAGE,
                                             serviceMessage, Transport::RELIABLE_ORDERED, 0)))
    {
        // If either entry could not be stored, the whole record goes, so that no type stays
        // registered without its service entries.
        mObjectTypes.EraseKey(typeId.GetId());
        return EResult::Failed;
    }
    return EResult::Ok;
}

EResult ObjectTypeRegistry_Common::AddObjectProtocolEntry(const NameId& typeId, const char* kind,
                                                          const NameId& entryId, const NameId& messageTypeId,
                                                          const char* transport, U8 sessionTime) noexcept
{
    // Memento kinds are accepted through here too; their entry then carries three zero parameters.
    const U32 none[3] = {0, 0, 0};
    return AddEntry(typeId, kind, entryId, messageTypeId, transport, sessionTime, none);
}

EResult ObjectTypeRegistry_Common::AddObjectMementoEntry(const NameId& typeId, const char* kind,
                                                         const NameId& entryId, const NameId& mementoTypeId,
                                                         const char* transport, U8 sessionTime,
                                                         const U32 (&parameters)[3]) noexcept
{
    return AddEntry(typeId, kind, entryId, mementoTypeId, transport, sessionTime, parameters);
}

// Turns the texts into values, checks them and stores the entry in the array of its kind. The
// object type has to be registered first. A repeated entry id is not noticed here: it is stored,
// and Validate later fails the type for it.
EResult ObjectTypeRegistry_Common::AddEntry(const NameId& typeId, const char* kind, const NameId& entryId,
                                            const NameId& messageTypeId, const char* transport,
                                            U8 sessionTime, const U32 (&parameters)[3]) noexcept
{
    if (mValidated)
        return EResult::Failed;
    auto found = mObjectTypes.Find(typeId.GetId());
    if (found == mObjectTypes.End())
        return EResult::Failed;
    const U16 kindValue = ObjectKindOf(kind);
    const U8 transportValue = TransportOf(transport);
    // Session time is refused only for the unicast kind: with sessionTime 1, "unicast" answers
    // Failed, while "broadcast" over "Reliable" goes through. The two service ids are reserved
    // because AddObjectType has already added them.
    if (kindValue == 0 || !IsAllowed(kindValue, transportValue) || entryId == ServiceMessageEntryId() ||
        entryId == ServiceUnicastEntryId() || (sessionTime && kindValue == EntryKind::MASTER_UNICAST))
        return EResult::Failed;
    ObjectTypeRecord& record = found->second;
    ProtocolEntry entry = MakeEntry(typeId, entryId, kindValue, messageTypeId, transportValue, sessionTime);
    // parameters is a reference to an array, so sizeof covers all three values, 3 * 4 = 12 bytes;
    // with a pointer it would be the size of the pointer.
    std::memcpy(entry.mementoParameters, parameters, sizeof(parameters));
    switch (kindValue)
    {
        case EntryKind::PULL_MEMENTO:
        case EntryKind::PUSH_MEMENTO:
            return record.mementos.PushBack(entry) ? EResult(EResult::Ok) : EResult(EResult::Failed);
        case EntryKind::REPLICA_MESSAGE:
            // The service message that AddObjectType stores in the same array does not set this,
            // so the flag speaks of registered messages only.
            record.hasMessage = true;
            return record.messages.PushBack(entry) ? EResult(EResult::Ok) : EResult(EResult::Failed);
        default:
            if (kindValue == EntryKind::MASTER_UNICAST)
                record.hasUnicast = true;
            // Broadcasts and unicasts share one array, and so also one set of ids: a broadcast and
            // a unicast with the same entry id make Validate fail the type.
            return record.broadcastAndUnicast.PushBack(entry) ? EResult(EResult::Ok)
                                                              : EResult(EResult::Failed);
    }
}

EResult ObjectTypeRegistry_Common::AddObjectMementoOperatorToEntry(const NameId& typeId,
                                                                   const NameId& entryId,
                                                                   const NameId& operatorId) noexcept
{
    if (mValidated)
        return EResult::Failed;
    auto found = mObjectTypes.Find(typeId.GetId());
    if (found == mObjectTypes.End())
        return EResult::Failed;
    // The memento entry has to be registered before its operator. A second call for the same entry
    // replaces the operator.
    for (ProtocolEntry& entry : found->second.mementos)
        if (entry.entryId == entryId)
        {
            entry.operatorId = operatorId;
            // Makes CheckEntries require the operator's type in the factory as well.
            entry.hasOperator = 1;
            return EResult::Ok;
        }
    EResult failed(EResult::Failed);
    failed.ErrorFeed() << "ObjectTypeRegistry_Common::AddObjectMementoOperatorToEntry : undefined memento "
                          "protocol entry"
                       << (entryId.GetText() ? entryId.GetText() : "");
    return failed;
}

EResult ObjectTypeRegistry_Common::AddPeerChannelType(const NameId& channelTypeId) noexcept
{
    if (mValidated)
        return EResult::Failed;
    // Channel ids stay unique through this scan, which AddPeerChannelProtocolEntry relies on when
    // it looks up its channel.
    for (const PeerChannelType& channel : mChannels)
        if (channel.channelTypeId == channelTypeId)
            return EResult::Failed;
    PeerChannelType channel;
    channel.channelTypeId = channelTypeId;
    return mChannels.PushBack(channel) ? EResult(EResult::Ok) : EResult(EResult::Failed);
}

EResult ObjectTypeRegistry_Common::AddPeerChannelProtocolEntry(const NameId& channelTypeId, const char* kind,
                                                               const NameId& entryId,
                                                               const NameId& messageTypeId,
                                                               const char* transport, U8 sessionTime) noexcept
{
    if (mValidated)
        return EResult::Failed;
    PeerChannelType* channel = nullptr;
    for (PeerChannelType& candidate : mChannels)
        if (candidate.channelTypeId == channelTypeId)
            channel = &candidate;
    // Unlike an object type's entries, a repeated entry id is refused at once here.
    if (!channel || FindIn(channel->entries, entryId.GetId()))
        return EResult::Failed;
    // The broadcast kind's registration text is spelled so: it is hashed and compared.
    const U16 kindValue = Names(kind, "PeerUnicast")     ? EntryKind::PEER_UNICAST
                          : Names(kind, "PeerBroadcasr") ? EntryKind::PEER_BROADCAST
                                                         : 0;
    const U8 transportValue = TransportOf(transport);
    // The bound relies on the order of the Transport values: the two stream transports have to be
    // numbered above RELIABLE_ORDERED to be refused for a channel.
    if (kindValue == 0 || transportValue == 0 || transportValue > Transport::RELIABLE_ORDERED)
        return EResult::Failed;
    return channel->entries.PushBack(
               MakeEntry(channelTypeId, entryId, kindValue, messageTypeId, transportValue, sessionTime))
               ? EResult(EResult::Ok)
               : EResult(EResult::Failed);
}

// Parameters that are null or of another type answer Failed without validating, so the registry
// stays open for registration.
EResult ObjectTypeRegistry_Common::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    if (!params || !IsA<ObjectTypeRegistryStartUpParam>(*params))
        return EResult::Failed;
    return Validate(static_cast<ObjectTypeRegistryStartUpParam*>(params)->factory);
}

// An empty array passes, even without a factory; otherwise each message type, and each operator
// type where one is set, has to be known to the factory.
bool ObjectTypeRegistry_Common::CheckEntries(ProtocolEntries& entries, ObjectFactory* factory) noexcept
{
    std::sort(entries.begin(), entries.end(),
              [](const ProtocolEntry& a, const ProtocolEntry& b)
              { return a.entryId.GetId() < b.entryId.GetId(); });
    for (U32 i = 0; i < entries.Count(); ++i)
    {
        const ProtocolEntry& entry = entries[i];
        // Sorting puts equal ids side by side, so comparing neighbours finds every duplicate: ids
        // 7, 3, 7 become 3, 7, 7 and the check stops at i = 2.
        if (i > 0 && entries[i - 1].entryId.GetId() == entry.entryId.GetId())
            return false;
        if (!factory || !factory->HasEntry(entry.messageTypeId.GetId()))
            return false;
        if (entry.hasOperator && !factory->HasEntry(entry.operatorId.GetId()))
            return false;
    }
    return true;
}

EResult ObjectTypeRegistry_Common::Validate(ObjectFactory* factory) noexcept
{
    if (mValidated)
        return EResult::Ok;
    // Set before the checks, so registration closes even when they fail; a later call returns at
    // the top without sorting again.
    mValidated = true;
    // If there is no current factory either, every object type fails below.
    if (!factory)
        factory = ObjectFactory::GetCurrent();
    // A registry without a single object type counts as failed.
    mObjectTypesFailed = mObjectTypes.IsEmpty();
    for (auto it = mObjectTypes.Begin(); it != mObjectTypes.End();)
    {
        ObjectTypeRecord& record = it->second;
        // Every array is sorted and checked, also after a failed one.
        bool passes = factory && factory->HasEntry(record.descriptorTypeId.GetId());
        // CheckEntries stands left of && because a false passes on that side would skip the call.
        passes = CheckEntries(record.broadcastAndUnicast, factory) && passes;
        passes = CheckEntries(record.messages, factory) && passes;
        passes = CheckEntries(record.mementos, factory) && passes;
        if (passes)
        {
            ++it;
            continue;
        }
        mObjectTypesFailed = true;
        // The key is copied and the iterator moved on before the erase, which ends the life of the
        // record both refer to.
        const U32 key = it->first;
        ++it;
        mObjectTypes.EraseKey(key);
    }
    // A failed channel stays in the list, unlike a failed object type.
    for (PeerChannelType& channel : mChannels)
        if (!CheckEntries(channel.entries, factory))
            mChannelTypesFailed = true;
    if (mObjectTypesFailed || mChannelTypesFailed)
    {
        WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_ERROR,
                     [&](Vorn::String& line)
                     { line << "ObjectTypeRegistry_Common::Startup - Protocol validation failure"; });
        // Object types that passed remain and can still be found: with three types, one of them
        // holding a duplicate id, two are left and the result is ProtocolValidationFailure.
        return EResult::ProtocolValidationFailure;
    }
    return EResult::Ok;
}

// Null for a type that was never added or that Validate erased. The pointer leads into the
// registry's own record and ends with Clear.
const ObjectTypeRecord* ObjectTypeRegistry_Common::FindObjectType(U32 typeHash) const noexcept
{
    auto found = mObjectTypes.Find(typeHash);
    return found == mObjectTypes.End() ? nullptr : &found->second;
}

bool ObjectTypeRegistry_Common::HasObjectGroupType(U32 groupTypeHash) const noexcept
{
    return mGroupTypes.Contains(groupTypeHash);
}

// The kind picks the array but is not compared with the found entry, so a lookup with PULL_MEMENTO
// can return a PUSH_MEMENTO entry of that id.
const ProtocolEntry* ObjectTypeRegistry_Common::FindObjectEntry(U32 typeHash, U16 kind,
                                                                U32 entryHash) const noexcept
{
    const ObjectTypeRecord* record = FindObjectType(typeHash);
    if (!record)
        return nullptr;
    switch (kind)
    {
        case EntryKind::DESCRIPTOR:
            return record->descriptor.entryId.GetId() == entryHash ? &record->descriptor : nullptr;
        case EntryKind::REPLICA_MESSAGE:
            return FindIn(record->messages, entryHash);
        case EntryKind::PULL_MEMENTO:
        case EntryKind::PUSH_MEMENTO:
            return FindIn(record->mementos, entryHash);
        default:
            return FindIn(record->broadcastAndUnicast, entryHash);
    }
}

// Carries on after a failure and returns the first one: on a second call for the same registry the
// group type is already there, so the result is Failed although the later steps are still tried.
EResult RegisterObjectManagerProtocol(ObjectTypeRegistry_Common& registry, ObjectFactory* factory) noexcept
{
    registry::inEvent::AddObjectGroupType group;
    group.groupTypeId = NameId("NetObjectGroup.Default", false, false);
    registry::inEvent::AddPeerChannelType channel;
    channel.channelTypeId = NameId("PeerChannel.ObjectManager", false, false);
    EResult result = registry.NetInvoke(group);
    const auto keep = [&result](const EResult& next)
    {
        if (!result.HasFailed())
            result = next;
    };
    // The channel goes in before the entries, which look it up by its id.
    keep(registry.NetInvoke(channel));
    struct Entry
    {
        const char* kind;
        const char* name;
        const DynamicType& message;
    };
    // The kind texts have to match those in AddPeerChannelProtocolEntry letter for letter, since
    // they are compared by hash.
    const Entry entries[] = {
        {"PeerBroadcasr", "PeerChannel.ObjectManager.MasterDeletedBroadcast",
         MasterDeletedEvent::GetStaticType()},
        {"PeerBroadcasr", "PeerChannel.ObjectManager.MementoActivationBroadcast",
         MementoActivationEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.CreateReplicaUnicast",
         CreateReplicaEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.DeleteReplicaUnicast",
         DeleteReplicaEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.MasterDeletedUnicast",
         MasterDeletedEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.MementoActivationUnicast",
         MementoActivationEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.ReplicaCreatedUnicast",
         ReplicaCreatedEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.GiveMasterRoleUnicast",
         GiveMasterRoleEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.AcquireMasterRoleUnicast",
         AcquireMasterRoleEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.ReplicaReadyUnicast", ReplicaReadyEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.GiveMasterRoleFailUnicast",
         GiveMasterRoleFailEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.AcquireMasterRoleFailUnicast",
         AcquireMasterRoleFailEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.RecreateReplicaUnicast",
         RecreateReplicaEvent::GetStaticType()},
        {"PeerUnicast", "PeerChannel.ObjectManager.MasterDeleteReplicaUnicast",
         MasterDeleteReplicaEvent::GetStaticType()},
    };
    for (const Entry& entry : entries)
    {
        registry::inEvent::AddPeerChannelProtocolEntry add;
        add.protocolId = channel.channelTypeId;
        add.kind = NameId(entry.kind);
        add.entryId = NameId(entry.name, false, false);
        // The last id in the type's chain, index 2 for a depth of 3. Validate looks this id up in
        // the factory, so the factory has to know the message under it.
        add.messageTypeId = entry.message.GetEntry(entry.message.GetDepth() - 1);
        add.transport = NameId("ReliableOrdered");
        add.sessionTime = 1;
        keep(registry.NetInvoke(add));
    }
    // The messages must be made by name when they arrive.
    if (!factory)
        factory = ObjectFactory::GetCurrent();
    // With no factory at all this step is passed over and does not change the result.
    if (factory)
        keep(RegisterReplicationMessageEntries(*factory));
    return result;
}

// Every pointer that FindObjectType or FindObjectEntry returned is invalid after this.
void ObjectTypeRegistry_Common::Clear() noexcept
{
    mObjectTypes.Clear();
    mGroupTypes.Clear();
    mChannels.FreeStorage();
}
} // namespace nimbral::sonvel
