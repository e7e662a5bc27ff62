/*
 * Lays out a material's shader constants in numbered buffers, keeps their bytes in CPU memory and
 * copies them to the device on upload. Building turns the requirements into entries keyed by
 * constant id, and the value setters look up an entry and funnel into one clipped, compared write.
 * Values therefore wait for the upload, while textures are bound at once and have no CPU copy.
 * Buffer 0 comes from a locked, use-counted list keyed by device and context; the other buffers
 * belong to the block alone. A block must be built before its setters or upload have any effect.
 */
#include "engine/gfx/constants/tMaterialConstantBlock.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/gfx/constants/tShaderConstantRequirements.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/device/tShaderPass.hpp"
#include "engine/gfx/textures/tTextureBinder.hpp"
#include "engine/scene/render/tTextureReference.hpp"
#include "platform/gfx/D3d11.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

namespace
{
using tRecord = tMaterialConstantBlock::tBufferRecord;

// Buffer 0 of one device and render context: the record the first block built for them made,
// and how many blocks use it.
struct tSharedBuffer
{
    const tDevice* mDevice = nullptr;
    s32 mContext = -1;
    // The record is made when this leaves 0 and freed when it returns to 0.
    u32 mUseCount = 0;
    tRecord mRecord;
};

// Builds and releases may come from loading threads; the shared records are only touched then.
struct tSharedBuffers
{
    std::mutex mLock;
    std::vector<tSharedBuffer> mBuffers;
};

tSharedBuffers& fShared() noexcept
{
    // Allocated once and not destroyed, so a block torn down during static destruction can still
    // take the lock and give back its use.
    static tSharedBuffers* const shared = new tSharedBuffers;
    return *shared;
}

// A CPU copy and a device buffer of the size; nothing for 0.
void fMakeRecord(tDevice& device, tRecord& record, u32 size)
{
    record = tRecord();
    record.mSize = size;
    // A new buffer starts dirty, so the first upload sends its zeroed copy even though the stamp
    // already equals the current frame.
    record.mDirty = size != 0 ? 1 : 0;
    record.mFrameStamp = device.fFrameNumber();
    if (size == 0)
    {
        return;
    }
    record.mShadow = new (std::nothrow) u8[size]();
    D3d::tBufferDesc desc;
    desc.mByteWidth = size;
    desc.mUsage = D3d::cUsageDynamic;
    desc.mBindFlags = D3d::cBindConstantBuffer;
    desc.mCpuAccessFlags = D3d::cCpuAccessWrite;
    desc.mMiscFlags = 0;
    desc.mStructureByteStride = 0;
    if (D3d::tDevice* const d3d = device.fD3DDevice())
    {
        d3d->CreateBuffer(desc, nullptr, &record.mBuffer);
    }
    if (record.mShadow == nullptr)
    {
        // With size 0 the upload skips this record and so does not copy from the null pointer.
        record.mSize = 0;
    }
}

void fFreeRecord(tRecord& record) noexcept
{
    delete[] record.mShadow;
    if (record.mBuffer != nullptr)
    {
        record.mBuffer->Release();
    }
    // Clearing the pointers makes a second call on the same record do nothing.
    record = tRecord();
}

// The shared buffer 0 of the device and context, made at the size when none is in use; one
// use more.
tRecord fAcquireShared(tDevice& device, s32 context, u32 size)
{
    tSharedBuffers& shared = fShared();
    std::lock_guard<std::mutex> lock(shared.mLock);
    auto found = std::find_if(shared.mBuffers.begin(), shared.mBuffers.end(),
                              [&](const tSharedBuffer& buffer)
                              { return buffer.mDevice == &device && buffer.mContext == context; });
    if (found == shared.mBuffers.end())
    {
        shared.mBuffers.push_back(tSharedBuffer{&device, context, 0, tRecord()});
        // push_back may move the elements, so the iterator is taken again from the new end.
        found = shared.mBuffers.end() - 1;
    }
    if (found->mUseCount == 0)
    {
        // Only the first user's size counts; later blocks get this record as it is and must
        // compare their own layout with its mSize.
        fMakeRecord(device, found->mRecord, size);
    }
    ++found->mUseCount;
    // The caller gets a copy: the CPU bytes and device buffer behind the pointers are shared, but
    // each block has its own dirty flag and frame stamp from here on.
    return found->mRecord;
}

void fReleaseShared(const tDevice* device, s32 context) noexcept
{
    tSharedBuffers& shared = fShared();
    std::lock_guard<std::mutex> lock(shared.mLock);
    auto found = std::find_if(shared.mBuffers.begin(), shared.mBuffers.end(),
                              [&](const tSharedBuffer& buffer)
                              { return buffer.mDevice == device && buffer.mContext == context; });
    if (found == shared.mBuffers.end() || found->mUseCount == 0)
    {
        return;
    }
    if (--found->mUseCount == 0)
    {
        fFreeRecord(found->mRecord);
        // Erasing drops the stored device pointer too, so a later device at the same address
        // starts with a new record.
        shared.mBuffers.erase(found);
    }
}
} // namespace

tMaterialConstantBlock::tMaterialConstantBlock() = default;

tMaterialConstantBlock::~tMaterialConstantBlock()
{
    fRelease();
}

void tMaterialConstantBlock::fBuild(tDevice& device, const tShaderConstantRequirements& requirements,
                                    s32 contextIndex)
{
    // A rebuild must give back the old use of buffer 0 before the device and context that identify
    // it are overwritten.
    fRelease();
    mDevice = &device;
    mContextIndex = contextIndex;
    u32 sizes[cBufferCount] = {};
    u32 slot = 0;
    u32 bufferCount = 0;
    const tShaderConstantRequirements::tEntries entries = requirements.fEntries();
    for (u32 i = 0; i < entries.mCount; ++i)
    {
        const tShaderConstant& constant = entries[i].mConstant;
        tEntry& entry = fFindOrAddEntry(constant);
        const tShaderConstantType* type = constant.fType();
        if (type->mKind == tShaderConstantType::cKindNumeric)
        {
            const u32 buffer = constant.mCategory;
            const u32 bytes = type->mRegisterCount * 16;
            // The location is -1 until the range check passes, so a refused constant still has an
            // entry for fFindEntry, but fFindConstant returns null and its setters do nothing.
            entry = tEntry{cKindValue, -1, 0, bytes};
            if (buffer >= cBufferCount)
            {
                fLogPrint(LOG_GROUP_GRAPHICS, "shader constant \"%s\" in buffer %u is refused (buffers 0-6)",
                          constant.fNameText(), buffer);
                continue;
            }
            entry.mLocation = static_cast<s32>(buffer);
            // Constants are packed in entry order: in an empty buffer, one of 4 registers gets
            // offset 0 and the next, of 1 register, offset 64, which leaves the size at 80.
            entry.mOffset = sizes[buffer];
            sizes[buffer] += bytes;
            bufferCount = std::max(bufferCount, buffer + 1);
        }
        else
        {
            const u32 count = type->mTextureSlotCount;
            entry = tEntry{cKindTexture, -1, 0, 0};
            // A refused texture does not advance the slot: at slot 15 a two-slot texture is
            // refused, and a one-slot texture after it still gets slot 15.
            if (slot + count > cTextureSlotCount)
            {
                fLogPrint(LOG_GROUP_GRAPHICS, "shader texture \"%s\" at slot %u is refused (slots 0-15)",
                          constant.fNameText(), slot);
                continue;
            }
            entry.mLocation = static_cast<s32>(slot);
            slot += count;
        }
    }
    mBuffers.fSetCount(bufferCount);
    if (bufferCount == 0)
    {
        return;
    }
    // Taken whenever the block has buffers, even if none of its constants lie in buffer 0, so that
    // fRelease can read a nonzero buffer count as one use held.
    mBuffers[0] = fAcquireShared(device, contextIndex, sizes[0]);
    if (sizes[0] > mBuffers[0].mSize)
    {
        // Laid out larger than the first block of the context made the shared buffer: the
        // constants that do not fit are refused.
        for (auto& [id, entry] : mEntries)
        {
            // With a shared size of 64, a constant at offset 48 with 32 bytes would end at 80 and
            // is refused, while one at offset 0 with 64 bytes stays.
            if (entry.mKind == cKindValue && entry.mLocation == 0 &&
                entry.mOffset + entry.mBytes > mBuffers[0].mSize)
            {
                entry.mLocation = -1;
            }
        }
        fLogPrint(
            LOG_GROUP_GRAPHICS,
            "a constant block lays out %u bytes of buffer 0, but the shared buffer of context %d holds %u",
            sizes[0], contextIndex, mBuffers[0].mSize);
    }
    for (u32 buffer = 1; buffer < bufferCount; ++buffer)
    {
        fMakeRecord(device, mBuffers[buffer], sizes[buffer]);
    }
}

void tMaterialConstantBlock::fRelease()
{
    mEntries.fClear();
    if (mBuffers.fCount() != 0)
    {
        // Has to come before mDevice is released, because the device pointer and context index are
        // the key to the shared record. The loop below starts at 1, since buffer 0 may still serve
        // other blocks.
        fReleaseShared(mDevice.fGetRawPtr(), mContextIndex);
        for (u32 buffer = 1; buffer < mBuffers.fCount(); ++buffer)
        {
            fFreeRecord(mBuffers[buffer]);
        }
    }
    mBuffers.fSetCount(0);
    mDevice.fRelease();
}

const tMaterialConstantBlock::tEntry*
tMaterialConstantBlock::fFindEntry(const tShaderConstant& constant) const
{
    return mEntries.fFind(constant.mLocalId);
}

tMaterialConstantBlock::tEntry& tMaterialConstantBlock::fFindOrAddEntry(const tShaderConstant& constant)
{
    return *mEntries.fFindOrAdd(constant.mLocalId);
}

const tMaterialConstantBlock::tEntry*
tMaterialConstantBlock::fFindConstant(const tShaderConstant& constant) const
{
    const tEntry* entry = fFindEntry(constant);
    return entry != nullptr && (entry->mKind == cKindValue || entry->mKind == cKindTexture) &&
                   entry->mLocation != -1
               ? entry
               : nullptr;
}

void tMaterialConstantBlock::fSetBytes(const tEntry* entry, const void* source, u32 bytes)
{
    if (entry == nullptr || entry->mKind != cKindValue || entry->mLocation < 0 ||
        static_cast<u32>(entry->mLocation) >= mBuffers.fCount())
    {
        return;
    }
    tBufferRecord& record = mBuffers[static_cast<u32>(entry->mLocation)];
    // The offset test also keeps the unsigned subtraction below from wrapping.
    if (record.mShadow == nullptr || entry->mOffset >= record.mSize)
    {
        return;
    }
    // The smallest limit wins: 64 bytes sent to a constant of 3 registers are cut to 48, so the
    // next constant is untouched.
    const u32 count = std::min({bytes, entry->mBytes, record.mSize - entry->mOffset});
    u8* const at = record.mShadow + entry->mOffset;
    // The comparison is made only while the buffer is clean; a dirty one will be sent anyway, so
    // the bytes are simply copied.
    if (record.mDirty == 0 && std::memcmp(at, source, count) == 0)
    {
        return;
    }
    record.mDirty = 1;
    std::memcpy(at, source, count);
}

void tMaterialConstantBlock::fWrite(const tShaderConstant& constant, const void* source, u32 bytes)
{
    fSetBytes(fFindConstant(constant), source, bytes);
}

void tMaterialConstantBlock::fSetMatrix3x4(const tShaderConstant& constant, const Math::tMat3f& matrix)
{
    static_assert(sizeof(Math::tMat3f) == 48);
    // The matrix goes in as it lies in memory, three registers without transposing; the assertion
    // ties the literal size to the type.
    fWrite(constant, &matrix, 48);
}

void tMaterialConstantBlock::fSetMatrix4x4(const tShaderConstant& constant, const Math::tMat4f& matrix)
{
    static_assert(sizeof(Math::tMat4f) == 64);
    fWrite(constant, &matrix, 64);
}

void tMaterialConstantBlock::fSetVector2(const tShaderConstant& constant, const Math::tVec2f& vector)
{
    // A full register is written, so no bytes of an earlier value remain in the unused components.
    const Math::tVec4f padded(vector.x, vector.y, 0.0f, 1.0f);
    fWrite(constant, &padded, 16);
}

void tMaterialConstantBlock::fSetVector3(const tShaderConstant& constant, const Math::tVec3f& vector)
{
    const Math::tVec4f padded(vector.x, vector.y, vector.z, 1.0f);
    fWrite(constant, &padded, 16);
}

void tMaterialConstantBlock::fSetVector4(const tShaderConstant& constant, const Math::tVec4f& vector)
{
    static_assert(sizeof(Math::tVec4f) == 16);
    fWrite(constant, &vector, 16);
}

void tMaterialConstantBlock::fSetMatrix3x4Array(const tShaderConstant& constant, const Math::tMat3f* array,
                                                u32 first, u32 count)
{
    if (array != nullptr)
    {
        fWrite(constant, array + first, count * 48);
    }
}

void tMaterialConstantBlock::fSetMatrix4x4Array(const tShaderConstant& constant, const Math::tMat4f* array,
                                                u32 first, u32 count)
{
    if (array != nullptr)
    {
        fWrite(constant, array + first, count * 64);
    }
}

void tMaterialConstantBlock::fSetVector4Array(const tShaderConstant& constant, const Math::tVec4f* array,
                                              u32 first, u32 count)
{
    if (array != nullptr)
    {
        // Only the source is shifted by first: first 2 and count 3 read elements 2 to 4 and write
        // 48 bytes from the constant's start.
        fWrite(constant, array + first, count * 16);
    }
}

void tMaterialConstantBlock::fSetArray(const tShaderConstant& constant, const void* data)
{
    if (data != nullptr)
    {
        // The size comes from the constant, not the caller, so data must hold at least that many
        // bytes.
        fWrite(constant, data, constant.fRegisterCount() * 16);
    }
}

void tMaterialConstantBlock::fSetTexture(const tShaderConstant& constant, tResource* texture)
{
    const tEntry* entry = fFindConstant(constant);
    if (texture == nullptr || entry == nullptr || entry->mKind != cKindTexture || !mDevice)
    {
        return;
    }
    // A local reference serves only to get from the resource to its texture file, whose own filter
    // and address modes are used for the binding.
    tTextureReference reference;
    reference.fSetResource(texture);
    const tTextureFile* file = reference.fTextureFile();
    if (file == nullptr || file->mPlatformHandle == nullptr)
    {
        return;
    }
    tTextureBinder binder(*mDevice);
    binder.fBindTexture(static_cast<u32>(entry->mLocation), file->mPlatformHandle, file->mFilterMode,
                        file->mAddressMode, file->mAddressMode, file->mAddressMode, file->mSamplerValue);
}

void tMaterialConstantBlock::fSetSamplerState(const tShaderConstant& constant,
                                              const tTextureReference& reference)
{
    const tEntry* entry = fFindConstant(constant);
    if (entry == nullptr || entry->mKind != cKindTexture || !mDevice)
    {
        return;
    }
    tTextureBinder binder(*mDevice);
    reference.fBind(binder, static_cast<u32>(entry->mLocation));
}

void tMaterialConstantBlock::fUpload()
{
    D3d::tDeviceContext* const context = mDevice ? mDevice->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    const u32 frame = mDevice->fFrameNumber();
    D3d::tBuffer* buffers[cBufferCount] = {};
    for (u32 i = 0; i < mBuffers.fCount(); ++i)
    {
        tBufferRecord& record = mBuffers[i];
        // Stored before the skip test, so an unchanged buffer is still bound, and an empty one
        // holds its place as null to keep buffer n at slot n.
        buffers[i] = record.mBuffer;
        // The stamp makes a clean buffer go out again at the block's first upload in a new frame;
        // later uploads in that frame send it only if it is dirty.
        if (record.mSize == 0 || record.mBuffer == nullptr ||
            (record.mDirty == 0 && record.mFrameStamp == frame))
        {
            continue;
        }
        D3d::tMappedSubresource mapped;
        if (context->Map(record.mBuffer, 0, D3d::cMapWriteDiscard, 0, &mapped) == D3d::cOk)
        {
            // A discarding map leaves the old contents undefined, so the whole copy is sent even
            // when one constant changed.
            std::memcpy(mapped.mData, record.mShadow, record.mSize);
            context->Unmap(record.mBuffer, 0);
        }
        record.mDirty = 0;
        record.mFrameStamp = frame;
    }
    const u32 count = mBuffers.fCount();
    if (count == 0)
    {
        return;
    }
    const tShaderPass* pass = mDevice->fBoundPass();
    if (pass != nullptr && pass->fComputeShader() != nullptr)
    {
        context->CSSetConstantBuffers(0, count, buffers);
        return;
    }
    context->VSSetConstantBuffers(0, count, buffers);
    context->PSSetConstantBuffers(0, count, buffers);
}
} // namespace Ekr::Gfx
