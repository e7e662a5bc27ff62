#pragma once

// The provider of the loose files below a root folder. It answers existence queries from the
// meta index (the package header of every file the game ships) when that has loaded, from its
// own file index when the background scan has built one, and from the disk otherwise. The scan
// runs on a worker thread when the root is set and "Debug_ResourceProviders_CachedfileExistance"
// is on; while it runs, queries go to the disk.
//
// The scan builds the new index on its own and publishes it under a short lock, so a query
// never reads an index that is being rebuilt.

#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceProvider.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_set>

namespace Ekr
{
class tFolderResourceProvider : public tResourceProvider
{
public:
    // Runs a job on a worker thread; the engine's worker pool by default.
    using tJobPoster = std::function<void(std::function<void()>)>;
    // Whether the meta index lists a path; the package code supplies it.
    using tMetaIndexLookup = bool (*)(const tResource& metaIndex, const tFilePathPtr& path);

    explicit tFolderResourceProvider(tJobPoster poster = nullptr);
    ~tFolderResourceProvider() override;

    tResourceLoader* fCreateLoader(tResource& resource) override;
    bool fFileExists(const tFilePathPtr& path) override;
    void fGatherResources(bool recursive, const tGatherCallback& callback,
                          const tPathArray& folders) override;
    void fListFiles(tPathArray& out, const char* extension, bool recursive,
                    const tPathArray& folders) override;

    void fSetMetaIndex(const tResourcePtr& metaIndex) { mMetaIndex = metaIndex; }
    static void fSetMetaIndexLookup(tMetaIndexLookup lookup) noexcept;

    // The worker job: lists every file below the root it was given and makes it the index. A
    // scan that replaces an index runs `mRescanPause` (two seconds) before it publishes.
    void fScanIndex(const tFilePathPtr& root, bool hadIndex);
    bool fIsIndexReady() const noexcept { return mCacheReady.load(std::memory_order_acquire) != 0; }

    std::function<void()> mRescanPause;

protected:
    void fOnRootChanged() override;

private:
    struct tPathHash
    {
        std::size_t operator()(const tFilePathPtr& path) const noexcept { return path.fId(); }
    };
    using tIndex = std::unordered_set<tFilePathPtr, tPathHash>;

    // The files below root + folder with the extension, relative to the root.
    void fForEachFile(const tFilePathPtr& folder, bool recursive, const char* extension,
                      const std::function<void(const tFilePathPtr&)>& visit) const;

    tJobPoster mPoster;
    std::atomic<u32> mCacheReady{0};
    // Held for a whole scan: two scans never overlap.
    tCriticalSection mScanLock;
    // Held only to publish or read the index.
    mutable tCriticalSection mIndexLock;
    std::unique_ptr<tIndex> mIndex;
    std::atomic<bool> mHasIndex{false};
    tResourcePtr mMetaIndex;
};
} // namespace Ekr
