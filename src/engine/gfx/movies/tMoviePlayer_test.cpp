// The movie player: paused until its owner starts it, frames uploaded as they come due, volume
// and rectangle rules, the shared decode threads and drawing objects, finishing and looping, the
// constants its shaders read, and a grey frame drawn on the OpenGL back end.

#include "engine/gfx/movies/tMoviePlayer.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/gfx/device/tGlDeviceTest_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/video/VideoFile.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr
{
namespace
{
namespace D3d = Platform::D3d11;
namespace Video = Platform::Video;

// A movie of solid frames of the picture size; frame i has Y `y + i` and chroma `chroma`.
void fWriteMovie(const TestSupport::tTempFolder& folder, const char* name, u32 width, u32 height, u32 frames,
                 u8 y, u8 chroma, u32 tracks = 0)
{
    Video::tVideoSource source;
    // Rate 30 with divisor 1, so each frame lasts 1/30 s.
    source.mHeader = {width, height, frames, 30, 1, 0, tracks};
    // Widened before the multiplication, so the product is not cut to 32 bits.
    const std::size_t luma = std::size_t{width} * height;
    const std::size_t half = std::size_t{Video::fChromaSide(width)} * Video::fChromaSide(height);
    for (u32 i = 0; i < frames; ++i)
    {
        // The sum is cut to a byte, so y + i wraps past 255. The fourth plane is left empty.
        source.mFrames.push_back({std::vector<u8>(luma, static_cast<u8>(y + i)),
                                  std::vector<u8>(half, chroma),
                                  std::vector<u8>(half, chroma),
                                  {}});
    }
    std::string error;
    const std::vector<u8> bytes = Video::fWriteVideo(source, error);
    // A fatal failure leaves only this helper; the calling test runs on and has to check the
    // player's handle itself.
    ASSERT_FALSE(bytes.empty()) << error;
    folder.fWrite(name, std::string(bytes.begin(), bytes.end()));
}

// Movies below a fresh root folder, the frame clock in the test's hands.
template <typename tDeviceTest>
class tMovieTest : public tDeviceTest
{
protected:
    // The base goes first. The root folder is what lets the tests open bare names such as
    // "clip.vid", and the clock is installed after the reset so that the reset cannot undo it.
    void SetUp() override
    {
        tDeviceTest::SetUp();
        Platform::fSetRootFolder(mTemp.fString());
        Video::Test::fReset();
        Video::Test::fSetClock([this] { return mNow; });
    }
    void TearDown() override
    {
        Video::Test::fReset();
        // The clock captures this fixture, so it has to be gone before the fixture is. Players are
        // locals of the test body and have already been destroyed by now.
        Video::Test::fSetClock(nullptr);
        Platform::fSetRootFolder(".");
        tDeviceTest::TearDown();
    }
    // The rectangle is in the order top, left, bottom, right: the default is 320 wide and 180
    // high, the target size the updates pass.
    tMoviePlayerPtr fOpen(const char* path, bool loop = false, tMoviePlayer::tRect rect = {0, 0, 180, 320})
    {
        return tMoviePlayerPtr(new tMoviePlayer(this->mDevice.fGetRawPtr(), path, rect, loop, false));
    }
    // Updates until the player has uploaded a frame.
    bool fUpdateUntilReady(tMoviePlayer& player)
    {
        // Decoding runs on real threads, so the result is polled for. The clock stands still
        // meanwhile, which keeps playback from moving past the frame being waited for.
        return fEventually(
            [&]
            {
                player.fUpdate(*this->mDevice, 320, 180);
                return player.fFrameReady();
            });
    }

    const TestSupport::tTempFolder mTemp{"gavrolt-movies"};
    // In milliseconds: the tests add 40 to pass one frame of 1/30 s.
    double mNow = 5000.0;
};

using MoviePlayer = tMovieTest<Gfx::tRecordingDeviceTest>;

TEST_F(MoviePlayer, ANewPlayerWaitsOnItsFirstFrameUntilUnpaused)
{
    fWriteMovie(mTemp, "clip.vidb", 8, 4, 3, 40, 128);
    const tMoviePlayerPtr player = fOpen("clip.vid");
    ASSERT_NE(player->fHandle(), nullptr);
    EXPECT_TRUE(player->fPaused());
    for (int i = 0; i < 3; ++i)
    {
        // Three frame times per step, so only the pause can be what holds the first frame back.
        mNow += 100.0;
        player->fUpdate(*mDevice, 320, 180);
    }
    EXPECT_FALSE(player->fFrameReady());
    EXPECT_EQ(player->fHandle()->mFrameNum, 1u);
    EXPECT_FALSE(player->fIsFinished());
    EXPECT_TRUE(fCalls("immediate.Draw ").empty());

    // Started, the first frame is uploaded and the second is decoded behind it.
    player->fPause(0);
    ASSERT_TRUE(fUpdateUntilReady(*player));
    // The frame number is one ahead of the picture: fUpdate steps on right after uploading frame
    // 1.
    EXPECT_EQ(player->fHandle()->mFrameNum, 2u);
    std::vector<u8> bytes;
    u32 pitch = 0;
    ASSERT_EQ(
        mDevice->fImmediateContext()->ReadBack(player->fTextures().mTextures[0].fGet(), 0, &bytes, &pitch),
        D3d::cOk);
    // Frame i has luma 40 + i, so 40 shows that the first frame is in the texture, although the
    // movie already stands at the second.
    EXPECT_EQ(bytes.at(0), 40);
    EXPECT_FALSE(fCalls("immediate.Draw ").empty()) << "drawn once a frame is ready";

    // Frame 2 comes due 1/30 s after frame 1; frame 3 is the last, and the movie has finished.
    EXPECT_TRUE(fEventually(
        [&]
        {
            mNow += 40.0;
            player->fUpdate(*mDevice, 320, 180);
            return player->fIsFinished();
        }));
    EXPECT_EQ(player->fHandle()->mFrameNum, 3u);
    EXPECT_FLOAT_EQ(player->fTotalTimeInSeconds(), 0.1f);
}

TEST_F(MoviePlayer, VolumeAndRectangleKeepTheirRules)
{
    // Two tracks, so that a volume applied to the first one alone would be noticed.
    fWriteMovie(mTemp, "talk.vidb", 8, 4, 1, 16, 128, 2);
    const tMoviePlayerPtr player = fOpen("talk.vid");
    ASSERT_NE(player->fHandle(), nullptr);
    struct tCase
    {
        f32 mVolume;
        f32 mStored;
        s32 mTrack;
    };
    // The cases that expect 0 each follow a louder one, so the 0 must really have been written to
    // the tracks. NaN is stored as 0 as well.
    for (const tCase& test : {tCase{3.0f, 2.0f, 65536}, tCase{-1.0f, 0.0f, 0}, tCase{0.5f, 0.5f, 16384},
                              tCase{std::nanf(""), 0.0f, 0}, tCase{1.0f, 1.0f, 32768}})
    {
        player->fSetVolume(test.mVolume);
        EXPECT_EQ(player->fVolume(), test.mStored) << test.mVolume;
        for (u32 track = 0; track < 2; ++track)
        {
            EXPECT_EQ(Video::fTrackVolume(player->fHandle(), Video::fGetTrackId(player->fHandle(), track)),
                      test.mTrack)
                << test.mVolume;
        }
    }

    player->fSetRect({10, 20, 110, 220});
    // Here left 220 lies beyond right 20, and in the next call top 110 lies below bottom 10; both
    // are ignored, so the first rectangle has to survive.
    player->fSetRect({10, 220, 110, 20});
    player->fSetRect({110, 20, 10, 220});
    EXPECT_EQ(player->fRect().mTop, 10);
    EXPECT_EQ(player->fRect().mLeft, 20);
    EXPECT_EQ(player->fRect().mBottom, 110);
    EXPECT_EQ(player->fRect().mRight, 220);
    player->fSetRect({5, 5, 5, 5});
    EXPECT_EQ(player->fRect().mRight, 5) << "an empty rectangle is a rectangle";
}

TEST_F(MoviePlayer, DecodeThreadsAndDrawingObjectsAreShared)
{
    fWriteMovie(mTemp, "clip.vidb", 8, 4, 2, 16, 128);
    {
        // Set before any player exists, because the variables are read only by the first start.
        // Being declared earlier, they also outlast both players.
        const tScopedDevVar first("Bink_Threads_Index0", "3");
        const tScopedDevVar second("Bink_Threads_Index1", "3");
        const tMoviePlayerPtr player = fOpen("clip.vid");
        const tMoviePlayerPtr other = fOpen("clip.vid");
        EXPECT_EQ(tMoviePlayer::fDecodeThreads(), std::vector<u32>{3});
        EXPECT_EQ(Video::Test::fThreadStarts(), std::vector<u32>{3}) << "one thread, started once";
        EXPECT_TRUE(tMoviePlayer::fDrawingObjectsMade());
    }
    EXPECT_FALSE(tMoviePlayer::fDrawingObjectsMade()) << "the last player lets them go";
    EXPECT_FALSE(Video::fAsyncThreadRunning(3));

    // One object that cannot be made frees them all: the player draws nothing, and nothing breaks.
    D3d::fInjectCreateFailures(D3d::eCreate::cPixelShader, 1);
    const tMoviePlayerPtr player = fOpen("clip.vid");
    EXPECT_FALSE(tMoviePlayer::fDrawingObjectsMade());
    // The threads start in spite of the failure, now with the variables' default indices.
    EXPECT_EQ(tMoviePlayer::fDecodeThreads(), (std::vector<u32>{0, 1}));
    player->fPause(0);
    // The plane textures belong to the player and not to the shared set, so decoding and uploading
    // go on; only the draw is left out.
    ASSERT_TRUE(fUpdateUntilReady(*player));
    EXPECT_TRUE(fCalls("immediate.Draw ").empty());
}

TEST_F(MoviePlayer, MissingMoviesAreFinishedAndLoopingOnesNeverAre)
{
    const tMoviePlayerPtr missing = fOpen("gone.vid");
    EXPECT_EQ(missing->fHandle(), nullptr);
    EXPECT_TRUE(missing->fIsFinished());
    EXPECT_EQ(missing->fTotalTimeInSeconds(), 0.0f);
    // Each call has to cope with the null handle; fUpdate returns before it touches the movie.
    missing->fPause(0);
    missing->fSetVolume(1.5f);
    missing->fUpdate(*mDevice, 320, 180);
    EXPECT_FALSE(missing->fFrameReady());

    fWriteMovie(mTemp, "loop.vidb", 8, 4, 2, 16, 128);
    const tMoviePlayerPtr looping = fOpen("loop.vid", true);
    looping->fPause(0);
    // 20 steps of 20 ms make 400 ms, the length of twelve frames, while the movie has only two:
    // without the loop flag it would finish on stepping to the second.
    for (int i = 0; i < 20; ++i)
    {
        mNow += 20.0;
        looping->fUpdate(*mDevice, 320, 180);
        EXPECT_FALSE(looping->fIsFinished()) << i;
    }
    // Its frames come from the decode threads, which a busy machine can hold back.
    EXPECT_TRUE(fUpdateUntilReady(*looping));
    EXPECT_FALSE(looping->fIsFinished());
}

TEST(MoviePlayerConstants, PlaceTheSquareAndScaleThePlanes)
{
    tMovieTextures textures;
    // An odd picture in larger buffers, so the halved chroma size has to stay 2.5 x 1.5 and no
    // scale comes out as 1.
    textures.mWidth = 5;
    textures.mHeight = 3;
    textures.mBuffers.mLumaWidth = 16;
    textures.mBuffers.mLumaHeight = 16;
    textures.mBuffers.mChromaWidth = 8;
    textures.mBuffers.mChromaHeight = 8;
    f32 out[28];
    tMoviePlayer::fFillConstants(out, 0.5f, true, 0, 0.25f, 0.5f, 0.75f, 1.0f, textures);
    const f32 alpha[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const f32 placement[4] = {1.0f, -1.0f, -0.5f, 0.0f};
    const f32 scales[4] = {5.0f / 16.0f, 3.0f / 16.0f, 2.5f / 8.0f, 1.5f / 8.0f};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(out[i], alpha[i]) << i;
        EXPECT_FLOAT_EQ(out[20 + i], placement[i]) << i;
        EXPECT_FLOAT_EQ(out[24 + i], scales[i]) << i;
    }
    // Rows Cr, Cb, constant, Y: red's weights of Cr and Y, and alpha's constant 1.
    EXPECT_FLOAT_EQ(out[4], 1.595795f);
    // The matrix starts at 4 with four floats a row, so the Y row begins at 16, and 15 is the
    // alpha entry of the constant row.
    EXPECT_FLOAT_EQ(out[19 - 3], 1.164124f);
    EXPECT_FLOAT_EQ(out[15], 1.0f);

    tMoviePlayer::fFillConstants(out, 0.5f, false, tMoviePlayer::cFullRangeFlag, 0, 0, 1, 1, textures);
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "straight alpha leaves the colour";
    EXPECT_FLOAT_EQ(out[3], 0.5f);
    EXPECT_FLOAT_EQ(out[4], 1.402f);
    EXPECT_FLOAT_EQ(out[16], 1.0f);
}

using MoviePlayerOnOpenGl = tMovieTest<Gfx::tGlDeviceTest>;

TEST_F(MoviePlayerOnOpenGl, MiddlePlanesDrawLimitedRangeGrey)
{
    // A single frame is already the last, so this player counts as finished from the start and
    // still has to upload and draw it.
    fWriteMovie(mTemp, "grey.vidb", 64, 64, 1, 128, 128);
    const tMoviePlayerPtr player(new tMoviePlayer(mDevice.fGetRawPtr(), "grey.vid",
                                                  {0, 0, static_cast<s32>(cSize), static_cast<s32>(cSize)},
                                                  false, false));
    ASSERT_NE(player->fHandle(), nullptr);
    ASSERT_TRUE(tMoviePlayer::fDrawingObjectsMade());
    player->fPause(0);
    // fUpdate sets a viewport but no render target, so the target has to be bound before the first
    // draw.
    fBindTarget();
    ASSERT_TRUE(fEventually(
        [&]
        {
            player->fUpdate(*mDevice, cSize, cSize);
            return player->fFrameReady();
        }));
    // 1.164124 x 128/255 + 1.595795 x 128/255 - 0.874069 = 0.5113 for red, and the same for
    // green and blue: 130.4 of 255.
    for (const auto& [x, y] : {std::pair<u32, u32>{32, 32}, {1, 1}, {62, 62}})
    {
        // The alpha of 255 comes from the 1 in the matrix's constant row, as the movie has no
        // alpha plane; the tolerance allows for rounding to 8 bits.
        EXPECT_TRUE(fNear(fPixel(nullptr, x, y), {130.4f, 130.4f, 130.4f, 255.0f}, 1.5f)) << x << " " << y;
    }
}
} // namespace
} // namespace Ekr
