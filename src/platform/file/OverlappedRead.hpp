#pragma once

// One read of an open file that runs while the caller goes on: started at an offset into a
// buffer, served by a small pool of reader threads (positioned reads of the file layer, so its
// injected failures apply), then waited for, which gives the bytes that arrived.

#include "platform/file/FileSystem.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Platform
{
class tOverlappedRead
{
public:
    tOverlappedRead() noexcept = default;
    // Waits for a read still in flight, so that the buffer is never written after it is gone.
    ~tOverlappedRead();
    tOverlappedRead(const tOverlappedRead&) = delete;
    tOverlappedRead& operator=(const tOverlappedRead&) = delete;

    // False when the read cannot start (a closed file, a read already in flight). The file
    // and the buffer must outlive the read.
    bool fStart(const tFile& file, void* buffer, std::size_t bytes, std::uint64_t offset);
    // Blocks until the read has ended: the bytes read (fewer at the end of the file or when the
    // read failed; 0 when it gave none), or -1 when none was started.
    std::int64_t fWait() noexcept;
    bool fIsPending() const noexcept { return mPending; }

    // On a reader thread.
    void fServe() noexcept;

private:
    const tFile* mFile = nullptr;
    void* mBuffer = nullptr;
    std::size_t mBytes = 0;
    std::uint64_t mOffset = 0;
    bool mPending = false;

    std::mutex mLock;
    std::condition_variable mDoneSignal;
    bool mDone = false;
    std::size_t mGot = 0;
};
} // namespace Platform
