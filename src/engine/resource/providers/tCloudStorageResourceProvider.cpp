/*
 * Offers the files of a cloud storage to the resource system, making a loader per resource and
 * filtering the storage's whole listing by folder and ending. Existence checks, listings and
 * updates test for a null storage first, while fCreateLoader passes even a null one on and leaves
 * the loader to fail.
 */
#include "engine/resource/providers/tCloudStorageResourceProvider.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/resource/providers/tCloudStorageResourceLoader.hpp"

#include <string_view>

namespace Ekr
{
namespace
{
bool fIsInFolder(std::string_view path, std::string_view folder) noexcept
{
    if (folder.empty())
    {
        return true;
    }
    // The length test comes first so that path[folder.size()] is in range. The separator test
    // keeps folder "maps" from matching "mapsx\\three.json", where index 4 holds 'x'.
    return path.size() > folder.size() && StringUtil::fStartsWithNoCase(path, folder) &&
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
    // A string_view must not be built from a null pointer, since it would read through it to find
    // the length.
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
