#include "engine/base/files/tDirectoryIterator.hpp"

#include "platform/file/FileSystem.hpp"

#include <vector>

namespace Ekr
{
class tDirectoryIterator::tSearchState : public tRefCounter
{
public:
    std::vector<Platform::tDirectoryEntry> mEntries;
    u32 mCurrent = 0;
    bool mStarted = false;
    bool mDone = true;

    const Platform::tDirectoryEntry* fEntry() const noexcept
    {
        return mStarted && !mDone ? &mEntries[mCurrent] : nullptr;
    }
};

tDirectoryIterator::tDirectoryIterator(const tFilePathPtr& directory) : mDirectory(directory)
{
    mState = new tSearchState;
    mState->mDone =
        !Platform::fListDirectory(directory.fView(), mState->mEntries) || mState->mEntries.empty();
}

tDirectoryIterator::~tDirectoryIterator() = default;

bool tDirectoryIterator::fNext() noexcept
{
    if (!mState || mState->mDone)
    {
        return false;
    }
    if (!mState->mStarted)
    {
        mState->mStarted = true;
    }
    else if (++mState->mCurrent >= mState->mEntries.size())
    {
        mState->mDone = true;
    }
    return !mState->mDone;
}

tFilePathPtr tDirectoryIterator::fName() const noexcept
{
    const Platform::tDirectoryEntry* entry = mState ? mState->fEntry() : nullptr;
    return entry != nullptr ? tFilePathPtr(entry->mName) : tFilePathPtr(std::string_view());
}

tFilePathPtr tDirectoryIterator::fFullPath() const noexcept
{
    return tFilePathPtr::fConstructPath(mDirectory, fName());
}

bool tDirectoryIterator::fIsFile() const noexcept
{
    const Platform::tDirectoryEntry* entry = mState ? mState->fEntry() : nullptr;
    return entry != nullptr && !entry->mInfo.mIsDirectory && !entry->mInfo.mHidden && !entry->mInfo.mSystem;
}

bool tDirectoryIterator::fIsVisibleDirectory() const noexcept
{
    const Platform::tDirectoryEntry* entry = mState ? mState->fEntry() : nullptr;
    return entry != nullptr && entry->mInfo.mIsDirectory && !entry->mInfo.mHidden && !entry->mInfo.mSystem;
}
} // namespace Ekr
