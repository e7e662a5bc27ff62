/*
 * Opens, holds and releases one file; OpenFile and Attach both release the previous file before
 * taking another.
 */
#include "vorn/files/FileHolder.hpp"

#include "vorn/files/FileManager.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Error.hpp"

namespace Vorn
{
// Looked up at each use, so a holder without its own manager gets null once the core's is no
// longer live.
FileManager* FileHolder::Manager() const noexcept
{
    if (mManager)
        return mManager;
    FileManager* core = CoreSystem::GetFileManager();
    return CoreSystem::IsLive(core) ? core : nullptr;
}

void FileHolder::ReleaseFile() noexcept
{
    if (mFile && mOwnsFile)
    {
        if (FileManager* manager = Manager())
            manager->Close(mFile);
    }
    mFile = nullptr;
    mOwnsFile = false;
}

void FileHolder::Attach(File* file, bool owns) noexcept
{
    ReleaseFile();
    mFile = file;
    // A null file is never owned, whatever the caller asks.
    mOwnsFile = file && owns;
}

bool FileHolder::OpenFile(const char* path, U32 mode) noexcept
{
    ReleaseFile();
    FileManager* manager = Manager();
    if (!manager)
    {
        SetError(ERROR_NOT_INITIALIZED);
        return false;
    }
    mFile = manager->Open(Path(path), mode ? mode : mDefaultMode);
    mOwnsFile = mFile != nullptr;
    return mFile != nullptr;
}
} // namespace Vorn
