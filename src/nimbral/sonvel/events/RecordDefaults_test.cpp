// The defaults of the request records whose fields follow the layer's record table (values from
// the table, by hand): namespace headers, handler ids, the statistics switches, and the engine's
// initialisation record.
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"
#include "nimbral/sonvel/events/StatsEvents.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nimbral::sonvel
{
namespace
{
// A field as the record table writes it: its kind and, in brackets, its default.
std::string Field(const S32& value)
{
    // The kind word is part of the compared text, so a row checks a field's type as well as its
    // value. An S32 holding -1 prints as i32 [-1]; the same field turned into a U32 would pick the
    // next overload and print 32-bit [4294967295], which fails the row even though the bits are
    // the same.
    return "i32 [" + std::to_string(value) + "]";
}
std::string Field(const U32& value)
{
    return "32-bit [" + std::to_string(value) + "]";
}
// Three holders of a data container print the same two texts: this one, the owned container and
// the plain DataContainer pointer. A row therefore tells whether a container is present, not which
// holder the record uses for it.
std::string Field(const CarriedDataContainer& value)
{
    return value ? "container [set]" : "container [null]";
}
// An exact overload is needed for flags: a bool argument would otherwise be converted to one of
// the integer overloads and lose its kind in the text. It takes in pointers as well when no closer
// overload exists, because a pointer converts to bool, which is why the pointer overloads below
// have to stay.
std::string Field(const bool& value)
{
    return std::string("bool [") + (value ? "true" : "false") + "]";
}
std::string Field(const NameId& value)
{
    // The id is tested before the text, so an unset name prints the same whatever its text pointer
    // holds. Only the all-ones id counts as unset here; an id of 0 would print as a set name.
    if (value.GetId() == NameId::NONE)
        return "name id [unset]";
    // An id can be set while its text pointer is null. The fallback prints a question mark then,
    // since adding a null character pointer to a std::string is undefined.
    return std::string("name id [\"") + (value.GetText() ? value.GetText() : "?") + "\"]";
}
std::string Field(const OwnedDataContainer& value)
{
    return value.IsEmpty() ? "container [null]" : "container [set]";
}
// The parameter is a reference to a constant pointer because the records under test are const,
// which makes their pointer members const too. What it points at stays mutable, and that decides
// between this overload and the next: a DataContainer pointer matches here exactly, while a
// pointer to a const DataContainer cannot bind here.
std::string Field(DataContainer* const& value)
{
    return value ? "container [set]" : "container [null]";
}
// Pointers to const data get their own word, so GiveMasterRole's user data reads pointer [null]
// where other records read container [null]. Without this overload such a pointer would convert to
// bool and print bool [false] when null.
std::string Field(const DataContainer* const& value)
{
    return value ? "pointer [set]" : "pointer [null]";
}
// Taking the array by reference keeps its length in the type, so exactly three values match. An
// array of another length would decay to a pointer, fall to the bool overload and print bool
// [true], which no row with three rates expects.
std::string Field(const S32 (&values)[3])
{
    return "three i32 [" + std::to_string(values[0]) + ", " + std::to_string(values[1]) + ", " +
           std::to_string(values[2]) + "]";
}
// The four modes, then the two switches read as one 16-bit value (first switch in the low byte).
std::string Field(const MigrationSettings& value)
{
    // The result has five parts in a fixed order: give, acquire, replace and resolve modes, then
    // the combined switches. MigrationSettings is one field to Payload, so its place in the record
    // is checked but the order of the members inside it is not; this function reads them through
    // getters.
    std::string text;
    // The loop takes the addresses of what the getters return, so they must return references into
    // the settings; a getter returning by value would not compile here. Each mode adds its own
    // separator, so the switch word can follow without another one.
    for (const NameId* mode : {&value.GetGiveMasterRole(), &value.GetAcquireMasterRole(),
                               &value.GetReplaceGoneMaster(), &value.GetResolveMasterConflict()})
        text += Field(*mode) + "; ";
    // The shift binds tighter than the or, so the second switch lands in bit 8. The expected
    // default of 1 therefore means first switch on, second off; only the second on gives 256, and
    // both on give 257.
    const unsigned word = unsigned(value.GetAutoAcceptGiveMasterRole()) |
                          unsigned(value.GetAutoAcceptReplaceGoneMasterStatus()) << 8;
    return text + "16-bit [" + std::to_string(word) + "]";
}
std::string Field(const ReplicationMode& value)
{
    // Two parts from one field: SetReplicationMode passes the whole ReplicationMode to Payload and
    // expects the mode's name followed by i32 [-1] for the peer. As with the migration settings,
    // only the position of the whole is compared.
    return Field(value.mode) + "; " + Field(value.peer);
}
std::string Field(const U64& value)
{
    // A 64-bit value needs its own overload, since conversions to the signed, unsigned and bool
    // ones rank alike and the call would be ambiguous. It prints the keys that records hold as a
    // plain number, while a key held as a SecureKey prints default or set.
    return "u64 [" + std::to_string(value) + "]";
}
std::string Field(const Vorn::String& value)
{
    // Emptiness is decided by length, so the text pointer is read only for a string that has
    // characters. A string with content shows that content in quotes, which makes a failed row
    // readable.
    return value.Length() == 0 ? "string [empty]" : std::string("string [\"") + value.CStr() + "\"]";
}
std::string Field(const Vorn::Vector<U8>& value)
{
    // A vector that is not empty prints its count, not its elements: three bytes give vector [3].
    // That is enough for default checks, where the expected text is vector [empty]. The two vector
    // overloads below differ in the element kind they name, so a change of element type shows up
    // in the row.
    return value.IsEmpty() ? "vector [empty]" : "vector [" + std::to_string(value.Count()) + "]";
}
std::string Field(const Vorn::Vector<S32>& value)
{
    return value.IsEmpty() ? "vector of i32 [empty]"
                           : "vector of i32 [" + std::to_string(value.Count()) + "]";
}
std::string Field(const Vorn::Vector<OwnedDataContainer>& value)
{
    return value.IsEmpty() ? "vector of containers [empty]"
                           : "vector of containers [" + std::to_string(value.Count()) + "]";
}
// An embedded peer descriptor is default when its six members are.
std::string Field(const PeerDescriptor& value)
{
    // The two addresses have no literal to compare with, so each is written out as text and
    // compared with that of a freshly made descriptor. The NAT type, the two GUIDs and the
    // description have plain empty values and are tested directly. One differing member is enough
    // to make the whole descriptor read as set.
    const bool unset =
        value.address.Get().ToString() == PeerDescriptor().address.Get().ToString() &&
        value.localAddress.Get().ToString() == PeerDescriptor().localAddress.Get().ToString() &&
        value.natType.Get() == 0 && value.peerGuid.GetCount() == 0 && value.punchGuid.Get().Length() == 0 &&
        value.natDescription.Get().Length() == 0;
    // The ticket overload below compares with this exact default text, and so do the expected rows
    // of the tests. Rewording it means changing those places together.
    return unset ? "PeerDescriptor [default]" : "PeerDescriptor [set]";
}
std::string Field(const SessionTicket& value)
{
    // The nested descriptor is judged by calling its own overload and comparing the text, which
    // keeps the rule for a default descriptor in one place. The two ids use 0xFFFFFFFF as their
    // unset value while the key uses 0, so zeroing a ticket would not bring it back to its
    // default: it would print as set.
    const bool unset = value.sessionId.GetCount() == 0 &&
                       Field(value.peerDescriptor.Get()) == "PeerDescriptor [default]" &&
                       value.firstId.Get() == 0xFFFFFFFF && value.secondId.Get() == 0xFFFFFFFF &&
                       value.secureKey.Get().value.Get() == 0 && !value.flag.Get();
    return unset ? "SessionTicket [default]" : "SessionTicket [set]";
}
// An embedded key is default when its value is 0.
std::string Field(const SecureKey& value)
{
    return value.value.Get() == 0 ? "SecureKey [default]" : "SecureKey [set]";
}
// The session's summary: its four words, then its two vectors.
std::string Field(const session::SessionInfo& value)
{
    // Returns one text for six members, which the tests repeat as their summary string: four words
    // of -1 give four i32 [-1, -1, -1, -1]; two vectors [empty]. One vector with content is enough
    // to turn the last word into set. The reference id is converted to S32 explicitly before it is
    // printed; the other three words are passed as they are.
    return "four i32 [" + std::to_string(S32(value.sessionRefId)) + ", " + std::to_string(value.hostPeerId) +
           ", " + std::to_string(value.localPeerId) + ", " + std::to_string(value.descriptorFlag) +
           "]; two vectors [" + (value.sessionId.IsEmpty() && value.secondId.IsEmpty() ? "empty" : "set") +
           "]";
}

// The payload of a record, its fields given in declaration order: each must lie inside the record
// and after the one before.
template <class Record, class... Fields>
std::string Payload(const Record& record, const Fields&... fields)
{
    // The Field overloads have to be declared above this template. The unqualified call inside it
    // finds functions in the unnamed namespace only if they come before the template, and argument
    // lookup at instantiation does not reach them there. A new field kind therefore needs its
    // overload above this point.
    std::string text;
    const char* previous = nullptr;
    bool ordered = true;
    // The fold at the end calls this once per field from left to right, an order the comma
    // operator guarantees. The position check depends on it, because each call compares with the
    // address left by the call before. It is generic so that each field reaches Field with its own
    // type.
    const auto add = [&](const auto& field)
    {
        // Fields arrive by reference, so this is the address of the member itself. A temporary
        // passed by mistake lies outside the record and makes the payload read as out of order.
        // This is why wrapped descriptors are cast to a const reference in the rows: the cast must
        // yield the object inside the record, not a copy.
        const char* at = reinterpret_cast<const char*>(&field);
        // Once false, the flag stays false, so one misplaced field marks the whole payload. The
        // previous address must be strictly lower, which also catches the same field listed twice.
        // Only start addresses are compared: with fields starting at bytes 8, 12 and 24 the check
        // passes, and the gap between 12 and 24 is not reported, be it padding or a member not
        // listed.
        ordered = ordered && at >= reinterpret_cast<const char*>(&record) &&
                  at < reinterpret_cast<const char*>(&record + 1) && (!previous || at > previous);
        previous = at;
        text += (text.empty() ? "" : "; ") + Field(field);
    };
    (add(fields), ...);
    // The values are kept behind the prefix, so a failure shows both that the order is wrong and
    // what the fields hold. No expected text starts with the prefix, so a record out of order
    // fails even when its values all match.
    return ordered ? text : "out of order: " + text;
}

// The object records' payloads, field by field in their order, against the record table (its
// texts transcribed by hand; a name id's unset default is hash 0xFFFFFFFF without text).
TEST(RecordDefaultsTest, ObjectRecordsHoldTheTablesFieldsInOrder)
{
    namespace oi = object::inEvent;
    namespace oo = object::outEvent;
    namespace ri = registry::inEvent;
    // The records are named locals because Payload needs the record and its fields to be parts of
    // the same object. Writing a fresh temporary for each argument would give addresses from
    // different objects and break the position check.
    const oi::AddReplica addReplica;
    const oi::RemoveReplica removeReplica;
    const oi::Create create;
    const oi::Delete remove;
    const oi::DeleteWithDescriptor removeNamed;
    const oi::EnableReplication enable;
    const oi::Scan scan;
    const oi::GiveMasterRole give;
    const oi::MementoActivation activation;
    const oi::SetMigrationMode migration;
    const oi::SetRefreshRate rate;
    const oi::SetReplicationMode replication;
    const oi::SynchronizeMemento sync;
    const oi::UpdateObjectDescriptor update;
    const oi::SendMasterBroadcast broadcast;
    const oi::SendMasterUnicast unicast;
    // This record feeds two rows: one for the step and option under the name ObjectMessageEvent,
    // one for the entry and container under its own name. Each row is a separate Payload call that
    // starts its position check afresh, so the order between the two pairs is not compared.
    const oi::SendReplicaMessage replica;
    // The row named outEvent::Event is read through this record: its object id, role and
    // descriptor stand for the header shared by the object notices. The rows of the other notices
    // list only what follows that header.
    const oo::Ready ready;
    const oo::MasterBroadcast masterBroadcast;
    const oo::MasterUnicast masterUnicast;
    const oo::ReplicaMessage replicaMessage;
    const oo::ReadMemento readMemento;
    const oo::ReplicaGone gone;
    const oo::MessageTransmissionThresholdRaise messageRaise;
    const oo::MementoTransmissionThresholdClear mementoClear;
    const oo::MementoTransmissionThresholdRaise mementoRaise;
    const ri::AddObjectType type;
    const ri::AddObjectMementoOperatorToEntry mementoOperator;
    // This entry is the one registry record here with defaults that are neither unset nor false:
    // its session time flag starts true and its three parameters start at 50, 200 and 300. Code
    // that adds an entry without setting them gets these values.
    const ri::AddObjectMementoEntry memento;
    const struct
    {
        const char* record;
        std::string payload;
        // A plain character pointer is enough here because the expected texts are string literals,
        // which live as long as the program. The session tables use std::string instead, as some
        // of their texts are put together at run time.
        const char* expected;
    } rows[] = {
        {"AddReplica", Payload(addReplica, addReplica.peer), "i32 [-1]"},
        {"RemoveReplica", Payload(removeReplica, removeReplica.peer), "i32 [-1]"},
        {"Create", Payload(create, create.sessionRefId, create.role, create.container, create.handlerRefId),
         "i32 [-1]; i32 [0]; container [null]; i32 [-1]"},
        {"Delete", Payload(remove, remove.flag), "bool [false]"},
        {"DeleteWithDescriptor",
         Payload(removeNamed, removeNamed.flag, removeNamed.descriptor, removeNamed.sessionRefId),
         "bool [false]; container [null]; i32 [-1]"},
        {"EnableReplication", Payload(enable, enable.sessionRefId, enable.peer), "i32 [-1]; i32 [-1]"},
        {"Scan", Payload(scan, scan.sessionRefId, scan.requestWord), "i32 [-1]; i32 [-1]"},
        {"GiveMasterRole", Payload(give, give.peer, give.userData), "i32 [-1]; pointer [null]"},
        {"MementoActivation", Payload(activation, activation.entryId, activation.active),
         "name id [unset]; bool [true]"},
        {"SetMigrationMode", Payload(migration, migration.mode),
         "name id [\"ObjectMigrationMode.Disable\"]; name id [\"ObjectMigrationMode.Disable\"]; "
         "name id [\"ObjectMigrationMode.Disable\"]; name id [\"ObjectMigrationMode.Disable\"]; 16-bit [1]"},
        {"SetRefreshRate", Payload(rate, rate.entryId, rate.rates, rate.peer),
         "name id [unset]; three i32 [0, 0, 0]; i32 [-1]"},
        {"SetReplicationMode", Payload(replication, replication.mode),
         "name id [\"ObjectReplicationMode.EverySessionPeerMode\"]; i32 [-1]"},
        {"SynchronizeMemento", Payload(sync, sync.entryId), "name id [unset]"},
        {"UpdateObjectDescriptor", Payload(update, update.descriptor), "container [null]"},
        {"ObjectMessageEvent", Payload(replica, replica.sessionStep, replica.option), "i32 [0]; i32 [0]"},
        {"SendMasterBroadcast", Payload(broadcast, broadcast.entryId, broadcast.container),
         "name id [unset]; container [null]"},
        {"SendMasterUnicast", Payload(unicast, unicast.peer, unicast.entryId, unicast.container),
         "i32 [-1]; name id [unset]; container [null]"},
        {"SendReplicaMessage", Payload(replica, replica.entryId, replica.container),
         "name id [unset]; container [null]"},
        {"outEvent::Event", Payload(ready, ready.objectRefId, ready.role, ready.descriptor),
         "i32 [-1]; 32-bit [0]; container [null]"},
        {"outEvent::MasterBroadcast",
         Payload(masterBroadcast, masterBroadcast.peer, masterBroadcast.entryId, masterBroadcast.container,
                 masterBroadcast.stamp),
         "i32 [-1]; name id [unset]; container [null]; 32-bit [0]"},
        {"outEvent::MasterUnicast",
         Payload(masterUnicast, masterUnicast.peer, masterUnicast.entryId, masterUnicast.container,
                 masterUnicast.stamp),
         "i32 [-1]; name id [unset]; container [null]; 32-bit [0]"},
        {"outEvent::ReplicaMessage",
         Payload(replicaMessage, replicaMessage.peer, replicaMessage.entryId, replicaMessage.container,
                 replicaMessage.stamp),
         "i32 [-1]; name id [unset]; container [null]; 32-bit [0]"},
        {"outEvent::ReadMemento",
         Payload(readMemento, readMemento.peer, readMemento.entryId, readMemento.container,
                 readMemento.stamp),
         "i32 [-1]; name id [unset]; container [null]; 32-bit [0]"},
        {"outEvent::ReplicaGone", Payload(gone, gone.peer), "i32 [-1]"},
        {"outEvent::MessageTransmissionThresholdRaise", Payload(messageRaise, messageRaise.peer), "i32 [-1]"},
        {"outEvent::MementoTransmissionThresholdClear",
         Payload(mementoClear, mementoClear.peer, mementoClear.entryId), "i32 [-1]; name id [unset]"},
        {"outEvent::MementoTransmissionThresholdRaise",
         Payload(mementoRaise, mementoRaise.peer, mementoRaise.entryId), "i32 [-1]; name id [unset]"},
        {"registry AddObjectType", Payload(type, type.typeId, type.descriptorTypeId, type.flag),
         "name id [unset]; name id [unset]; bool [false]"},
        {"registry AddObjectMementoOperatorToEntry",
         Payload(mementoOperator, mementoOperator.typeId, mementoOperator.entryId,
                 mementoOperator.operatorId),
         "name id [unset]; name id [unset]; name id [unset]"},
        {"registry AddObjectMementoEntry",
         Payload(memento, memento.protocolId, memento.kind, memento.entryId, memento.messageTypeId,
                 memento.transport, memento.sessionTime, memento.parameters),
         "name id [unset]; name id [unset]; name id [unset]; name id [unset]; name id [unset]; bool [true]; "
         "three i32 [50, 200, 300]"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists each record that differs,
    // named by its first column.
    for (const auto& row : rows)
        EXPECT_EQ(row.payload, row.expected) << row.record;
    // Every object request names its object -1 until it is set; a memento threshold hands out its
    // entry's address.
    EXPECT_EQ(sync.objectRefId, -1);
    EXPECT_EQ(mementoRaise.GetEntryId(), &mementoRaise.entryId);
    EXPECT_EQ(object::outFunc::WriteMementoReturn().value, 0);
}
TEST(RecordDefaultsTest, RequestsStartWithTheTablesDefaults)
{
    // Flags, ids and counts share one signed 64-bit column. Widening keeps signs apart: an S32 of
    // -1 stays -1, while a U32 with all bits set becomes 4294967295 and would not match an
    // expected -1. Brace initialisation rejects narrowing, so values whose type does not fit by
    // itself, such as the cookie, are cast to S64 explicitly.
    const struct
    {
        const char* field;
        S64 value;
        S64 expected;
    } rows[] = {
        {"Event.resultHandlerRefId", Event().GetReplyTo(), -1},
        {"Event.userValue", S64(Event().GetCookie()), 0},
        {"object::inEvent::Event.objectRefId", object::inEvent::Refresh().objectRefId, -1},
        {"object::outEvent::Event.objectRefId", object::outEvent::Ready().objectRefId, -1},
        {"object::ResultEvent.objectRefId", object::resultEvent::Create().objectRefId, -1},
        {"object::inEvent::Create.objectRefId", object::inEvent::Create().objectRefId, -1},
        {"session::inEvent::SetSessionHandler.handler", session::inEvent::SetSessionHandler().handlerRefId,
         -1},
        {"session::inEvent::SetSessionHandler.sessionRefId",
         session::inEvent::SetSessionHandler().sessionRefId, -1},
        {"session::inEvent::Kick.peer", session::inEvent::Kick().peerId, -1},
        {"QOS::inEvent::SetQOSHandler.handler", QOS::inEvent::SetQOSHandler().handlerRefId, -1},
        {"simulation::inEvent::DeleteCamera.camera", simulation::inEvent::DeleteCamera().cameraRefId, -1},
        {"simulation::inEvent::SetCameraStateHandler.handler",
         simulation::inEvent::SetCameraStateHandler().handlerRefId, -1},
        {"simulation::inEvent::SetObjectShape.object", simulation::inEvent::SetObjectShape().objectRefId, -1},
        {"stats::inEvent::EnableDetailedStats.enable", stats::inEvent::EnableDetailedStats().enable, 1},
        {"stats::inEvent::SetFilter", stats::inEvent::SetFilter().filter, 0},
        {"stats::inEvent::SetInterval", stats::inEvent::SetInterval().interval, 0},
        {"stats::inEvent::SetStatsHandler", stats::inEvent::SetStatsHandler().handlerRefId, -1},
        {"registry::inEvent::AddObjectType.flag", registry::inEvent::AddObjectType().flag, 0},
        {"registry::inEvent::AddObjectMementoEntry.rate0",
         registry::inEvent::AddObjectMementoEntry().parameters[0], 50},
        {"registry::inEvent::AddObjectMementoEntry.rate1",
         registry::inEvent::AddObjectMementoEntry().parameters[1], 200},
        {"registry::inEvent::AddObjectMementoEntry.rate2",
         registry::inEvent::AddObjectMementoEntry().parameters[2], 300},
        {"time::inEvent::Event.sessionRefId", S32(time::inEvent::SetSessionTimeInMs().sessionRefId), -1},
        {"simulation::inEvent::Event.sessionRefId", simulation::inEvent::DeleteCamera().sessionRefId, -1},
        {"peerChannel::inEvent::Event.sessionRefId",
         peerChannel::inEvent::RemoveChannelHandler().sessionRefId, -1},
        {"peerChannel::outEvent::Event.sessionRefId",
         peerChannel::outEvent::MessageTransmissionThresholdClear().sessionRefId, -1},
        {"peerChannel::outEvent::PeerUnicast.peer", peerChannel::outEvent::PeerUnicast().peer, -1},
        {"session::outEvent::Event.sessionRefId", session::outEvent::PeerStreamOpen().sessionRefId, -1},
        {"player::inEvent::RequestJoinSessionRefId.target",
         player::inEvent::RequestJoinSessionRefId().targetSessionRefId, -1},
        {"group::inEvent::Event.sessionRefId", group::inEvent::SetGroupHandler().sessionRefId, -1},
        {"group::inEvent::Create.sessionRefId", group::inEvent::Create().sessionRefId, -1},
        {"group::outEvent::Event.sessionRefId", group::outEvent::PeerGone().sessionRefId, -1},
        {"group::ResultEvent.sessionRefId", group::resultEvent::Create().sessionRefId, -1},
        {"object::inEvent::AddReplica.peer", object::inEvent::AddReplica().peer, -1},
        {"object::inEvent::GiveMasterRole.peer", object::inEvent::GiveMasterRole().peer, -1},
        {"object::inEvent::Delete.flag", object::inEvent::Delete().flag, 0},
        {"object::inEvent::DeleteWithDescriptor.flag", object::inEvent::DeleteWithDescriptor().flag, 0},
        {"object::inEvent::DeleteWithDescriptor.objectRefId",
         object::inEvent::DeleteWithDescriptor().objectRefId, -1},
        {"object::inEvent::Create.sessionRefId", object::inEvent::Create().sessionRefId, -1},
        {"object::inEvent::DeleteWithDescriptor.sessionRefId",
         object::inEvent::DeleteWithDescriptor().sessionRefId, -1},
        {"object::inEvent::Create.role", object::inEvent::Create().role, 0},
        {"object::inEvent::Create.handler", object::inEvent::Create().handlerRefId, -1},
        {"object::inEvent::SendMasterUnicast.peer", object::inEvent::SendMasterUnicast().peer, -1},
        {"object::outFunc::WriteSimulationInfoReturn.flag", object::outFunc::WriteSimulationInfoReturn().flag,
         0},
        {"SEngineParamInit.first", engine::SEngineParamInit().maximumSessions, 1},
        {"SEngineParamInit.groupMode", engine::SEngineParamInit().groupMode, 0},
        {"SEngineParamInit.third", engine::SEngineParamInit().reservedFlag, 0},
        {"SEngineParamInit.fourth", engine::SEngineParamInit().reservedWord, 0},
        {"SEngineParamInit.socketCreationFlag", engine::SEngineParamInit().socketCreationFlag, 0},
    };
    // Values were copied out while the table was built, so the temporary records they came from
    // may be gone by now. That is why this test can use a fresh temporary per row, which Payload
    // does not allow.
    for (const auto& row : rows)
        EXPECT_EQ(row.value, row.expected) << row.field;
    // The create answer holds no descriptor; the calls point at no output.
    EXPECT_EQ(object::resultEvent::Create().descriptor.Get(), nullptr);
    // These pointers are null in a newly made call record, so code that handles one has to be
    // given a target before it writes through it. The matching return records start with null as
    // well.
    EXPECT_EQ(object::outFunc::WriteSimulationInfo().output, nullptr);
    EXPECT_EQ(object::outFunc::WriteSimulationInfoReturn().position, nullptr);
    EXPECT_EQ(simulation::outFunc::WriteCameraState().output, nullptr);
    EXPECT_EQ(simulation::outFunc::WriteCameraStateReturn().state, nullptr);
    // Unset name ids hash to all ones.
    EXPECT_EQ(objectObserver::inEvent::AddGroupObserver().groupType.GetId(), NameId::NONE);
    EXPECT_EQ(session::inEvent::Kick().reasonId.GetId(), NameId::NONE);
}

// The session, player, peer-channel and quality-of-service requests and notices: every field the
// record table gives a default holds it (values from the table; a name id [unset] hashes to all
// ones, a vector, text or container starts empty).
TEST(RecordDefaultsTest, SessionPlayerAndServiceRecordsStartWithTheTablesDefaults)
{
    namespace si = session::inEvent;
    namespace pi = player::inEvent;
    const si::Create create;
    const si::Kick kick;
    const si::RefuseTicketRequest refuseTicket;
    const si::RequestTicketSessionRefId byRefId;
    const si::RequestTicketSessionId byId;
    const si::TransferHost transfer;
    // The candidate list starts empty, so a request sent without filling it names no peers. The
    // default is checked twice: as a count of 0 here and, in the request test further down, as an
    // empty vector of i32.
    const si::SetHostCandidacySessionPeerIdVector candidates;
    const pi::RequestJoin join;
    const pi::RequestJoinSessionRefId joinByRefId;
    const pi::RefuseAddPlayerRequest refusePlayer;
    const pi::RefuseJoinRequest refuseJoin;
    const pi::AcceptJoinRequest acceptJoin;
    const peerChannel::inEvent::AddChannelHandler channel;
    const peerChannel::inEvent::RemoveChannelHandler removeChannel;
    const pi::AcceptFollowHost acceptFollow;
    const pi::RefuseFollowHost refuseFollow;
    const peerChannel::inEvent::SendPeerUnicast unicast;
    const peerChannel::outEvent::PeerBroadcast broadcast;
    const QOS::inEvent::Ping ping;
    const QOS::inEvent::PingMultiple pings;
    // The round trip time starts at -1 and not 0, so a reply nobody has filled in can be told from
    // one that measured 0. The session count beside it starts at 0 and the user data empty.
    const QOS::outEvent::PingReply reply;
    // RemoveGroupObserver is used to read the observer request's whole set of fields, session id
    // and group type included, so the last four rows of the table depend on this one object.
    const objectObserver::inEvent::RemoveGroupObserver observer;
    // This table checks values only. Words such as first, second and last in the labels are
    // printed on failure and compared with nothing; the order of fields is checked where a later
    // test passes the same record to Payload. Rows built on IsEmpty expect 1, meaning the holder
    // is empty.
    const struct
    {
        const char* field;
        S64 value;
        S64 expected;
    } rows[] = {
        {"session::inEvent::Create.sessionRefId", create.sessionRefId, -1},
        {"session::inEvent::Create second (handler)", create.sessionHandlerRefId, -1},
        {"session::inEvent::Create third (home session)", create.homeSession, 0},
        {"session::inEvent::Create fourth", create.hostId, 0},
        {"session::inEvent::Kick peer", kick.peerId, -1},
        {"session::inEvent::Kick reason", S64(kick.reason.Length()), 0},
        {"session::inEvent::RefuseTicketRequest reason id", refuseTicket.reasonId.GetId(), NameId::NONE},
        {"session::inEvent::RefuseTicketRequest close", refuseTicket.close, 1},
        {"session::inEvent::RequestTicketSessionRefId target", byRefId.targetSessionRefId, -1},
        {"session::inEvent::RequestTicketSessionRefId container", byRefId.attachment.IsEmpty(), 1},
        {"session::inEvent::RequestTicketSessionId vector", S64(byId.targetSessionId.Count()), 0},
        {"session::inEvent::RequestTicketSessionId container", byId.attachment.IsEmpty(), 1},
        {"session::inEvent::TransferHost peer", transfer.host, -1},
        {"session::inEvent::SetHostCandidacySessionPeerIdVector", S64(candidates.peerIds.Count()), 0},
        {"player::inEvent::RequestJoin first", join.sourceSessionRefId, -1},
        {"player::inEvent::RequestJoin handler", join.sessionHandlerRefId, -1},
        {"player::inEvent::RequestJoin confirm", join.confirm, 0},
        {"player::inEvent::RequestJoin container", join.joinAttachment.IsEmpty(), 1},
        {"player::inEvent::RequestJoinSessionRefId source", joinByRefId.sourceSessionRefId, -1},
        {"player::inEvent::RequestJoinSessionRefId target", joinByRefId.targetSessionRefId, -1},
        {"player::inEvent::RequestJoinSessionRefId confirm", joinByRefId.confirm, 0},
        {"player::inEvent::RequestJoinSessionRefId handler", joinByRefId.sessionHandlerRefId, -1},
        {"player::inEvent::RefuseAddPlayerRequest session", refusePlayer.sessionRefId, -1},
        {"player::inEvent::RefuseAddPlayerRequest reason id", refusePlayer.reasonId.GetId(), NameId::NONE},
        {"player::inEvent::RefuseJoinRequest first", refuseJoin.sessionRefId, -1},
        {"player::inEvent::RefuseJoinRequest reason id", refuseJoin.reasonId.GetId(), NameId::NONE},
        {"player::inEvent::AcceptJoinRequest first", acceptJoin.sessionRefId, -1},
        {"peerChannel::inEvent::AddChannelHandler channel", channel.channelTypeId.GetId(), NameId::NONE},
        {"peerChannel::inEvent::AddChannelHandler handler", channel.handlerRefId, -1},
        {"peerChannel::inEvent::RemoveChannelHandler channel", removeChannel.channelTypeId.GetId(),
         NameId::NONE},
        {"peerChannel::inEvent::RemoveChannelHandler handler", removeChannel.handlerRefId, -1},
        {"player::inEvent::AcceptFollowHost first", acceptFollow.followId, -1},
        {"player::inEvent::AcceptFollowHost last", acceptFollow.sessionHandlerRefId, -1},
        {"player::inEvent::RefuseFollowHost first", refuseFollow.followId, -1},
        {"player::inEvent::RefuseFollowHost last", refuseFollow.sessionHandlerRefId, -1},
        {"peerChannel::inEvent::SendPeerUnicast destination", unicast.peer, -1},
        {"peerChannel::inEvent::SendPeerUnicast entry", unicast.protocolEntryId.GetId(), NameId::NONE},
        {"peerChannel::inEvent::SendPeerUnicast container", unicast.container.IsEmpty(), 1},
        {"peerChannel::outEvent::PeerBroadcast sender", broadcast.peer, -1},
        {"peerChannel::outEvent::PeerBroadcast channel", broadcast.channelTypeId.GetId(), NameId::NONE},
        {"peerChannel::outEvent::PeerBroadcast fourth", broadcast.sessionTime, 0},
        {"peerChannel::outEvent::PeerBroadcast entry", broadcast.protocolEntryId.GetId(), NameId::NONE},
        {"QOS::inEvent::Ping last", ping.timeoutMs, 0},
        {"QOS::inEvent::PingMultiple list", pings.targets.Count(), 0},
        {"QOS::inEvent::PingMultiple last", pings.timeoutMs, 0},
        {"QOS::inEvent::SetPingReplyUserData holder", QOS::inEvent::SetPingReplyUserData().userData.IsEmpty(),
         1},
        {"QOS::outEvent::PingReply second", reply.roundTripTime, -1},
        {"QOS::outEvent::PingReply count", reply.sessionCount, 0},
        {"QOS::outEvent::PingReply holder", reply.userData.IsEmpty(), 1},
        {"objectObserver::inEvent header", observer.sessionRefId, -1},
        {"objectObserver::inEvent group type", observer.groupType.GetId(), NameId::NONE},
        {"objectObserver::inEvent instance", S64(observer.groupInstance), 0},
        {"objectObserver::inEvent observer", observer.observerHandlerRefId, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.value, row.expected) << row.field;
}

// Each session notification holds its own record: the table's fields in its order with its
// defaults (transcribed by hand), the notices the table gives no payload hold nothing beyond the
// header, and the follow-host answers carry the host between their two words.
TEST(RecordDefaultsTest, EachSessionNotificationHoldsTheRecordOfItsClass)
{
    namespace so = session::outEvent;
    namespace pi = player::inEvent;
    // Most records here are default-constructed and const. Where a peer descriptor, ticket or key
    // sits in a wrapper, the rows cast it to its plain type, because overload choice in the
    // generic lambda goes by the type passed and the wrapper has no Field overload of its own.
    const so::AddPlayerRequest addPlayer;
    const so::PlayerUpdate playerUpdate;
    const so::SessionDescriptorUpdate descriptorUpdate;
    const so::HostElected elected;
    const so::HostMigrationEnd ended;
    const so::HostMigrationStart started;
    const so::Leave leave;
    const so::JoinRequest join;
    const so::JoinRequestMissingPlayers missing;
    const so::PeerConnected connected;
    const so::PeerDiscovered discovered;
    const so::PeerGone gone;
    const so::PeerInactivityCleared inactivityCleared;
    const so::PeerInactivityRaised inactivityRaised;
    const so::PeerStreamOpen streamOpen;
    const so::PlayerJoined joined;
    const pi::AcceptFollowHost acceptFollow;
    const pi::RefuseFollowHost refuseFollow;
    const so::PlayerLeft left;
    const so::FollowHost follow;
    const so::TicketReceived ticket;
    // The three answers are made with a result and a user value of 0, the two arguments that come
    // before their payload. The rows start after those two, at the session id or, for AddPlayer,
    // at the reason text.
    const session::resultEvent::Create createAnswer(EResult::Ok, 0);
    const session::resultEvent::RequestJoin joinAnswer(EResult::Ok, 0);
    const session::resultEvent::AddPlayer playerAnswer(EResult::Ok, 0);
    // This text has to match what Field builds for a default SessionInfo, character for character.
    // It is kept in one place because six rows of this test end with it or contain it, those for
    // the connected, discovered and lost peers and the answers among them.
    const std::string summary = "four i32 [-1, -1, -1, -1]; two vectors [empty]";
    const struct
    {
        const char* record;
        std::string payload;
        // The expected text is owned by the row, because several are joined with the summary when
        // the table is built. A character pointer into such a joined temporary would dangle before
        // the loop reads it.
        std::string expected;
    } rows[] = {
        {"AddPlayerRequest", Payload(addPlayer, addPlayer.data), "container [null]"},
        {"PlayerUpdate", Payload(playerUpdate, playerUpdate.data), "container [null]"},
        {"SessionDescriptorUpdate", Payload(descriptorUpdate, descriptorUpdate.data), "container [null]"},
        {"HostElected",
         Payload(elected, elected.hostPeerId, elected.previousHostPeerId,
                 static_cast<const PeerDescriptor&>(elected.hostPeerDescriptor), elected.descriptor),
         "i32 [-1]; i32 [-1]; PeerDescriptor [default]; container [null]"},
        {"HostMigrationEnd",
         Payload(ended, ended.hostPeerId, ended.previousHostPeerId,
                 static_cast<const PeerDescriptor&>(ended.hostPeerDescriptor)),
         "i32 [-1]; i32 [-1]; PeerDescriptor [default]"},
        {"HostMigrationStart", Payload(started, started.reason, started.reasonId),
         "string [empty]; name id [unset]"},
        {"Leave", Payload(leave, leave.reason, leave.reasonId), "string [empty]; name id [unset]"},
        {"JoinRequest",
         Payload(join, join.joinAttachment, join.sessionId, join.players,
                 static_cast<const PeerDescriptor&>(join.requester)),
         "container [null]; vector [empty]; vector of containers [empty]; PeerDescriptor [default]"},
        {"JoinRequestMissingPlayers", Payload(missing, missing.players), "vector of containers [empty]"},
        {"PeerConnected",
         Payload(connected, connected.peerId, static_cast<const PeerDescriptor&>(connected.peerDescriptor),
                 connected.flag, connected.value, connected.info),
         "i32 [-1]; PeerDescriptor [default]; bool [false]; i32 [0]; " + summary},
        {"PeerDiscovered",
         Payload(discovered, discovered.peerId, static_cast<const PeerDescriptor&>(discovered.peerDescriptor),
                 discovered.info),
         "i32 [-1]; PeerDescriptor [default]; " + summary},
        {"PeerGone",
         Payload(gone, gone.peerId, static_cast<const PeerDescriptor&>(gone.peerDescriptor), gone.connected,
                 gone.reason, gone.reasonId, gone.peerGuid, gone.info),
         "i32 [-1]; PeerDescriptor [default]; bool [true]; string [empty]; name id [unset]; vector "
         "[empty]; " +
             summary},
        {"PeerInactivityCleared", Payload(inactivityCleared, inactivityCleared.peerId), "i32 [-1]"},
        {"PeerInactivityRaised", Payload(inactivityRaised, inactivityRaised.peerId), "i32 [-1]"},
        {"PeerStreamOpen", Payload(streamOpen, streamOpen.peerId), "i32 [-1]"},
        {"PlayerJoined", Payload(joined, joined.peerId, joined.data), "i32 [-1]; container [null]"},
        {"player::inEvent::AcceptFollowHost",
         Payload(acceptFollow, acceptFollow.followId,
                 static_cast<const PeerDescriptor&>(acceptFollow.hostPeerDescriptor),
                 acceptFollow.sessionHandlerRefId),
         "i32 [-1]; PeerDescriptor [default]; i32 [-1]"},
        {"player::inEvent::RefuseFollowHost",
         Payload(refuseFollow, refuseFollow.followId,
                 static_cast<const PeerDescriptor&>(refuseFollow.hostPeerDescriptor),
                 refuseFollow.sessionHandlerRefId),
         "i32 [-1]; PeerDescriptor [default]; i32 [-1]"},
        // The notices of the player manager that the table leaves out, from the player manager's
        // own list (a player's GUID; the host to follow, the ticket's key and session id; the
        // ticket), and the request ids the game answers by.
        {"PlayerLeft", Payload(left, left.playerId), "vector [empty]"},
        {"FollowHost",
         Payload(follow, follow.followId, static_cast<const PeerDescriptor&>(follow.hostPeerDescriptor),
                 follow.secureKey, follow.sessionId),
         "i32 [-1]; PeerDescriptor [default]; u64 [0]; vector [empty]"},
        {"TicketReceived", Payload(ticket, static_cast<const SessionTicket&>(ticket.ticket)),
         "SessionTicket [default]"},
        {"JoinRequest request id", Field(join.requestId), "i32 [-1]"},
        // The session's answers, after their result and user value.
        {"session::resultEvent::Create",
         Payload(createAnswer, createAnswer.sessionRefId, createAnswer.descriptor,
                 static_cast<const PeerDescriptor&>(createAnswer.localPeerDescriptor),
                 static_cast<const PeerDescriptor&>(createAnswer.hostPeerDescriptor), createAnswer.info),
         "i32 [-1]; container [null]; PeerDescriptor [default]; PeerDescriptor [default]; " + summary},
        {"session::resultEvent::RequestJoin",
         Payload(joinAnswer, joinAnswer.sessionRefId, joinAnswer.descriptor,
                 static_cast<const PeerDescriptor&>(joinAnswer.localPeerDescriptor),
                 static_cast<const PeerDescriptor&>(joinAnswer.hostPeerDescriptor), joinAnswer.info,
                 static_cast<const PeerDescriptor&>(joinAnswer.targetHostPeerDescriptor),
                 joinAnswer.targetSessionId, joinAnswer.reason, joinAnswer.reasonId),
         "i32 [-1]; container [null]; PeerDescriptor [default]; PeerDescriptor [default]; " + summary +
             "; PeerDescriptor [default]; vector [empty]; string [empty]; name id [unset]"},
        {"session::resultEvent::AddPlayer",
         Payload(playerAnswer, playerAnswer.reason, playerAnswer.reasonId, playerAnswer.player),
         "string [empty]; name id [unset]; container [null]"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.payload, row.expected) << row.record;
    // The session's internal notices, against the same table: the peer found, the session made,
    // the session left; the deleted session is the header alone.
    namespace ii = session::internal::inEvent;
    const ii::PeerDiscovered peerFound;
    const ii::SessionCreated made;
    const session::internal::outEvent::Leave internalLeave;
    const struct
    {
        const char* record;
        std::string payload;
        std::string expected;
    } internalRows[] = {
        {"internal::inEvent::PeerDiscovered",
         Payload(peerFound, peerFound.peerId, peerFound.remoteSessionRefId,
                 static_cast<const PeerDescriptor&>(peerFound.peerDescriptor),
                 static_cast<const SecureKey&>(peerFound.secureKey), peerFound.info, peerFound.data),
         "i32 [-1]; i32 [-1]; PeerDescriptor [default]; SecureKey [default]; " + summary + "; vector [empty]"},
        {"internal::inEvent::SessionCreated",
         Payload(made, made.descriptor, static_cast<const PeerDescriptor&>(made.localPeerDescriptor),
                 static_cast<const PeerDescriptor&>(made.hostPeerDescriptor), made.info),
         "container [null]; PeerDescriptor [default]; PeerDescriptor [default]; " + summary},
        {"internal::outEvent::Leave", Payload(internalLeave, internalLeave.reason, internalLeave.reasonId),
         "string [empty]; name id [unset]"},
    };
    for (const auto& row : internalRows)
        EXPECT_EQ(row.payload, row.expected) << row.record;
    // A record without payload has no field to hand to Payload, so its size is compared with that
    // of the header it extends. A new member that makes the record larger fails here, which is the
    // cue to give it a row in the table instead.
    EXPECT_EQ(sizeof(ii::SessionDeleted), sizeof(session::inEvent::Event));
    EXPECT_EQ(ii::SessionDeleted().sessionRefId, -1);
    // The notices with no payload are the header alone: the session's reference id.
    EXPECT_EQ(sizeof(so::NetworkInactivityCleared), sizeof(so::Event));
    EXPECT_EQ(sizeof(so::NetworkInactivityRaised), sizeof(so::Event));
    // Equal size says nothing about values, so the session id is read once through a notice
    // without payload to show that the header's default of -1 still applies.
    EXPECT_EQ(so::NetworkInactivityRaised().sessionRefId, -1);
}

// Each session and player request holds the record of its class: the table's fields in its order
// with its defaults (transcribed by hand); the requests the table gives no payload hold nothing
// beyond the header. A join request's answers also keep the request's id, by which the player
// manager finds the request (the table does not list it).
TEST(RecordDefaultsTest, EachSessionAndPlayerRequestHoldsTheRecordOfItsClass)
{
    namespace si = session::inEvent;
    namespace pi = player::inEvent;
    const si::Leave leave;
    const si::Secede secede;
    const si::Dissolve dissolve;
    // The exclusive flag starts true, unlike the other flags in this table. A transfer request
    // that sets only the host is therefore an exclusive one, and a caller who wants the other
    // behaviour has to clear the flag.
    const si::TransferHost transfer;
    const si::HostElectAcknowledge acknowledge;
    const si::SetHostCandidacySessionPeerIdVector candidates;
    // The player answers put the player's id before the session id, while the join and ticket
    // answers begin with the session id. Payload checks that order by address, so moving a member
    // to make the records look alike fails the row.
    const pi::AcceptAddPlayerRequest acceptPlayer;
    const pi::RefuseAddPlayerRequest refusePlayer;
    const pi::AcceptFollowHost acceptFollow;
    const pi::RefuseFollowHost refuseFollow;
    // The request id is printed by calling Field directly, in a row apart from the payload. Its
    // value of -1 is checked that way, but not its position in the record, since the table it is
    // compared with does not list it.
    const pi::AcceptJoinRequest acceptJoin;
    const pi::RefuseJoinRequest refuseJoin;
    const pi::AcceptTicket acceptTicket;
    const pi::RefuseTicket refuseTicket;
    const pi::RemovePlayer remove;
    const pi::RequestJoin join;
    // The two join requests end differently: RequestJoin has handler, confirm flag, attachment,
    // while this one has confirm flag, attachment, handler. Code that fills or copies both by
    // position cannot treat their tails alike.
    const pi::RequestJoinSessionRefId joinByRefId;
    const pi::RequestAddPlayer add;
    const pi::UpdatePlayer update;
    const struct
    {
        const char* record;
        std::string payload;
        std::string expected;
    } rows[] = {
        {"Leave", Payload(leave, leave.reason, leave.reasonId), "string [empty]; name id [unset]"},
        {"Secede", Payload(secede, secede.reason, secede.reasonId), "string [empty]; name id [unset]"},
        {"Dissolve", Payload(dissolve, dissolve.reason, dissolve.reasonId),
         "string [empty]; name id [unset]"},
        {"TransferHost",
         Payload(transfer, transfer.host, transfer.exclusive, transfer.reason, transfer.reasonId),
         "i32 [-1]; bool [true]; string [empty]; name id [unset]"},
        {"HostElectAcknowledge", Payload(acknowledge, acknowledge.descriptor), "container [null]"},
        {"SetHostCandidacySessionPeerIdVector", Payload(candidates, candidates.peerIds),
         "vector of i32 [empty]"},
        {"player::AcceptAddPlayerRequest",
         Payload(acceptPlayer, acceptPlayer.playerId, acceptPlayer.sessionRefId), "vector [empty]; i32 [-1]"},
        {"player::RefuseAddPlayerRequest",
         Payload(refusePlayer, refusePlayer.playerId, refusePlayer.sessionRefId, refusePlayer.reason,
                 refusePlayer.reasonId),
         "vector [empty]; i32 [-1]; string [empty]; name id [unset]"},
        {"player::AcceptFollowHost",
         Payload(acceptFollow, acceptFollow.followId,
                 static_cast<const PeerDescriptor&>(acceptFollow.hostPeerDescriptor),
                 acceptFollow.sessionHandlerRefId),
         "i32 [-1]; PeerDescriptor [default]; i32 [-1]"},
        {"player::RefuseFollowHost",
         Payload(refuseFollow, refuseFollow.followId,
                 static_cast<const PeerDescriptor&>(refuseFollow.hostPeerDescriptor),
                 refuseFollow.sessionHandlerRefId),
         "i32 [-1]; PeerDescriptor [default]; i32 [-1]"},
        {"player::AcceptJoinRequest",
         Payload(acceptJoin, acceptJoin.sessionRefId,
                 static_cast<const PeerDescriptor&>(acceptJoin.requester)),
         "i32 [-1]; PeerDescriptor [default]"},
        {"player::RefuseJoinRequest",
         Payload(refuseJoin, refuseJoin.sessionRefId,
                 static_cast<const PeerDescriptor&>(refuseJoin.requester), refuseJoin.reason,
                 refuseJoin.reasonId),
         "i32 [-1]; PeerDescriptor [default]; string [empty]; name id [unset]"},
        {"player::AcceptJoinRequest request id", Field(acceptJoin.requestId), "i32 [-1]"},
        {"player::RefuseJoinRequest request id", Field(refuseJoin.requestId), "i32 [-1]"},
        {"player::AcceptTicket",
         Payload(acceptTicket, acceptTicket.sessionRefId,
                 static_cast<const SessionTicket&>(acceptTicket.ticket)),
         "i32 [-1]; SessionTicket [default]"},
        {"player::RefuseTicket",
         Payload(refuseTicket, refuseTicket.sessionRefId,
                 static_cast<const SessionTicket&>(refuseTicket.ticket)),
         "i32 [-1]; SessionTicket [default]"},
        {"player::RemovePlayer", Payload(remove, remove.playerId), "vector [empty]"},
        // The key is held as its 64-bit value; the join attachment and the join by address follow.
        {"player::RequestJoin",
         Payload(join, join.sourceSessionRefId, static_cast<const PeerDescriptor&>(join.targetPeer),
                 join.sessionKey, join.targetSecureKey, join.userData, join.sessionHandlerRefId, join.confirm,
                 join.joinAttachment),
         "i32 [-1]; PeerDescriptor [default]; vector [empty]; u64 [0]; container [null]; i32 [-1]; bool "
         "[false]; container [null]"},
        {"player::RequestJoinSessionRefId",
         Payload(joinByRefId, joinByRefId.sourceSessionRefId, joinByRefId.targetSessionRefId,
                 joinByRefId.confirm, joinByRefId.joinAttachment, joinByRefId.sessionHandlerRefId),
         "i32 [-1]; i32 [-1]; bool [false]; container [null]; i32 [-1]"},
        {"player::RequestAddPlayer", Payload(add, add.data), "container [null]"},
        {"player::UpdatePlayer", Payload(update, update.data), "container [null]"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.payload, row.expected) << row.record;
    // No payload: the session's reference id alone.
    EXPECT_EQ(sizeof(si::AcceptHostCandidacy), sizeof(si::Event));
    // Together with the line before and the one after, this covers the three session requests that
    // add nothing to their header. The -1 check below then needs only one of them, as the session
    // id comes from that shared header.
    EXPECT_EQ(sizeof(si::RefuseHostCandidacy), sizeof(si::Event));
    EXPECT_EQ(sizeof(si::Restart), sizeof(si::Event));
    EXPECT_EQ(si::Restart().sessionRefId, -1);
}

// The engine's start-up record against the record's list, value by value in the list's order
// (the application's name is the one default that differs: a start refuses an empty name).
TEST(RecordDefaultsTest, TheStartUpRecordHoldsTheListsDefaultsInOrder)
{
    const engine::SEngineParamStartUp r;
    // Position is what ties a value to its name: entry n here is compared with entry n of the
    // expected list. A field added to the record has to go into both arrays at the same place, or
    // each value after it is compared with its neighbour's default. Two entries, the peer limit
    // and the reserved port, are read as S16 so that 0xFFFF counts as -1; widened as unsigned it
    // would be 65535.
    const S64 list[] = {
        r.localPort,
        r.keyLength,
        r.protocolVersion,
        r.peerIdleTimeoutMs,
        r.peerReachingTimeoutMs,
        r.peerDirectConnectTimeoutMs,
        r.peerConnectedTimeoutMs,
        r.peerOtherStateTimeoutMs,
        r.peerInactivityThresholdMs,
        r.peerDisconnectedTimeoutMs,
        r.maximumPeerProxies,
        r.peerResolvingTimeoutMs,
        r.internetMode,
        r.voiceChatEnabled,
        r.sessionIdPoolSize,
        r.sessionTicketTimeoutMs,
        r.sessionJoinTimeoutMs,
        r.sessionRejoinTimeoutMs,
        r.sessionHostMigrationTimeoutMs,
        r.deathRowDurationMs,
        r.lanEnabled,
        r.lanReuseAddress,
        r.lanPort,
        r.lanLoopback,
        r.lanDiscoveryPort,
        r.useBindAddress,
        r.relayPort,
        r.alwaysRouteByTable,
        S16(r.peerLimit),
        r.maxUpStreamLan,
        r.initialUpStreamLan,
        r.minUpStreamLan,
        r.maxUpStreamInternet,
        r.initialUpStreamInternet,
        r.minUpStreamInternet,
        r.regulatorSteps,
        r.regulatorEnabled,
        r.lossWindowSize,
        r.compressionAdaptation,
        r.minimumSynchronizeIntervalMs,
        r.packingTimeSliceMs,
        r.abortPackingOnTimeSlice,
        r.peerTimeoutsEnabled,
        r.sessionTimeoutsEnabled,
        r.noRoutingGroupsOnReach,
        r.reservationIntervalMs,
        r.deliveryTimeSliceMs,
        r.engineOutEventTarget,
        r.packetCipherKeyLength,
        r.packetCipherTimeoutMs,
        r.packetCipherId,
        r.emulatorPacketLimit,
        r.emulatorEnabled,
        r.pingTimeoutMs,
        r.pingResendIntervalMs,
        r.pingRetries,
        r.pingSettings[0],
        r.pingSettings[1],
        r.pingSettings[2],
        r.socketAlwaysWritable,
        r.mementoHistory,
        r.mementoHistoryLimit,
        S16(r.reservedPort),
        r.poolSize,
        r.poolSettings[0][0],
        r.poolSettings[0][1],
        r.poolSettings[0][2],
        r.poolSettings[1][0],
        r.poolSettings[1][1],
        r.poolSettings[1][2],
        r.poolSettings[2][0],
        r.poolSettings[2][1],
        r.poolSettings[2][2],
        r.packetPoolInitialCount,
        r.packetPoolGrowth,
        r.packetPoolMaximum,
        r.peerPacketLimit,
        r.windowEventHandler,
    };
    // The list's values in its order, the texts, key blocks and floats taken out.
    const S64 expected[] = {
        3074, 0,    257,  20000,    5000,    1250,   5000,    1000,   2500,   30000, 64,    5000,  0,
        0,    32,   7000, 15000,    2000,    20000,  5000,    0,      1,      6200,  0,     6300,  0,
        0,    0,    -1,   18096000, 4096000, 256000, 1024000, 500000, 500000, 5,     1,     60,    1,
        30,   60,   1,    1,        1,       0,      100,     200,    -1,     0,     1000,  0,     32,
        0,    5000, 100,  1,        30,      15,     30,      1,      24,     24,    -1,    24,    0,
        32,   1000, 0,    32,       1000,    0,      32,      1000,   32,     32,    10000, 20000, -1,
    };
    // This one is an ASSERT because the loop indexes both arrays with one counter. Both hold S64,
    // so equal sizes mean equal counts; with a shorter expected list the loop would read past its
    // end, and the test stops here instead.
    ASSERT_EQ(sizeof(list), sizeof(expected));
    // The message gives the position counted from 0, to be looked up in the list above: start-up
    // value 0 is the local port with 3074, value 28 is the peer limit with -1, and value 62 the
    // reserved port, also -1.
    for (size_t i = 0; i < sizeof(list) / sizeof(list[0]); ++i)
        EXPECT_EQ(list[i], expected[i]) << "start-up value " << i;
    // Floats need their own arrays, since brace initialisation does not accept them in the S64
    // list. Mind the order: the low threshold comes before the high one, but the high reduction
    // comes before the low one, giving 0.1 and 0.35, then 0.08 and 0.01.
    const float floats[] = {r.lossLowThreshold, r.lossHighThreshold,       r.lossHighReduction,
                            r.lossLowReduction, r.compressionRecoveryStep, r.peerChannelShare};
    const float expectedFloats[] = {0.1f, 0.35f, 0.08f, 0.01f, 0.0005f, 0.8f};
    // The count is written as a literal, so a seventh float has to be added to both arrays and to
    // this limit. EXPECT_FLOAT_EQ allows a few units in the last place, so the check does not
    // demand bit-identical values.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(floats[i], expectedFloats[i]) << "start-up float " << i;
    // The buffers have fixed sizes in bytes, and the two text buffers count their terminating zero
    // within them: the bind address has room for 63 characters and the name for 254. Changing a
    // buffer's length changes the record's layout, which the value list above would not show.
    EXPECT_EQ(sizeof(r.key), 64u);
    EXPECT_EQ(sizeof(r.bindAddress), 64u);
    EXPECT_EQ(sizeof(r.name), 255u);
    EXPECT_EQ(sizeof(r.packetCipherKey), 128u);
    // The key blocks are compared byte by byte over their whole length, so a block that is cleared
    // only in part fails, with one message for each byte that is not 0.
    for (U8 byte : r.key)
        EXPECT_EQ(byte, 0);
    for (U8 byte : r.packetCipherKey)
        EXPECT_EQ(byte, 0);
    EXPECT_STREQ(r.bindAddress, "");
    EXPECT_STREQ(r.name, "Sonvel");
}
} // namespace
} // namespace nimbral::sonvel
