// The video player stand-in: its file checked against hostile bytes, and movies opened,
// decoded on the decode threads, advanced by the frame clock, paused, looped and closed.

#include "platform/video/VideoPlayer.hpp"

#include "platform/file/FileSystem.hpp"
#include "platform/video/VideoFile.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Platform::Video
{
namespace
{
// A 5 x 3 movie whose frame i has Y 10 + i, Cr 100 + i, Cb 200 + i (and alpha 50 + i).
tVideoSource fSource(std::uint32_t frames, std::uint32_t flags = 0, std::uint32_t tracks = 0)
{
    // The odd sides make the chroma planes round up: 5 x 3 luma is 15 bytes and 3 x 2 chroma is 6.
    tVideoSource source;
    source.mHeader.mWidth = 5;
    source.mHeader.mHeight = 3;
    source.mHeader.mFrameCount = frames;
    source.mHeader.mFrameRate = 30;
    source.mHeader.mFrameRateDivisor = 1;
    source.mHeader.mFlags = flags;
    source.mHeader.mTrackCount = tracks;
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        // Each plane is filled with one value, and the bases lie far apart, so a single byte tells
        // both the plane and the frame: frame index 1 has 11, 101, 201 and 51.
        tVideoSource::tFrame frame;
        frame.mY.assign(15, static_cast<std::uint8_t>(10 + i));
        frame.mCr.assign(6, static_cast<std::uint8_t>(100 + i));
        frame.mCb.assign(6, static_cast<std::uint8_t>(200 + i));
        if ((flags & cVideoFlagAlpha) != 0)
        {
            frame.mA.assign(15, static_cast<std::uint8_t>(50 + i));
        }
        source.mFrames.push_back(frame);
    }
    return source;
}

std::vector<std::uint8_t> fBytes(const tVideoSource& source)
{
    std::string error;
    std::vector<std::uint8_t> bytes = fWriteVideo(source, error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

void fPatch(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    // Writes the value lowest byte first, as the file stores its fields: 3 becomes the bytes 3, 0,
    // 0, 0.
    for (int i = 0; i < 4; ++i)
    {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

TEST(VideoFile, TheHeaderIsCheckedAgainstTheBytes)
{
    const std::vector<std::uint8_t> good = fBytes(fSource(2, cVideoFlagAlpha | cVideoFlagLoop, 2));
    // 36 header bytes and per frame 15 + 6 + 6 + 15.
    ASSERT_EQ(good.size(), 36u + 2 * 42u);
    tVideoHeader header;
    std::string error;
    ASSERT_TRUE(fParseVideo(good.data(), good.size(), header, error)) << error;
    EXPECT_EQ(header.mFrameCount, 2u);
    EXPECT_EQ(header.mTrackCount, 2u);
    EXPECT_EQ(header.mFlags, cVideoFlagAlpha | cVideoFlagLoop);

    // One overwritten header field and the size that is passed to the parser, which may be smaller
    // than the buffer to act as a cut-off file.
    struct tCase
    {
        const char* mWhat;
        std::size_t mOffset;
        std::uint32_t mValue;
        std::size_t mSize;
    };
    // Each case breaks one rule. Three frames would need 36 + 3 * 42 = 162 bytes where only 120
    // exist, flag 4 is the first bit past loop and alpha, and 9 tracks is one past the limit. The
    // two truncated cases write the frame count's own value, 2, so only the size can cause the
    // refusal.
    const tCase cases[] = {
        {"magic", 0, 0x44495646, good.size()},
        {"version", 4, 2, good.size()},
        {"width 0", 8, 0, good.size()},
        {"huge width", 8, 0x40000000, good.size()},
        {"lying frame count", 16, 0xFFFFFFFF, good.size()},
        {"one frame more", 16, 3, good.size()},
        {"no rate", 20, 0, good.size()},
        {"no divisor", 24, 0, good.size()},
        {"unknown flag", 28, 4, good.size()},
        {"too many tracks", 32, 9, good.size()},
        {"truncated plane", 16, 2, good.size() - 1},
        {"truncated header", 16, 2, 20},
    };
    for (const tCase& test : cases)
    {
        // A fresh copy for each case, so that one patch cannot hide behind another.
        std::vector<std::uint8_t> bad = good;
        fPatch(bad, test.mOffset, test.mValue);
        EXPECT_FALSE(fParseVideo(bad.data(), test.mSize, header, error)) << test.mWhat;
    }
    EXPECT_FALSE(fParseVideo(nullptr, 0, header, error));
}

class VideoPlayer : public ::testing::Test
{
protected:
    VideoPlayer()
    {
        fSetRootFolder(mTemp.fString());
        // Set before a movie is opened, so its start time is mNow as well. Tests move time by
        // adding to mNow and need no sleeping.
        Video::Test::fSetClock([this] { return mNow; });
    }
    ~VideoPlayer() override
    {
        // The threads are stopped first; the clock must then be cleared because it captures this
        // fixture, which is about to end.
        Video::Test::fReset();
        Video::Test::fSetClock(nullptr);
        fSetRootFolder(".");
    }
    void fWriteMovie(const char* name, const tVideoSource& source)
    {
        const std::vector<std::uint8_t> bytes = fBytes(source);
        mTemp.fWrite(name, std::string(bytes.begin(), bytes.end()));
    }
    // The planes' first bytes now in the frame buffer.
    static std::vector<int> fPlanes(const tMovie* movie)
    {
        tFrameBuffers buffers;
        fGetFrameBuffersInfo(movie, buffers);
        const tFramePlanes& planes = buffers.mFrames[0];
        // The first byte can stand for the whole plane because fSource fills planes evenly. Alpha
        // is added only when allocated, so movies without it give three values.
        std::vector<int> values = {planes.mY.mData[0], planes.mCr.mData[0], planes.mCb.mData[0]};
        if (planes.mA.mAllocated != 0)
        {
            values.push_back(planes.mA.mData[0]);
        }
        return values;
    }

    const TestSupport::tTempFolder mTemp{"gavrolt-video"};
    double mNow = 1000.0;
};

TEST_F(VideoPlayer, OpensDescribeTheMovieAndFailuresGiveNothing)
{
    fWriteMovie("intro.vidb", fSource(3, cVideoFlagAlpha, 2));
    mTemp.fWrite("broken.vidb", "GVID");
    // Covers three ways to fail: no such file, a file of 4 bytes that is shorter than the 36-byte
    // header, and an injected failure on a file that is good.
    EXPECT_EQ(fOpen("missing.vidb", cOpenAlways), nullptr);
    EXPECT_EQ(fOpen("broken.vidb", cOpenAlways), nullptr);
    Video::Test::fInjectOpenFailures(1);
    EXPECT_EQ(fOpen("intro.vidb", cOpenAlways), nullptr);

    // The same file opens now, which shows that the single injected failure was used up.
    tMovie* const movie = fOpen("intro.vidb", cOpenAlways);
    ASSERT_NE(movie, nullptr);
    // The source has no loop flag, so nothing is added to the caller's flags.
    EXPECT_EQ(movie->mOpenFlags, cOpenAlways);
    EXPECT_EQ(movie->mFrames, 3u);
    EXPECT_EQ(movie->mFrameNum, 1u);
    tSummary summary;
    fGetSummary(movie, summary);
    EXPECT_EQ(summary.mFrameRate, 30u);
    EXPECT_EQ(summary.mTrackCount, 2u);
    tFrameBuffers buffers;
    fGetFrameBuffersInfo(movie, buffers);
    // 5 x 3 rounds up to 16 x 16, chroma half of it.
    EXPECT_EQ(buffers.mLumaWidth, 16u);
    EXPECT_EQ(buffers.mLumaHeight, 16u);
    EXPECT_EQ(buffers.mChromaWidth, 8u);
    EXPECT_EQ(buffers.mFrames[0].mY.mPitch, 16u);
    EXPECT_EQ(buffers.mFrames[0].mA.mAllocated, 1);

    // Volumes by track id; ids past the tracks do nothing.
    EXPECT_EQ(fGetTrackId(movie, 1), 2u);
    EXPECT_EQ(fGetTrackId(movie, 2), 0u);
    fSetVolume(movie, 2, 65536);
    // Id 3 belongs to no track; the checks below show that neither volume was changed by it.
    fSetVolume(movie, 3, 1);
    EXPECT_EQ(fTrackVolume(movie, 1), 32768);
    EXPECT_EQ(fTrackVolume(movie, 2), 65536);
    fClose(movie);
}

TEST_F(VideoPlayer, FramesAreDecodedOnTheThreadsAndShownByTheClock)
{
    fWriteMovie("clip.vidb", fSource(3, cVideoFlagAlpha));
    ASSERT_TRUE(fStartAsyncThread(0, nullptr));
    ASSERT_TRUE(fStartAsyncThread(1, nullptr));
    // Numbers run from 0 to 7, so 8 is the first one refused.
    EXPECT_FALSE(fStartAsyncThread(8, nullptr));
    tMovie* const movie = fOpen("clip.vidb", cOpenAlways);
    ASSERT_NE(movie, nullptr);

    // Luma goes to thread 0 and the other planes to thread 1, so the four values below need both
    // threads to have finished.
    ASSERT_TRUE(fDoFrameAsync(movie, 0, 1));
    EXPECT_TRUE(fDoFrameAsyncWait(movie, -1));
    EXPECT_EQ(fPlanes(movie), (std::vector<int>{10, 100, 200, 50}));
    EXPECT_EQ(fWait(movie), cFrameDue) << "the first frame is due at once";

    // Paused, the clock stands still for the movie.
    fPause(movie, 1);
    // The pause began at 1000, so after resuming at 1500 the start is 1500 and frame 2 is due at
    // 1533.3.
    mNow += 500.0;
    EXPECT_EQ(fWait(movie), 1);
    EXPECT_FALSE(fShouldSkip(movie));
    fPause(movie, 0);
    fNextFrame(movie);
    EXPECT_EQ(fWait(movie), 1) << "frame 2 is due 33.3 ms after frame 1";
    // Now 1534, just past frame 2's due time but before 1566.7, when frame 3 is due.
    mNow += 34.0;
    EXPECT_EQ(fWait(movie), cFrameDue);
    EXPECT_FALSE(fShouldSkip(movie));
    // Now 1568, past the due time of frame 3 while frame 2 is still the current one.
    mNow += 34.0;
    EXPECT_TRUE(fShouldSkip(movie)) << "frame 3 is due too";

    // A decode that fails leaves the frame buffer as it was.
    Video::Test::fInjectDecodeFailures(1);
    // Equal numbers put the whole frame on one thread. The movie stands at frame 2, so the values
    // of frame 1 seen below prove that nothing was copied.
    ASSERT_TRUE(fDoFrameAsync(movie, 1, 1));
    EXPECT_TRUE(fDoFrameAsyncWait(movie, -1));
    EXPECT_EQ(fPlanes(movie), (std::vector<int>{10, 100, 200, 50}));
    // The same frame again with the failure used up, now giving the values of frame 2.
    ASSERT_TRUE(fDoFrameAsync(movie, 0, 0));
    EXPECT_TRUE(fDoFrameAsyncWait(movie, -1));
    EXPECT_EQ(fPlanes(movie), (std::vector<int>{11, 101, 201, 51}));

    // Without a loop the last frame stays.
    fNextFrame(movie);
    // The first step goes from frame 2 to 3, the second has nowhere to go.
    fNextFrame(movie);
    EXPECT_EQ(movie->mFrameNum, 3u);
    fClose(movie);
    EXPECT_TRUE(fRequestStopAsyncThread(0));
    // A stop request is enough for the thread to count as not running, even before it has been
    // waited for.
    EXPECT_FALSE(fAsyncThreadRunning(0));
    EXPECT_TRUE(fWaitStopAsyncThread(0));
    // Stopping one thread leaves the other alone; thread 1 is stopped by the fixture's reset.
    EXPECT_TRUE(fAsyncThreadRunning(1));
    EXPECT_EQ(Video::Test::fThreadStarts(), (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(VideoPlayer, ALoopingFileStartsAgainAndDecodesWithoutThreads)
{
    fWriteMovie("loop.vidb", fSource(2, cVideoFlagLoop));
    tMovie* const movie = fOpen("loop.vidb", cOpenAlways | cOpenPreload);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->mOpenFlags, cOpenAlways | cOpenPreload | cOpenLoop) << "the file's loop flag is kept";
    // Two frames: the first step goes to frame 2, the second wraps to frame 1.
    fNextFrame(movie);
    fNextFrame(movie);
    EXPECT_EQ(movie->mFrameNum, 1u);
    // No decode thread runs: the caller decodes.
    ASSERT_TRUE(fDoFrameAsync(movie, 3, 4));
    // Both parts ran inside fDoFrameAsync, so even a wait of 0 finds the decode done.
    EXPECT_TRUE(fDoFrameAsyncWait(movie, 0));
    EXPECT_EQ(fPlanes(movie), (std::vector<int>{10, 100, 200}));
    fClose(movie);
}
} // namespace
} // namespace Platform::Video
