#include "nimbral/transport/EmulatorEvents.hpp"

#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral::sonvel::emulator::inEvent
{
namespace
{
// The reorder and delay requests share their four settings.
template <class T>
EResult PostHoldBack(F32 probability, U32 minDelay, U32 maxDelay, bool dropOldestWhenFull,
                     S32 resultHandlerRefId, U64 userValue) noexcept
{
    T request;
    request.probability = probability;
    request.minDelay = minDelay;
    request.maxDelay = maxDelay;
    request.dropOldestWhenFull = dropOldestWhenFull;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace

EResult PostEnable(bool enable, S32 enableValue, S32 resultHandlerRefId, U64 userValue) noexcept
{
    Enable request;
    request.enable = enable;
    request.enableValue = enableValue;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostApplyEmulatorPreset(S32 presetIndex, S32 resultHandlerRefId, U64 userValue) noexcept
{
    ApplyEmulatorPreset request;
    request.presetIndex = presetIndex;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostDropSendPacket(F32 probability, S32 resultHandlerRefId, U64 userValue) noexcept
{
    DropSendPacket request;
    request.probability = probability;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostDuplicateSendPacket(F32 probability, U32 minCount, U32 maxCount, S32 resultHandlerRefId,
                                U64 userValue) noexcept
{
    DuplicateSendPacket request;
    request.probability = probability;
    request.minCount = minCount;
    request.maxCount = maxCount;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostReorderSendPacket(F32 probability, U32 minDelay, U32 maxDelay, bool dropOldestWhenFull,
                              S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostHoldBack<ReorderSendPacket>(probability, minDelay, maxDelay, dropOldestWhenFull,
                                           resultHandlerRefId, userValue);
}

EResult PostDelaySendPacket(F32 probability, U32 minDelay, U32 maxDelay, bool dropOldestWhenFull,
                            S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostHoldBack<DelaySendPacket>(probability, minDelay, maxDelay, dropOldestWhenFull,
                                         resultHandlerRefId, userValue);
}

EResult PostUploadBandwidth(U32 bitsPerSecond, S32 resultHandlerRefId, U64 userValue) noexcept
{
    UploadBandwidth request;
    request.bitsPerSecond = bitsPerSecond;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::emulator::inEvent
