/*
 * Turns voice chat calls into events posted to the engine, and keeps one record per chatter id up
 * to date from the events that come back. Requests go out with a ResultRelayer as the reply
 * address, so their results return through the relayer, while notifications are addressed to the
 * controller's own reference id. Both end up in OnEvent, which picks a handler by event type; the
 * handlers then add, change or erase entries in mChatters. Startup has to give the controller its
 * id before events are enabled, and shutdown switches them off before that id is given up.
 */
#include "nimbral/controllers/DefaultVoiceChatController.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"

namespace nimbral
{
namespace voiceChatOutEvents = sonvel::voicechat::outEvent;
namespace voiceChatInEvents = sonvel::voicechat::inEvent;

DefaultVoiceChatController::~DefaultVoiceChatController()
{
    // The map holds plain pointers, so its own destructor would not free the records. After
    // OnShutdown it is already empty and this does nothing.
    ClearChatters();
}

EResult DefaultVoiceChatController::Post(ResultRelayer& relayer, Event& request) noexcept
{
    // The relayer needs its target before the request leaves, because the result is sent to the
    // relayer's id and passed on from there.
    relayer.Arm(this);
    return SonvelPostEvent(request, relayer.GetRefId(), 0);
}

EResult DefaultVoiceChatController::CreateLocalChatter(ResultRelayer& relayer,
                                                       const sonvel::ChatterDescriptor& descriptor,
                                                       const Vorn::String& name, U8 controllerIndex,
                                                       const Vorn::String& devices) noexcept
{
    relayer.Arm(this);
    // The one device text serves for both the capture and the playback device. This controller's
    // id is where the new chatter's notifications go; the relayer's id gets only the result of the
    // request.
    return voiceChatInEvents::PostCreateLocalChatter(descriptor, name, controllerIndex, devices, devices,
                                                     GetRefId(), relayer.GetRefId(), 0);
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
    // Ok from here does not mean that a request is under way: the relayer stays unarmed and no
    // result will follow.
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
    request.fromChatterId = chatterId;
    request.toChatterId = otherChatterId;
    request.mute = mute;
    return Post(relayer, request);
}

EResult DefaultVoiceChatController::SetPlaybackVolume(ResultRelayer& relayer, U32 chatterId,
                                                      U32 volume) noexcept
{
    voiceChatInEvents::SetPlaybackVolume request;
    request.chatterId = chatterId;
    // The event carries the volume in 8 bits, so callers have to stay within 0 to 255; 80 goes
    // through unchanged.
    request.volume = U8(volume);
    return Post(relayer, request);
}

EResult DefaultVoiceChatController::SetRelationGain(ResultRelayer& relayer, U32 chatterId, U32 otherChatterId,
                                                    F32 gain) noexcept
{
    voiceChatInEvents::SetRelationGain request;
    request.fromChatterId = chatterId;
    request.toChatterId = otherChatterId;
    request.gain = gain;
    return Post(relayer, request);
}

void DefaultVoiceChatController::EnableEvents() noexcept
{
    // The first id is where counter reports go, the second where the answer to this request goes.
    // DisableEvents passes -1 as the first to name no receiver.
    voiceChatInEvents::PostEnableCounters(1, GetRefId(), GetRefId(), 0);
    voiceChatInEvents::SetChatterDiscoveryEventHandler request;
    request.handlerRefId = GetRefId();
    SonvelPostEvent(request, GetRefId(), 0);
}

EResult DefaultVoiceChatController::DisableEvents() noexcept
{
    voiceChatInEvents::PostEnableCounters(0, -1, GetRefId(), 0);
    // handlerRefId is left as the event type initialises it; EnableEvents is the one that fills in
    // this controller's id.
    voiceChatInEvents::SetChatterDiscoveryEventHandler request;
    const EResult result = SonvelPostEvent(request, GetRefId(), 0);
    // Leave before any record is touched: if the switch-off was refused, notifications may go on
    // and still need their records.
    if (result.GetCode() < 0)
        return result;
    // Erase returns the next entry, so the iterator is advanced by hand only for the local records
    // that stay. The record is freed first, while the iterator can still reach it.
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
    // The map stores pointers, so a const method can still hand out a record that the event
    // handlers may change. FindChatter adds the const for outside callers.
    auto found = mChatters.Find(chatterId);
    return found != mChatters.End() ? found->second : nullptr;
}

const ChatterRecord* DefaultVoiceChatController::FindChatter(U32 chatterId) const noexcept
{
    return Find(chatterId);
}

const ChatterRecord* DefaultVoiceChatController::GetChatterByIndex(U32 index) const noexcept
{
    // Counts the index down while walking the map. With ids 7 and 12 and index 1, the first entry
    // sees 1 and the second sees 0, so the record of 12 is returned. An index at or past the count
    // runs out of the loop.
    for (const auto& item : mChatters)
        if (index-- == 0)
            return item.second;
    return nullptr;
}

ChatterRecord* DefaultVoiceChatController::AddRecord(U32 chatterId, const DataContainer* descriptor) noexcept
{
    // An id that comes up again starts over with a fresh record, so pointers obtained earlier from
    // FindChatter for that id are no longer valid.
    EraseRecord(chatterId);
    ChatterRecord* record = NewObject<ChatterRecord>();
    if (!record)
        return nullptr;
    record->chatterId = chatterId;
    // A null descriptor, or one of another type, leaves the record with an empty default
    // descriptor; the record is still made.
    if (descriptor && IsA<DefaultChatterDescriptor>(*descriptor))
        record->descriptor.AssignFrom(*descriptor);
    // If the map did not take the pointer, nobody else owns the record, so it is freed here.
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
    // A failed create leaves no record behind, and the failure is not repeated in the return
    // value.
    if (result.GetResult().GetCode() < EResult::Ok)
        return EResult::Ok;
    if (ChatterRecord* record = AddRecord(result.chatterId, result.descriptor.Get()))
    {
        record->local = 1;
        // The index is taken from the result and not remembered from the request, so nothing has
        // to be kept while a create is pending.
        record->creationFlag = result.controllerIndex;
    }
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnDeleteLocalChatterResult(
    const sonvel::voicechat::resultEvent::DeleteLocalChatter& result) noexcept
{
    // After a refused delete the record stays. An id without a record is fine, as EraseRecord then
    // does nothing.
    if (result.GetResult().GetCode() >= EResult::Ok)
        EraseRecord(result.chatterId);
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnResult(const ResultEvent& result) noexcept
{
    // The pair -2 and -1 is the cookie OnChatterDiscovered posts with, so a failure there is
    // answered as a failure. One with another cookie, such as 3 and 0, is answered with Ok.
    if (result.GetOperationTag() == U32(-2) && result.GetUserData() == U32(-1) &&
        result.GetResult().GetCode() < 0)
        return result.GetResult();
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterDiscovered(const ChatterDiscovered& event) noexcept
{
    ++mKnownCount;
    // The new record keeps local at 0. That is what later marks it as remote for OnChatterGone,
    // OnRelationMuted and DisableEvents.
    if (ChatterRecord* record = AddRecord(event.chatterId, event.descriptor.Get()))
        record->discovered = 1;
    voiceChatInEvents::SetChatterEventHandler request;
    request.chatterId = event.chatterId;
    request.handlerRefId = GetRefId();
    // Ask for the chatter's own notifications once its record has been added, because the handlers
    // ignore ids they cannot find.
    SonvelPostEvent(request, GetRefId(), MakeCookie(U32(-2), U32(-1)));
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterReady(const ChatterReady& event) noexcept
{
    // An id without a record leaves the ready count alone too, so the count rises only for
    // chatters that can be looked up.
    if (ChatterRecord* record = Find(event.chatterId))
    {
        ++mReadyCount;
        record->ready = 1;
        record->headset = event.headsetConnected;
        // The two mute fields change meaning with their source: microphone and speaker here and in
        // OnLocalChatterMuted, but the two directions of a relation in OnRelationMuted.
        record->firstMute = event.micMuted;
        record->secondMute = event.speakerMuted;
    }
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterGone(const ChatterGone& event) noexcept
{
    // Example: 7 is local, 9 was discovered and both are ready, so the counts are 2 ready and 1
    // known. When 7 goes they become 1 and 0; when 9 goes, ready drops to 0 and known stays at 0.
    ChatterRecord* record = Find(event.chatterId);
    if (!record)
        return EResult::Ok;
    // The counts never wrap below 0: a chatter that was never counted may still go.
    if (mReadyCount)
        --mReadyCount;
    if (mKnownCount)
        --mKnownCount;
    // Written before the erase below, which frees the record. For a local chatter, ready 0 makes
    // MoveLocalChatterToSession stop posting until the next ready event.
    record->ready = 0;
    if (!record->local)
        EraseRecord(event.chatterId);
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterTalking(const ChatterTalking& event) noexcept
{
    if (ChatterRecord* record = Find(event.chatterId))
        record->talking = event.talking;
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnHeadsetConnected(const HeadsetConnected& event) noexcept
{
    if (ChatterRecord* record = Find(event.chatterId))
        record->headset = event.connected;
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnLocalChatterMuted(const LocalChatterMuted& event) noexcept
{
    if (ChatterRecord* record = Find(event.chatterId))
    {
        record->firstMute = event.micMuted;
        record->secondMute = event.speakerMuted;
    }
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnRelationMuted(const RelationMuted& event) noexcept
{
    ChatterRecord* record = Find(event.chatterId);
    // Local records are skipped because their mute fields hold the microphone and speaker state,
    // which a relation event must not overwrite.
    if (record && !record->local)
    {
        record->firstMute = event.remoteToLocalMuted;
        record->secondMute = event.localToRemoteMuted;
    }
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterEnterSession(const ChatterEnterSession& event) noexcept
{
    if (ChatterRecord* record = Find(event.chatterId))
        record->sessionRefId = event.sessionRefId;
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnChatterLeaveSession(const ChatterLeaveSession& event) noexcept
{
    // Back to -1, the value a new record starts with, so "left" and "never entered" look the same
    // to a reader.
    if (ChatterRecord* record = Find(event.chatterId))
        record->sessionRefId = -1;
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnEvent(Event& event) noexcept
{
    // The two specific results are tested ahead of the general ResultEvent at the end. Moving that
    // test up could send them to OnResult, and no record would be added or erased.
    if (IsA<sonvel::voicechat::resultEvent::CreateLocalChatter>(event))
        return OnCreateLocalChatterResult(
            static_cast<const sonvel::voicechat::resultEvent::CreateLocalChatter&>(event));
    if (IsA<sonvel::voicechat::resultEvent::DeleteLocalChatter>(event))
        return OnDeleteLocalChatterResult(
            static_cast<const sonvel::voicechat::resultEvent::DeleteLocalChatter&>(event));
    if (IsA<ChatterDiscovered>(event))
        return OnChatterDiscovered(static_cast<const ChatterDiscovered&>(event));
    if (IsA<ChatterReady>(event))
        return OnChatterReady(static_cast<const ChatterReady&>(event));
    if (IsA<ChatterGone>(event))
        return OnChatterGone(static_cast<const ChatterGone&>(event));
    if (IsA<ChatterTalking>(event))
        return OnChatterTalking(static_cast<const ChatterTalking&>(event));
    if (IsA<HeadsetConnected>(event))
        return OnHeadsetConnected(static_cast<const HeadsetConnected&>(event));
    if (IsA<LocalChatterMuted>(event))
        return OnLocalChatterMuted(static_cast<const LocalChatterMuted&>(event));
    if (IsA<RelationMuted>(event))
        return OnRelationMuted(static_cast<const RelationMuted&>(event));
    if (IsA<ChatterEnterSession>(event))
        return OnChatterEnterSession(static_cast<const ChatterEnterSession&>(event));
    if (IsA<ChatterLeaveSession>(event))
        return OnChatterLeaveSession(static_cast<const ChatterLeaveSession&>(event));
    if (IsA<ResultEvent>(event))
        return OnResult(static_cast<const ResultEvent&>(event));
    // An event of none of these types, such as a bare Event, is reported as not handled.
    return EResult::NotImplemented;
}

EResult DefaultVoiceChatController::OnInitialize(void*) noexcept
{
    // Registered at initialisation, ahead of the startup that enables discovery, and taken back in
    // OnTeardown.
    RegisterDefaultEngineFactoryEntry<DefaultChatterDescriptor>();
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnRegister(IProductParamStartup*) noexcept
{
    // Adding the handler comes first, because EnableEvents hands out GetRefId() as the address for
    // everything the engine sends.
    if (GetCore())
        GetCore()->AddHandler(this, __FILE__, __LINE__);
    EnableEvents();
    return EResult::Ok;
}

EResult DefaultVoiceChatController::OnShutdown() noexcept
{
    // The switch-off still needs this controller's id, so the handler is removed last.
    // ClearChatters runs whatever DisableEvents answered and also frees the local records it
    // keeps.
    DisableEvents();
    ClearChatters();
    // An id of -1 means the controller was never added to the core, so there is nothing to remove.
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
