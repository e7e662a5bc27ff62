/*
 * Supplies the default behaviour of a device and the upkeep of its open-file list. Open, Exists,
 * Delete and FindFiles just set ERROR_UNSUPPORTED and answer failure, so a real device overrides
 * what it supports. Attach and Detach relink the files' own mNext and mPrevious pointers under
 * mLock, so listing a file allocates nothing.
 */
#include "vorn/files/Device.hpp"

#include "vorn/files/File.hpp"
#include "vorn/memory/Allocation.hpp"

namespace Vorn
{
Device::Device(const char* prefix, U32 flags) noexcept : mPrefix(prefix ? prefix : ""), mFlags(flags)
{
    // mDisplayName holds at most 127 characters of the prefix, while mPrefix keeps the caller's
    // pointer, so that string must outlive the device.
    U32 i = 0;
    for (; i < sizeof(mDisplayName) - 1 && mPrefix[i]; ++i)
        mDisplayName[i] = mPrefix[i];
    mDisplayName[i] = 0;
}

File* Device::Open(const char*, U32) noexcept
{
    SetError(ERROR_UNSUPPORTED);
    return nullptr;
}

bool Device::Close(File* file) noexcept
{
    if (!file || file->GetDevice() != this)
        return false;
    // Qualified because the member Delete, which takes a path, hides the namespace's function.
    Vorn::Delete(file, nullptr);
    return true;
}

bool Device::Exists(const char*) noexcept
{
    SetError(ERROR_UNSUPPORTED);
    return false;
}

bool Device::Delete(const char*) noexcept
{
    SetError(ERROR_UNSUPPORTED);
    return false;
}

U32 Device::FindFiles(const char*, const char*, Visitor, void*) noexcept
{
    SetError(ERROR_UNSUPPORTED);
    return 0;
}

// New files go to the head, so GetFirstFile answers the one attached last.
void Device::Attach(File* file) noexcept
{
    RecursiveSpinLock::Scope hold(mLock);
    file->mPrevious = nullptr;
    file->mNext = mHead;
    if (mHead)
        mHead->mPrevious = file;
    else
        mTail = file;
    mHead = file;
}

// A file not in the list has null links and is neither head nor tail, so detaching it again
// changes nothing.
void Device::Detach(File* file) noexcept
{
    RecursiveSpinLock::Scope hold(mLock);
    if (file->mPrevious)
        file->mPrevious->mNext = file->mNext;
    else if (mHead == file)
        mHead = file->mNext;
    if (file->mNext)
        file->mNext->mPrevious = file->mPrevious;
    else if (mTail == file)
        mTail = file->mPrevious;
    file->mNext = nullptr;
    file->mPrevious = nullptr;
}

File* Device::NextFile(const File* file) noexcept
{
    return file->mNext;
}

S32 Device::ResetError(File* file) noexcept
{
    if (GetLastError() != ERROR_OK)
        return ReportError(ERROR_OK, reinterpret_cast<uintptr_t>(file));
    ClearError();
    return 0;
}
} // namespace Vorn
