#pragma once

// The players that ride on the session protocol: a joining peer's local players on its join
// request, the players that come along on a ticket request. Each player travels as a reference to
// its descriptor's own class; an attachment carries at most 127 of them.
//
// Wire classes used by the thread that handles them; owned copies handed out belong to the caller,
// who destroys them through the factory.

#include "nimbral/data/ArrayMember.hpp"
#include "nimbral/data/ContainerRefMember.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/protocol/SessionAttachments.hpp"

namespace nimbral::sonvel::player
{
// The player arrays' two operations: filling one from a list (null empties an entry, a copy that
// cannot be made leaves the entry empty and the rest go on), and handing out owned copies of its
// containers (null where an entry holds none or its class cannot be made); the caller destroys
// the copies through the factory.
void SetPlayersFromList(ArrayMember<ContainerRefMember>& players,
                        const Vorn::Vector<const DataContainer*>& list) noexcept;
void CopyPlayerContainers(const ArrayMember<ContainerRefMember>& players,
                          Vorn::Vector<DataContainer*>& copies) noexcept;

class PlayerJoinAttachment : public DataContainerOf<PlayerJoinAttachment, SessionJoinAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(PlayerJoinAttachment,
                         "nimbral::sonvel::player::PlayerManager_Network::PlayerJoinAttachment",
                         SessionJoinAttachment)

    auto Members() noexcept { return std::tie(players); }
    void SetFromList(const Vorn::Vector<const DataContainer*>& list) noexcept
    {
        SetPlayersFromList(players, list);
    }
    void CopyContainers(Vorn::Vector<DataContainer*>& copies) const noexcept
    {
        CopyPlayerContainers(players, copies);
    }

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
    void SetFromList(const Vorn::Vector<const DataContainer*>& list) noexcept
    {
        SetPlayersFromList(players, list);
    }
    void CopyContainers(Vorn::Vector<DataContainer*>& copies) const noexcept
    {
        CopyPlayerContainers(players, copies);
    }

    ArrayMember<ContainerRefMember> players{nullptr, &PlayerDescriptor::GetStaticType()};
    ContainerRefMember joinAttachment{nullptr, SessionJoinAttachment::GetStaticType()};
};
} // namespace nimbral::sonvel::player
