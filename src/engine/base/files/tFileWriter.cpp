/*
 * Opens files for writing once their folders exist, and cuts them short at the current position or
 * an earlier one.
 */
#include "engine/base/files/tFileWriter.hpp"

#include "engine/base/files/FileSystem.hpp"

namespace Ekr
{
tFileWriter::tFileWriter(const tFilePathPtr& path, bool append) noexcept
{
    if (path.fLength() != 0)
    {
        fOpen(path, append);
    }
}

bool tFileWriter::fOpen(const tFilePathPtr& path, bool append) noexcept
{
    mFile.fClose();
    FileSystem::fCreateDirectories(path.fParentDirectory(cPlatformPcDx11));
    return mFile.fOpen(path.fView(),
                       append ? Platform::tFile::eMode::cAppend : Platform::tFile::eMode::cWrite);
}

bool tFileWriter::fTruncate(s64 size) noexcept
{
    // At position 10 with `size` 4 it seeks back and cuts at 4; at position 3 with `size` 10 it
    // cuts at 3.
    if (mFile.fTell() > size && !mFile.fSeek(size, 0))
    {
        return false;
    }
    return mFile.fTruncate(mFile.fTell());
}
} // namespace Ekr
