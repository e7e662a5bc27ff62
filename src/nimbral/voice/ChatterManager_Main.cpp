#include "nimbral/voice/ChatterManager_Main.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/sonvel/VoiceChatEvents.hpp"

namespace nimbral::sonvel::voice
{
namespace in = voicechat::inEvent;

ChatterManager_Main::ChatterManager_Main(LogContext* log, const MillisecondClock& clock,
                                         ChatterEventSink& posts) noexcept
    : mLog(log), mPosts(posts), mEngine(log, clock), mTable(log, mEngine, *this)
{
}

ChatterManager_Main::~ChatterManager_Main()
{
    OnShutdown();
}

EResult ChatterManager_Main::OnInit() noexcept
{
    return mEngine.Initialize(this);
}

EResult ChatterManager_Main::OnStartup(bool voiceEnabled) noexcept
{
    mVoiceEnabled = voiceEnabled;
    mRunning = true;
    return voiceEnabled ? mEngine.Startup() : EResult(EResult::Ok);
}

EResult ChatterManager_Main::OnShutdown() noexcept
{
    mTable.Shutdown();
    if (mVoiceEnabled)
        mEngine.Shutdown();
    mChatterEventLock.Lock();
    mRunning = false;
    mChatterEvents.Clear();
    mChatterEventLock.Unlock();
    mPendingCreations.Clear();
    mPendingDeletions.Clear();
    return EResult::Ok;
}

void ChatterManager_Main::OnFree() noexcept
{
    mEngine.Deinitialize();
}

void ChatterManager_Main::PostChatterEvent(const VoiceChatterEvent& event) noexcept
{
    mChatterEventLock.Lock();
    if (mRunning)
        mChatterEvents.PushBack(event);
    mChatterEventLock.Unlock();
}

Chatter* ChatterManager_Main::FindLocal(U32 chatterRefId) const noexcept
{
    Chatter* chatter = mTable.FindChatter(chatterRefId);
    return chatter && chatter->IsLocal() ? chatter : nullptr;
}

EResult ChatterManager_Main::OnCreateLocalChatter(const in::CreateLocalChatter& request) noexcept
{
    U32 locals = 0;
    for (const auto& item : mTable.GetChatters())
        locals += item.second->IsLocal();
    if (locals >= mEngine.GetMaxLocalChatters())
        return EResult::Failed;
    const DataContainer* descriptor = request.descriptor.Get();
    if (!descriptor || !IsA<ChatterDescriptor>(*descriptor))
        return EResult::Failed;
    U32 id = 0;
    const EResult created = mTable.CreateLocalChatter(
        id, static_cast<const ChatterDescriptor&>(*descriptor), request.name, request.controllerIndex,
        request.captureDevice, request.playbackDevice, request.eventHandler);
    if (created.GetCode() < EResult::Ok)
        return created;
    mPendingCreations.EraseKey(id);
    mPendingCreations.Insert(id, ReplyAddress{request.GetReplyTo(), request.GetCookie()});
    return EResult::OkAsync;
}

EResult ChatterManager_Main::OnDeleteLocalChatter(const in::DeleteLocalChatter& request) noexcept
{
    const EResult deleted = mTable.DeleteLocalChatter(request.chatterId);
    if (deleted.GetCode() < EResult::Ok)
        return deleted;
    mPendingDeletions.EraseKey(request.chatterId);
    mPendingDeletions.Insert(request.chatterId, ReplyAddress{request.GetReplyTo(), request.GetCookie()});
    return EResult::OkAsync;
}

EResult ChatterManager_Main::NetInvoke(Event& event) noexcept
{
    if (IsA<in::CreateLocalChatter>(event))
        return OnCreateLocalChatter(static_cast<const in::CreateLocalChatter&>(event));
    if (IsA<in::DeleteLocalChatter>(event))
        return OnDeleteLocalChatter(static_cast<const in::DeleteLocalChatter&>(event));
    if (IsA<in::MoveLocalChatterToSession>(event))
    {
        const auto& move = static_cast<const in::MoveLocalChatterToSession&>(event);
        Chatter* chatter = FindLocal(move.chatterId);
        if (!chatter)
            return EResult::Failed;
        return chatter->SetActiveSession(move.sessionRefId != 0 ? mTable.GetSessionGUID(move.sessionRefId)
                                                                : Vorn::String());
    }
    if (IsA<in::MuteLocalSpeaker>(event))
    {
        const auto& mute = static_cast<const in::MuteLocalSpeaker&>(event);
        Chatter* chatter = FindLocal(mute.chatterId);
        return chatter ? chatter->MuteLocalSpeaker(mute.mute) : EResult(EResult::Failed);
    }
    if (IsA<in::MuteLocalMic>(event))
    {
        const auto& mute = static_cast<const in::MuteLocalMic&>(event);
        Chatter* chatter = FindLocal(mute.chatterId);
        return chatter ? chatter->MuteLocalMic(mute.mute) : EResult(EResult::Failed);
    }
    if (IsA<in::MuteRelation>(event))
    {
        const auto& mute = static_cast<const in::MuteRelation&>(event);
        Chatter* from = mTable.FindChatter(mute.fromChatterId);
        Chatter* to = mTable.FindChatter(mute.toChatterId);
        if (U16(mute.fromChatterId) == U16(mute.toChatterId) || !from || !to || !to->IsReadySent())
            return EResult::Failed;
        return from->MuteRelation(*to, mute.mute);
    }
    if (IsA<in::SetChatterEventHandler>(event))
    {
        const auto& handler = static_cast<const in::SetChatterEventHandler&>(event);
        if (Chatter* chatter = mTable.FindChatter(handler.chatterId))
            chatter->SetEventHandler(handler.handlerRefId);
        return EResult::Ok;
    }
    if (IsA<in::SetChatterDiscoveryEventHandler>(event))
    {
        mTable.SetDiscoveryHandler(static_cast<const in::SetChatterDiscoveryEventHandler&>(event).handlerRefId);
        mTable.AnnounceRemoteChatters();
        return EResult::Ok;
    }
    if (IsA<in::SetPlaybackVolume>(event) || IsA<in::EnableCounters>(event))
    {
        mEngine.DispatchEvent(event);
        return EResult::Ok;
    }
    if (IsA<in::SetRelationGain>(event))
    {
        const auto& gain = static_cast<const in::SetRelationGain&>(event);
        Chatter* from = mTable.FindChatter(gain.fromChatterId);
        Chatter* to = mTable.FindChatter(gain.toChatterId);
        if (!from || !to)
            return EResult::Failed;
        const EResult result = from->SetRelationGain(*to, gain.gain);
        mEngine.DispatchEvent(event);
        return result;
    }
    if (IsA<ResultEvent>(event))
        return EResult::Ok;
    WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                 [](Vorn::String& line) { line << "ChatterManager_Main::NetInvoke - Not Implemented "; });
    return EResult::NotImplemented;
}

EResult ChatterManager_Main::SessionCreated(const VoiceSessionRecord& session) noexcept
{
    mTable.AddSession(session);
    return EResult::Ok;
}

EResult ChatterManager_Main::Leave(S32 sessionRefId) noexcept
{
    mTable.RemoveSession(sessionRefId);
    mEngine.UnregisterVoicePacketHandler(sessionRefId);
    return EResult::Ok;
}

void ChatterManager_Main::ApplyChatterEvent(const VoiceChatterEvent& event) noexcept
{
    Chatter* chatter = mTable.FindChatter(U32(event.chatterRefId));
    switch (event.type)
    {
    case VoiceChatterEvent::HEADSET_CONNECTED:
        if (chatter)
            chatter->SetHeadsetConnected(event.value != 0);
        break;
    case VoiceChatterEvent::IS_TALKING:
        if (chatter)
            chatter->SetTalking(event.value != 0);
        break;
    case VoiceChatterEvent::HARDWARE_MIC_MUTE:
        if (chatter)
            chatter->MuteLocalMic(event.value != 0);
        break;
    case VoiceChatterEvent::ADD_CHATTER_RESULT:
    {
        const U32 id = U32(event.chatterRefId);
        auto pending = mPendingCreations.Find(id);
        if (!chatter)
        {
            WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO, [id](Vorn::String& line)
                         {
                             line << "ChatterManager_Main::OnUpdate  ChatterEventType(voice::internal::AddChatterResult) "
                                     "Could not find chatter: "
                                  << id;
                         });
            if (pending != mPendingCreations.End())
                mPendingCreations.Erase(pending);
            break;
        }
        if (pending != mPendingCreations.End())
        {
            voicechat::resultEvent::CreateLocalChatter result(EResult(event.value), pending->second.requestId);
            result.chatterId = id;
            result.controllerIndex = chatter->GetControllerIndex();
            result.descriptor.SetCopyOf(chatter->GetDescriptor());
            const S32 handler = pending->second.handler;
            mPendingCreations.Erase(pending);
            mPosts.PostChatterOutEvent(handler, result);
        }
        if (event.value > 0)
            mTable.ChatterAddedToEngine(*chatter);
        else if (event.value < 0 && chatter->IsLocal())
            mTable.DeleteLocalChatter(id);
        break;
    }
    case VoiceChatterEvent::DELETE_CHATTER_RESULT:
    {
        auto pending = mPendingDeletions.Find(U32(event.chatterRefId));
        if (pending == mPendingDeletions.End())
            break;
        voicechat::resultEvent::DeleteLocalChatter result(EResult(event.value), pending->second.requestId);
        result.chatterId = U32(event.chatterRefId);
        const S32 handler = pending->second.handler;
        mPendingDeletions.Erase(pending);
        mPosts.PostChatterOutEvent(handler, result);
        break;
    }
    default:
        break;
    }
}

EResult ChatterManager_Main::OnUpdate() noexcept
{
    mChatterEventLock.Lock();
    Vorn::Vector<VoiceChatterEvent> events;
    events.Swap(mChatterEvents);
    mChatterEventLock.Unlock();
    for (const VoiceChatterEvent& event : events)
        ApplyChatterEvent(event);
    return EResult::Ok;
}
} // namespace nimbral::sonvel::voice
