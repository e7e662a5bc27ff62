#pragma once

// Stand-ins for the group layer's tests: a peer connection that keeps a copy of every message
// instead of sending it, a group manager that keeps what it is given to post, and two
// application classes (a join attachment with a level, a player with a name).
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/protocol/GroupMessages.hpp"
#include "nimbral/services/PeerConnection.hpp"
#include "nimbral/session/Group.hpp"

#include <utility>
#include <vector>

namespace nimbral::sonvel::GroupTesting
{
// A join attachment of the application.
class LevelAttachment : public DataContainerOf<LevelAttachment, GroupJoinAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(LevelAttachment, "nimbral::sonvel::LevelAttachment", GroupJoinAttachment)
    auto Members() noexcept { return std::tie(level); }
    CompressedUInt32Member level{nullptr};
};

// A player of the application, with a name.
class NamedPlayer : public DataContainerOf<NamedPlayer, PlayerDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(NamedPlayer, "nimbral::sonvel::NamedPlayer", PlayerDescriptor)
    auto Members() noexcept { return std::tie(name); }
    TextMember name{nullptr};
};

// Keeps a copy of every message instead of sending it.
class RecordingPeerConnection : public PeerConnection
{
public:
    explicit RecordingPeerConnection(LogContext* log) : PeerConnection(log, nullptr) {}
    ~RecordingPeerConnection() override
    {
        for (DataContainer* message : sent)
            OwnedDataContainer::DestroyCopy(message);
    }
    bool SendMessage(DataContainer& message) noexcept override
    {
        sent.push_back(OwnedDataContainer::MakeCopy(message));
        return true;
    }
    template <class T>
    const T* Last() const
    {
        return !sent.empty() && sent.back() && IsA<T>(*sent.back()) ? static_cast<const T*>(sent.back()) : nullptr;
    }
    std::vector<DataContainer*> sent;
};

class RecordingGroupOwner : public GroupOwner
{
public:
    explicit RecordingGroupOwner(LogContext* log) : mLog(log)
    {
        for (U8 b : {0xA1, 0xB2})
            guid.PushBack(b);
    }
    ~RecordingGroupOwner() override { Clear(); }
    void Clear()
    {
        for (auto& posted : events)
            Event::Destroy(posted.second);
        events.clear();
    }
    LogContext* GetLog() const noexcept override { return mLog; }
    const Vorn::Vector<U8>& GetLocalGuid() const noexcept override { return guid; }
    S32 GetJoinRequestHandler() const noexcept override { return 40; }
    bool FindGroupMember(U32 sessionRefId, U32& localSessionPeerId) const noexcept override
    {
        localSessionPeerId = 1;
        return sessionRefId == 3;
    }
    void Post(S32 handler, Event* event) noexcept override { events.push_back({handler, event}); }
    void SendLocalPlayersTo(GroupConnection& member) noexcept override
    {
        for (const PlayerDescriptor* player : localPlayers)
            member.SendPlayerJoined(*player);
    }
    // Every posted event of type T for the handler.
    template <class T>
    std::vector<const T*> All(S32 handler) const
    {
        std::vector<const T*> found;
        for (const auto& posted : events)
            if (posted.first == handler && IsA<T>(*posted.second))
                found.push_back(static_cast<const T*>(posted.second));
        return found;
    }
    template <class T>
    const T* Last(S32 handler) const
    {
        return !events.empty() && events.back().first == handler && IsA<T>(*events.back().second)
                   ? static_cast<const T*>(events.back().second)
                   : nullptr;
    }

    LogContext* mLog;
    Vorn::Vector<U8> guid;
    std::vector<const PlayerDescriptor*> localPlayers;
    std::vector<std::pair<S32, Event*>> events;
};

// Files the copy functions of the messages and the two application classes.
inline void FileGroupTestClasses()
{
    OwnedDataContainer::FileClass<group::RequestMessage>();
    OwnedDataContainer::FileClass<group::ResponseMessage>();
    OwnedDataContainer::FileClass<group::DropMessage>();
    OwnedDataContainer::FileClass<group::PeerConnectedMessage>();
    OwnedDataContainer::FileClass<group::PlayerJoinedMessage>();
    OwnedDataContainer::FileClass<group::PlayerLeftMessage>();
    OwnedDataContainer::FileClass<group::PlayerUpdateMessage>();
    OwnedDataContainer::FileClass<LevelAttachment>();
    OwnedDataContainer::FileClass<PlayerDescriptor>();
    OwnedDataContainer::FileClass<NamedPlayer>();
}

} // namespace nimbral::sonvel::GroupTesting
