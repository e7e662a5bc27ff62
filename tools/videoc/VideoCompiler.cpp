/*
 * Turns the line-based movie text into the player's file in one pass. Statements change the header
 * or append solid frames to one movie held in memory, and the writer runs once, after the last
 * line. Order matters because a frame's planes are sized from the header as it stands when its
 * line is read. A bad line ends the pass at once with its number in the error, while a failure in
 * the writer comes back in the writer's own words.
 */
#include "videoc/VideoCompiler.hpp"

#include "platform/video/VideoFile.hpp"

#include <charconv>
#include <sstream>

namespace Ekr::Tools
{
namespace
{
namespace Video = Platform::Video;

// The whole word must be an unsigned decimal: the end check refuses "12x", and a value too big for
// 32 bits fails in from_chars. A number over the limit is still stored, so "300" against 255
// returns false with 300 in value; callers must stop on false.
bool fNumber(const std::string& word, u32 limit, u32& value)
{
    const char* const end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && value <= limit;
}

// The planes of one solid frame of the header's movie.
Video::tVideoSource::tFrame fSolidFrame(const Video::tVideoHeader& header, const u32* values)
{
    const std::size_t luma = std::size_t{header.mWidth} * header.mHeight;
    // Chroma sides are rounded by fChromaSide, not by a plain halving here: a 3 by 2 picture has 6
    // luma bytes and 2 bytes in each chroma plane.
    const std::size_t chroma =
        std::size_t{Video::fChromaSide(header.mWidth)} * Video::fChromaSide(header.mHeight);
    Video::tVideoSource::tFrame frame;
    frame.mY.assign(luma, static_cast<u8>(values[0]));
    frame.mCr.assign(chroma, static_cast<u8>(values[1]));
    frame.mCb.assign(chroma, static_cast<u8>(values[2]));
    // Without the flag the alpha plane stays empty and the fourth value is not used.
    if ((header.mFlags & Video::cVideoFlagAlpha) != 0)
    {
        frame.mA.assign(luma, static_cast<u8>(values[3]));
    }
    return frame;
}
} // namespace

bool fCompileVideoSource(std::string_view source, std::vector<u8>& file, std::string& error)
{
    Video::tVideoSource video;
    Video::tVideoHeader& header = video.mHeader;
    std::istringstream lines{std::string(source)};
    std::string line;
    u32 number = 0;
    const auto fail = [&](const std::string& why)
    {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line))
    {
        ++number;
        // With no '#', find gives npos and substr keeps the whole line. Blank and comment lines
        // are counted before they are skipped, so error numbers match the source.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
        {
            parts.push_back(word);
        }
        if (parts.empty())
        {
            continue;
        }
        const std::string& what = parts[0];
        const std::size_t count = parts.size() - 1;
        // The argument count is part of the match, so "size 3" falls through to the last branch
        // and is reported as an unknown statement.
        if (what == "size" && count == 2)
        {
            if (!video.mFrames.empty() || !fNumber(parts[1], Video::cMaxVideoSide, header.mWidth) ||
                !fNumber(parts[2], Video::cMaxVideoSide, header.mHeight) || header.mWidth == 0 ||
                header.mHeight == 0)
            {
                return fail("a size of 1 to 4096 each, before the frames");
            }
        }
        else if (what == "rate" && (count == 1 || count == 2))
        {
            // Reset first, so that "rate 30" after an earlier "rate 25 2" does not keep the
            // divisor 2.
            header.mFrameRateDivisor = 1;
            if (!fNumber(parts[1], 0xFFFFFFFFu, header.mFrameRate) || header.mFrameRate == 0 ||
                (count == 2 && (!fNumber(parts[2], 0xFFFFFFFFu, header.mFrameRateDivisor) ||
                                header.mFrameRateDivisor == 0)))
            {
                return fail("a rate and a divisor above 0");
            }
        }
        else if ((what == "loop" || what == "alpha") && count == 0)
        {
            // Frames already stored would lack the alpha plane. The loop flag does not touch frame
            // data, so it may stand on any line.
            if (what == "alpha" && !video.mFrames.empty())
            {
                return fail("alpha before the frames");
            }
            header.mFlags |= what == "loop" ? Video::cVideoFlagLoop : Video::cVideoFlagAlpha;
        }
        else if (what == "tracks" && count == 1)
        {
            if (!fNumber(parts[1], Video::cMaxAudioTracks, header.mTrackCount))
            {
                return fail("0 to 8 tracks");
            }
        }
        else if (what == "frame" || what == "frames")
        {
            // Index of the first plane value: 1 in "frame 16 128 128", 2 in "frames 2 235 90 240",
            // where the count comes first.
            const std::size_t first = what == "frames" ? 2 : 1;
            const std::size_t planes = (header.mFlags & Video::cVideoFlagAlpha) != 0 ? 4 : 3;
            u32 repeat = 1;
            if (header.mWidth == 0 || header.mFrameRate == 0)
            {
                return fail("size and rate come before the frames");
            }
            // The length is checked before any value is read, which keeps the indexing below in
            // range. A repeat of 0 passes and adds no frames.
            if (parts.size() != first + planes || (first == 2 && !fNumber(parts[1], 100000, repeat)))
            {
                return fail("a frame takes Y, Cr, Cb" + std::string(planes == 4 ? " and A" : ""));
            }
            u32 values[4] = {};
            for (std::size_t i = 0; i < planes; ++i)
            {
                if (!fNumber(parts[first + i], 255, values[i]))
                {
                    return fail("plane values are 0 to 255");
                }
            }
            video.mFrames.insert(video.mFrames.end(), repeat, fSolidFrame(header, values));
        }
        else
        {
            return fail("unknown statement \"" + what + "\"");
        }
    }
    header.mFrameCount = static_cast<u32>(video.mFrames.size());
    // An empty result is the writer's sign of failure, with the reason in error; a movie without
    // frames ends here.
    file = Video::fWriteVideo(video, error);
    return !file.empty();
}
} // namespace Ekr::Tools
