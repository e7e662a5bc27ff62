/*
 * Turns compile-time lists of wire classes into factory entries, a table of types and a checksum.
 * ProtocolClassList does the work by folding over its classes, and the public functions at the end
 * choose a list. Register first runs CheckProtocolTypeNames over the table from GetProtocolTypes,
 * which is built once on first use, and enters its classes only when no clash is found. The order
 * inside the session and player lists feeds the checksum, so moving a class changes it just as
 * renaming one does.
 */
#include "nimbral/protocol/ProtocolClasses.hpp"

#include "nimbral/base/Crc.hpp"
#include "nimbral/stream/BitStream.hpp"

#include "nimbral/protocol/GroupMessages.hpp"
#include "nimbral/protocol/PlayerAttachments.hpp"
#include "nimbral/protocol/PlayerMessages.hpp"
#include "nimbral/protocol/SessionHostMigrationMessages.hpp"
#include "nimbral/protocol/SessionJoinMessages.hpp"
#include "nimbral/protocol/SessionPeerMessages.hpp"
#include "nimbral/protocol/SessionTableMessage.hpp"
#include "nimbral/protocol/SessionTicketMessages.hpp"

#include <cstring>

namespace nimbral::sonvel
{
namespace
{
// Carries the CRC on over one class. The instance comes from the default constructor, so a changed
// default value alters the result just as a new member does.
template <class T>
U32 UpdateClassChecksum(U32 running) noexcept
{
    const char* name = T::GetStaticType().GetName();
    // The + 1 takes in the terminating 0, which marks where the name ends and the member bytes
    // begin.
    running = UpdateCrc(running, name, std::strlen(name) + 1);
    T instance;
    // Zeroed because the last byte may be only partly written: its unused bits go into the CRC and
    // must be the same on each run. A member image of 33 bits counts as (33 + 7) / 8 = 5 bytes.
    U8 buffer[1024] = {};
    BitStream stream(sizeof(buffer), buffer);
    if (SerializeDataContainer(instance, stream).HasSucceeded())
        running = UpdateCrc(running, buffer, (stream.GetWritePosition() + 7) / 8);
    return running;
}

// A class list with static functions only. The comma folds run left to right, so types are
// registered, summed and listed in the order written.
template <class... T>
struct ProtocolClassList
{
    static constexpr U32 COUNT = sizeof...(T);

    // Enters the classes only after the name check over the whole protocol table, whichever list
    // is being registered.
    static EResult Register(ObjectFactory& factory) noexcept
    {
        const char* first = nullptr;
        const char* second = nullptr;
        if (!CheckProtocolTypeNames(first, second))
            return EResult::Failed;
        // The registration stands left of the ||, so it runs for each class even after an earlier
        // one has failed; the other way round, the first failure would skip the rest.
        bool failed = false;
        ((failed = RegisterDefaultFactoryEntry<T>(factory).HasFailed() || failed), ...);
        return failed ? EResult::Failed : EResult::Ok;
    }
    static void Unregister(ObjectFactory& factory) noexcept
    {
        (factory.Unregister(GetFactoryTypeId<T>()), ...);
    }
    // Continues the CRC with each class's name, a 0 byte and its default instance's member bits.
    static U32 UpdateChecksum(U32 running) noexcept
    {
        ((running = UpdateClassChecksum<T>(running)), ...);
        return running;
    }
    // The caller provides room for COUNT pointers from types on; no bound is checked here.
    static void AddTypes(const DynamicType** types) noexcept
    {
        U32 i = 0;
        ((types[i++] = &T::GetStaticType()), ...);
    }
};

using SessionClassList = ProtocolClassList<
    SessionJoinAttachment, session::SessionJoinRequestMessage, session::SessionJoinAcceptMessage,
    session::SessionJoinRefuseMessage, session::SessionConnectedMessage, session::SessionReadyMessage,
    session::SessionLeaveMessage, session::SessionDissolveMessage, session::SessionPeerJoiningMessage,
    session::SessionPeerConnectedMessage, session::SessionPeerGoneMessage,
    session::SessionPeerUnreachableMessage, session::SessionPeerStreamOpenMessage,
    session::SessionReachPeerMessage, session::SessionLocalTopologyMessage, session::SessionTableMessage,
    session::SessionReJoinRequestMessage, session::SessionReJoinDelayMessage,
    session::SessionWaitingRestartMessage, session::SessionHostElectedMessage,
    session::SessionHostTransferMessage, session::SessionExitHostMigrationMessage,
    session::SessionChangeSessionDescriptorMessage, session::SessionTicketRequestMessage,
    session::SessionAcceptTicketRequestMessage, session::SessionRefuseTicketRequestMessage,
    session::SessionCloseTicketRequestMessage, session::SessionRemoveTicketMessage,
    session::SessionDistributeTicketMessage, SessionDescriptor, SessionTicketAttachment,
    SessionTicketRequestAttachment, SessionTicket>;

using PlayerClassList =
    ProtocolClassList<PlayerDescriptor, player::PlayerJoinAttachment, player::PlayerTicketAttachment,
                      player::AddPlayerRequestMessage, player::AddPlayerRequestAcceptMessage,
                      player::AddPlayerRequestRefuseMessage, player::AddPlayerRequestDeniedMessage,
                      player::PlayerJoinedMessage, player::PlayerLeftMessage, player::PlayerUpdateMessage>;

using SingleClassList = ProtocolClassList<SecureKey, PeerDescriptor>;

// The group manager's; not part of the session protocol's checksum.
using GroupClassList =
    ProtocolClassList<group::RequestMessage, group::ResponseMessage, group::DropMessage, group::PeerConnectedMessage,
                      group::PlayerJoinedMessage, group::PlayerUpdateMessage, group::PlayerLeftMessage,
                      GroupJoinAttachment, SessionDescriptor, PlayerDescriptor>;

// Classes that are never registered but whose names are ids all the same.
using BaseClassList =
    ProtocolClassList<session::SessionBaseMessage, session::SessionRefIdBaseMessage,
                      session::SessionIdBaseMessage, session::SessionTableEntry, PeerDescriptorBase>;

// 33 session classes, 10 player classes and 2 single ones make 45. This is also the index at which
// the base classes start in the table.
constexpr U32 PROTOCOL_CLASS_COUNT =
    SessionClassList::COUNT + PlayerClassList::COUNT + SingleClassList::COUNT;

// The table behind the name check and GetProtocolClasses: session classes at 0 to 32, player
// classes at 33 to 42, SecureKey at 43, PeerDescriptor at 44 and the five bases after them.
struct ProtocolTypes
{
    const DynamicType* types[PROTOCOL_CLASS_COUNT + BaseClassList::COUNT];

    ProtocolTypes() noexcept
    {
        // Each offset is the sum of the counts before it, so a class added to a list shifts the
        // later blocks by itself. A new list needs its count in the array bound as well.
        SessionClassList::AddTypes(types);
        PlayerClassList::AddTypes(types + SessionClassList::COUNT);
        SingleClassList::AddTypes(types + SessionClassList::COUNT + PlayerClassList::COUNT);
        BaseClassList::AddTypes(types + PROTOCOL_CLASS_COUNT);
    }
};

const ProtocolTypes& GetProtocolTypes() noexcept
{
    // A local static is built on the first call, by one thread even if several arrive together,
    // and does not depend on the order in which globals are initialised.
    static const ProtocolTypes types;
    return types;
}
} // namespace

EResult group::RegisterGroupClasses(ObjectFactory& factory) noexcept
{
    return GroupClassList::Register(factory);
}

void group::UnregisterGroupClasses(ObjectFactory& factory) noexcept
{
    GroupClassList::Unregister(factory);
}

EResult RegisterSessionClasses(ObjectFactory& factory) noexcept
{
    return SessionClassList::Register(factory);
}

void UnregisterSessionClasses(ObjectFactory& factory) noexcept
{
    SessionClassList::Unregister(factory);
}

EResult RegisterPlayerClasses(ObjectFactory& factory) noexcept
{
    return PlayerClassList::Register(factory);
}

// After this the factory refuses player messages, and also session messages that carry a player
// attachment.
void UnregisterPlayerClasses(ObjectFactory& factory) noexcept
{
    PlayerClassList::Unregister(factory);
}

// Uses a list of one class, yet the name check inside Register still covers the full protocol
// table.
EResult RegisterSecureKeyClass(ObjectFactory& factory) noexcept
{
    return ProtocolClassList<SecureKey>::Register(factory);
}

EResult RegisterPeerDescriptorClass(ObjectFactory& factory) noexcept
{
    return ProtocolClassList<PeerDescriptor>::Register(factory);
}

U32 ComputeProtocolCrc() noexcept
{
    // The session classes are summed first, starting from 0, and their result seeds the player
    // classes. Swapping the two gives another checksum. The value is computed once and kept.
    static const U32 crc = PlayerClassList::UpdateChecksum(SessionClassList::UpdateChecksum(0));
    return crc;
}

// The array lives until the program ends and is not the caller's to free. The base classes lie
// behind the first count entries and are not counted.
const DynamicType* const* GetProtocolClasses(U32& count) noexcept
{
    count = PROTOCOL_CLASS_COUNT;
    return GetProtocolTypes().types;
}

// Answers true when there is no clash; first and second name the pair only when it answers false.
bool CheckProtocolTypeNames(const char*& first, const char*& second) noexcept
{
    const ProtocolTypes& all = GetProtocolTypes();
    constexpr U32 COUNT = PROTOCOL_CLASS_COUNT + BaseClassList::COUNT;
    const char* names[COUNT];
    for (U32 i = 0; i < COUNT; ++i)
        names[i] = all.types[i]->GetName();
    return !FindTypeNameClash(names, COUNT, first, second);
}
} // namespace nimbral::sonvel
