#include "engine/resource/providers/tCloudStorageResourceProvider.hpp"

#include "engine/resource/tCloudStorageResourceLoader.hpp"

#include <string_view>

namespace Ekr
{
namespace
{
bool fStartsWithNoCase(std::string_view text, std::string_view prefix) noexcept
{
    if (text.size() < prefix.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i)
    {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i]))
        {
            return false;
        }
    }
    return true;
}

bool fIsInFolder(std::string_view path, std::string_view folder) noexcept
{
    if (folder.empty())
    {
        return true;
    }
    return path.size() > folder.size() && fStartsWithNoCase(path, folder) &&
           (path[folder.size()] == '\\' || path[folder.size()] == '/');
}
} // namespace

tResourceLoader* tCloudStorageResourceProvider::fCreateLoader(tResource& resource)
{
    return new tCloudStorageResourceLoader(resource, mStorage.fGetRawPtr());
}

bool tCloudStorageResourceProvider::fFileExists(const tFilePathPtr& path)
{
    return mStorage && mStorage->fFileExists(path);
}

void tCloudStorageResourceProvider::fListFiles(tPathArray& out, const char* extension, bool,
                                               const tPathArray& folders)
{
    if (!mStorage)
    {
        return;
    }
    tGrowableArray<tCloudStorageFileRecord> files;
    mStorage->fListFiles(files);
    const std::string_view ending = extension != nullptr ? extension : "";
    for (const tFilePathPtr& folder : folders)
    {
        for (const tCloudStorageFileRecord& file : files)
        {
            const std::string_view path = file.mPath.fView();
            if (fIsInFolder(path, folder.fView()) && path.ends_with(ending))
            {
                out.fPushBack(file.mPath);
            }
        }
    }
}

void tCloudStorageResourceProvider::fUpdate()
{
    if (mStorage)
    {
        mStorage->fPump();
    }
}
} // namespace Ekr
