#pragma once

// The default controller of groups, with its records of groups and discovered peers and the
// listener told of them. It owns its records; listeners stay theirs. Main thread only.

#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"
#include "vorn/containers/List.hpp"
#include "vorn/containers/Map.hpp"

namespace nimbral
{
// Told when the group controller learns of a group and when it drops one.
class GroupListener
{
public:
    virtual ~GroupListener() = default;
    virtual void OnGroupAdded(S32) noexcept {}
    virtual void OnGroupRemoved(S32) noexcept {}
};

// The controller's picture of one group: its peers by how far they got.
struct GroupRecord
{
    S32 groupRefId = -1;
    Vorn::Vector<U8> key;
    Vorn::Set<S32> connected;
    // Connected peers that presented the group's own key.
    Vorn::Set<S32> connectedWithKey;
    Vorn::Set<S32> pending;
    sonvel::GroupDescriptor descriptor;
};

// A session found on the local network, with the data it announced.
struct GroupPeerRecord
{
    sonvel::OwnedDataContainer data;
};

// The default controller of groups: creates and deletes them, asks peers in, disconnects them and
// answers add-peer requests, keeping a record per group and per discovered peer.
class GroupController : public Controller
{
public:
    GroupController() noexcept : Controller(__FILE__, __LINE__) {}
    ~GroupController() override;

    virtual EResult DiscoverSessions(ResultRelayer& relayer) noexcept = 0;
    virtual EResult CreateGroup(ResultRelayer& relayer, const char* name, const DataContainer* descriptorData,
                                bool openFlag) noexcept;
    // Failed, posting nothing, for a group without a record.
    virtual EResult AddPeer(ResultRelayer& relayer, S32 a, S32 b, S32 groupRefId) noexcept;
    virtual EResult DisconnectPeer(ResultRelayer& relayer, S32 groupRefId, S32 peer) noexcept;
    // Tells the listeners and drops the record before the engine answers.
    virtual EResult DeleteGroup(ResultRelayer& relayer, S32 groupRefId) noexcept;

    const Vorn::Map<S32, GroupRecord*>& GetGroups() const noexcept { return mGroups; }
    GroupRecord* FindGroup(S32 groupRefId) const noexcept;
    void RemoveGroup(S32 groupRefId) noexcept;
    void ClearGroups() noexcept;
    const Vorn::Map<Vorn::Vector<U8>, GroupPeerRecord*>& GetPeers() const noexcept { return mPeers; }
    GroupPeerRecord* FindPeer(const Vorn::Vector<U8>& key) const noexcept;
    void RemovePeer(const Vorn::Vector<U8>& key) noexcept;
    void ClearPeers() noexcept;

    void AddListener(GroupListener* listener) noexcept { mListeners.PushBack(listener); }
    void RemoveListener(GroupListener* listener) noexcept;

    EResult OnEvent(Event& event) noexcept override;

protected:
    EResult OnInitialize(void*) noexcept override { return EResult::Ok; }
    EResult OnRegister(IProductParamStartup* parameters) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;
    EResult OnUpdate() noexcept override { return EResult::Ok; }

    using GroupResult = sonvel::group::resultEvent::Group;
    using GroupNotification = sonvel::group::outEvent::Notification;
    virtual void OnCreateGroupSucceeded(const GroupResult& event) noexcept;
    virtual void OnCreateGroupFailed(const GroupResult&) noexcept {}
    virtual void OnRequestAddPeerSucceeded(const GroupResult&) noexcept {}
    virtual void OnRequestAddPeerFailed(const GroupResult&) noexcept {}
    virtual void OnResult(const ResultEvent&) noexcept {}
    // Refuses while there is no group, else admits into the group with the lowest id.
    virtual void OnAddPeerRequest(const GroupNotification& event) noexcept;
    virtual void OnPeerConnected(const GroupNotification& event) noexcept;
    virtual void OnPeerDiscovered(const GroupNotification& event) noexcept;
    virtual void OnPeerGone(const GroupNotification& event) noexcept;

    // Files a peer record with the data under the key unless the key has one.
    void KeepPeer(const Vorn::Vector<U8>& key, const sonvel::OwnedDataContainer& data) noexcept;
    void NotifyGroupRemoved(S32 groupRefId) noexcept { NotifyListenersRemoved(groupRefId); }
    // Registration order for an added group, the reverse for a removed one.
    void NotifyListenersAdded(S32 groupRefId) noexcept;
    void NotifyListenersRemoved(S32 groupRefId) noexcept;

private:
    Vorn::Map<S32, GroupRecord*> mGroups;
    Vorn::Map<Vorn::Vector<U8>, GroupPeerRecord*> mPeers;
    Vorn::List<GroupListener*> mListeners;
};

// The group controller that also finds sessions on the local network and keeps one peer record
// per session key.
class LanGroupController : public GroupController
{
public:
    EResult DiscoverSessions(ResultRelayer& relayer) noexcept override;
    EResult OnEvent(Event& event) noexcept override;

protected:
    EResult OnRegister(IProductParamStartup* parameters) noexcept override;
    virtual void OnDiscoveredSession(const sonvel::lan::outEvent::DiscoveredSession& event) noexcept;
};
} // namespace nimbral
