#pragma once

// An open file package: its header block, loaded as a resource of type tFilePackageFile, and
// the package file held open so that every entry read shares one handle. The entry loaders
// read single files straight out of the package: whole (inflated when stored compressed), or
// in the two stages of the explicit loader when the type asks for it and the entry is stored
// plain. A header is used only when every entry lies inside the package file.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/asyncfiles/tAsyncFile.hpp"
#include "engine/resource/depot/tExplicitResourceLoader.hpp"
#include "engine/resource/package/tFilePackageFile.hpp"
#include "engine/resource/package/tPackageEntryIndex.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tStandardResourceLoader.hpp"

#include <string>

namespace Ekr
{
class tResourceDepot;

class tFilePackage : public tRefCounter
{
public:
    tFilePackage() noexcept = default;
    ~tFilePackage() override { fClose(); }

    // Starts loading the header of the package at the path (relative to the depot's
    // providers); false when no provider has the file.
    bool fOpen(tResourceDepot& depot, const tFilePathPtr& path);
    // Blocks until the header has loaded or failed; true when it can be used.
    bool fWaitLoaded();
    // The loaded, checked header; null otherwise.
    const lip::tFilePackageFile* fHeader() const noexcept;
    // The index of the header's entry named exactly by the path (as `fFindEntry` finds it, through
    // an index built when the header loads); -1 when there is none or no usable header.
    s32 fFindEntry(const tFilePathPtr& path) const noexcept;
    // Why the package cannot be used, for a person; empty when it can.
    std::string fFailureReason() const;
    // A new loader reading the entry into the resource; null when there is none.
    tResourceLoader* fCreateEntryLoader(tResource& resource, u32 index) const;
    void fClose() noexcept;

    const tResourcePtr& fResource() const noexcept { return mResource; }

private:
    // A header loaded again (a reload of the changed file) is indexed again.
    static void fOnHeaderLoaded(void* package, tResource& resource, u32 success);
    void fIndexHeader();

    tResourcePtr mResource;
    tAsyncFilePtr mFile;
    tPackageEntryIndex mIndex;
    tResource::tObserver mHeaderObserver{this, &tFilePackage::fOnHeaderLoaded};
    bool mUsable = false;
};

using tFilePackagePtr = tRefCounterPtr<tFilePackage>;

// Reads a package's header block: its first bytes (read with the package's open, or on the
// opened file), then the rest of the table the fixed header announces. A file shorter than the
// fixed header, or a table smaller than it or larger than the file, fails the load.
class tFilePackageHeaderResourceLoader : public tStandardResourceLoader
{
public:
    tFilePackageHeaderResourceLoader(tResource& resource, const tAsyncFilePtr& file) noexcept
        : tStandardResourceLoader(resource)
    {
        mFile = file;
    }

    void fInitiateLoad() override;

protected:
    void fOnFileOpened() override;
    void fOnReadComplete() override;
    void fOnLoadSucceeded() override;

private:
    void fFail();

    u32 mTableSize = 0;
};

// Where an entry's bytes lie in its package.
struct tPackageEntryRange
{
    u64 mRawOffset = 0;
    u64 mRawSize = 0;
    u64 mUncompressedSize = 0;
    u32 mCompressed = 0;
};

// Reads one entry whole through a read request on the package file. Loaders come from a pool
// of their own.
class tFilePackageResourceLoader : public tStandardResourceLoader,
                                   public tPooledObject<tFilePackageResourceLoader, 128, 12>
{
public:
    static constexpr const char* cPoolName = "tFilePackageResourceLoader";
    using tPooledObject<tFilePackageResourceLoader, 128, 12>::operator new;
    using tPooledObject<tFilePackageResourceLoader, 128, 12>::operator delete;

    // The loader takes the first reference on a request made for it (`tAsyncFile::fNewRead`).
    tFilePackageResourceLoader(tResource& resource, tAsyncFile* request, const tPackageEntryRange& range,
                               u64 packageTime) noexcept
        : tStandardResourceLoader(resource), mRange(range), mPackageTime(packageTime)
    {
        mFile = request;
    }

    static Rtti::tClassId fClassId() noexcept;
    const tResourceLoader* fIsA(Rtti::tClassId classId) const noexcept override;
    void fInitiateLoad() override;

protected:
    void fOnFileOpened() override;
    void fOnLoadSucceeded() override;

private:
    // Sizes the buffer and queues the entry's read; false when the entry cannot be read.
    bool fBeginRead();

    tPackageEntryRange mRange;
    u64 mPackageTime;
};

// Reads one plain entry in the explicit loader's two stages, relative to the entry's start.
class tFilePackageExplicitResourceLoader : public tExplicitResourceLoader
{
public:
    tFilePackageExplicitResourceLoader(u64 sizeWordOffset, tResource& resource, tAsyncFile* request,
                                       const tPackageEntryRange& range) noexcept
        : tExplicitResourceLoader(sizeWordOffset, resource), mRequest(request), mRange(range)
    {
    }

    static Rtti::tClassId fClassId() noexcept;
    const tResourceLoader* fIsA(Rtti::tClassId classId) const noexcept override;
    void fInitiateLoad() override;
    u64 fFileOffset() const noexcept override { return mRange.mRawOffset; }
    u32 fIsCompressed() const noexcept override { return 0; }
    u64 fDataSize() const noexcept override { return mRange.mRawSize; }

private:
    tAsyncFilePtr mRequest;
    tPackageEntryRange mRange;
};
} // namespace Ekr
