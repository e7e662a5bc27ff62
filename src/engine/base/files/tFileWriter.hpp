#pragma once

// Writes a file through the C runtime's buffered files, creating its folders first. Writes
// report whether the bytes were taken, and closing whether they reached the file: a full
// disk never looks like success.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "platform/file/FileSystem.hpp"

namespace Ekr
{
class tFileWriter
{
public:
    tFileWriter() noexcept = default;
    // Opens the path unless it is empty.
    explicit tFileWriter(const tFilePathPtr& path, bool append = false) noexcept;
    tFileWriter(const tFileWriter&) = delete;
    tFileWriter& operator=(const tFileWriter&) = delete;

    // Closes what was open, creates the path's folders, then opens it to replace or append.
    bool fOpen(const tFilePathPtr& path, bool append) noexcept;
    // Flushes and closes; false when buffered bytes could not be written.
    bool fClose() noexcept { return mFile.fClose(); }
    bool fFlush() noexcept { return mFile.fFlush(); }
    bool fIsOpen() const noexcept { return mFile.fIsOpen(); }

    void fSeekFromStart(s64 offset) noexcept { mFile.fSeek(offset, 0); }
    void fSeekFromCurrent(s64 offset) noexcept { mFile.fSeek(offset, 1); }
    void fSeekFromEnd(s64 offset) noexcept { mFile.fSeek(offset, 2); }
    s64 fTell() const noexcept { return mFile.fTell(); }

    // True when every byte was taken (nothing to write counts as done).
    bool fWrite(const void* data, u32 length) noexcept
    {
        return length == 0 || mFile.fWrite(data, length) == length;
    }
    // The file ends at the smaller of the position and `size`, and the position is left there.
    bool fTruncate(s64 size) noexcept;

private:
    Platform::tFile mFile;
};
} // namespace Ekr
