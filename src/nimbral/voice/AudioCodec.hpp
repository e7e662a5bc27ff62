#pragma once

// The voice chat's codec interfaces: an encoder turns 8000 Hz mono 16-bit samples into frames it
// queues until the local device drains them into voice packets; a decoder takes received frames,
// each led by its sequence id, puts them back in order and decodes one frame per call. Both are
// used on the voice thread; their queues lock themselves.

#include "nimbral/base/EResult.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/types/DynamicType.hpp"
#include "nimbral/voice/ReorderBuffer.hpp"
#include "nimbral/voice/VoiceRing.hpp"

namespace nimbral::sonvel
{
// What a codec is initialised with: the chatter it serves and the local controller index (255 for
// a remote chatter's decoder).
class AudioCodecInitParam : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(AudioCodecInitParam, "nimbral::sonvel::AudioCodecInitParam", void)

    AudioCodecInitParam(U32 chatterRefId = 0, U8 controllerIndex = 255) noexcept
        : chatterRefId(chatterRefId), controllerIndex(controllerIndex)
    {
    }

    U32 chatterRefId;
    U8 controllerIndex;
};
} // namespace nimbral::sonvel

namespace nimbral::sonvel::voice
{
// The settings every Speex encoder and decoder share: the quality and the largest encoded frame.
// A voice packet on the wire is one frame plus the controller index and sequence id bytes.
struct CodecConfig
{
    S32 quality;
    U32 frameBytes;
};
inline constexpr CodecConfig kCodecConfig = {3, 20};
inline constexpr U32 kVoicePacketBytes = kCodecConfig.frameBytes + 2;

class AudioEncode
{
public:
    virtual ~AudioEncode() = default;
    virtual EResult Init(LogContext* log, const AudioCodecInitParam& param) noexcept = 0;
    virtual EResult Free() noexcept = 0;
    // Encodes whole frames of samples into the queue; what is left after the last whole frame is
    // dropped.
    virtual bool Encode(const S16* samples, U32 count) noexcept = 0;
    // The next queued frame into destination: its length, 0 for none.
    virtual U32 GetFrame(U8* destination, U32 capacity) noexcept = 0;
    virtual bool HasData() const noexcept = 0;
    virtual bool IsEmpty() const noexcept = 0;
    // The length byte of the next queued frame; meaningful only when not empty.
    virtual U8 PeekFrameLength() const noexcept = 0;
    virtual U32 GetMaxFrameSize() const noexcept { return kCodecConfig.frameBytes; }
};

class AudioDecode
{
public:
    virtual ~AudioDecode() = default;
    virtual EResult Init(LogContext* log, const AudioCodecInitParam& param) noexcept = 0;
    virtual EResult Free() noexcept = 0;
    // One received frame: its sequence id byte, then the encoded bytes.
    virtual bool ReceiveFrame(const U8* data, U32 length) noexcept = 0;
    // Decodes the next frame into output (capacity samples of room): the samples made, 0 for none.
    virtual U32 Decode(S16* output, U32 capacity) noexcept = 0;
};

// The draining half both encoders share: frames wait in a frame queue as a length byte followed
// by that many bytes.
class QueuedFrameEncode : public AudioEncode
{
public:
    bool HasData() const noexcept override { return mQueue.GetFill() != 0; }
    bool IsEmpty() const noexcept override { return mQueue.GetFill() == 0; }
    U8 PeekFrameLength() const noexcept override;
    U32 GetFrameErrors() const noexcept { return mFrameErrors; }
    const FrameQueue& GetQueue() const noexcept { return mQueue; }

protected:
    // A frame longer than capacity is taken out of the queue and 0 returned; a frame that comes out
    // short empties the queue and counts a frame error.
    U32 TakeFrame(U8* destination, U32 capacity) noexcept;

    FrameQueue mQueue;
    U32 mFrameErrors = 0;
};

// Files one received frame (sequence id byte, then the encoded bytes) in the reorder buffer; when
// it is refused, the buffer drops its oldest frame and the frame is offered once more. Whether the
// frame went in on the first offer.
bool ReceiveIntoReorderBuffer(ReorderBuffer& buffer, const U8* data, U32 length) noexcept;
} // namespace nimbral::sonvel::voice
