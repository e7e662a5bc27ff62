#pragma once

// The messages between the members of a group and the base of the application's join attachment.
// Wire classes: data containers that the factory makes from their type ids on receipt and that the
// thread handling them (the network thread's group code) owns while it uses them.

#include "nimbral/data/ContainerRefMember.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"

namespace nimbral::sonvel
{
// The base of the application's data attached to a request to join a group. It has no members of
// its own; a derived class needs a factory entry on both members, since the receiver makes the
// attachment from its type id.
class GroupJoinAttachment : public DataContainerOf<GroupJoinAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(GroupJoinAttachment, "nimbral::sonvel::GroupJoinAttachment", DataContainer)

    // The process-wide instance sent when the application gives no attachment.
    static const GroupJoinAttachment& GetDefault() noexcept;
};
} // namespace nimbral::sonvel

// The messages between the members of a group, each alone in one group packet: the join request
// and its response, the drop, the confirmation that a link is connected, and the three player
// notifications. Every message but the request names the receiving member's group by its
// reference id there (destSessionRefId); a player travels as a reference to its descriptor's own
// class, or is named by its GUID. Texts hold at most 160 characters and byte vectors 255 bytes:
// longer values are refused by the members and never reach the wire.
namespace nimbral::sonvel::group
{
class RequestMessage : public DataContainerOf<RequestMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(RequestMessage, "nimbral::sonvel::group::RequestMessage", DataContainer)
    auto Members() noexcept { return std::tie(guid, senderSessionRefId, joinAttachment); }
    // The held attachment when it is one; null otherwise.
    const GroupJoinAttachment* GetJoinAttachment() const noexcept
    {
        const DataContainer* held = joinAttachment.Get();
        return held && IsA<GroupJoinAttachment>(*held) ? static_cast<const GroupJoinAttachment*>(held)
                                                       : nullptr;
    }

    // The requesting group manager's GUID and the requesting group's reference id.
    ByteVectorMember guid{nullptr};
    CompressedUInt32Member senderSessionRefId{nullptr};
    ContainerRefMember joinAttachment{nullptr, GroupJoinAttachment::GetStaticType()};
};

// The accepting member's answer: an empty reason and "INVALID" when accepted.
class ResponseMessage : public DataContainerOf<ResponseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResponseMessage, "nimbral::sonvel::group::ResponseMessage", DataContainer)
    auto Members() noexcept
    {
        return std::tie(accepted, reason, reasonId, guid, senderSessionRefId, destSessionRefId);
    }

    BoolMember accepted{nullptr};
    TextMember reason{nullptr};
    NameIdMember reasonId{nullptr};
    ByteVectorMember guid{nullptr};
    CompressedUInt32Member senderSessionRefId{nullptr};
    CompressedUInt32Member destSessionRefId{nullptr};
};

class DropMessage : public DataContainerOf<DropMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(DropMessage, "nimbral::sonvel::group::DropMessage", DataContainer)
    auto Members() noexcept { return std::tie(reason, reasonId, destSessionRefId); }

    TextMember reason{nullptr};
    NameIdMember reasonId{nullptr};
    CompressedUInt32Member destSessionRefId{nullptr};
};

class PeerConnectedMessage : public DataContainerOf<PeerConnectedMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerConnectedMessage, "nimbral::sonvel::group::PeerConnectedMessage", DataContainer)
    auto Members() noexcept { return std::tie(destSessionRefId); }

    CompressedUInt32Member destSessionRefId{nullptr};
};

// A local player announced or changed: its whole descriptor.
#define NIMBRAL_GROUP_PLAYER_MESSAGE(Class)                                                                  \
    class Class : public DataContainerOf<Class>                                                              \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, "nimbral::sonvel::group::" #Class, DataContainer)                        \
        auto Members() noexcept { return std::tie(player, destSessionRefId); }                               \
        const PlayerDescriptor* GetPlayer() const noexcept                                                   \
        {                                                                                                    \
            const DataContainer* held = player.Get();                                                        \
            return held && IsA<PlayerDescriptor>(*held) ? static_cast<const PlayerDescriptor*>(held)         \
                                                        : nullptr;                                           \
        }                                                                                                    \
        ContainerRefMember player{nullptr, PlayerDescriptor::GetStaticType()};                               \
        CompressedUInt32Member destSessionRefId{nullptr};                                                    \
    };
NIMBRAL_GROUP_PLAYER_MESSAGE(PlayerJoinedMessage)
NIMBRAL_GROUP_PLAYER_MESSAGE(PlayerUpdateMessage)
#undef NIMBRAL_GROUP_PLAYER_MESSAGE

// A local player left: only its GUID travels.
class PlayerLeftMessage : public DataContainerOf<PlayerLeftMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(PlayerLeftMessage, "nimbral::sonvel::group::PlayerLeftMessage", DataContainer)
    auto Members() noexcept { return std::tie(playerGuid, destSessionRefId); }

    ByteVectorMember playerGuid{nullptr};
    CompressedUInt32Member destSessionRefId{nullptr};
};

// The group manager's factory entries: the seven messages, the join attachment, the group
// descriptor's session counterpart (SessionDescriptor) and the player descriptor they carry. A
// class already registered keeps its entry.
EResult RegisterGroupClasses(ObjectFactory& factory) noexcept;
void UnregisterGroupClasses(ObjectFactory& factory) noexcept;
} // namespace nimbral::sonvel::group
