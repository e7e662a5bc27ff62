/*
 * Turns the arguments of voice chat calls into request events on the stack and hands each to
 * SonvelPostEvent with its reply handler and request id. Nothing here waits for the outcome: the
 * returned EResult speaks of the posting, and the answer comes later to the reply handler with the
 * same id. Only the counter request checks its arguments first; ids, volumes and gains go on as
 * given.
 */
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"

#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral::sonvel::voicechat::inEvent
{
EResult PostCreateLocalChatter(const ChatterDescriptor& descriptor, const Vorn::String& name, U8 controllerIndex,
                               const Vorn::String& captureDevice, const Vorn::String& playbackDevice,
                               S32 eventHandler, S32 replyHandler, U64 requestId) noexcept
{
    CreateLocalChatter request;
    // A descriptor of a class no factory makes travels as none; the manager refuses it.
    request.descriptor.SetCopy(descriptor);
    request.name = name;
    request.controllerIndex = controllerIndex;
    request.captureDevice = captureDevice;
    request.playbackDevice = playbackDevice;
    // Receives the chatter's later notifications; replyHandler below gets only the answer to this
    // request, so the two may differ.
    request.eventHandler = eventHandler;
    return SonvelPostEvent(request, replyHandler, requestId);
}

EResult PostDeleteLocalChatter(U32 chatterId, S32 replyHandler, U64 requestId) noexcept
{
    DeleteLocalChatter request;
    request.chatterId = chatterId;
    return SonvelPostEvent(request, replyHandler, requestId);
}

EResult PostEnableCounters(U32 period, S32 destination, S32 replyHandler, U64 requestId) noexcept
{
    // Period 5 with destination -1 fails here, and since nothing was posted no answer event
    // follows. Period 0 with destination -1 passes, because stopping the reports needs no
    // receiver.
    if (period != 0 && destination == -1)
        return EResult::Failed;
    EnableCounters request;
    request.period = period;
    request.destination = destination;
    return SonvelPostEvent(request, replyHandler, requestId);
}

EResult PostMoveLocalChatterToSession(U32 chatterId, S32 sessionRefId, S32 replyHandler, U64 requestId) noexcept
{
    MoveLocalChatterToSession request;
    request.chatterId = chatterId;
    request.sessionRefId = sessionRefId;
    return SonvelPostEvent(request, replyHandler, requestId);
}

EResult PostMuteLocalMic(U32 chatterId, bool mute, S32 replyHandler, U64 requestId) noexcept
{
    MuteLocalMic request;
    request.chatterId = chatterId;
    // The event keeps the flag as a U8, so true travels as 1 and false as 0.
    request.mute = mute;
    return SonvelPostEvent(request, replyHandler, requestId);
}

EResult PostMuteLocalSpeaker(U32 chatterId, bool mute, S32 replyHandler, U64 requestId) noexcept
{
    MuteLocalSpeaker request;
    request.chatterId = chatterId;
    request.mute = mute;
    return SonvelPostEvent(request, replyHandler, requestId);
}

EResult PostMuteRelation(U32 fromChatterId, U32 toChatterId, bool mute, S32 replyHandler, U64 requestId) noexcept
{
    MuteRelation request;
    // The order of the two ids gives the direction, so swapping them would address the opposite
    // one.
    request.fromChatterId = fromChatterId;
    request.toChatterId = toChatterId;
    request.mute = mute;
    return SonvelPostEvent(request, replyHandler, requestId);
}

EResult PostSetChatterDiscoveryEventHandler(S32 handlerRefId, S32 replyHandler, U64 requestId) noexcept
{
    SetChatterDiscoveryEventHandler request;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, replyHandler, requestId);
}

EResult PostSetChatterEventHandler(U32 chatterId, S32 handlerRefId, S32 replyHandler, U64 requestId) noexcept
{
    SetChatterEventHandler request;
    request.chatterId = chatterId;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, replyHandler, requestId);
}

EResult PostSetPlaybackVolume(U32 chatterId, U8 volume, S32 replyHandler, U64 requestId) noexcept
{
    SetPlaybackVolume request;
    request.chatterId = chatterId;
    // No scaling or limit is applied; the whole U8 range from 0 to 255 can be posted.
    request.volume = volume;
    return SonvelPostEvent(request, replyHandler, requestId);
}

EResult PostSetRelationGain(U32 fromChatterId, U32 toChatterId, F32 gain, S32 replyHandler,
                            U64 requestId) noexcept
{
    SetRelationGain request;
    request.fromChatterId = fromChatterId;
    request.toChatterId = toChatterId;
    // Replaces the request's initial 1.0 with the caller's value, unclamped.
    request.gain = gain;
    return SonvelPostEvent(request, replyHandler, requestId);
}
} // namespace nimbral::sonvel::voicechat::inEvent
