#pragma once

// The CPU side of the constant buffers of one material file for one render context. A material
// file keeps one block per render context, so that threads never share one. The block is laid
// out once from the file's constant requirements: every numeric constant gets a place in a
// numbered constant buffer (0-6; each constant starts on a 16-byte register, which is std140's
// layout too), every texture constant consecutive slots of the sixteen. Setters find a constant
// by its id, compare the new bytes with the CPU copy and write only when they differ, marking
// the buffer dirty; the upload sends each dirty buffer with one discarding map. Buffer 0 (the
// view constants) is one buffer per device and render context, shared by every block of that
// context.
//
// Limits the layout would overrun are refused with a log line: a buffer above 6, texture slots
// past 15, and buffer-0 constants beyond the size the first block of the context gave the shared
// buffer. A setter of the other kind than its constant (a vector for a texture, a texture for a
// vector) is ignored, and a write never reaches past its constant's registers.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/constants/tShaderConstant.hpp"
#include "engine/math/tMatrix4.hpp"
#include "engine/math/tVector.hpp"

namespace Platform::D3d11
{
class tBuffer;
}

namespace Ekr
{
class tDevice;
class tResource;
} // namespace Ekr

namespace Ekr::Gfx
{
class tShaderConstantRequirements;
class tTextureReference;

class tMaterialConstantBlock
{
public:
    static constexpr u32 cBufferCount = 7;
    static constexpr u32 cTextureSlotCount = 16;
    static constexpr u32 cKindNone = 0;
    static constexpr u32 cKindValue = 1;
    static constexpr u32 cKindTexture = 2;

    struct tEntry
    {
        u32 mKind = cKindNone;
        // The buffer (values) or first slot (textures); -1 for none.
        s32 mLocation = -1;
        // Byte offset in the buffer, and the bytes the constant's registers hold.
        u32 mOffset = 0;
        u32 mBytes = 0;
    };

    struct tBufferRecord
    {
        u32 mDirty = 0;
        u32 mSize = 0;
        // The CPU copy; that of buffer 0 is shared by the context's blocks.
        u8* mShadow = nullptr;
        Platform::D3d11::tBuffer* mBuffer = nullptr;
        // The device's frame number at the last upload.
        u32 mFrameStamp = 0;
    };

    tMaterialConstantBlock();
    ~tMaterialConstantBlock();
    tMaterialConstantBlock(const tMaterialConstantBlock&) = delete;
    tMaterialConstantBlock& operator=(const tMaterialConstantBlock&) = delete;

    // Lays the block out for render context 0, 1 or 2 (a block may be built again).
    void fBuild(tDevice& device, const tShaderConstantRequirements& requirements, s32 contextIndex);
    void fRelease();

    // The entry of a placed constant; null for one not in the block or refused.
    const tEntry* fFindConstant(const tShaderConstant& constant) const;
    const tEntry* fFindEntry(const tShaderConstant& constant) const;
    tEntry& fFindOrAddEntry(const tShaderConstant& constant);
    // Writes bytes at a value entry's offset (at most its own bytes).
    void fSetBytes(const tEntry* entry, const void* source, u32 bytes);

    void fSetMatrix3x4(const tShaderConstant& constant, const Math::tMat3f& matrix);
    void fSetMatrix4x4(const tShaderConstant& constant, const Math::tMat4f& matrix);
    // (x, y, 0, 1) and (x, y, z, 1).
    void fSetVector2(const tShaderConstant& constant, const Math::tVec2f& vector);
    void fSetVector3(const tShaderConstant& constant, const Math::tVec3f& vector);
    void fSetVector4(const tShaderConstant& constant, const Math::tVec4f& vector);
    // Elements first .. first + count - 1 of the array into elements 0 .. count - 1.
    void fSetMatrix3x4Array(const tShaderConstant& constant, const Math::tMat3f* array, u32 first, u32 count);
    void fSetMatrix4x4Array(const tShaderConstant& constant, const Math::tMat4f* array, u32 first, u32 count);
    void fSetVector4Array(const tShaderConstant& constant, const Math::tVec4f* array, u32 first, u32 count);
    // The whole constant (its registers x 16 bytes) from the data.
    void fSetArray(const tShaderConstant& constant, const void* data);

    // Binds a texture resource's texture at the constant's slot with the sampler the texture
    // chooses; nothing for a resource without a loaded texture.
    void fSetTexture(const tShaderConstant& constant, tResource* texture);
    // Binds a reference's texture (or none) with the reference's sampler.
    void fSetSamplerState(const tShaderConstant& constant, const tTextureReference& reference);

    // Sends every buffer that is dirty, or not sent this frame, and binds all buffers from slot
    // 0 on the calling thread's context (the compute stage for a compute pass, else the vertex
    // and pixel stages).
    void fUpload();

    s32 fContextIndex() const noexcept { return mContextIndex; }
    u32 fBufferCount() const noexcept { return mBuffers.fCount(); }
    const tBufferRecord& fBuffer(u32 index) const noexcept { return mBuffers[index]; }

private:
    void fWrite(const tShaderConstant& constant, const void* source, u32 bytes);

    tRefCounterPtr<tDevice> mDevice;
    s32 mContextIndex = -1;
    tHashTable<u32, tEntry> mEntries;
    tGrowableArray<tBufferRecord> mBuffers;
};
} // namespace Ekr::Gfx
