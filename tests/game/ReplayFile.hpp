#pragma once

// A reader of the replay files' layout of our own, for the tests that look into recordings: a
// header text (its length, the text, a 0 byte), a table of data blocks (a count, then each
// block's length and bytes), then chunks to the end of the file (a stream count, then per stream
// a record count and the records of 40 bytes; in a file whose text says "-layout 2", then a
// count of received blocks and each block's frame in the chunk, its length and its bytes), all
// numbers 32-bit little-endian.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace GameTests
{
constexpr std::size_t cRecordBytes = 40;

// A replay file as its layout reads; nothing for bytes that do not fit it.
struct tReplayFile
{
    std::string mText;
    std::vector<std::string> mBlobs;
    // Per stream, each record with its offset in the file.
    std::vector<std::vector<std::pair<std::size_t, std::string>>> mStreams;
    // Layout 2: each received block with its frame, counted from 0 over the whole file, its
    // chunk, its index in the chunk and the offset of its frame field in the file.
    struct tBlock
    {
        std::size_t mFrame = 0;
        std::size_t mChunk = 0;
        std::size_t mIndex = 0;
        std::size_t mAt = 0;
        std::string mBytes;
    };
    std::vector<tBlock> mReceived;

    static std::optional<tReplayFile> fParse(const std::string& bytes)
    {
        std::size_t at = 0;
        const auto u32 = [&](std::uint32_t& value)
        {
            if (bytes.size() - at < 4)
            {
                return false;
            }
            value = 0;
            for (int i = 0; i < 4; ++i)
            {
                value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
            }
            at += 4;
            return true;
        };
        tReplayFile file;
        std::uint32_t length = 0;
        if (!u32(length) || bytes.size() - at < std::size_t(length) + 1)
        {
            return std::nullopt;
        }
        file.mText = bytes.substr(at, length);
        at += std::size_t(length) + 1;
        std::uint32_t blobs = 0;
        if (!u32(blobs))
        {
            return std::nullopt;
        }
        for (std::uint32_t i = 0; i < blobs; ++i)
        {
            if (!u32(length) || bytes.size() - at < length)
            {
                return std::nullopt;
            }
            file.mBlobs.push_back(bytes.substr(at, length));
            at += length;
        }
        const bool layout2 = file.mText.find(" -layout 2") != std::string::npos;
        std::size_t firstFrame = 0;
        std::size_t chunk = 0;
        while (at < bytes.size())
        {
            std::uint32_t streams = 0;
            if (!u32(streams))
            {
                return std::nullopt;
            }
            file.mStreams.resize(std::max<std::size_t>(file.mStreams.size(), streams));
            for (std::uint32_t s = 0; s < streams; ++s)
            {
                std::uint32_t records = 0;
                if (!u32(records) || (bytes.size() - at) / cRecordBytes < records)
                {
                    return std::nullopt;
                }
                for (std::uint32_t r = 0; r < records; ++r)
                {
                    file.mStreams[s].emplace_back(at, bytes.substr(at, cRecordBytes));
                    at += cRecordBytes;
                }
            }
            std::uint32_t blocks = 0;
            if (layout2 && !u32(blocks))
            {
                return std::nullopt;
            }
            for (std::uint32_t b = 0; b < blocks; ++b)
            {
                const std::size_t blockAt = at;
                std::uint32_t frame = 0;
                if (!u32(frame) || !u32(length) || bytes.size() - at < length)
                {
                    return std::nullopt;
                }
                file.mReceived.push_back({firstFrame + frame, chunk, b, blockAt, bytes.substr(at, length)});
                at += length;
            }
            firstFrame = file.fFrames();
            ++chunk;
        }
        return file;
    }
    std::size_t fFrames() const { return mStreams.empty() ? 0 : mStreams[0].size(); }
    std::size_t fNonZeroRecords(std::size_t stream) const
    {
        std::size_t count = 0;
        for (const auto& [at, record] : mStreams[stream])
        {
            count += record.find_first_not_of('\0') != std::string::npos ? 1 : 0;
        }
        return count;
    }
};
} // namespace GameTests
