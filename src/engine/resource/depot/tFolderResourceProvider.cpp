/*
 * Serves the files below mRoot: it picks a loader by resource type, answers whether a file exists,
 * and lists files by extension. Paths are handed out relative to the root, or in full where no
 * relative form can be made. When the root changes, fOnRootChanged may post fScanIndex as a job;
 * the scan fills a set of its own, swaps it into mIndex under mIndexLock and then raises
 * mCacheReady, which fFileExists reads to choose between index and disk.
 */
#include "engine/resource/depot/tFolderResourceProvider.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "engine/base/workers/tWorkerJobPool.hpp"
#include "engine/resource/depot/tExplicitResourceLoader.hpp"
#include "engine/resource/depot/tStandardResourceLoader.hpp"
#include "platform/thread/Thread.hpp"

namespace Ekr
{
namespace
{
tDevVarBool gPackFileOnly("Debug_ResourceProviders_PackFileOnly", false);
tDevVarBool gCachedFileExistance("Debug_ResourceProviders_CachedfileExistance", false);

// One lookup for all providers. Until it is set, fFileExists passes over the meta index even when
// that is loaded.
std::atomic<tFolderResourceProvider::tMetaIndexLookup> gMetaIndexLookup{nullptr};

} // namespace

tFolderResourceProvider::tFolderResourceProvider(tJobPoster poster) : mPoster(std::move(poster))
{
    if (!mPoster)
    {
        // An empty poster is replaced here, so fOnRootChanged can call mPoster without a check.
        mPoster = [](std::function<void()> job) { fPostWorkerJob(std::move(job)); };
    }
}

tFolderResourceProvider::~tFolderResourceProvider() = default;

void tFolderResourceProvider::fSetMetaIndexLookup(tMetaIndexLookup lookup) noexcept
{
    gMetaIndexLookup.store(lookup, std::memory_order_release);
}

tResourceLoader* tFolderResourceProvider::fCreateLoader(tResource& resource)
{
    // A type that is not registered gets the standard loader. The loader is the caller's to attach
    // or delete, as tResource::fLoadWith does.
    const tResourceTypeInfo* type = fFindResourceType(resource.fId().mClassId);
    if (type != nullptr && (type->mFlags & tResourceTypeInfo::cExplicitLoad) != 0)
    {
        return new tExplicitResourceLoader(type->mSizeWordOffset, resource);
    }
    return new tStandardResourceLoader(resource);
}

bool tFolderResourceProvider::fFileExists(const tFilePathPtr& path)
{
    const tMetaIndexLookup lookup = gMetaIndexLookup.load(std::memory_order_acquire);
    // Only a hit settles the question here; a path the meta index does not list is still looked
    // for in the index or on the disk.
    if (mMetaIndex && lookup != nullptr && mMetaIndex->fIsLoaded() && lookup(*mMetaIndex, path))
    {
        return true;
    }
    if (fIsIndexReady())
    {
        // The index holds paths as fScanIndex made them, relative to the root or else in full, so
        // the query has to take the same form to match.
        tFilePathPtr relative = tFilePathPtr::fMakeRelative(path, mRoot);
        if (relative.fNull())
        {
            relative = path;
        }
        tScopedLock lock(mIndexLock);
        // The index's answer is final: a file created after the scan counts as missing until
        // another scan. A new scan may clear mCacheReady before this lock is taken, but mIndex
        // keeps the old set until the new one is moved in.
        return mIndex && mIndex->count(relative) != 0;
    }
    if (gPackFileOnly)
    {
        const std::string_view text = path.fView();
        const std::size_t dot = text.rfind('.');
        // The text after the last dot must match exactly: "a/b.sacb" goes on to the disk, while
        // "a/b.sacb.tmp" and a path without a dot are answered with false.
        if (dot == std::string_view::npos || text.substr(dot + 1) != "sacb")
        {
            return false;
        }
    }
    return FileSystem::fFileExists(tFilePathPtr::fConstructPath(mRoot, path));
}

void tFolderResourceProvider::fForEachFile(const tFilePathPtr& folder, bool recursive, const char* extension,
                                           const std::function<void(const tFilePathPtr&)>& visit) const
{
    const tFilePathPtr directory = tFilePathPtr::fConstructPath(mRoot, folder);
    FileSystem::fForEachFile(directory, true, recursive, extension,
                             [&](const tFilePathPtr& full)
                             {
                                 const tFilePathPtr relative = tFilePathPtr::fMakeRelative(full, mRoot);
                                 visit(relative.fNull() ? full : relative);
                             });
}

void tFolderResourceProvider::fGatherResources(bool recursive, const tGatherCallback& callback,
                                               const tPathArray& folders)
{
    for (const auto& kinds : cGatherKinds)
    {
        for (const tFilePathPtr& folder : folders)
        {
            for (const tGatherKind& kind : kinds)
            {
                // A null extension makes the file walk list every file, as fScanIndex uses it, so
                // an entry without one has to be skipped.
                if (kind.mExtension != nullptr)
                {
                    fForEachFile(folder, recursive, kind.mExtension,
                                 [&](const tFilePathPtr& path) {
                                     callback(tResourceId{kind.mClassId, path});
                                 });
                }
            }
        }
    }
}

void tFolderResourceProvider::fListFiles(tPathArray& out, const char* extension, bool recursive,
                                         const tPathArray& folders)
{
    // Results are appended to what `out` already holds, and overlapping folders list a file more
    // than once.
    for (const tFilePathPtr& folder : folders)
    {
        fForEachFile(folder, recursive, extension, [&](const tFilePathPtr& path) { out.fPushBack(path); });
    }
}

void tFolderResourceProvider::fOnRootChanged()
{
    if (!gCachedFileExistance)
    {
        return;
    }
    // The job may run much later: the counted pointer keeps the provider alive until then, and
    // root and hadIndex are copied as they stand now.
    const tRefCounterPtr<tFolderResourceProvider> self(this);
    const bool hadIndex = mHasIndex;
    const tFilePathPtr root = mRoot;
    mPoster([self, root, hadIndex] { self->fScanIndex(root, hadIndex); });
}

void tFolderResourceProvider::fScanIndex(const tFilePathPtr& root, bool hadIndex)
{
    tScopedLock scan(mScanLock);
    // Sends queries to the disk until the new index is in place, including during the pause below.
    mCacheReady.store(0, std::memory_order_release);
    auto index = std::make_unique<tIndex>(8);
    FileSystem::fForEachFile(root, true, true, nullptr,
                             [&](const tFilePathPtr& full)
                             {
                                 const tFilePathPtr relative = tFilePathPtr::fMakeRelative(full, root);
                                 index->insert(relative.fNull() ? full : relative);
                             });
    if (hadIndex)
    {
        if (mRescanPause)
        {
            mRescanPause();
        }
        else
        {
            Platform::fSleepMilliseconds(2000);
        }
    }
    {
        tScopedLock publish(mIndexLock);
        mIndex = std::move(index);
        mHasIndex = true;
    }
    // Raised only after the index is published, with release order, so a thread that reads 1
    // through fIsIndexReady also finds the new set.
    mCacheReady.store(1, std::memory_order_release);
}
} // namespace Ekr
