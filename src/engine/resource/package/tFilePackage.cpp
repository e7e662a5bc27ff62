#include "engine/resource/package/tFilePackage.hpp"

#include "engine/resource/package/FilePackageEntries.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr
{
namespace
{
constexpr u32 cHeaderSize = sizeof(lip::tFilePackageFile);
// The first read takes the fixed header and as much of the entry table behind it as this many
// bytes hold (a table of some 1,500 entries): most tables arrive in one trip to the reader.
constexpr u32 cFirstReadBytes = 128 * 1024;

bool fMetaIndexHas(const tResource& metaIndex, const tFilePathPtr& path)
{
    const auto* header = metaIndex.fFileAs<lip::tFilePackageFile>(Rtti::FixedId::tFilePackageFile);
    return header != nullptr && fFindEntry(*header, path) >= 0;
}

// Package headers load in place; the folder provider reads its meta index through them.
struct tFilePackageRegistrar
{
    tFilePackageRegistrar() noexcept
    {
        fRegisterLoadInPlaceResourceType(Rtti::FixedId::tFilePackageFile,
                                         {Rtti::FixedId::tFilePackageFile, cFilePackageVersion,
                                          cFilePackageVersion, &Rtti::fDescriptorOf<lip::tFilePackageFile>});
        tFolderResourceProvider::fSetMetaIndexLookup(&fMetaIndexHas);
    }
} const cFilePackageRegistrar;
} // namespace

// ---- tFilePackage ----

bool tFilePackage::fOpen(tResourceDepot& depot, const tFilePathPtr& path)
{
    fClose();
    mResource = depot.fQuery({Rtti::FixedId::tFilePackageFile, path});
    if (!mResource)
    {
        return false;
    }
    mResource->fLoad(2);
    // A header still to load comes with the package's open: the file and its first bytes in
    // one trip to the reader.
    const bool loadHeader = !mResource->fIsLoaded() && !mResource->fIsLoading();
    mFile = loadHeader ? tAsyncFile::fOpenAndReadHead(mResource->fGetPath(), mResource->fLoadPriority(),
                                                      cFirstReadBytes, tStandardResourceLoader::fFileBlock())
                       : tAsyncFile::fOpen(mResource->fGetPath(), mResource->fLoadPriority());
    if (loadHeader)
    {
        mResource->fLoadWith(this, new tFilePackageHeaderResourceLoader(*mResource, mFile));
    }
    return true;
}

bool tFilePackage::fWaitLoaded()
{
    mUsable = false;
    if (!mResource || !mFile)
    {
        return false;
    }
    mResource->fBlockUntilLoaded();
    mFile->fBlockUntilOpened();
    const auto* header = mResource->fFileAs<lip::tFilePackageFile>(Rtti::FixedId::tFilePackageFile);
    mUsable = header != nullptr && mFile->fState() != tAsyncFile::cOpenFailed &&
              fIsUsablePackageHeader(*header, mResource->fBuffer()->fSize(), mFile->fSize());
    fIndexHeader();
    if (mUsable)
    {
        mResource->fOnLoadComplete().fAttach(mHeaderObserver);
    }
    return mUsable;
}

void tFilePackage::fIndexHeader()
{
    const lip::tFilePackageFile* header = fHeader();
    if (header != nullptr)
    {
        mIndex.fBuild(*header);
    }
    else
    {
        mIndex.fClear();
    }
}

void tFilePackage::fOnHeaderLoaded(void* package, tResource&, u32)
{
    static_cast<tFilePackage*>(package)->fIndexHeader();
}

s32 tFilePackage::fFindEntry(const tFilePathPtr& path) const noexcept
{
    const lip::tFilePackageFile* header = fHeader();
    return header != nullptr ? mIndex.fFind(*header, path) : -1;
}

const lip::tFilePackageFile* tFilePackage::fHeader() const noexcept
{
    if (!mUsable || !mResource)
    {
        return nullptr;
    }
    return mResource->fFileAs<lip::tFilePackageFile>(Rtti::FixedId::tFilePackageFile);
}

std::string tFilePackage::fFailureReason() const
{
    if (mUsable)
    {
        return {};
    }
    // A file that opened but gave no usable header is no package, whichever check refused it.
    if (!mFile || mFile->fState() == tAsyncFile::cOpenFailed || (mResource && mResource->fIsLoading()))
    {
        return fLoadFailureReason(mResource.fGetRawPtr());
    }
    return "damaged or of another version (not a usable package)";
}

tResourceLoader* tFilePackage::fCreateEntryLoader(tResource& resource, u32 index) const
{
    const lip::tFilePackageFile* header = fHeader();
    if (header == nullptr || index >= header->mFileHeaders.fCount())
    {
        return nullptr;
    }
    const lip::tFileHeader& entry = header->mFileHeaders[index];
    const tPackageEntryRange range{entry.mRawFileOffset, entry.mNumRawFileBytes,
                                   entry.mNumRawFileBytesUncompressed,
                                   (entry.mFlags & cPackageEntryCompressed) != 0 ? 1u : 0u};
    // Held first by the loader made for it.
    tAsyncFile* request = tAsyncFile::fNewRead(*mFile, entry.mRawFileOffset);
    const tResourceTypeInfo* type = fFindResourceType(resource.fId().mClassId);
    const bool explicitLoad = type != nullptr && (type->mFlags & tResourceTypeInfo::cExplicitLoad) != 0;
    if (!explicitLoad || range.mCompressed != 0)
    {
        return new tFilePackageResourceLoader(resource, request, range, mFile->fLastWriteTime());
    }
    return new tFilePackageExplicitResourceLoader(type->mSizeWordOffset, resource, request, range);
}

void tFilePackage::fClose() noexcept
{
    mHeaderObserver.fDetachAll();
    mIndex.fClear();
    mResource.fRelease();
    mFile.fRelease();
    mUsable = false;
}

// ---- tFilePackageHeaderResourceLoader ----

void tFilePackageHeaderResourceLoader::fInitiateLoad()
{
    // The package's own file is opening already.
    tResourceLoader::fInitiateLoad();
}

void tFilePackageHeaderResourceLoader::fFail()
{
    mFailed = true;
    fOnLoadFailed();
}

void tFilePackageHeaderResourceLoader::fOnFileOpened()
{
    if (fCancelRequested())
    {
        return;
    }
    tLoadInPlaceResourceBuffer* buffer = fBuffer();
    if (buffer == nullptr || mFile->fSize() < cHeaderSize)
    {
        fFail();
        return;
    }
    const u32 first = static_cast<u32>(std::min<u64>(mFile->fSize(), cFirstReadBytes));
    buffer->fAlloc(first, fMakeAllocStamp(__FILE__, __LINE__, first));
    if (buffer->fSize() < first)
    {
        fFail();
        return;
    }
    mFile->fRead({buffer->fData(), first, 0, first, 0, 0}, mResource->fLoadPriority());
}

void tFilePackageHeaderResourceLoader::fOnReadComplete()
{
    u32 bytes = 0;
    u8* block = static_cast<u8*>(mFile->fTakeBuffer(&bytes));
    tLoadInPlaceResourceBuffer* buffer = fBuffer();
    if (mTableSize == 0 && block != nullptr && (buffer == nullptr || block != buffer->fData()))
    {
        // The head the reader read as it opened the file, in a block of its own.
        if (buffer == nullptr || bytes < cHeaderSize)
        {
            tStandardResourceLoader::fFileBlock().mFree(block);
            fFail();
            return;
        }
        buffer->fAdopt(block, bytes);
    }
    fOnLoadSucceeded();
}

void tFilePackageHeaderResourceLoader::fOnLoadSucceeded()
{
    tLoadInPlaceResourceBuffer* buffer = fBuffer();
    if (mTableSize == 0 && !fCancelRequested() && buffer != nullptr)
    {
        u32 tableSize = 0;
        std::memcpy(&tableSize, buffer->fData() + offsetof(lip::tFilePackageFile, mHeaderTableSize), 4);
        if (tableSize < cHeaderSize || tableSize > mFile->fSize())
        {
            fFail();
            return;
        }
        // The block holds exactly the table: cut to it, or grown for the rest of it.
        const u32 have = buffer->fSize();
        if (tableSize != have)
        {
            buffer->fRealloc(tableSize);
            if (buffer->fSize() < tableSize)
            {
                fFail();
                return;
            }
        }
        mTableSize = tableSize;
        if (tableSize > have)
        {
            const u32 rest = tableSize - have;
            mFile->fRead({buffer->fData() + have, rest, 0, rest, have, 0}, mResource->fLoadPriority());
            return;
        }
    }
    // The package keeps its own handle on the file.
    fSetTimeStamp(mFile->fLastWriteTime());
    mFile.fRelease();
}

// ---- tFilePackageResourceLoader ----

Rtti::tClassId tFilePackageResourceLoader::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

const tResourceLoader* tFilePackageResourceLoader::fIsA(Rtti::tClassId classId) const noexcept
{
    return classId == fClassId() ? this : tStandardResourceLoader::fIsA(classId);
}

void tFilePackageResourceLoader::fInitiateLoad()
{
    // The read request is open already: its read is queued at once, as a loose file's is, so
    // that the reader works through every entry asked for while the depot updates its loads a
    // window at a time. An entry that cannot start here fails on the depot's first update.
    fSetTimeStamp(0);
    tResourceLoader::fInitiateLoad();
    if (mFile && mFile->fState() == tAsyncFile::cOpened)
    {
        fBeginRead();
    }
}

bool tFilePackageResourceLoader::fBeginRead()
{
    tLoadInPlaceResourceBuffer* buffer = fBuffer();
    // An empty entry fails as an empty loose file does: a read of 0 bytes means "to the end".
    if (buffer == nullptr || mRange.mUncompressedSize == 0 || mRange.mUncompressedSize >= 0x100000000ull ||
        mRange.mRawSize >= 0x100000000ull)
    {
        return false;
    }
    const u32 bytes = static_cast<u32>(mRange.mUncompressedSize);
    buffer->fAlloc(bytes, fMakeAllocStamp(__FILE__, __LINE__, bytes));
    if (buffer->fSize() < bytes)
    {
        return false;
    }
    const tAsyncFile::tReadDesc read{
        buffer->fData(), bytes, 0, static_cast<u32>(mRange.mRawSize), mRange.mRawOffset, mRange.mCompressed};
    // A plain entry is read on this thread with its neighbours when its bytes are in memory, and the
    // type's hook does the work a read step would have done on the reader.
    if (mFile->fCanReadOnCaller(read))
    {
        mFile->fReadOnCaller(read, mResource->fLoadPriority());
        return true;
    }
    mFile->fSetAfterRead(fReadStep());
    mFile->fRead(read, mResource->fLoadPriority());
    return true;
}

void tFilePackageResourceLoader::fOnFileOpened()
{
    if (fCancelRequested())
    {
        return;
    }
    if (!fBeginRead())
    {
        mFailed = true;
        fOnLoadFailed();
    }
}

void tFilePackageResourceLoader::fOnLoadSucceeded()
{
    fSetTimeStamp(mPackageTime);
    mFile.fRelease();
}

// ---- tFilePackageExplicitResourceLoader ----

Rtti::tClassId tFilePackageExplicitResourceLoader::fClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

const tResourceLoader* tFilePackageExplicitResourceLoader::fIsA(Rtti::tClassId classId) const noexcept
{
    return classId == fClassId() ? this : tExplicitResourceLoader::fIsA(classId);
}

void tFilePackageExplicitResourceLoader::fInitiateLoad()
{
    fSetTimeStamp(0);
    tResourceLoader::fInitiateLoad();
    mFile = mRequest;
    mRequest.fRelease();
}
} // namespace Ekr
