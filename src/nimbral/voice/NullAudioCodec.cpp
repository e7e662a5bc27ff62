#include "nimbral/voice/NullAudioCodec.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"

namespace nimbral::sonvel::voice
{
namespace
{
constexpr U32 kNullFrameBytes = kCodecConfig.frameBytes;

void LogNullCodec(LogContext* log, const char* text) noexcept
{
    WriteLogLine(log, LogChannel(LOG_VOICE), LOG_TRACE, [text](Vorn::String& line) { line << text; });
}
} // namespace

EResult NullAudioEncode::Init(LogContext* log, const AudioCodecInitParam&) noexcept
{
    mLog = log;
    LogNullCodec(mLog, "NullAudioEncode::Init()");
    return EResult(EResult::Ok);
}

EResult NullAudioEncode::Free() noexcept
{
    LogNullCodec(mLog, "NullAudioEncode::Free()");
    mLog = nullptr;
    return EResult(EResult::Ok);
}

bool NullAudioEncode::Encode(const S16* samples, U32 count) noexcept
{
    if (samples == nullptr)
        return true;
    const U64 bytes = U64(count) * mBytesPerSample / kNullFrameBytes * kNullFrameBytes;
    const U8* raw = reinterpret_cast<const U8*>(samples);
    const U8 length = U8(kNullFrameBytes);
    for (U64 offset = 0; offset < bytes; offset += kNullFrameBytes)
    {
        // The length byte goes in while there is room for it; the chunk as far as it fits.
        if (mQueue.Write(&length, 1) == 1)
            mQueue.Write(raw + offset, kNullFrameBytes);
    }
    return true;
}

U32 NullAudioEncode::GetFrame(U8* destination, U32 capacity) noexcept
{
    return TakeFrame(destination, capacity);
}

EResult NullAudioDecode::Init(LogContext* log, const AudioCodecInitParam&) noexcept
{
    mLog = log;
    LogNullCodec(mLog, "NullAudioDecode::Init()");
    return EResult(EResult::Ok);
}

EResult NullAudioDecode::Free() noexcept
{
    LogNullCodec(mLog, "NullAudioDecode::Free()");
    mLog = nullptr;
    return EResult(EResult::Ok);
}

bool NullAudioDecode::ReceiveFrame(const U8* data, U32 length) noexcept
{
    const bool first = ReceiveIntoReorderBuffer(mBuffer, data, length);
    if (!first)
        ++mFailedFrames;
    return first;
}

U32 NullAudioDecode::Decode(S16* output, U32 capacity) noexcept
{
    // A frame is written straight into the output: it must have room for a whole one.
    if (output == nullptr || mBytesPerSample == 0 || U64(capacity) * mBytesPerSample < kNullFrameBytes)
        return 0;
    if (mBuffer.GetAvailable() == 0)
        return 0;
    if (mBuffer.Get(reinterpret_cast<U8*>(output), kNullFrameBytes) != kNullFrameBytes)
    {
        ++mFailedFrames;
        mBuffer.Reset();
        return 0;
    }
    return kNullFrameBytes / mBytesPerSample;
}
} // namespace nimbral::sonvel::voice
