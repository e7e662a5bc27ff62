#include "nimbral/controllers/DefaultVoiceChatController.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/EngineQueries.hpp"

namespace nimbral
{
namespace voiceChatOutEvents = sonvel::voicechat::outEvent;
namespace voiceChatInEvents = sonvel::voicechat::inEvent;

DefaultVoiceChatController::~DefaultVoiceChatController()
{
    ClearChatters();
}

EResult DefaultVoiceChatController::Post(ResultRelayer& relayer, Event& request) noexcept
{
    relayer.Arm(this);
    return SonvelPostEvent(request, relayer.GetRefId(), 0);
}

EResult DefaultVoiceChatController::CreateLocalChatter(ResultRelayer& relayer, U32 a, U32 b, U32 c) noexcept
{
    voiceChatInEvents::CreateLocalChatter request;
    request.words[0] = a;
    request.words[1] = b;
    request.words[2] = c;
    request.eventHandler = GetRefId();
    return Post(relayer, request);
}

EResult DefaultVoiceChatController::DeleteLocalChatter(ResultRelayer& relayer, U32 chatterId) noexcept
{
    voiceChatInEvents::DeleteLocalChatter request;
    request.chatterId = chatterId;
    return Post(relayer, request);
}

EResult DefaultVoiceChatController::MoveLocalChatterToSession(ResultRelayer& relayer, U32 chatterId,
                                                              S32 session) noexcept
{
    const ChatterRecord* record = Find(chatterId);
    if (!record || !record->ready)
        return EResult::Ok;
    voiceChatInEvents::MoveLocalChatterToSession request;
    request.chatterId = chatterId;
    request.sessionRefId = session;
    return Post(relayer, request);
}

EResult DefaultVoiceChatController::MuteLocalMic(ResultRelayer& relayer, U32 chatterId, bool mute) noexcept
{
    voiceChatInEvents::MuteLocalMic request;
    request.chatterId = chatterId;
    request.mute = mute;
    return Post(relayer, request);
}

EResult DefaultVoiceChatController::MuteLocalSpeaker(ResultRelayer& relayer, U32 chatterId,
                                                     bool mute) noexcept
{
    voiceChatInEvents::MuteLocalSpeaker request;
    request.chatterId = chatterId;
    request.mute = mute;
    return Post(relayer, request);
}

EResult DefaultVoiceChatController::MuteRelation(ResultRelayer& relayer, U32 chatterId, U32 otherChatterId,
                                                 bool mute) noexcept
{
    voiceChatInEvents::MuteRelation request;
    request.chatterId = chatterId;
    request.otherChatterId = otherChatterId;
    request.mute = mute;
    return Post(relayer, request);
}

EResult DefaultVoiceChatController::SetPlaybackVolume(ResultRelayer& relayer, U32 chatterId,
                                                      U32 volume) noexcept
{
    voiceChatInEvents::SetPlaybackVolume request;
    request.chatterId = chatterId;
    request.volume = volume;
    return Post(relayer, request);
}

EResult DefaultVoiceChatController::SetRelationGain(ResultRelayer& relayer, U32 chatterId, U32 otherChatterId,
                                                    F32 gain) noexcept
{
    voiceChatInEvents::SetRelationGain request;
    request.chatterId = chatterId;
    request.otherChatterId = otherChatterId;
    request.gain = gain;
    return Post(relayer, request);
}

void DefaultVoiceChatController::EnableEvents() noexcept
{
    voiceChatInEvents::PostEnableCounters(1, GetRefId(), GetRefId(), 0);
    voiceChatInEvents::SetChatterDiscoveryEventHandler request;
    request.handlerRefId = GetRefId();
    SonvelPostEvent(request, GetRefId(), 0);
}

EResult DefaultVoiceChatController::DisableEvents() noexcept
{
    voiceChatInEvents::PostEnableCounters(0, -1, GetRefId(), 0);
    voiceChatInEvents::SetChatterDiscoveryEventHandler request;
    const EResult result = SonvelPostEvent(request, GetRefId(), 0);
    if (result.GetCode() < 0)
        return result;
    for (auto it = mChatters.Begin(); it != mChatters.End();)
    {
        if (it->second->local)
        {
            ++it;
            continue;
        }
        DeleteObject(it->second);
        it = mChatters.Erase(it);
    }
    return result;
}

ChatterRecord* DefaultVoiceChatController::Find(U32 chatterId) const noexcept
{
    auto found = mChatters.Find(chatterId);
    return found != mChatters.End() ? found->second : nullptr;
}

const ChatterRecord* DefaultVoiceChatController::FindChatter(U32 chatterId) const noexcept
{
    return Find(chatterId);
}

const ChatterRecord* DefaultVoiceChatController::GetChatterByIndex(U32 index) const noexcept
{
    for (const auto& item : mChatters)
        if (index-- == 0)
            return item.second;
    return nullptr;
}

ChatterRecord* DefaultVoiceChatController::AddRecord(U32 chatterId,
                                                     const sonvel::ChatterDescriptor* descriptor) noexcept
{
    EraseRecord(chatterId);
    ChatterRecord* record = NewObject<ChatterRecord>();
    if (!record)
        return nullptr;
    record->chatterId = chatterId;
    if (descriptor && IsA<DefaultChatterDescriptor>(*descriptor))
        record->descriptor.AssignFrom(*descriptor);
    if (!mChatters.Insert(chatterId, record).second)
    {
        DeleteObject(record);
        return nullptr;
    }
    return record;
}

void DefaultVoiceChatController::EraseRecord(U32 chatterId) noexcept
{
    auto found = mChatters.Find(chatterId);
    if (found == mChatters.End())
        return;
    DeleteObject(found->second);
    mChatters.Erase(found);
}

void DefaultVoiceChatController::ClearChatters() noexcept
{
    for (auto& item : mChatters)
        DeleteObject(item.second);
    mChatters.Clear();
}

EResult DefaultVoiceChatController::OnCreateLocalChatterResult(
    const sonvel::voicechat::resultEvent::CreateLocalChatter& result) noexcept
{
    if (result.GetResult().GetCode() < EResult::Ok)
        return EResult::Ok;
    if (ChatterRecord* record = AddRecord(result.chatterId, result.descriptor))
    {
        record->local = 1;
        record->creationFlag = result.flag;
    }
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnDeleteLocalChatterResult(
    const sonvel::voicechat::resultEvent::DeleteLocalChatter& result) noexcept
{
    if (result.GetResult().GetCode() >= EResult::Ok)
        EraseRecord(result.chatterId);
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnResult(const ResultEvent& result) noexcept
{
    if (result.GetOperationTag() == U32(-2) && result.GetUserData() == U32(-1) &&
        result.GetResult().GetCode() < 0)
        return result.GetResult();
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterDiscovered(const ChatterEvent& event) noexcept
{
    ++mKnownCount;
    if (ChatterRecord* record = AddRecord(event.chatterId, event.descriptor))
        record->discovered = 1;
    voiceChatInEvents::SetChatterEventHandler request;
    request.chatterId = event.chatterId;
    request.handlerRefId = GetRefId();
    SonvelPostEvent(request, GetRefId(), MakeCookie(U32(-2), U32(-1)));
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterReady(const ChatterEvent& event) noexcept
{
    if (ChatterRecord* record = Find(event.chatterId))
    {
        ++mReadyCount;
        record->ready = 1;
        record->headset = event.headset;
        record->firstMute = event.firstMute;
        record->secondMute = event.secondMute;
    }
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterGone(const ChatterEvent& event) noexcept
{
    ChatterRecord* record = Find(event.chatterId);
    if (!record)
        return EResult::Ok;
    // The counts never wrap below 0: a chatter that was never counted may still go.
    if (mReadyCount)
        --mReadyCount;
    if (mKnownCount)
        --mKnownCount;
    record->ready = 0;
    if (!record->local)
        EraseRecord(event.chatterId);
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterTalking(const ChatterEvent& event) noexcept
{
    if (ChatterRecord* record = Find(event.chatterId))
        record->talking = event.talking;
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnHeadsetConnected(const ChatterEvent& event) noexcept
{
    if (ChatterRecord* record = Find(event.chatterId))
        record->headset = event.headset;
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnLocalChatterMuted(const ChatterEvent& event) noexcept
{
    if (ChatterRecord* record = Find(event.chatterId))
    {
        record->firstMute = event.firstMute;
        record->secondMute = event.secondMute;
    }
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnRelationMuted(const ChatterEvent& event) noexcept
{
    ChatterRecord* record = Find(event.chatterId);
    if (record && !record->local)
    {
        record->firstMute = event.firstMute;
        record->secondMute = event.secondMute;
    }
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterEnterSession(const ChatterEvent& event) noexcept
{
    if (ChatterRecord* record = Find(event.chatterId))
        record->sessionRefId = event.sessionRefId;
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterLeaveSession(const ChatterEvent& event) noexcept
{
    if (ChatterRecord* record = Find(event.chatterId))
        record->sessionRefId = -1;
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnEvent(Event& event) noexcept
{
    using Notification = EResult (DefaultVoiceChatController::*)(const ChatterEvent&) noexcept;
    static const struct
    {
        const DynamicType& (*type)() noexcept;
        Notification operation;
    } notifications[] = {
        {&voiceChatOutEvents::ChatterDiscovered::GetStaticType,
         &DefaultVoiceChatController::OnChatterDiscovered},
        {&voiceChatOutEvents::ChatterReady::GetStaticType, &DefaultVoiceChatController::OnChatterReady},
        {&voiceChatOutEvents::ChatterGone::GetStaticType, &DefaultVoiceChatController::OnChatterGone},
        {&voiceChatOutEvents::ChatterTalking::GetStaticType, &DefaultVoiceChatController::OnChatterTalking},
        {&voiceChatOutEvents::HeadsetConnected::GetStaticType,
         &DefaultVoiceChatController::OnHeadsetConnected},
        {&voiceChatOutEvents::LocalChatterMuted::GetStaticType,
         &DefaultVoiceChatController::OnLocalChatterMuted},
        {&voiceChatOutEvents::RelationMuted::GetStaticType, &DefaultVoiceChatController::OnRelationMuted},
        {&voiceChatOutEvents::ChatterEnterSession::GetStaticType,
         &DefaultVoiceChatController::OnChatterEnterSession},
        {&voiceChatOutEvents::ChatterLeaveSession::GetStaticType,
         &DefaultVoiceChatController::OnChatterLeaveSession},
    };
    if (IsA<sonvel::voicechat::resultEvent::CreateLocalChatter>(event))
        return OnCreateLocalChatterResult(
            static_cast<const sonvel::voicechat::resultEvent::CreateLocalChatter&>(event));
    if (IsA<sonvel::voicechat::resultEvent::DeleteLocalChatter>(event))
        return OnDeleteLocalChatterResult(
            static_cast<const sonvel::voicechat::resultEvent::DeleteLocalChatter&>(event));
    for (const auto& notification : notifications)
        if (event.GetType().Contains(notification.type()))
            return (this->*notification.operation)(static_cast<const ChatterEvent&>(event));
    if (IsA<ResultEvent>(event))
        return OnResult(static_cast<const ResultEvent&>(event));
    return EResult::NotImplemented;
}

EResult DefaultVoiceChatController::OnInitialize(void*) noexcept
{
    RegisterDefaultEngineFactoryEntry<DefaultChatterDescriptor>();
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnRegister(IProductParamStartup*) noexcept
{
    if (GetCore())
        GetCore()->AddHandler(this, __FILE__, __LINE__);
    EnableEvents();
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnShutdown() noexcept
{
    DisableEvents();
    ClearChatters();
    if (GetCore() && GetRefId() != -1)
        GetCore()->RemoveHandler(this);
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnTeardown() noexcept
{
    UnregisterFactoryEntry(GetFactoryTypeId<DefaultChatterDescriptor>());
    return EResult::Ok;
}
} // namespace nimbral
