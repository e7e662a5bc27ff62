#pragma once

// Stands in, while it lives, for the read that takes only bytes in memory, which the calling
// thread makes for a head or for the parts it keeps: counted, checked to run on the test's
// thread, and cut to `sLimit` bytes (-1: refused, as bytes not in memory are). What it delivers
// it reads as a read that may wait does, so that what a test counts does not hang on what the
// machine's file cache holds (a loaded machine may have let a fresh file's pages go). What it
// does not deliver of its spans is left filled with '?', so that bytes taken past a short read
// show.

#include "engine/base/asyncfiles/tAsyncFile.hpp"
#include "platform/file/FileSystem.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

namespace Ekr
{
struct tCallerReadSeam
{
    tCallerReadSeam() { tAsyncFile::fSetCachedReadForTest(&fRead); }
    ~tCallerReadSeam() { tAsyncFile::fSetCachedReadForTest(nullptr); }
    tCallerReadSeam(const tCallerReadSeam&) = delete;
    tCallerReadSeam& operator=(const tCallerReadSeam&) = delete;

    static std::ptrdiff_t fRead(const Platform::tFile& file, const Platform::tFile::tSpan* spans, u32 count,
                                u64 offset)
    {
        ++sCalls;
        sOnOwner = sOnOwner && std::this_thread::get_id() == sOwner;
        for (u32 i = 0; i < count; ++i)
        {
            std::memset(spans[i].mData, '?', spans[i].mBytes);
        }
        if (sLimit < 0)
        {
            return -1;
        }
        // The spans cut to the limit, read as the system would with the bytes in memory.
        std::vector<Platform::tFile::tSpan> cut;
        std::size_t left = static_cast<std::size_t>(sLimit);
        for (u32 i = 0; i < count && left != 0; ++i)
        {
            cut.push_back({spans[i].mData, std::min(spans[i].mBytes, left)});
            left -= cut.back().mBytes;
        }
        return file.fReadSpansAt(cut.data(), static_cast<u32>(cut.size()), offset);
    }

    static inline std::ptrdiff_t sLimit = 1 << 30;
    static inline u32 sCalls = 0;
    static inline bool sOnOwner = true;
    static inline std::thread::id sOwner = std::this_thread::get_id();
};
} // namespace Ekr
