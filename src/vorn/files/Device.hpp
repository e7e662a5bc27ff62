#pragma once

// A file-system device, named by a prefix such as "disk:": the interface that opens, deletes and
// lists the files of its paths (the base supports none of it), and the list of its open files,
// which it does not own (the file manager closes them through it). Any thread may open and close
// files: the list is kept under the device's spin lock, and a device given a file lock serialises
// its files' reads with it.

#include "vorn/base/RecursiveSpinLock.hpp"
#include "vorn/base/Types.hpp"
#include "vorn/system/Error.hpp"

namespace Vorn
{
class CriticalSection;
class File;

// A file-system device, named by a prefix such as "disk:". It keeps the list of its open files.
class Device : public ErrorReporter
{
public:
    Device(const char* prefix, U32 flags) noexcept;
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    virtual const char* GetKindName() const noexcept { return "Device"; }
    const char* GetPrefix() const noexcept { return mPrefix; }
    const char* GetDisplayName() const noexcept { return mDisplayName; }
    U32 GetFlags() const noexcept { return mFlags; }

    // Opens a file; null on failure with the current error code set.
    virtual File* Open(const char* path, U32 mode) noexcept;
    // Closes and destroys a file of this device.
    virtual bool Close(File* file) noexcept;
    virtual bool Exists(const char* path) noexcept;
    virtual bool Delete(const char* path) noexcept;
    // Calls visit for each entry of the folder that matches the pattern ("*" and "?"), sorted
    // case-insensitively; answers the number of entries visited.
    using Visitor = void (*)(void* context, const char* name, bool isFile);
    virtual U32 FindFiles(const char* folder, const char* pattern, Visitor visit, void* context) noexcept;

    void Attach(File* file) noexcept;
    void Detach(File* file) noexcept;
    File* GetFirstFile() const noexcept { return mHead; }
    File* GetLastFile() const noexcept { return mTail; }
    static File* NextFile(const File* file) noexcept;

    // Called when a file object is made: clears the last error, and tells the owner when there was one.
    S32 ResetError(File* file) noexcept;
    void SetFileLock(CriticalSection* lock) noexcept { mFileLock = lock; }
    CriticalSection* GetFileLock() const noexcept { return mFileLock; }

private:
    const char* mPrefix;
    U32 mFlags;
    char mDisplayName[128];
    RecursiveSpinLock mLock;
    File* mHead = nullptr;
    File* mTail = nullptr;
    CriticalSection* mFileLock = nullptr;
};
} // namespace Vorn
