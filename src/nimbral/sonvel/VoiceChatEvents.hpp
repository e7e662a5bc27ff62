#pragma once

// The voice engine's requests, results and notifications about chatters.
//
// Requests are posted from the game's thread (the controllers) to the engine, and answers and
// notifications come back to the game's handlers on that thread; an event built on the stack stays
// the caller's, and a queued clone belongs to the dispatcher that delivers it.

#include "nimbral/events/Event.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"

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
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// The local chatter: three words for the voice engine, capture and playback device names (empty:
// the defaults) and the handler of the chatter's notifications.
class CreateLocalChatter : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(CreateLocalChatter, "nimbral::sonvel::voicechat::inEvent::CreateLocalChatter", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 words[3] = {0, 0, 0};
    Vorn::String captureDevice;
    Vorn::String playbackDevice;
    S32 eventHandler = -1;
};

// The base of the requests about one chatter.
class ChatterRequest : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ChatterRequest, "nimbral::sonvel::voicechat::inEvent::ChatterRequest", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 chatterId = 0;
};

class DeleteLocalChatter : public ChatterRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(DeleteLocalChatter, "nimbral::sonvel::voicechat::inEvent::DeleteLocalChatter",
                         ChatterRequest)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class MoveLocalChatterToSession : public ChatterRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(MoveLocalChatterToSession,
                         "nimbral::sonvel::voicechat::inEvent::MoveLocalChatterToSession", ChatterRequest)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 sessionRefId = -1;
};

class MuteLocalMic : public ChatterRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(MuteLocalMic, "nimbral::sonvel::voicechat::inEvent::MuteLocalMic", ChatterRequest)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    bool mute = false;
};

class MuteLocalSpeaker : public ChatterRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(MuteLocalSpeaker, "nimbral::sonvel::voicechat::inEvent::MuteLocalSpeaker",
                         ChatterRequest)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    bool mute = false;
};

class MuteRelation : public ChatterRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(MuteRelation, "nimbral::sonvel::voicechat::inEvent::MuteRelation", ChatterRequest)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 otherChatterId = 0;
    bool mute = false;
};

class SetPlaybackVolume : public ChatterRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetPlaybackVolume, "nimbral::sonvel::voicechat::inEvent::SetPlaybackVolume",
                         ChatterRequest)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 volume = 0;
};

class SetRelationGain : public ChatterRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetRelationGain, "nimbral::sonvel::voicechat::inEvent::SetRelationGain",
                         ChatterRequest)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 otherChatterId = 0;
    F32 gain = 0.0f;
};

class SetChatterEventHandler : public ChatterRequest
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetChatterEventHandler,
                         "nimbral::sonvel::voicechat::inEvent::SetChatterEventHandler", ChatterRequest)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 handlerRefId = -1;
};

// The handler told of chatters found and lost (-1: none).
class SetChatterDiscoveryEventHandler : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetChatterDiscoveryEventHandler,
                         "nimbral::sonvel::voicechat::inEvent::SetChatterDiscoveryEventHandler", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 handlerRefId = -1;
};

// Starts, changes or stops the voice engine's counter reports: every period seconds one counter
// data event to the destination; period 0 stops them.
class EnableCounters : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EnableCounters, "nimbral::sonvel::voicechat::inEvent::EnableCounters", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 period = 0;
    S32 destination = -1;
};

// Builds the request, posts it with the result handler and the user value its answer carries back,
// and answers the posting's result (EngineNotCreated without an engine); Failed without posting for
// a non-zero period without a destination.
EResult PostEnableCounters(U32 period, S32 destination, S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace inEvent

namespace resultEvent
{
// The engine keeps a descriptor an event points to alive while the event is delivered.
class CreateLocalChatter : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(CreateLocalChatter, "nimbral::sonvel::voicechat::resultEvent::CreateLocalChatter",
                         ResultEvent)
    using ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 chatterId = 0;
    U8 flag = 0;
    const ChatterDescriptor* descriptor = nullptr;
};

class DeleteLocalChatter : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(DeleteLocalChatter, "nimbral::sonvel::voicechat::resultEvent::DeleteLocalChatter",
                         ResultEvent)
    using ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 chatterId = 0;
};
} // namespace resultEvent

namespace outEvent
{
// What every chatter notification carries; each kind reads the fields it concerns.
class ChatterEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ChatterEvent, "nimbral::sonvel::voicechat::outEvent::ChatterEvent", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 chatterId = 0;
    S32 sessionRefId = -1;
    U8 ready = 0;
    U8 headset = 0;
    U8 firstMute = 0;
    U8 secondMute = 0;
    U8 talking = 0;
    // Only with ChatterDiscovered; see resultEvent::CreateLocalChatter.
    const ChatterDescriptor* descriptor = nullptr;
};

#define NIMBRAL_CHATTER_EVENT(Name)                                                                          \
    class Name : public ChatterEvent                                                                         \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Name, "nimbral::sonvel::voicechat::outEvent::" #Name, ChatterEvent)             \
        Event* Clone() const noexcept override { return CloneAs(*this); }                                    \
    };

NIMBRAL_CHATTER_EVENT(ChatterDiscovered)
NIMBRAL_CHATTER_EVENT(ChatterReady)
NIMBRAL_CHATTER_EVENT(ChatterGone)
NIMBRAL_CHATTER_EVENT(ChatterTalking)
NIMBRAL_CHATTER_EVENT(HeadsetConnected)
NIMBRAL_CHATTER_EVENT(LocalChatterMuted)
NIMBRAL_CHATTER_EVENT(RelationMuted)
NIMBRAL_CHATTER_EVENT(ChatterEnterSession)
NIMBRAL_CHATTER_EVENT(ChatterLeaveSession)
#undef NIMBRAL_CHATTER_EVENT
} // namespace outEvent
} // namespace nimbral::sonvel::voicechat
