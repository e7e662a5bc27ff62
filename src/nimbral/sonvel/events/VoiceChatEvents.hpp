#pragma once

// The voice chat's requests, results and notifications about chatters.
//
// Requests are posted from the game's thread (the controllers) to the chatter manager, and answers
// and notifications come back to the game's handlers on that thread; an event built on the stack
// stays the caller's, and a queued clone belongs to the dispatcher that delivers it. The
// descriptors events carry are their own copies, made by the functions filed for their class (the
// factory's), so that a clone outlives the event it was made from.

#include "nimbral/events/Event.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"

#include "vorn/text/String.hpp"

namespace nimbral::sonvel::voicechat
{
namespace inEvent
{
// The base of the voice chat's requests.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::voicechat::inEvent::Event", nimbral::Event)
};

#define NIMBRAL_VOICE_IN_EVENT(Name)                                                                         \
    NIMBRAL_DYNAMIC_TYPE(Name, "nimbral::sonvel::voicechat::inEvent::" #Name, Event)                         \
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }

// A local chatter for one controller: its descriptor, name, capture and playback devices (empty:
// the defaults) and the handler of its notifications.
class CreateLocalChatter : public Event
{
public:
    NIMBRAL_VOICE_IN_EVENT(CreateLocalChatter)
    OwnedDataContainer descriptor;
    Vorn::String name;
    U8 controllerIndex = 0;
    Vorn::String captureDevice;
    Vorn::String playbackDevice;
    S32 eventHandler = -1;
};

class DeleteLocalChatter : public Event
{
public:
    NIMBRAL_VOICE_IN_EVENT(DeleteLocalChatter)
    U32 chatterId = U32(-1);
};

// Starts, changes or stops the counter reports: every period seconds one counter data event to the
// destination; period 0 stops them.
class EnableCounters : public Event
{
public:
    NIMBRAL_VOICE_IN_EVENT(EnableCounters)
    U32 period = 0;
    S32 destination = -1;
};

class MoveLocalChatterToSession : public Event
{
public:
    NIMBRAL_VOICE_IN_EVENT(MoveLocalChatterToSession)
    U32 chatterId = U32(-1);
    S32 sessionRefId = -1;
};

class MuteLocalMic : public Event
{
public:
    NIMBRAL_VOICE_IN_EVENT(MuteLocalMic)
    U32 chatterId = U32(-1);
    U8 mute = 1;
};

class MuteLocalSpeaker : public Event
{
public:
    NIMBRAL_VOICE_IN_EVENT(MuteLocalSpeaker)
    U32 chatterId = U32(-1);
    U8 mute = 1;
};

class MuteRelation : public Event
{
public:
    NIMBRAL_VOICE_IN_EVENT(MuteRelation)
    U32 fromChatterId = U32(-1);
    U32 toChatterId = U32(-1);
    U8 mute = 1;
};

// The handler told of chatters found (-1: none).
class SetChatterDiscoveryEventHandler : public Event
{
public:
    NIMBRAL_VOICE_IN_EVENT(SetChatterDiscoveryEventHandler)
    S32 handlerRefId = -1;
};

class SetChatterEventHandler : public Event
{
public:
    NIMBRAL_VOICE_IN_EVENT(SetChatterEventHandler)
    U32 chatterId = U32(-1);
    S32 handlerRefId = -1;
};

class SetPlaybackVolume : public Event
{
public:
    NIMBRAL_VOICE_IN_EVENT(SetPlaybackVolume)
    U8 volume = 0;
    U32 chatterId = U32(-1);
};

class SetRelationGain : public Event
{
public:
    NIMBRAL_VOICE_IN_EVENT(SetRelationGain)
    F32 gain = 1.0f;
    U32 fromChatterId = U32(-1);
    U32 toChatterId = U32(-1);
};
#undef NIMBRAL_VOICE_IN_EVENT

// One posting function per request: each builds the request from its arguments, posts it with the
// reply handler and the request id its answer carries back, and answers the posting's result
// (EngineNotCreated without an engine).
EResult PostCreateLocalChatter(const ChatterDescriptor& descriptor, const Vorn::String& name, U8 controllerIndex,
                               const Vorn::String& captureDevice, const Vorn::String& playbackDevice,
                               S32 eventHandler, S32 replyHandler, U64 requestId) noexcept;
EResult PostDeleteLocalChatter(U32 chatterId, S32 replyHandler, U64 requestId) noexcept;
// Failed without posting for a non-zero period without a destination.
EResult PostEnableCounters(U32 period, S32 destination, S32 replyHandler, U64 requestId) noexcept;
EResult PostMoveLocalChatterToSession(U32 chatterId, S32 sessionRefId, S32 replyHandler, U64 requestId) noexcept;
EResult PostMuteLocalMic(U32 chatterId, bool mute, S32 replyHandler, U64 requestId) noexcept;
EResult PostMuteLocalSpeaker(U32 chatterId, bool mute, S32 replyHandler, U64 requestId) noexcept;
EResult PostMuteRelation(U32 fromChatterId, U32 toChatterId, bool mute, S32 replyHandler, U64 requestId) noexcept;
EResult PostSetChatterDiscoveryEventHandler(S32 handlerRefId, S32 replyHandler, U64 requestId) noexcept;
EResult PostSetChatterEventHandler(U32 chatterId, S32 handlerRefId, S32 replyHandler, U64 requestId) noexcept;
EResult PostSetPlaybackVolume(U32 chatterId, U8 volume, S32 replyHandler, U64 requestId) noexcept;
EResult PostSetRelationGain(U32 fromChatterId, U32 toChatterId, F32 gain, S32 replyHandler,
                            U64 requestId) noexcept;
} // namespace inEvent

// The base of the answers to CreateLocalChatter and DeleteLocalChatter: the chatter concerned.
class ResultEvent : public nimbral::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResultEvent, "nimbral::sonvel::voicechat::ResultEvent", nimbral::ResultEvent)
    using nimbral::ResultEvent::ResultEvent;
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 chatterId = U32(-1);
};

namespace resultEvent
{
class CreateLocalChatter : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(CreateLocalChatter, "nimbral::sonvel::voicechat::resultEvent::CreateLocalChatter",
                         ResultEvent)
    using ResultEvent::ResultEvent;
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    OwnedDataContainer descriptor;
    U8 controllerIndex = 0;
};

class DeleteLocalChatter : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(DeleteLocalChatter, "nimbral::sonvel::voicechat::resultEvent::DeleteLocalChatter",
                         ResultEvent)
    using ResultEvent::ResultEvent;
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};
} // namespace resultEvent

namespace outEvent
{
// The base of the chatter notifications: the chatter each speaks of. A queued clone asks for no
// answer.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::voicechat::outEvent::Event", nimbral::Event)
    U32 chatterId = U32(-1);
};

#define NIMBRAL_VOICE_OUT_EVENT(Name)                                                                        \
    NIMBRAL_DYNAMIC_TYPE(Name, "nimbral::sonvel::voicechat::outEvent::" #Name, Event)                        \
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }

class ChatterDiscovered : public Event
{
public:
    NIMBRAL_VOICE_OUT_EVENT(ChatterDiscovered)
    OwnedDataContainer descriptor;
};

class ChatterEnterSession : public Event
{
public:
    NIMBRAL_VOICE_OUT_EVENT(ChatterEnterSession)
    S32 sessionRefId = -1;
};

class ChatterGone : public Event
{
public:
    NIMBRAL_VOICE_OUT_EVENT(ChatterGone)
    OwnedDataContainer descriptor;
};

class ChatterLeaveSession : public Event
{
public:
    NIMBRAL_VOICE_OUT_EVENT(ChatterLeaveSession)
    S32 sessionRefId = -1;
};

class ChatterReady : public Event
{
public:
    NIMBRAL_VOICE_OUT_EVENT(ChatterReady)
    OwnedDataContainer descriptor;
    U8 headsetConnected = 1;
    U8 isLocal = 1;
    U8 micMuted = 1;
    U8 speakerMuted = 1;
};

class ChatterTalking : public Event
{
public:
    NIMBRAL_VOICE_OUT_EVENT(ChatterTalking)
    U8 talking = 1;
};

class HeadsetConnected : public Event
{
public:
    NIMBRAL_VOICE_OUT_EVENT(HeadsetConnected)
    U8 connected = 1;
};

class LocalChatterMuted : public Event
{
public:
    NIMBRAL_VOICE_OUT_EVENT(LocalChatterMuted)
    U8 micMuted = 1;
    U8 speakerMuted = 1;
};

// Sent for the remote chatter (chatterId) of a relation with a local one.
class RelationMuted : public Event
{
public:
    NIMBRAL_VOICE_OUT_EVENT(RelationMuted)
    U32 localChatterId = U32(-1);
    U8 remoteToLocalMuted = 1;
    U8 localToRemoteMuted = 1;
};
#undef NIMBRAL_VOICE_OUT_EVENT
} // namespace outEvent
} // namespace nimbral::sonvel::voicechat
