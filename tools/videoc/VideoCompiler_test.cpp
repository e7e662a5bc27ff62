// The movie text form: statements become the player's file, and mistakes name their line.

#include "videoc/VideoCompiler.hpp"

#include "platform/video/VideoFile.hpp"

#include <gtest/gtest.h>

namespace Ekr::Tools
{
namespace
{
// Checks the header by parsing the file back, and the planes by reading bytes at fixed offsets.
TEST(VideoCompiler, StatementsBecomeTheFile)
{
    std::vector<u8> file;
    std::string error;
    ASSERT_TRUE(fCompileVideoSource("size 3 2   # a tiny clip\nrate 25 2\nloop\ntracks 1\nframe 16 128 128\n"
                                    "frames 2 235 90 240\n",
                                    file, error))
        << error;
    Platform::Video::tVideoHeader header;
    ASSERT_TRUE(Platform::Video::fParseVideo(file.data(), file.size(), header, error)) << error;
    EXPECT_EQ(header.mWidth, 3u);
    EXPECT_EQ(header.mFrameCount, 3u);
    EXPECT_EQ(header.mFrameRate, 25u);
    EXPECT_EQ(header.mFrameRateDivisor, 2u);
    EXPECT_EQ(header.mFlags, Platform::Video::cVideoFlagLoop);
    EXPECT_EQ(header.mTrackCount, 1u);
    // Frame 2 begins after the header and one frame of 6 + 2 + 2 bytes: Y, then Cr and Cb.
    ASSERT_EQ(file.size(), 36u + 3 * 10u);
    // Frame 2 is the first of the pair from "frames 2 235 90 240". Its luma starts at byte 46, Cr
    // follows 6 bytes later at 52, and Cb 2 bytes after that at 54.
    EXPECT_EQ(file[36 + 10], 235);
    EXPECT_EQ(file[36 + 10 + 6], 90);
    EXPECT_EQ(file[36 + 10 + 8], 240);

    struct tCase
    {
        const char* mSource;
        // Text that must occur somewhere in the message, not the whole message.
        const char* mError;
    };
    // In the alpha case three values are one too few, since the flag raises the planes to 4. The
    // last case has no bad line: the writer refuses a movie without frames, so the test looks for
    // the word "frame" instead of a line number.
    const tCase cases[] = {
        {"rate 30\nframe 1 2 3\n", "line 2"},
        {"size 0 4\n", "line 1"},
        {"size 2 2\nrate 30\nframe 1 2 300\n", "line 3"},
        {"size 2 2\nrate 30\nframe 1 2\n", "line 3"},
        {"size 2 2\nrate 30\nalpha\nframe 1 2 3\n", "line 4"},
        {"size 2 2\nrate 30\ntracks 9\n", "line 3"},
        {"size 2 2\nrate 30\nsparkle\n", "line 3"},
        {"size 2 2\nrate 30\n", "frame"},
    };
    for (const tCase& test : cases)
    {
        file.clear();
        EXPECT_FALSE(fCompileVideoSource(test.mSource, file, error)) << test.mSource;
        EXPECT_NE(error.find(test.mError), std::string::npos) << test.mSource << ": " << error;
    }
}
} // namespace
} // namespace Ekr::Tools
