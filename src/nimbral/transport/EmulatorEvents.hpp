#pragma once

// The network emulator's settings and its statistics report.
//
// Requests are posted from the game's thread (the controllers) to the engine, and answers and
// notifications come back to the game's handlers on that thread; an event built on the stack stays
// the caller's, and a queued clone belongs to the dispatcher that delivers it. The emulator takes
// them on the network thread.

#include "nimbral/events/Event.hpp"

namespace nimbral::sonvel::emulator
{
namespace inEvent
{
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::emulator::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// Puts the emulator in front of the main socket (or takes it away); the peer manager keeps the
// value and sends the statistics report to it when it names a handler.
class Enable : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Enable, "nimbral::sonvel::emulator::inEvent::Enable", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    bool enable = true;
    S32 enableValue = -1;
};

// One of the three built-in presets (0 to 2).
class ApplyEmulatorPreset : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ApplyEmulatorPreset, "nimbral::sonvel::emulator::inEvent::ApplyEmulatorPreset",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 presetIndex = 0;
};

class DropSendPacket : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(DropSendPacket, "nimbral::sonvel::emulator::inEvent::DropSendPacket", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    F32 probability = 0.0f;
};

class DuplicateSendPacket : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(DuplicateSendPacket, "nimbral::sonvel::emulator::inEvent::DuplicateSendPacket",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    F32 probability = 0.0f;
    U32 minCount = 0;
    U32 maxCount = 0;
};

class ReorderSendPacket : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ReorderSendPacket, "nimbral::sonvel::emulator::inEvent::ReorderSendPacket", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    F32 probability = 0.0f;
    U32 minDelay = 0;
    U32 maxDelay = 0;
    bool dropOldestWhenFull = true;
};

class DelaySendPacket : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(DelaySendPacket, "nimbral::sonvel::emulator::inEvent::DelaySendPacket", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    F32 probability = 0.0f;
    U32 minDelay = 0;
    U32 maxDelay = 0;
    bool dropOldestWhenFull = false;
};

// Bits per second; 0 for no limit.
class UploadBandwidth : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(UploadBandwidth, "nimbral::sonvel::emulator::inEvent::UploadBandwidth", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 bitsPerSecond = 0;
};

// Applied to received datagrams.
class CorruptReceivedPacket : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(CorruptReceivedPacket, "nimbral::sonvel::emulator::inEvent::CorruptReceivedPacket",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    F32 probability = 0.0f;
};

// Entry functions: each builds its request with the given settings and posts it with the result
// handler and the user value its answer carries back; Failed without an engine.
EResult PostEnable(bool enable, S32 enableValue, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostApplyEmulatorPreset(S32 presetIndex, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostDropSendPacket(F32 probability, S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostDuplicateSendPacket(F32 probability, U32 minCount, U32 maxCount, S32 resultHandlerRefId,
                                U64 userValue) noexcept;
EResult PostReorderSendPacket(F32 probability, U32 minDelay, U32 maxDelay, bool dropOldestWhenFull,
                              S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostDelaySendPacket(F32 probability, U32 minDelay, U32 maxDelay, bool dropOldestWhenFull,
                            S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostUploadBandwidth(U32 bitsPerSecond, S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace inEvent

namespace outEvent
{
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::emulator::outEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// Dropped packets, packets in the delay buffer, in the reorder buffer, duplicated, sent and received
// packets, sent and received bytes, and the milliseconds since the previous report.
class Stats : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Stats, "nimbral::sonvel::emulator::outEvent::Stats", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 values[9] = {};
};
} // namespace outEvent
} // namespace nimbral::sonvel::emulator
