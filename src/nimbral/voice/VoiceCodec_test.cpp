#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/voice/NullAudioCodec.hpp"
#include "nimbral/voice/ReorderBuffer.hpp"
#include "nimbral/voice/SpeexAudioCodec.hpp"

#include <gtest/gtest.h>

#include <speex/speex.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
// A frame whose bytes all carry its id, so that what comes out tells which frame it was.
std::vector<U8> Frame(U8 id, U32 length = 20)
{
    std::vector<U8> frame(length + 1, id);
    frame[0] = id;
    return frame;
}

void Receive(ReorderBuffer& buffer, U8 id)
{
    const std::vector<U8> frame = Frame(id);
    ASSERT_EQ(buffer.Put(id, frame.data() + 1, 20), 20u) << int(id);
}

// A voice-like test signal: two tones and a slow swell, 8000 Hz.
std::vector<S16> Speech(U32 count)
{
    std::vector<S16> samples(count);
    for (U32 i = 0; i < count; ++i)
    {
        const double t = i / 8000.0;
        const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * 3 * t);
        samples[i] = S16(9000 * swell * (std::sin(2 * M_PI * 310 * t) + 0.5 * std::sin(2 * M_PI * 1220 * t)));
    }
    return samples;
}

TEST(ReorderBufferTest, FramesPlayInIdOrderOnceMoreThanFourWait)
{
    ReorderBuffer buffer;
    U8 out[20] = {};
    // The first frame of a fresh buffer sets the expected id, whatever it is.
    for (U8 id = 1; id <= 5; ++id)
        Receive(buffer, id);
    EXPECT_EQ(buffer.GetExpectedId(), 1u);
    EXPECT_FALSE(buffer.IsStarted());
    EXPECT_EQ(buffer.Get(out, 20), 0u);
    // The sixth finds five waiting: playout starts; six frames come out, then nothing.
    Receive(buffer, 6);
    EXPECT_TRUE(buffer.IsStarted());
    for (U8 id = 1; id <= 6; ++id)
    {
        ASSERT_EQ(buffer.Get(out, 20), 20u) << int(id);
        EXPECT_EQ(out[0], id);
    }
    EXPECT_FALSE(buffer.IsStarted());
    EXPECT_EQ(buffer.Get(out, 20), 0u);
}

TEST(ReorderBufferTest, LateArrivalsTakeTheirSlotsAndGapsPlayAsSilence)
{
    ReorderBuffer buffer;
    // 10, 12, 11 arrive in that order; 14 comes but 13 never does.
    for (U8 id : {10, 12, 11, 14, 15, 16})
        Receive(buffer, id);
    U8 out[20];
    std::vector<int> played;
    for (int i = 0; i < 7; ++i)
    {
        std::memset(out, 0xEE, sizeof out);
        const U32 n = buffer.Get(out, 20);
        if (n == 0)
            break;
        ASSERT_EQ(n, 20u);
        played.push_back(out[0] == 0 && out[19] == 0 ? 0 : out[0]);
    }
    EXPECT_EQ(played, (std::vector<int>{10, 11, 12, 0, 14, 15, 16}));
}

TEST(ReorderBufferTest, FramesBehindOrTooFarAheadAreRefused)
{
    const std::vector<U8> frame = Frame(0);
    struct Case
    {
        U8 expected;
        U8 id;
        U32 length;
        U32 stored;
    };
    const Case cases[] = {
        {9, 5, 20, 0},     // 4 behind: d = 252
        {9, 9 + 62, 20, 20}, // the farthest slot ahead
        {9, 9 + 63, 20, 0},
        {250, 3, 20, 20},  // ahead across the id wrap: d = 9
        {9, 9, 0, 0},
        {9, 9, 21, 0},
    };
    for (const Case& c : cases)
    {
        ReorderBuffer buffer;
        buffer.SetIndicesForTest(100, c.expected);
        EXPECT_EQ(buffer.Put(c.id, frame.data(), c.length), c.stored) << int(c.expected) << " " << int(c.id);
    }
}

TEST(ReorderBufferTest, IndicesStayContinuousAcrossTheirWrap)
{
    ReorderBuffer buffer;
    buffer.SetIndicesForTest(0xFFFFFFFEu, 40);
    for (U8 id = 40; id < 46; ++id)
        Receive(buffer, id);
    EXPECT_EQ(buffer.GetWriteIndex(), 4u);
    U8 out[20];
    for (U8 id = 40; id < 46; ++id)
    {
        ASSERT_EQ(buffer.Get(out, 20), 20u);
        EXPECT_EQ(out[0], id);
    }
}

TEST(ReorderBufferTest, ASkippedSlotIsNotReplayedSixtyFourIdsLater)
{
    ReorderBuffer buffer;
    for (U8 id = 0; id < 6; ++id)
        Receive(buffer, U8(id + 1));
    buffer.Skip(); // drops frame 1, which was waiting
    U8 out[20];
    // Read past the skipped slot's next turn: ids 2 .. 64 arrive and play, 65 (slot of 1) does not
    // arrive but 66 does.
    for (U32 id = 7; id <= 64; ++id)
    {
        Receive(buffer, U8(id));
        ASSERT_EQ(buffer.Get(out, 20), 20u);
    }
    // Read 59, write 64, expected 60; 66 lands at index 65. Five reads bring the read index to 64,
    // the skipped slot's next turn.
    Receive(buffer, 66);
    for (int i = 0; i < 5; ++i)
        buffer.Get(out, 20);
    std::memset(out, 0xEE, sizeof out);
    ASSERT_EQ(buffer.GetExpectedId(), 65u);
    ASSERT_EQ(buffer.Get(out, 20), 20u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[19], 0);
}

TEST(SpeexAudioCodecTest, WholeFramesOnlyAndAFullQueueEmptiesItself)
{
    SpeexAudioEncode encoder;
    ASSERT_FALSE(encoder.Init(nullptr, AudioCodecInitParam(7, 0)).HasFailed());
    EXPECT_EQ(encoder.GetFrameSize(), 160u);
    const std::vector<S16> speech = Speech(160 * 21);
    encoder.Encode(speech.data(), 159);
    EXPECT_TRUE(encoder.IsEmpty());
    // 1600 samples: ten frames of a length byte and 20 bytes.
    encoder.Encode(speech.data(), 1600);
    EXPECT_EQ(encoder.GetQueue().GetFill(), 210u);
    EXPECT_EQ(encoder.PeekFrameLength(), 20u);
    // Ten more fill the 420-byte queue exactly; the 21st empties it and is dropped itself.
    encoder.Encode(speech.data() + 1600, 1600);
    EXPECT_EQ(encoder.GetQueue().GetFill(), 420u);
    encoder.Encode(speech.data() + 3200, 160);
    EXPECT_TRUE(encoder.IsEmpty());
    // A destination smaller than the largest frame takes nothing.
    encoder.Encode(speech.data(), 160);
    U8 frame[32];
    EXPECT_EQ(encoder.GetFrame(frame, 19), 0u);
    EXPECT_EQ(encoder.GetFrame(frame, 32), 20u);
    EXPECT_TRUE(encoder.IsEmpty());
    EXPECT_FALSE(encoder.Free().HasFailed());
}

TEST(SpeexAudioCodecTest, FramesAreLibspeexsOwnAndDecodeBackToTheSignal)
{
    const std::vector<S16> speech = Speech(160 * 40);
    SpeexAudioEncode encoder;
    ASSERT_FALSE(encoder.Init(nullptr, AudioCodecInitParam()).HasFailed());
    encoder.Encode(speech.data(), U32(speech.size() / 2));

    // The same settings straight on the library.
    void* state = speex_encoder_init(&speex_nb_mode);
    spx_int32_t rate = 8000, off = 0, on = 1, quality = 3;
    speex_encoder_ctl(state, SPEEX_SET_SAMPLING_RATE, &rate);
    speex_encoder_ctl(state, SPEEX_SET_VBR, &off);
    speex_encoder_ctl(state, SPEEX_SET_DTX, &on);
    speex_encoder_ctl(state, SPEEX_SET_VAD, &off);
    speex_encoder_ctl(state, SPEEX_SET_QUALITY, &quality);
    SpeexBits bits;
    speex_bits_init(&bits);

    SpeexAudioDecode decoder;
    ASSERT_FALSE(decoder.Init(nullptr, AudioCodecInitParam()).HasFailed());
    std::vector<S16> decoded;
    for (U32 f = 0; f < 20; ++f)
    {
        spx_int16_t input[160];
        std::memcpy(input, speech.data() + f * 160, sizeof input);
        speex_bits_reset(&bits);
        speex_encode_int(state, input, &bits);
        char expected[64];
        const int expectedLength = speex_bits_write(&bits, expected, 20);
        U8 frame[21];
        ASSERT_EQ(encoder.GetFrame(frame + 1, 20), 20u) << f;
        ASSERT_EQ(expectedLength, 20);
        EXPECT_EQ(std::memcmp(frame + 1, expected, 20), 0) << f;
        frame[0] = U8(f + 200); // ids wrap past 255 on the way
        decoder.ReceiveFrame(frame, 21);
        S16 out[160];
        const U32 n = decoder.Decode(out, 160);
        decoded.insert(decoded.end(), out, out + n);
    }
    speex_bits_destroy(&bits);
    speex_encoder_destroy(state);
    // Playout waits for five frames; then one frame a call.
    EXPECT_EQ(decoded.size(), 15u * 160u);
    // The decoded speech carries the signal's energy (a codec at 8 kbit/s, not a copy).
    double in = 0, out = 0;
    for (U32 i = 0; i < decoded.size(); ++i)
    {
        in += double(speech[i]) * speech[i];
        out += double(decoded[i]) * decoded[i];
    }
    EXPECT_GT(out / in, 0.3);
    EXPECT_LT(out / in, 3.0);
    // A 21-sample destination is too small for a frame.
    S16 small[21];
    EXPECT_EQ(decoder.Decode(small, 21), 0u);
}

TEST(SpeexAudioCodecTest, AShortFrameResetsTheBufferAndARefusedFrameIsRetriedOnce)
{
    SpeexAudioDecode decoder;
    ASSERT_FALSE(decoder.Init(nullptr, AudioCodecInitParam()).HasFailed());
    for (U8 id = 1; id <= 6; ++id)
    {
        std::vector<U8> frame = Frame(id, id == 1 ? 19 : 20);
        decoder.ReceiveFrame(frame.data(), U32(frame.size()));
    }
    S16 out[160];
    EXPECT_EQ(decoder.Decode(out, 160), 0u);
    EXPECT_EQ(decoder.GetReorderBuffer().GetWriteIndex(), 0u);
    EXPECT_FALSE(decoder.GetReorderBuffer().IsStarted());

    // Expected 9, id 5 comes: refused (d = 252), one frame skipped, refused again.
    SpeexAudioDecode other;
    ASSERT_FALSE(other.Init(nullptr, AudioCodecInitParam()).HasFailed());
    for (U8 id = 9; id <= 11; ++id)
    {
        std::vector<U8> frame = Frame(id);
        other.ReceiveFrame(frame.data(), 21);
    }
    std::vector<U8> late = Frame(5);
    EXPECT_FALSE(other.ReceiveFrame(late.data(), 21));
    EXPECT_EQ(other.GetReorderBuffer().GetExpectedId(), 10u);
    EXPECT_EQ(other.GetReorderBuffer().GetReadIndex(), 1u);
    EXPECT_TRUE(other.ReceiveFrame(nullptr, 0));
}

TEST(NullAudioCodecTest, RawSamplesTravelInTwentyByteFrames)
{
    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(4);
    NullAudioEncode encoder;
    NullAudioDecode decoder;
    ASSERT_FALSE(encoder.Init(&log, AudioCodecInitParam()).HasFailed());
    ASSERT_FALSE(decoder.Init(&log, AudioCodecInitParam()).HasFailed());
    std::vector<S16> samples(45);
    for (U32 i = 0; i < samples.size(); ++i)
        samples[i] = S16(1000 + i);
    // 90 bytes: four whole 20-byte frames.
    encoder.Encode(samples.data(), 45);
    EXPECT_EQ(encoder.GetQueue().GetFill(), 4u * 21u);
    // No capacity test of its own: a 20-byte frame fits a 20-byte destination only.
    U8 frame[21];
    EXPECT_EQ(encoder.GetFrame(frame + 1, 10), 0u);
    for (U8 id = 1; id <= 3; ++id)
    {
        ASSERT_EQ(encoder.GetFrame(frame + 1, 20), 20u);
        frame[0] = id;
        decoder.ReceiveFrame(frame, 21);
    }
    // Two more frames start the playout.
    for (U8 id = 4; id <= 6; ++id)
    {
        std::vector<U8> filler = Frame(id);
        decoder.ReceiveFrame(filler.data(), 21);
    }
    S16 out[10];
    EXPECT_EQ(decoder.Decode(out, 9), 0u);
    // Frame 1 was the second frame of the queue (the first was dropped as too big for 10 bytes).
    ASSERT_EQ(decoder.Decode(out, 10), 10u);
    for (U32 i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], S16(1010 + i));
    EXPECT_EQ(decoder.GetFailedFrames(), 0u);
    EXPECT_FALSE(encoder.Free().HasFailed());
    EXPECT_FALSE(decoder.Free().HasFailed());
    EXPECT_TRUE(log.Contains("NullAudioEncode::Init()"));
    EXPECT_TRUE(log.Contains("NullAudioDecode::Free()"));
}
} // namespace
} // namespace nimbral::sonvel::voice
