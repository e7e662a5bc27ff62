#pragma once

// Reads a file from its start, in bytes, through the C runtime's buffered files.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "platform/file/FileSystem.hpp"

namespace Ekr
{
class tFileReader
{
public:
    tFileReader() noexcept = default;
    // Opens the path unless it is empty.
    explicit tFileReader(const tFilePathPtr& path) noexcept;
    tFileReader(const tFileReader&) = delete;
    tFileReader& operator=(const tFileReader&) = delete;

    // Closes what was open first. `opened`, when given, receives what the opened file is (its
    // size among it): a path asked about apart from the open can name another file by then.
    bool fOpen(const tFilePathPtr& path, Platform::tFileInfo* opened = nullptr) noexcept;
    void fClose() noexcept { mFile.fClose(); }
    bool fIsOpen() const noexcept { return mFile.fIsOpen(); }

    void fSeekFromStart(s32 offset) noexcept { mFile.fSeek(offset, 0); }
    void fSeekFromCurrent(s32 offset) noexcept { mFile.fSeek(offset, 1); }
    void fSeekFromEnd(s32 offset) noexcept { mFile.fSeek(offset, 2); }
    s32 fTell() const noexcept { return static_cast<s32>(mFile.fTell()); }
    s32 fSize() noexcept;
    // The bytes read; 0 when closed.
    u32 fRead(void* buffer, u32 bytes) noexcept { return static_cast<u32>(mFile.fRead(buffer, bytes)); }

private:
    Platform::tFile mFile;
};
} // namespace Ekr
