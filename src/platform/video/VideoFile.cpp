#include "platform/video/VideoFile.hpp"

#include <cstring>

namespace Platform::Video
{
namespace
{
constexpr char cMagic[4] = {'G', 'V', 'I', 'D'};

void fPut(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

std::uint32_t fGet(const std::uint8_t* at) noexcept
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

bool fCheckHeader(const tVideoHeader& header, std::string& error)
{
    if (header.mWidth == 0 || header.mHeight == 0 || header.mWidth > cMaxVideoSide ||
        header.mHeight > cMaxVideoSide)
    {
        error = "picture size out of range";
        return false;
    }
    if (header.mFrameCount == 0 || header.mFrameRate == 0 || header.mFrameRateDivisor == 0)
    {
        error = "no frames or no frame rate";
        return false;
    }
    if (header.mTrackCount > cMaxAudioTracks || (header.mFlags & ~(cVideoFlagLoop | cVideoFlagAlpha)) != 0)
    {
        error = "unknown flags or too many audio tracks";
        return false;
    }
    return true;
}
} // namespace

std::uint64_t fVideoFrameBytes(const tVideoHeader& header) noexcept
{
    const std::uint64_t luma = std::uint64_t{header.mWidth} * header.mHeight;
    const std::uint64_t chroma = std::uint64_t{fChromaSide(header.mWidth)} * fChromaSide(header.mHeight);
    return luma + 2 * chroma + ((header.mFlags & cVideoFlagAlpha) != 0 ? luma : 0);
}

std::vector<std::uint8_t> fWriteVideo(const tVideoSource& source, std::string& error)
{
    const tVideoHeader& header = source.mHeader;
    if (!fCheckHeader(header, error))
    {
        return {};
    }
    if (source.mFrames.size() != header.mFrameCount)
    {
        error = "the frame count does not match the frames";
        return {};
    }
    const std::size_t luma = std::size_t{header.mWidth} * header.mHeight;
    const std::size_t chroma = std::size_t{fChromaSide(header.mWidth)} * fChromaSide(header.mHeight);
    const bool alpha = (header.mFlags & cVideoFlagAlpha) != 0;
    std::vector<std::uint8_t> out(cMagic, cMagic + 4);
    for (const std::uint32_t value :
         {cVideoVersion, header.mWidth, header.mHeight, header.mFrameCount, header.mFrameRate,
          header.mFrameRateDivisor, header.mFlags, header.mTrackCount})
    {
        fPut(out, value);
    }
    for (const tVideoSource::tFrame& frame : source.mFrames)
    {
        if (frame.mY.size() != luma || frame.mCr.size() != chroma || frame.mCb.size() != chroma ||
            frame.mA.size() != (alpha ? luma : 0))
        {
            error = "a plane has the wrong size";
            return {};
        }
        for (const std::vector<std::uint8_t>* plane : {&frame.mY, &frame.mCr, &frame.mCb, &frame.mA})
        {
            out.insert(out.end(), plane->begin(), plane->end());
        }
    }
    return out;
}

bool fParseVideo(const std::uint8_t* bytes, std::size_t size, tVideoHeader& header, std::string& error)
{
    if (bytes == nullptr || size < cVideoHeaderBytes || std::memcmp(bytes, cMagic, 4) != 0)
    {
        error = "not a video file";
        return false;
    }
    if (fGet(bytes + 4) != cVideoVersion)
    {
        error = "unknown version";
        return false;
    }
    tVideoHeader read;
    read.mWidth = fGet(bytes + 8);
    read.mHeight = fGet(bytes + 12);
    read.mFrameCount = fGet(bytes + 16);
    read.mFrameRate = fGet(bytes + 20);
    read.mFrameRateDivisor = fGet(bytes + 24);
    read.mFlags = fGet(bytes + 28);
    read.mTrackCount = fGet(bytes + 32);
    if (!fCheckHeader(read, error))
    {
        return false;
    }
    // The frame count is checked against the bytes in 64 bits: a lying count cannot overflow.
    const std::uint64_t frameBytes = fVideoFrameBytes(read);
    const std::uint64_t planes = size - cVideoHeaderBytes;
    if (planes / frameBytes != read.mFrameCount || planes % frameBytes != 0)
    {
        error = "the planes do not match the header";
        return false;
    }
    header = read;
    return true;
}
} // namespace Platform::Video
