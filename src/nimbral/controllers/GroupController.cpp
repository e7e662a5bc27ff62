#include "nimbral/controllers/GroupController.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"

namespace nimbral
{
namespace
{
constexpr U32 GROUP_TAG_NONE = U32(-2);
constexpr U32 GROUP_NO_USER_DATA = U32(-1);
} // namespace

GroupController::~GroupController()
{
    ClearGroups();
    ClearPeers();
}

EResult GroupController::CreateGroup(ResultRelayer& relayer, const char* name,
                                     const DataContainer* descriptorData, bool openFlag) noexcept
{
    relayer.Arm(this);
    sonvel::GroupDescriptor descriptor;
    descriptor.name.Set(name);
    descriptor.firstFlag.Set(true);
    if (descriptorData && !descriptor.data.SetCopy(*descriptorData))
        return EResult::Failed;
    descriptor.secondFlag.Set(openFlag);
    return sonvel::group::inEvent::PostCreate(descriptor, GetRefId(), relayer.GetRefId(), 0);
}

EResult GroupController::AddPeer(ResultRelayer& relayer, S32 a, S32 b, S32 groupRefId) noexcept
{
    relayer.Arm(this);
    if (!FindGroup(groupRefId))
        return EResult::Failed;
    return sonvel::group::inEvent::PostRequestAddPeerByIds(
        groupRefId, a, b, GetFactoryTypeId<sonvel::GroupJoinAttachment>(), relayer.GetRefId(), 0);
}

EResult GroupController::DisconnectPeer(ResultRelayer& relayer, S32 groupRefId, S32 peer) noexcept
{
    relayer.Arm(this);
    return sonvel::group::inEvent::PostDisconnectPeer(groupRefId, peer, "Leave", NameId(), relayer.GetRefId(),
                                                      0);
}

EResult GroupController::DeleteGroup(ResultRelayer& relayer, S32 groupRefId) noexcept
{
    NotifyGroupRemoved(groupRefId);
    RemoveGroup(groupRefId);
    relayer.Arm(this);
    return sonvel::group::inEvent::PostDelete(groupRefId, "Delete", NameId(), relayer.GetRefId(), 0);
}

GroupRecord* GroupController::FindGroup(S32 groupRefId) const noexcept
{
    auto found = mGroups.Find(groupRefId);
    return found != mGroups.End() ? found->second : nullptr;
}

void GroupController::RemoveGroup(S32 groupRefId) noexcept
{
    auto found = mGroups.Find(groupRefId);
    if (found == mGroups.End())
        return;
    DeleteObject(found->second);
    mGroups.Erase(found);
}

void GroupController::ClearGroups() noexcept
{
    for (const auto& entry : mGroups)
        DeleteObject(entry.second);
    mGroups.Clear();
}

GroupPeerRecord* GroupController::FindPeer(const Vorn::Vector<U8>& key) const noexcept
{
    auto found = mPeers.Find(key);
    return found != mPeers.End() ? found->second : nullptr;
}

void GroupController::RemovePeer(const Vorn::Vector<U8>& key) noexcept
{
    auto found = mPeers.Find(key);
    if (found == mPeers.End())
        return;
    DeleteObject(found->second);
    mPeers.Erase(found);
}

void GroupController::ClearPeers() noexcept
{
    for (const auto& entry : mPeers)
        DeleteObject(entry.second);
    mPeers.Clear();
}

void GroupController::KeepPeer(const Vorn::Vector<U8>& key, const sonvel::OwnedDataContainer& data) noexcept
{
    if (FindPeer(key))
        return;
    auto* record = NewObject<GroupPeerRecord>();
    if (!record)
        return;
    record->data = data;
    if (!mPeers.Insert(key, record).second)
        DeleteObject(record);
}

void GroupController::RemoveListener(GroupListener* listener) noexcept
{
    auto found = mListeners.Find(mListeners.Begin(), mListeners.End(), listener);
    if (found != mListeners.End())
        mListeners.Erase(found);
}

void GroupController::NotifyListenersAdded(S32 groupRefId) noexcept
{
    for (GroupListener* listener : mListeners)
        listener->OnGroupAdded(groupRefId);
}

void GroupController::NotifyListenersRemoved(S32 groupRefId) noexcept
{
    if (mListeners.IsEmpty())
        return;
    auto it = mListeners.End();
    do
    {
        --it;
        (*it)->OnGroupRemoved(groupRefId);
    } while (it != mListeners.Begin());
}

EResult GroupController::OnRegister(IProductParamStartup*) noexcept
{
    if (GetCore())
        GetCore()->AddHandler(this, __FILE__, __LINE__);
    sonvel::group::inEvent::PostSetAddPeerRequestHandler(GetRefId(), GetRefId(), 0);
    return EResult::Ok;
}

EResult GroupController::OnShutdown() noexcept
{
    if (GetCore() && GetRefId() != -1)
        GetCore()->RemoveHandler(this);
    ClearGroups();
    ClearPeers();
    return EResult::Ok;
}

EResult GroupController::OnTeardown() noexcept
{
    ClearGroups();
    ClearPeers();
    return EResult::Ok;
}

EResult GroupController::OnEvent(Event& event) noexcept
{
    namespace result = sonvel::group::resultEvent;
    namespace out = sonvel::group::outEvent;
    if (IsA<result::Create>(event))
    {
        const auto& answer = static_cast<const GroupResult&>(event);
        Succeeded(answer) ? OnCreateGroupSucceeded(answer) : OnCreateGroupFailed(answer);
    }
    else if (IsA<result::RequestAddPeer>(event))
    {
        const auto& answer = static_cast<const GroupResult&>(event);
        Succeeded(answer) ? OnRequestAddPeerSucceeded(answer) : OnRequestAddPeerFailed(answer);
    }
    else if (IsA<ResultEvent>(event))
        OnResult(static_cast<const ResultEvent&>(event));
    else if (IsA<out::AddPeerRequest>(event))
        OnAddPeerRequest(static_cast<const GroupNotification&>(event));
    else if (IsA<out::PeerConnected>(event))
        OnPeerConnected(static_cast<const GroupNotification&>(event));
    else if (IsA<out::PeerDiscovered>(event))
        OnPeerDiscovered(static_cast<const GroupNotification&>(event));
    else if (IsA<out::PeerGone>(event))
        OnPeerGone(static_cast<const GroupNotification&>(event));
    return EResult::Ok;
}

void GroupController::OnCreateGroupSucceeded(const GroupResult& event) noexcept
{
    auto* record = NewObject<GroupRecord>();
    if (!record)
        return;
    record->groupRefId = event.sessionRefId;
    record->descriptor = event.descriptor;
    record->key = sonvel::MakeGroupKey(event.descriptor.name.Get().CStr());
    // A second answer for the same id replaces the record it had.
    RemoveGroup(event.sessionRefId);
    if (!mGroups.Insert(event.sessionRefId, record).second)
    {
        DeleteObject(record);
        return;
    }
    NotifyListenersAdded(event.sessionRefId);
}

void GroupController::OnAddPeerRequest(const GroupNotification& event) noexcept
{
    if (mGroups.IsEmpty())
    {
        sonvel::group::inEvent::PostRefuseAddPeerRequest(U16(event.requestId), "No Group created", NameId(),
                                                         GetRefId(),
                                                         MakeCookie(GROUP_TAG_NONE, GROUP_NO_USER_DATA));
        return;
    }
    sonvel::group::inEvent::PostAcceptAddPeerRequest(mGroups.Begin()->first, U16(event.requestId), GetRefId(),
                                                     MakeCookie(GROUP_TAG_NONE, GROUP_NO_USER_DATA));
}

void GroupController::OnPeerConnected(const GroupNotification& event) noexcept
{
    GroupRecord* record = FindGroup(event.sessionRefId);
    if (!record)
        return;
    record->connected.Insert(event.peerId);
    if (event.peerKey == record->key)
        record->connectedWithKey.Insert(event.peerId);
}

void GroupController::OnPeerDiscovered(const GroupNotification& event) noexcept
{
    if (GroupRecord* record = FindGroup(event.sessionRefId))
        record->pending.EraseKey(event.peerId);
}

void GroupController::OnPeerGone(const GroupNotification& event) noexcept
{
    if (GroupRecord* record = FindGroup(event.sessionRefId))
    {
        record->connected.EraseKey(event.peerId);
        record->connectedWithKey.EraseKey(event.peerId);
    }
}

EResult LanGroupController::DiscoverSessions(ResultRelayer& relayer) noexcept
{
    ClearPeers();
    relayer.Arm(this);
    sonvel::lan::inEvent::RequestLanDiscovery(0, relayer.GetRefId(), 0);
    return EResult::Ok;
}

EResult LanGroupController::OnRegister(IProductParamStartup* parameters) noexcept
{
    GroupController::OnRegister(parameters);
    sonvel::lan::inEvent::SetLanDiscoveryHandler(GetRefId(), GetRefId(), 0);
    return EResult::Ok;
}

EResult LanGroupController::OnEvent(Event& event) noexcept
{
    if (IsA<sonvel::lan::outEvent::DiscoveredSession>(event))
    {
        OnDiscoveredSession(static_cast<const sonvel::lan::outEvent::DiscoveredSession&>(event));
        return EResult::Ok;
    }
    return GroupController::OnEvent(event);
}

void LanGroupController::OnDiscoveredSession(const sonvel::lan::outEvent::DiscoveredSession& event) noexcept
{
    KeepPeer(event.sessionKey, event.data);
}
} // namespace nimbral
