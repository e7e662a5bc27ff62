/*
 * Checks a geometry file, turns its buffer records into device buffers and hands these out by
 * index or by level of detail. With the whole file in memory, buffers are created straight from
 * its bytes. With an explicit loader, a pass issues a limited number of reads into locked buffers,
 * and the completion callback starts the next pass, which unlocks them and goes on. The state byte
 * of a buffer carries the progress from pass to pass. Unloading destroys the native buffers and
 * resets the states. The lookups rely on the file having passed fCheckGeometryFile.
 */
#include "engine/gfx/geometry/tGeometryFile.hpp"

#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/device/tIndexBufferVRam.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/gfx/formats/tVertexFormat.hpp"
#include "engine/resource/depot/tExplicitResourceLoader.hpp"
#include "engine/resource/depot/tLoadInPlaceResourceBuffer.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace Ekr::Gfx
{
namespace
{
// The byte range of a buffer lies in the loaded bytes (whole file) or past the header.
bool fRangeFits(const lip::tGeometryBufferPointer& buffer, const lip::tGeometryFile& file, u64 available,
                bool wholeFile) noexcept
{
    // Added in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and seem to
    // fit.
    const u64 end = static_cast<u64>(buffer.mBufferOffset) + buffer.mBufferSize;
    // A streamed file has just its header in memory, so there the end of the range cannot be
    // compared with the loaded bytes.
    return buffer.mBufferOffset >= file.mHeaderSize && (!wholeFile || end <= available);
}

// A stored vertex format whose offsets are the ones the format works out for its elements.
bool fVertexFormatIsSound(const lip::tVertexFormat& stored, u32& outVertexSize)
{
    const u32 count = stored.mVertexElements.fCount();
    // An empty format has no vertex size, and one above 16 elements could not be built below.
    if (count == 0 || count > cMaxVertexElements)
    {
        return false;
    }
    // This copy keeps the stored offsets, while the one built from its elements works them out
    // anew. A float3 and a float2 on stream 0 stored at 0 and 16 come out as 0 and 12, so the
    // format is rejected.
    const tVertexFormat loaded(stored);
    if (loaded.fCount() != count)
    {
        return false;
    }
    const tVertexFormat worked(loaded.fElements(), count);
    if (worked.fCount() != count)
    {
        return false;
    }
    for (u32 i = 0; i < count; ++i)
    {
        if (loaded[i].mOffsetFromBase != worked[i].mOffsetFromBase || loaded[i].mSize != worked[i].mSize)
        {
            return false;
        }
    }
    // A vertex size of 0 is refused, since any vertex count would then match a buffer of 0 bytes.
    outVertexSize = worked.fVertexSize();
    return outVertexSize != 0;
}

// Every index of the buffer at most the largest its format states.
bool fIndicesInRange(const u8* data, const lip::tIndexBufferVRam& buffer) noexcept
{
    // The bound is the format's mMaxValue, not the number of vertices: with 0xFFFE as the maximum,
    // an index of 0xFFFF fails.
    for (u32 i = 0; i < buffer.mNumIndices; ++i)
    {
        u32 value;
        // Anything but 16-bit storage is read as 4 bytes per index, so the caller must have
        // checked the storage type and the buffer size. memcpy puts no demand on the alignment of
        // the data.
        if (buffer.mFormat.mStorageType == cIndexStorage16)
        {
            u16 small;
            std::memcpy(&small, data + 2 * static_cast<u64>(i), 2);
            value = small;
        }
        else
        {
            std::memcpy(&value, data + 4 * static_cast<u64>(i), 4);
        }
        if (value > buffer.mFormat.mMaxValue)
        {
            return false;
        }
    }
    return true;
}

tExplicitResourceLoader* fGeometryStreamingLoader(tResource* resource) noexcept
{
    // A null result selects loading from memory. It covers a missing resource, a missing loader
    // and a loader of another class.
    const tResourceLoader* loader = resource != nullptr ? resource->fLoader() : nullptr;
    const tResourceLoader* found =
        loader != nullptr ? loader->fIsA(tExplicitResourceLoader::fClassId()) : nullptr;
    // The const is dropped because the load pass sets a completion and issues reads through this
    // pointer.
    return const_cast<tExplicitResourceLoader*>(static_cast<const tExplicitResourceLoader*>(found));
}

void fOnGeometryReadsDone(void* user, tResource& resource)
{
    // user is the file that was given to fSetCompletion. The call runs the next pass, and its
    // result is dropped because the callback returns nothing.
    if (auto* file = static_cast<lip::tGeometryFile*>(user))
    {
        fOnGeometryFileLoaded(*file, &resource,
                              resource.fBuffer() != nullptr ? resource.fBuffer()->fSize() : 0);
    }
}

bool fFinishGeometryLoad(lip::tLoadInPlaceFileBase& base, tResource* owner)
{
    auto* file = lip::cast<lip::tGeometryFile>(&base.base);
    // Without an owner or buffer the size is 0, and the check then refuses the file, whose header
    // cannot be that small.
    const tLoadInPlaceResourceBuffer* buffer = owner != nullptr ? owner->fBuffer() : nullptr;
    return file != nullptr && fOnGeometryFileLoaded(*file, owner, buffer != nullptr ? buffer->fSize() : 0);
}

void fUnloadGeometryFile(lip::tLoadInPlaceFileBase& base, tResource*)
{
    if (auto* file = lip::cast<lip::tGeometryFile>(&base.base))
    {
        fOnFileUnloaded(*file);
    }
}

// Defined above the registrar, so within this file's start-up the hooks are filled in before the
// registrar passes on their address.
const tLoadInPlaceFileOps cGeometryFileOps = []
{
    tLoadInPlaceFileOps ops;
    ops.mFinishLoad = &fFinishGeometryLoad;
    ops.mOnFileUnload = &fUnloadGeometryFile;
    return ops;
}();

void fRegisterGeometryFileRecords()
{
    Rtti::fRegisterRecordClass(Rtti::FixedId::tGeometryFile,
                               fFileRecordClass<lip::tGeometryFile>(&cGeometryFileOps));
    tLoadInPlaceFileType type;
    type.mFileType = Rtti::FixedId::tGeometryFile;
    // Equal bounds leave one accepted version, 2.
    type.mMinVersion = lip::cGeometryFileVersion;
    type.mMaxVersion = lip::cGeometryFileVersion;
    type.mRoot = &Rtti::fDescriptorOf<lip::tGeometryFile>;
    fRegisterLoadInPlaceResourceType(Rtti::FixedId::tGeometryFile, type);
}

// Constructing this object registers the classes at program start. Explicit calls of
// fRegisterGeometryFileClasses share its once flag, so the order of the two does not matter.
struct tGeometryFileRegistrar
{
    tGeometryFileRegistrar() noexcept { fRegisterGeometryFileClasses(); }
} const cGeometryFileRegistrar;

void fCreateLockable(tGeometryBufferVRam& native, const lip::tGeometryBufferVRam& record, tDevice& device)
{
    // The dynamic and per-frame-ring flags are cleared and the lockable one is set; the other
    // stored flags pass through. No initial data is given, because the read fills the lock later.
    native.fSetFormat(tVertexFormat(record.mFormat.base), record.mNumVerts,
                      (record.mAllocFlags & ~(tVRamBuffer::cDynamic | tVRamBuffer::cPerFrameRing)) |
                          tVRamBuffer::cLockable);
    native.fCreateFromFormat(device, nullptr);
}

void fCreateLockable(tIndexBufferVRam& native, const lip::tIndexBufferVRam& record, tDevice& device)
{
    // The braces follow the member order: storage type, primitive type, bytes per index, largest
    // index.
    const tIndexFormat format{record.mFormat.mStorageType, record.mFormat.mPrimitiveType,
                              record.mFormat.mSize, record.mFormat.mMaxValue};
    native.fSetup(format, record.mNumIndices, record.mNumPrimitives,
                  (record.mAllocFlags & ~(tVRamBuffer::cDynamic | tVRamBuffer::cPerFrameRing)) |
                      tVRamBuffer::cLockable,
                  record.mNumIndiciesPerInstance);
    native.fCreateDeviceBuffer(device, nullptr);
}

// One buffer of a load pass; false when the pass's budget is spent.
template <typename tPointer, typename tNative>
bool fLoadBuffer(tPointer& pointer, tNative& native, lip::tGeometryFile& file, tResource* resource,
                 tExplicitResourceLoader* streaming, tDevice& device, u32& budget)
{
    lip::tGeometryBufferPointer& buffer = pointer.base;
    const char* name = resource != nullptr ? resource->fGetPath().fCStr() : "geometry";
    // From memory, the bytes lie at the stored offset from the start of the file record. A
    // resident buffer is left alone, so a repeated call creates nothing twice, and the budget is
    // not used.
    if (streaming == nullptr)
    {
        if (buffer.mState != lip::cBufferResident)
        {
            native.fCreateFromRecord(device, pointer.mVRamBuffer,
                                     reinterpret_cast<const u8*>(&file) + buffer.mBufferOffset);
            native.fSetDebugName(name);
            buffer.mState = lip::cBufferResident;
        }
        return true;
    }
    // The read was issued by an earlier pass and must have ended by now, since the unlock sends
    // whatever the lock holds.
    if (buffer.mState == lip::cBufferReadIssued)
    {
        if constexpr (std::is_same_v<tNative, tIndexBufferVRam>)
        {
            // Streamed indices are checked once they are in; a bad list is drawn as nothing.
            if (native.fPermaLockAddress() != nullptr &&
                !fIndicesInRange(native.fPermaLockAddress(), pointer.mVRamBuffer))
            {
                // With all indices 0, the three corners of a triangle are the same vertex and it
                // covers no area.
                std::memset(native.fPermaLockAddress(), 0, buffer.mBufferSize);
            }
        }
        native.fUnlock(0, 0);
        buffer.mState = lip::cBufferResident;
        return true;
    }
    // A resident buffer is passed over, and returning true lets the pass go on to the buffers
    // after it.
    if (buffer.mState != lip::cBufferNotLoaded)
    {
        return true;
    }
    // A lockable buffer: its lock is a copy in memory that the read fills and the unlock sends.
    fCreateLockable(native, pointer.mVRamBuffer, device);
    native.fSetDebugName(name);
    // An empty buffer needs no read: it becomes resident at once and uses none of the budget.
    if (u8* locked = native.fLock(); locked != nullptr && buffer.mBufferSize != 0)
    {
        tAsyncFilePtr read = streaming->fIssueRead();
        // mBufferOffset counts from the start of the geometry file, so the loader's base offset is
        // added to get the position to read from.
        read->fRead({locked, buffer.mBufferSize, 0, buffer.mBufferSize,
                     read->fBaseOffset() + buffer.mBufferOffset, 0},
                    resource->fLoadPriority());
        // Set so that the next pass unlocks this buffer instead of creating it and reading it
        // again.
        buffer.mState = lip::cBufferReadIssued;
        // With a budget of 2 the first read returns true and the second false, so the pass stops
        // after issuing its last read, not before it.
        return --budget != 0;
    }
    buffer.mState = lip::cBufferResident;
    return true;
}
} // namespace

void fRegisterGeometryFileClasses() noexcept
{
    // One flag for the whole process: concurrent callers wait until the first registration is
    // done.
    static std::once_flag once;
    std::call_once(once, &fRegisterGeometryFileRecords);
}

bool fCheckGeometryFile(const lip::tGeometryFile& file, u64 availableBytes, bool wholeFile) noexcept
{
    // The header must hold at least the file record and lie within the loaded bytes, before the
    // arrays are walked.
    if (file.mHeaderSize < sizeof(lip::tGeometryFile) || file.mHeaderSize > availableBytes)
    {
        return false;
    }
    for (const lip::tGeometryPointer& pointer : file.mGeometryPointers)
    {
        const lip::tGeometryBufferVRam& vram = pointer.mVRamBuffer;
        u32 vertexSize = 0;
        // The order matters: the first test sets vertexSize for the second. 1000 vertices of 52
        // bytes need exactly 52000, and the product is taken in 64 bits so that it cannot wrap.
        if (!fVertexFormatIsSound(vram.mFormat.base, vertexSize) ||
            pointer.base.mBufferSize != static_cast<u64>(vram.mNumVerts) * vertexSize ||
            !fRangeFits(pointer.base, file, availableBytes, wholeFile))
        {
            return false;
        }
    }
    for (const lip::tIndexListPointer& pointer : file.mIndexListPointers)
    {
        const lip::tIndexBufferVRam& vram = pointer.mVRamBuffer;
        const u8 storage = vram.mFormat.mStorageType;
        // The storage type, size and range are tested before any index is read, because
        // fIndicesInRange relies on them. For a streamed file the indices are not in memory yet;
        // fLoadBuffer checks them when they arrive.
        if ((storage != cIndexStorage16 && storage != cIndexStorage32) ||
            vram.mFormat.mPrimitiveType > cPrimitiveLineStrip ||
            vram.mFormat.mSize != tIndexFormat::fSizeOfStorageType(storage) ||
            pointer.base.mBufferSize != static_cast<u64>(vram.mNumIndices) * vram.mFormat.mSize ||
            !fRangeFits(pointer.base, file, availableBytes, wholeFile) ||
            (wholeFile &&
             !fIndicesInRange(reinterpret_cast<const u8*>(&file) + pointer.base.mBufferOffset, vram)))
        {
            return false;
        }
    }
    for (const lip::tIndexLodGroup& group : file.mIndexGroups)
    {
        u32 windows = 0;
        // Level k uses list mPointerStart + k: a start of 3 with 4 levels needs lists 3 to 6, so
        // at least 7 in the file. The loop below and the lookup by detail index without a further
        // test.
        if (static_cast<u32>(group.mPointerStart) + group.mLods.fCount() > file.mIndexListPointers.fCount())
        {
            return false;
        }
        for (u32 level = 0; level < group.mLods.fCount(); ++level)
        {
            const lip::tIndexBufferVRam& list =
                file.mIndexListPointers[group.mPointerStart + level].mVRamBuffer;
            for (const lip::tIndexWindow& window : group.mLods[level].mWindows)
            {
                // A face is three indices, so a window at 300 with 100 faces needs a list of at
                // least 600.
                if (static_cast<u64>(window.mFirstIndex) + 3ull * window.mNumFaces > list.mNumIndices)
                {
                    return false;
                }
                ++windows;
            }
        }
        // The lookup by detail spreads its range over mTotalWindowCount, so the stored sum must be
        // the real one and not 0.
        if (windows == 0 || windows != group.mTotalWindowCount)
        {
            return false;
        }
    }
    return true;
}

bool fOnGeometryFileLoaded(lip::tGeometryFile& file, tResource* resource, u64 loadedBytes)
{
    // What the device allocates for the buffers is accounted to the resource.
    const tScopedAllocStamp stamp(tAllocStamp("", "src/engine/gfx/geometry/tGeometryFile.cpp", __LINE__,
                                              "GeometryVram", 0,
                                              resource != nullptr ? resource->fGetPath().fCStr() : nullptr));
    tExplicitResourceLoader* streaming = fGeometryStreamingLoader(resource);
    // The first vertex buffer gets its native object in the first pass, so its absence marks that
    // pass. A file without vertex buffers is therefore checked again in later passes.
    const bool firstPass = file.mGeometryPointers.fCount() == 0 ||
                           file.mGeometryPointers[0].mVRamBuffer.mDeviceResource.fGet() == nullptr;
    if (firstPass && !fCheckGeometryFile(file, loadedBytes, streaming == nullptr))
    {
        fLogPrint(LOG_GROUP_GRAPHICS, "geometry file %s refused: a buffer, format or window is broken",
                  resource != nullptr ? resource->fGetPath().fCStr() : "(image)");
        return false;
    }
    tRefCounterPtr<tDevice> device = tDevice::fInstance();
    // Without a device the file still counts as loaded, but no native buffers are created and the
    // states stay as they are.
    if (!device)
    {
        return true;
    }
    // Set before the first read is issued, so that its end finds the callback in place.
    if (streaming != nullptr)
    {
        streaming->fSetCompletion(&file, &fOnGeometryReadsDone);
    }
    // One budget for the whole pass, shared by the vertex buffers and the index buffers that
    // follow them.
    u32 budget = cGeometryReadBudget;
    for (lip::tGeometryPointer& pointer : file.mGeometryPointers)
    {
        // Called in later passes too. A buffer with a read issued needs the native object of the
        // earlier pass, whose lock the read filled.
        tGeometryBufferVRam* native = pointer.mVRamBuffer.mDeviceResource.fCreate();
        if (native == nullptr)
        {
            return false;
        }
        if (!fLoadBuffer(pointer, *native, file, resource, streaming, *device, budget))
        {
            // A spent budget is no failure: the remaining buffers keep their state and a later
            // pass takes them up. True therefore does not mean that all buffers are resident.
            return true;
        }
    }
    for (lip::tIndexListPointer& pointer : file.mIndexListPointers)
    {
        tIndexBufferVRam* native = pointer.mVRamBuffer.mDeviceResource.fCreate();
        if (native == nullptr)
        {
            return false;
        }
        if (!fLoadBuffer(pointer, *native, file, resource, streaming, *device, budget))
        {
            return true;
        }
    }
    return true;
}

void fOnFileUnloaded(lip::tGeometryFile& file) noexcept
{
    for (lip::tGeometryPointer& pointer : file.mGeometryPointers)
    {
        // Object and state are reset together. A state left at resident would make the next load
        // skip the buffer and leave its new native object without data; the request count is not
        // touched.
        pointer.mVRamBuffer.mDeviceResource.fDestroy();
        pointer.base.mState = lip::cBufferNotLoaded;
    }
    for (lip::tIndexListPointer& pointer : file.mIndexListPointers)
    {
        pointer.mVRamBuffer.mDeviceResource.fDestroy();
        pointer.base.mState = lip::cBufferNotLoaded;
    }
}

tGeometryBufferVRam* fVertexBuffer(lip::tGeometryFile& file, u32 index) noexcept
{
    if (index >= file.mGeometryPointers.fCount())
    {
        return nullptr;
    }
    lip::tGeometryPointer& pointer = file.mGeometryPointers[index];
    // The request is counted even when no native buffer exists and the result is null.
    ++pointer.base.mRefCount;
    return pointer.mVRamBuffer.mDeviceResource.fGet();
}

tIndexBufferVRam* fIndexBufferForLod(lip::tGeometryFile& file, u32 group, f32 detail,
                                     lip::tIndexWindow& outWindow) noexcept
{
    if (group >= file.mIndexGroups.fCount())
    {
        return nullptr;
    }
    const lip::tIndexLodGroup& lods = file.mIndexGroups[group];
    // Without windows there is nothing to choose, and the count minus 1 below would be negative.
    if (lods.mLods.fCount() == 0 || lods.mTotalWindowCount == 0)
    {
        return nullptr;
    }
    const f32 x = std::clamp(detail, 0.f, 1.f);
    // Rounds to the nearest window over all levels, 0 for the first and 1 for the last. With 6
    // windows, detail 0.5 gives 5 * 0.5 + 0.5 = 3, and detail 0.25 gives 1.75, cut to 1.
    u32 k = fTruncateSaturated<u32>(std::floor(static_cast<f32>(lods.mTotalWindowCount - 1) * x + 0.5f));
    u32 level = 0;
    // Turns the overall number into a level and a window within it. With levels of 2, 3 and 1
    // windows, k = 3 passes level 0, becomes 1 and stops at the second window of level 1.
    for (; level < lods.mLods.fCount(); ++level)
    {
        const u32 count = lods.mLods[level].mWindows.fCount();
        if (k < count)
        {
            break;
        }
        k -= count;
    }
    // Reached when the levels hold fewer windows than mTotalWindowCount says, which
    // fCheckGeometryFile does not let through.
    if (level == lods.mLods.fCount())
    {
        // Past the last window: the last window of the last level.
        level = lods.mLods.fCount() - 1;
        // Steps back over empty levels at the end, so that a window is found if the group has one.
        while (level > 0 && lods.mLods[level].mWindows.fCount() == 0)
        {
            --level;
        }
        if (lods.mLods[level].mWindows.fCount() == 0)
        {
            return nullptr;
        }
        k = lods.mLods[level].mWindows.fCount() - 1;
    }
    // outWindow is written from here on; the null returns above leave it unchanged. A null result
    // can still come with a filled window, when the native buffer does not exist.
    const lip::tIndexWindow& window = lods.mLods[level].mWindows[k];
    outWindow.mFirstIndex = window.mFirstIndex;
    outWindow.mNumFaces = window.mNumFaces;
    outWindow.mNumVerts = window.mNumVerts;
    // The level picks the list, not the window: a start of 3 and level 1 give list 4.
    lip::tIndexListPointer& list = file.mIndexListPointers[lods.mPointerStart + level];
    ++list.base.mRefCount;
    return list.mVRamBuffer.mDeviceResource.fGet();
}

const u8* fVertexData(const lip::tGeometryFile& file, u32 index, u64 loadedBytes) noexcept
{
    if (index >= file.mGeometryPointers.fCount())
    {
        return nullptr;
    }
    const lip::tGeometryBufferPointer& buffer = file.mGeometryPointers[index].base;
    // For a streamed file the vertex bytes lie beyond the loaded header, so the result is null and
    // not a pointer past the memory.
    if (static_cast<u64>(buffer.mBufferOffset) + buffer.mBufferSize > loadedBytes)
    {
        return nullptr;
    }
    return reinterpret_cast<const u8*>(&file) + buffer.mBufferOffset;
}

u64 fMemoryStats(const lip::tGeometryFile& file, std::string& out)
{
    u64 vertices = 0, verticesResident = 0, indices = 0, indicesResident = 0;
    for (const lip::tGeometryPointer& pointer : file.mGeometryPointers)
    {
        vertices += pointer.base.mBufferSize;
        // A buffer counts as resident here once its native object exists, whatever its state byte
        // says, so one still waiting for its read is included.
        verticesResident +=
            pointer.mVRamBuffer.mDeviceResource.fGet() != nullptr ? pointer.base.mBufferSize : 0;
    }
    for (const lip::tIndexListPointer& pointer : file.mIndexListPointers)
    {
        indices += pointer.base.mBufferSize;
        indicesResident +=
            pointer.mVRamBuffer.mDeviceResource.fGet() != nullptr ? pointer.base.mBufferSize : 0;
    }
    // The total takes the stored sizes of all buffers plus the header, resident or not.
    const u64 total = vertices + indices + file.mHeaderSize;
    char line[256];
    // Pairs are resident over stored size, Vid being vertices and indices together. snprintf cuts
    // a text longer than 255 characters instead of overrunning the line.
    std::snprintf(
        line, sizeof(line),
        "Total - %.2f MB Main - %.2f KB Vid - %.2f / %.2f KB Vtx - %.2f / %.2f KB Idx - %.2f / %.2f KB",
        static_cast<f64>(total) / 1048576.0, static_cast<f64>(fBytesToKilobytes(file.mHeaderSize)),
        static_cast<f64>(fBytesToKilobytes(verticesResident + indicesResident)),
        static_cast<f64>(fBytesToKilobytes(vertices + indices)),
        static_cast<f64>(fBytesToKilobytes(verticesResident)), static_cast<f64>(fBytesToKilobytes(vertices)),
        static_cast<f64>(fBytesToKilobytes(indicesResident)), static_cast<f64>(fBytesToKilobytes(indices)));
    out = line;
    return total;
}

u64 fLodIndexBytes(const lip::tGeometryFile& file) noexcept
{
    if (file.mIndexListPointers.fCount() == 0)
    {
        return 0;
    }
    // The index size of the first list is used for the windows of all groups.
    const u64 indexBytes = file.mIndexListPointers[0].mVRamBuffer.mFormat.mSize;
    u64 total = 0;
    for (const lip::tIndexLodGroup& group : file.mIndexGroups)
    {
        // The last level of a group is left out, so a group with one level adds nothing. Writing
        // level + 1 also keeps a group without levels from wrapping below 0.
        for (u32 level = 0; level + 1 < group.mLods.fCount(); ++level)
        {
            for (const lip::tIndexWindow& window : group.mLods[level].mWindows)
            {
                // A window of 100 faces with 2-byte indices adds 2 * 100 * 3 = 600 bytes.
                total += indexBytes * window.mNumFaces * 3;
            }
        }
    }
    return total;
}
} // namespace Ekr::Gfx
