#pragma once

// The file of the video player stand-in: our own layout of a movie as raw colour planes, one
// full frame after another. tools/videoc writes it; the player reads it whole at open.
//
// Layout, little-endian, every field written on its own:
//   "GVID", u32 version (1), u32 width, u32 height, u32 frame count, u32 frame rate,
//   u32 frame-rate divisor, u32 flags (bit 0: loop, bit 1: alpha plane), u32 audio-track count,
// then for every frame its Y plane (width x height bytes), its Cr and Cb planes (each
// ceil(width / 2) x ceil(height / 2) bytes) and, with the alpha flag, its alpha plane (width x
// height bytes), rows top to bottom, and nothing after the last frame.
//
// The bytes are outside input: `fParseVideo` checks the header against the limits and the
// planes against the bytes before anything is kept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Video
{
constexpr std::uint32_t cVideoVersion = 1;
constexpr std::uint32_t cVideoHeaderBytes = 36;
constexpr std::uint32_t cVideoFlagLoop = 1u << 0;
constexpr std::uint32_t cVideoFlagAlpha = 1u << 1;
// The largest picture and the most audio tracks a file may describe.
constexpr std::uint32_t cMaxVideoSide = 4096;
constexpr std::uint32_t cMaxAudioTracks = 8;

struct tVideoHeader
{
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::uint32_t mFrameCount = 0;
    std::uint32_t mFrameRate = 0;
    std::uint32_t mFrameRateDivisor = 1;
    std::uint32_t mFlags = 0;
    std::uint32_t mTrackCount = 0;
};

// A movie to write: the header and, frame by frame, its planes in the layout above.
struct tVideoSource
{
    tVideoHeader mHeader;
    struct tFrame
    {
        std::vector<std::uint8_t> mY;
        std::vector<std::uint8_t> mCr;
        std::vector<std::uint8_t> mCb;
        std::vector<std::uint8_t> mA;
    };
    std::vector<tFrame> mFrames;
};

inline std::uint32_t fChromaSide(std::uint32_t side) noexcept
{
    return (side + 1) / 2;
}
// Bytes of one frame of the header's movie (all its planes).
std::uint64_t fVideoFrameBytes(const tVideoHeader& header) noexcept;

// The file of the source; empty with the reason in `error` when the source breaks the limits
// or a plane has the wrong size.
std::vector<std::uint8_t> fWriteVideo(const tVideoSource& source, std::string& error);
// The header of a whole file; false with the reason when the bytes are not one.
bool fParseVideo(const std::uint8_t* bytes, std::size_t size, tVideoHeader& header, std::string& error);
} // namespace Platform::Video
