#pragma once

// The voice chat's Speex narrowband pair: 8000 Hz mono, 160-sample frames of 20 bytes at quality
// 3 with a constant bit rate.

#include "nimbral/voice/AudioCodec.hpp"

#include <speex/speex_bits.h>

namespace nimbral::sonvel::voice
{
class SpeexAudioEncode : public QueuedFrameEncode
{
public:
    explicit SpeexAudioEncode(const CodecConfig& config = kCodecConfig) noexcept : mConfig(&config) {}
    ~SpeexAudioEncode() override;

    EResult Init(LogContext* log, const AudioCodecInitParam& param) noexcept override;
    EResult Free() noexcept override;
    bool Encode(const S16* samples, U32 count) noexcept override;
    U32 GetFrame(U8* destination, U32 capacity) noexcept override;

    U32 GetFrameSize() const noexcept { return mFrameSize; }

private:
    const CodecConfig* mConfig;
    SpeexBits mBits = {};
    bool mBitsReady = false;
    void* mState = nullptr;
    U32 mFrameSize = 0;
    S32 mSamplingRate = 8000;
};

class SpeexAudioDecode : public AudioDecode
{
public:
    explicit SpeexAudioDecode(const CodecConfig& config = kCodecConfig) noexcept : mConfig(&config) {}
    ~SpeexAudioDecode() override;

    EResult Init(LogContext* log, const AudioCodecInitParam& param) noexcept override;
    EResult Free() noexcept override;
    bool ReceiveFrame(const U8* data, U32 length) noexcept override;
    U32 Decode(S16* output, U32 capacity) noexcept override;

    U32 GetFrameSize() const noexcept { return mFrameSize; }
    const ReorderBuffer& GetReorderBuffer() const noexcept { return mBuffer; }

private:
    const CodecConfig* mConfig;
    SpeexBits mBits = {};
    bool mBitsReady = false;
    void* mState = nullptr;
    U32 mFrameSize = 0;
    S32 mSamplingRate = 8000;
    ReorderBuffer mBuffer;
    // Each decoder has its own scratch frame, so decoders need not share a thread.
    U8 mScratch[ReorderBuffer::MAX_FRAME] = {};
};
} // namespace nimbral::sonvel::voice
