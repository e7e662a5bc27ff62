#pragma once

// Holds a file for a stream or serializer, owning it or only borrowing it. Releasing an owned file
// goes through the file manager (listeners told, the device closes it); a borrowed file is only
// forgotten. A holder and its file are used by one thread at a time.

#include "vorn/base/Types.hpp"

namespace Vorn
{
class File;
class FileManager;

// Holds a file and whether it owns it. Releasing an owned file goes through the file manager, which
// tells the listeners (file closed) and lets the file's device close it; a borrowed file is only
// forgotten. Close is the holder's close operation followed by the release; destruction releases
// without the close operation.
class FileHolder
{
public:
    // The manager is the core's when none is given.
    explicit FileHolder(FileManager* manager = nullptr) noexcept : mManager(manager) {}
    virtual ~FileHolder() { ReleaseFile(); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    // Opens through the file manager (mode 0: the default mode), releasing a file held before.
    bool OpenFile(const char* path, U32 mode) noexcept;
    virtual bool Close() noexcept
    {
        ReleaseFile();
        return true;
    }
    // Holds a file opened elsewhere, releasing a file held before.
    void Attach(File* file, bool owns) noexcept;

    File* GetFile() const noexcept { return mFile; }
    bool OwnsFile() const noexcept { return mOwnsFile; }
    U32 GetDefaultMode() const noexcept { return mDefaultMode; }
    void SetDefaultMode(U32 mode) noexcept { mDefaultMode = mode; }

protected:
    FileManager* Manager() const noexcept;
    void ReleaseFile() noexcept;

    File* mFile = nullptr;
    bool mOwnsFile = false;
    U32 mDefaultMode = 0;
    FileManager* mManager;
};
} // namespace Vorn
