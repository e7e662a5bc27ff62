#include "engine/base/os/tRecentFileList.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
std::string fFileValueName(u32 index)
{
    return "File" + std::to_string(index);
}
} // namespace

void tRecentFileList::fAdd(const tFilePathPtr& path)
{
    const tFilePathPtr* found = mFiles.fFind(path);
    if (found == nullptr)
    {
        if (mFiles.fPushBack(path) == nullptr)
        {
            return;
        }
        found = &mFiles.fBack();
    }
    fMoveToFront(static_cast<u32>(found - mFiles.fBegin()));
}

void tRecentFileList::fMoveToFront(u32 index)
{
    if (index == 0 || index >= mFiles.fCount())
    {
        return;
    }
    std::rotate(mFiles.fBegin(), mFiles.fBegin() + index, mFiles.fBegin() + index + 1);
}

void tRecentFileList::fSaveTo(tRegKey key) const
{
    const u32 count = std::min(mFiles.fCount(), cMaxSavedFiles);
    OsUtil::fRegWriteUnsigned(key, count, "count");
    for (u32 i = 0; i < count; ++i)
    {
        OsUtil::fRegWriteText(key, mFiles[i].fCStr(), fFileValueName(i).c_str());
    }
}

void tRecentFileList::fLoadFrom(tRegKey key)
{
    u32 count = 0;
    OsUtil::fRegReadUnsigned(key, count, "count");
    if (count == 0)
    {
        return;
    }
    // The store is outside bytes: a count larger than anything saved is not believed.
    mFiles.fSetCount(std::min(count, cMaxSavedFiles));
    std::string text;
    for (u32 i = 0; i < mFiles.fCount(); ++i)
    {
        OsUtil::fRegReadString(key, text, fFileValueName(i).c_str());
        mFiles[i] = tFilePathPtr(text, cPlatformPcDx11);
    }
}
} // namespace Ekr
