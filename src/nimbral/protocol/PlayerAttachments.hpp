#pragma once

#include "nimbral/data/ArrayMember.hpp"
#include "nimbral/data/ContainerRefMember.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/protocol/SessionAttachments.hpp"

// The players that ride on the session protocol: a joining peer's local players on its join
// request, the players that come along on a ticket request. Each player travels as a reference to
// its descriptor's own class; an attachment carries at most 127 of them.
namespace nimbral::sonvel::player
{
class PlayerJoinAttachment : public DataContainerOf<PlayerJoinAttachment, SessionJoinAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(PlayerJoinAttachment,
                         "nimbral::sonvel::player::PlayerManager_Network::PlayerJoinAttachment",
                         SessionJoinAttachment)

    auto Members() noexcept { return std::tie(players); }

    ArrayMember<ContainerRefMember> players{nullptr, &PlayerDescriptor::GetStaticType()};
};

// The players and the game's own join attachment, which starts as a plain one.
class PlayerTicketAttachment : public DataContainerOf<PlayerTicketAttachment, SessionTicketRequestAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(PlayerTicketAttachment,
                         "nimbral::sonvel::player::PlayerManager_Network::PlayerTicketAttachment",
                         SessionTicketRequestAttachment)

    PlayerTicketAttachment() noexcept { joinAttachment.Set(&SessionJoinAttachment::GetDefault()); }

    auto Members() noexcept { return std::tie(players, joinAttachment); }

    ArrayMember<ContainerRefMember> players{nullptr, &PlayerDescriptor::GetStaticType()};
    ContainerRefMember joinAttachment{nullptr, SessionJoinAttachment::GetStaticType()};
};
} // namespace nimbral::sonvel::player
