#pragma once

// The player protocol between the peers of a session: requests to add a player, the host's answer,
// the withdrawal, and the announcements of players joining, leaving and changing. Each names its
// session by the session's id, always its first member; a player travels as a reference to its
// descriptor's own class, or is named by its GUID.
//
// Wire classes made by the factory on receipt and owned by the thread handling them, the session
// managers' network thread.

#include "nimbral/data/ContainerRefMember.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"

namespace nimbral::sonvel::player
{
// A message of the session id and a player's whole descriptor.
#define NIMBRAL_PLAYER_DESCRIPTOR_MESSAGE(Class)                                                             \
    class Class : public DataContainerOf<Class>                                                              \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, "nimbral::sonvel::player::" #Class, DataContainer)                       \
        auto Members() noexcept { return std::tie(sessionId, player); }                                      \
        ByteVectorMember sessionId{nullptr};                                                                 \
        ContainerRefMember player{nullptr, PlayerDescriptor::GetStaticType()};                               \
    };

// A message of the session id and a player's GUID.
#define NIMBRAL_PLAYER_GUID_MESSAGE(Class)                                                                   \
    class Class : public DataContainerOf<Class>                                                              \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, "nimbral::sonvel::player::" #Class, DataContainer)                       \
        auto Members() noexcept { return std::tie(sessionId, playerGuid); }                                  \
        ByteVectorMember sessionId{nullptr};                                                                 \
        ByteVectorMember playerGuid{nullptr};                                                                \
    };

NIMBRAL_PLAYER_DESCRIPTOR_MESSAGE(AddPlayerRequestMessage)
NIMBRAL_PLAYER_DESCRIPTOR_MESSAGE(PlayerJoinedMessage)
NIMBRAL_PLAYER_DESCRIPTOR_MESSAGE(PlayerUpdateMessage)
NIMBRAL_PLAYER_GUID_MESSAGE(AddPlayerRequestAcceptMessage)
NIMBRAL_PLAYER_GUID_MESSAGE(AddPlayerRequestDeniedMessage)
NIMBRAL_PLAYER_GUID_MESSAGE(PlayerLeftMessage)

// The host's refusal, with the game's reason.
class AddPlayerRequestRefuseMessage : public DataContainerOf<AddPlayerRequestRefuseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(AddPlayerRequestRefuseMessage,
                         "nimbral::sonvel::player::AddPlayerRequestRefuseMessage", DataContainer)

    auto Members() noexcept { return std::tie(sessionId, playerGuid, reason, reasonId); }

    ByteVectorMember sessionId{nullptr};
    ByteVectorMember playerGuid{nullptr};
    TextMember reason{nullptr};
    NameIdMember reasonId{nullptr};
};
} // namespace nimbral::sonvel::player
