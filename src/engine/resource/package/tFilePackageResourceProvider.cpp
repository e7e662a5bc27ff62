#include "engine/resource/package/tFilePackageResourceProvider.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/package/FilePackageEntries.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"

namespace Ekr
{
namespace
{
tDevVarBool gPackFileNever("Debug_ResourceProviders_PackFileNever", false);
} // namespace

tFilePackage* tFilePackageResourceProvider::fFindPackage(const tFilePathPtr& path, u32& index) const noexcept
{
    for (u32 i = mPackages.fCount(); i-- > 0;)
    {
        const s32 found = mPackages[i]->fFindEntry(path);
        if (found >= 0)
        {
            index = static_cast<u32>(found);
            return mPackages[i].fGetRawPtr();
        }
    }
    return nullptr;
}

tResourceLoader* tFilePackageResourceProvider::fCreateLoader(tResource& resource)
{
    const tFilePathPtr& path = resource.fId().mPath;
    u32 index = mFound.mIndex;
    const bool found =
        mFound.mPackage != nullptr && mFound.mPath == path && mFound.mPackage->fHeader() != nullptr;
    const tFilePackage* package = found ? mFound.mPackage : fFindPackage(path, index);
    fForgetFound();
    return package != nullptr ? package->fCreateEntryLoader(resource, index) : nullptr;
}

bool tFilePackageResourceProvider::fFileExists(const tFilePathPtr& path)
{
    if (gPackFileNever)
    {
        return false;
    }
    u32 index = 0;
    tFilePackage* package = fFindPackage(path, index);
    if (package != nullptr)
    {
        mFound = {path, package, index};
    }
    return package != nullptr;
}

void tFilePackageResourceProvider::fGatherResources(bool recursive, const tGatherCallback& callback,
                                                    const tPathArray& folders)
{
    for (const tFilePackagePtr& package : mPackages)
    {
        const lip::tFilePackageFile* header = package->fHeader();
        if (header == nullptr)
        {
            continue;
        }
        for (const auto& kinds : cGatherKinds)
        {
            const char* extensions[2] = {kinds[0].mExtension, kinds[1].mExtension};
            const u32 count = extensions[1] != nullptr ? 2 : 1;
            for (const tFilePathPtr& folder : folders)
            {
                fForEachEntry(
                    *header, recursive,
                    [&](const tFilePathPtr& path) {
                        callback(tResourceId{kinds[0].mClassId, path});
                    },
                    folder, extensions, count);
            }
        }
    }
}

void tFilePackageResourceProvider::fListFiles(tPathArray& out, const char* extension, bool recursive,
                                              const tPathArray& folders)
{
    for (const tFilePackagePtr& package : mPackages)
    {
        const lip::tFilePackageFile* header = package->fHeader();
        if (header == nullptr)
        {
            continue;
        }
        for (const tFilePathPtr& folder : folders)
        {
            fForEachEntry(
                *header, recursive, [&](const tFilePathPtr& path) { out.fPushBack(path); }, folder,
                &extension, 1);
        }
    }
}

void tFilePackageResourceProvider::fAddPackage(const tFilePackagePtr& package, bool publish)
{
    if (!package)
    {
        return;
    }
    fForgetFound();
    mPackages.fPushBack(package);
    const lip::tFilePackageFile* header = package->fHeader();
    if (!publish || header == nullptr)
    {
        return;
    }
    fForEachEntry(
        *header, true,
        [&](const tFilePathPtr& path)
        {
            const tResourceId id = fResourceIdFromPath(path);
            if (!id.fIsNull())
            {
                mOnResourceAdded.fRaise(id);
            }
        },
        tFilePathPtr());
}

void tFilePackageResourceProvider::fRemovePackage(const tFilePackage& package)
{
    fForgetFound();
    for (u32 i = 0; i < mPackages.fCount(); ++i)
    {
        if (mPackages[i].fGetRawPtr() == &package)
        {
            mPackages.fErase(i);
            return;
        }
    }
}

void tFilePackageResourceProvider::fRemovePackages(const tGrowableArray<tFilePackagePtr>& packages)
{
    for (const tFilePackagePtr& package : packages)
    {
        if (package)
        {
            fRemovePackage(*package);
        }
    }
}

tFilePackagePtr fOpenPackage(tResourceDepot& depot, tFilePackageResourceProvider& provider,
                             const tFilePathPtr& folder, const tFilePathPtr& name, bool publish,
                             std::string* failure)
{
    const tFilePathPtr path = folder.fEmpty() ? name : tFilePathPtr::fConstructPath(folder, name);
    // Without the file nothing happens: the depot is not even asked (which would log a query
    // for it). The depot's providers say whether it exists, as they are what would read it.
    if (!depot.fFileExists(path))
    {
        return {};
    }
    tFilePackagePtr package(new tFilePackage());
    if (!package->fOpen(depot, path) || !package->fWaitLoaded())
    {
        if (failure != nullptr)
        {
            *failure = package->fFailureReason();
        }
        return {};
    }
    provider.fAddPackage(package, publish);
    return package;
}
} // namespace Ekr
