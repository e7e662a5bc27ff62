/*
 * Turns captured samples into length-prefixed Speex frames in a queue, and received frames back
 * into samples through a reorder buffer. On both sides Init creates the libspeex bits and state
 * once and applies the settings, and Free releases them. Without a state, Encode queues nothing
 * and Decode returns 0. One Encode call can queue several frames, while one Decode call yields at
 * most one.
 */
#include "nimbral/voice/SpeexAudioCodec.hpp"

#include <speex/speex.h>

namespace nimbral::sonvel::voice
{
namespace
{
// Sizes the stack frame in Encode; Init refuses a larger codec frame, so the copy there stays
// within it.
constexpr U32 kMaxFrameSamples = 640;

EResult SpeexFailed() noexcept
{
    return EResult(EResult::Failed);
}
} // namespace

SpeexAudioEncode::~SpeexAudioEncode()
{
    Free();
}

EResult SpeexAudioEncode::Init(LogContext*, const AudioCodecInitParam&) noexcept
{
    if (!mBitsReady)
    {
        speex_bits_init(&mBits);
        mBitsReady = true;
    }
    if (mState == nullptr)
        mState = speex_encoder_init(&speex_nb_mode);
    if (mState == nullptr)
        return SpeexFailed();
    int frameSize = 0;
    if (speex_encoder_ctl(mState, SPEEX_GET_FRAME_SIZE, &frameSize) != 0 || frameSize <= 0 ||
        U32(frameSize) > kMaxFrameSamples)
        return SpeexFailed();
    mFrameSize = U32(frameSize);
    spx_int32_t rate = mSamplingRate;
    spx_int32_t off = 0;
    spx_int32_t on = 1;
    spx_int32_t quality = mConfig->quality;
    if (speex_encoder_ctl(mState, SPEEX_SET_SAMPLING_RATE, &rate) != 0 ||
        speex_encoder_ctl(mState, SPEEX_SET_VBR, &off) != 0 || speex_encoder_ctl(mState, SPEEX_SET_DTX, &on) != 0 ||
        speex_encoder_ctl(mState, SPEEX_SET_VAD, &off) != 0 ||
        speex_encoder_ctl(mState, SPEEX_SET_QUALITY, &quality) != 0)
        return SpeexFailed();
    return EResult(EResult::Ok);
}

EResult SpeexAudioEncode::Free() noexcept
{
    // Bits and state are checked separately, since a failed Init can leave bits without a state.
    // Clearing both marks lets the destructor call this again after an explicit Free.
    if (mBitsReady)
    {
        speex_bits_destroy(&mBits);
        mBitsReady = false;
    }
    if (mState != nullptr)
    {
        speex_encoder_destroy(mState);
        mState = nullptr;
    }
    return EResult(EResult::Ok);
}

bool SpeexAudioEncode::Encode(const S16* samples, U32 count) noexcept
{
    if (mState == nullptr || mFrameSize == 0 || samples == nullptr)
        return true;
    // Samples past the last whole frame are not kept for the next call: at 160 a frame, 1600
    // samples give ten frames and 159 give none.
    const U32 frames = count / mFrameSize;
    spx_int16_t frame[kMaxFrameSamples];
    char packed[256];
    for (U32 f = 0; f < frames; ++f)
    {
        // The encoder takes its input by a mutable pointer: hand it a copy.
        for (U32 i = 0; i < mFrameSize; ++i)
            frame[i] = samples[f * mFrameSize + i];
        speex_bits_reset(&mBits);
        speex_encode_int(mState, frame, &mBits);
        const int written = speex_bits_write(&mBits, packed, int(mConfig->frameBytes));
        // The length is queued as a single byte, so 255 is the limit. A failure here also drops
        // the frames already waiting.
        if (written <= 0 || written > 255)
        {
            mQueue.Clear();
            continue;
        }
        const U8 length = U8(written);
        // A frame that does not fit empties the queue and is dropped with it.
        mQueue.WriteWholeOrClear(&length, 1, reinterpret_cast<const U8*>(packed), length);
    }
    return true;
}

U32 SpeexAudioEncode::GetFrame(U8* destination, U32 capacity) noexcept
{
    // Tested before the queue is touched: with 20-byte frames, a 19-byte destination gets 0 and
    // the frame stays queued.
    if (capacity < mConfig->frameBytes)
        return 0;
    return TakeFrame(destination, capacity);
}

SpeexAudioDecode::~SpeexAudioDecode()
{
    Free();
}

EResult SpeexAudioDecode::Init(LogContext*, const AudioCodecInitParam&) noexcept
{
    if (!mBitsReady)
    {
        speex_bits_init(&mBits);
        mBitsReady = true;
    }
    if (mState == nullptr)
        mState = speex_decoder_init(&speex_nb_mode);
    if (mState == nullptr)
        return SpeexFailed();
    int frameSize = 0;
    if (speex_decoder_ctl(mState, SPEEX_GET_FRAME_SIZE, &frameSize) != 0 || frameSize <= 0 ||
        U32(frameSize) > kMaxFrameSamples)
        return SpeexFailed();
    mFrameSize = U32(frameSize);
    spx_int32_t rate = mSamplingRate;
    spx_int32_t on = 1;
    if (speex_decoder_ctl(mState, SPEEX_SET_SAMPLING_RATE, &rate) != 0 ||
        speex_decoder_ctl(mState, SPEEX_SET_ENH, &on) != 0)
        return SpeexFailed();
    return EResult(EResult::Ok);
}

EResult SpeexAudioDecode::Free() noexcept
{
    // Init prepares the bits before the state, so a state implies bits to destroy as well.
    if (mState != nullptr)
    {
        speex_bits_destroy(&mBits);
        mBitsReady = false;
        speex_decoder_destroy(mState);
        mState = nullptr;
    }
    else if (mBitsReady)
    {
        speex_bits_destroy(&mBits);
        mBitsReady = false;
    }
    return EResult(EResult::Ok);
}

bool SpeexAudioDecode::ReceiveFrame(const U8* data, U32 length) noexcept
{
    return ReceiveIntoReorderBuffer(mBuffer, data, length);
}

U32 SpeexAudioDecode::Decode(S16* output, U32 capacity) noexcept
{
    if (mState == nullptr || output == nullptr || capacity < mFrameSize)
        return 0;
    // Get also gives 0 before playout starts, so without this test the reset below would discard
    // frames still gathering.
    if (mBuffer.GetAvailable() == 0)
        return 0;
    // One frame of the wrong size, say 19 bytes for 20, discards everything waiting, and playout
    // must build up again.
    if (mBuffer.Get(mScratch, mConfig->frameBytes) != mConfig->frameBytes)
    {
        mBuffer.Reset();
        return 0;
    }
    speex_bits_reset(&mBits);
    speex_bits_read_from(&mBits, reinterpret_cast<char*>(mScratch), int(mConfig->frameBytes));
    // libspeex returns -2 for a corrupt stream; that frame has already left the buffer.
    if (speex_decode_int(mState, &mBits, output) == -2)
        return 0;
    return mFrameSize;
}
} // namespace nimbral::sonvel::voice
