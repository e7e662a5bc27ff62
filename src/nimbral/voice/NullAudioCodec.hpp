#pragma once

// The pass-through codec pair of the test devices: raw samples cut into 20-byte frames, moved in
// the same framing and order as Speex frames.

#include "nimbral/voice/AudioCodec.hpp"

namespace nimbral::sonvel::voice
{
class NullAudioEncode : public QueuedFrameEncode
{
public:
    explicit NullAudioEncode(U32 bytesPerSample = 2) noexcept : mBytesPerSample(bytesPerSample) {}

    EResult Init(LogContext* log, const AudioCodecInitParam& param) noexcept override;
    EResult Free() noexcept override;
    bool Encode(const S16* samples, U32 count) noexcept override;
    U32 GetFrame(U8* destination, U32 capacity) noexcept override;

private:
    U32 mBytesPerSample;
    LogContext* mLog = nullptr;
};

class NullAudioDecode : public AudioDecode
{
public:
    explicit NullAudioDecode(U32 bytesPerSample = 2) noexcept : mBytesPerSample(bytesPerSample) {}

    EResult Init(LogContext* log, const AudioCodecInitParam& param) noexcept override;
    EResult Free() noexcept override;
    bool ReceiveFrame(const U8* data, U32 length) noexcept override;
    U32 Decode(S16* output, U32 capacity) noexcept override;

    U32 GetFailedFrames() const noexcept { return mFailedFrames; }
    const ReorderBuffer& GetReorderBuffer() const noexcept { return mBuffer; }

private:
    ReorderBuffer mBuffer;
    U32 mBytesPerSample;
    U32 mFailedFrames = 0;
    LogContext* mLog = nullptr;
};
} // namespace nimbral::sonvel::voice
