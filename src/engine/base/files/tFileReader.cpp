/*
 * Opens a path for reading and measures the open file by seeking to its end and back.
 */
#include "engine/base/files/tFileReader.hpp"

namespace Ekr
{
tFileReader::tFileReader(const tFilePathPtr& path) noexcept
{
    if (path.fLength() != 0)
    {
        fOpen(path);
    }
}

bool tFileReader::fOpen(const tFilePathPtr& path, Platform::tFileInfo* opened) noexcept
{
    return mFile.fOpen(path.fView(), Platform::tFile::eMode::cRead, opened);
}

s32 tFileReader::fSize() noexcept
{
    // The position is kept and restored, so asking for the size between two reads does not move
    // the next one.
    const s64 position = mFile.fTell();
    mFile.fSeek(0, 2);
    const s64 size = mFile.fTell();
    mFile.fSeek(position, 0);
    return static_cast<s32>(size);
}
} // namespace Ekr
