/*
 * Creates and empties the shared vertex and index buffers, and loads and releases the engine
 * material files with the solid-colour material. Buffers and materials are two independent halves,
 * each with its own guard against a second start: mFontVerts for the buffers, mResourceDepot for
 * the materials. Tearing a half down clears its guard, so it can be set up again.
 */
#include "engine/gfx/drawing/tDefaultAllocators.hpp"

#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"

namespace Ekr::Gfx
{
namespace
{
constexpr f32 cBytesPerMB = 1048576.0f;

void fMake(tRefCounterPtr<tGeometryBufferVRamAllocator>& slot, tDevice& device, const tVertexFormat& format,
           f32 megabytes)
{
    slot = new tGeometryBufferVRamAllocator();
    // An empty budget makes no buffer: every request gets an empty range.
    const u32 count = tDefaultAllocators::fVertexCount(megabytes, format.fVertexSize());
    if (count != 0)
    {
        slot->fAllocate(device, format, count, tVRamBuffer::cLockable);
    }
}
} // namespace

const char* const tDefaultAllocators::cMaterialFilePaths[cMaterialFileCount] = {
    "shaders\\engine\\solidcolor.mtlb", "shaders\\engine\\fullbright.mtlb", "shaders\\engine\\decal.mtlb",
    "shaders\\engine\\projcursor.mtlb", "shaders\\engine\\deferredshading.mtlb"};

u32 tDefaultAllocators::fVertexCount(f32 megabytes, u32 vertexSize) noexcept
{
    // Written as a negated comparison so that a NaN budget also gives 0.
    if (vertexSize == 0 || !(megabytes > 0.0f))
    {
        return 0;
    }
    const f32 bytes = megabytes * cBytesPerMB;
    const f32 count = bytes / static_cast<f32>(vertexSize);
    // 4294967040 is 0xFFFFFF00, the largest single-precision value below 2^32. Converting anything
    // larger to u32 would be undefined, so the count stops there.
    return count >= 4294967040.0f ? 0xFFFFFF00u : static_cast<u32>(count);
}

u32 tDefaultAllocators::fIndexCount(f32 megabytes) noexcept
{
    // Two bytes an index, rounded down to a multiple of three: 1 MiB holds 524288, which becomes
    // 524286.
    return fVertexCount(megabytes, 2) / 3 * 3;
}

const tVertexFormat& tDefaultAllocators::fPositionOnlyFormat() noexcept
{
    // A copy has an address of its own, which keeps it distinct from VertexFormats::fPosition().
    static const tVertexFormat* const format = new tVertexFormat(VertexFormats::fPosition());
    return *format;
}

tDefaultAllocators& tDefaultAllocators::fInstance()
{
    // Never destroyed: the application's shutdown empties it.
    static tDefaultAllocators* const instance = new tDefaultAllocators();
    return *instance;
}

void tDefaultAllocators::fCreateAllocators(tDevice& device, const tDefaultAllocatorSizes& sizes)
{
    // The font allocator is the first one made, so it stands for the whole set.
    if (mFontVerts)
    {
        return;
    }
    fMake(mFontVerts, device, VertexFormats::fPositionTexCoord(), sizes.mFontMB);
    fMake(mFullBrightVerts, device, VertexFormats::fPositionColorTexCoord(), sizes.mFullBrightMB);
    fMake(mSolidColorVerts, device, VertexFormats::fPositionColor(), sizes.mSolidColorMB);
    fMake(mParticleVerts, device, VertexFormats::fParticle(), sizes.mParticleMB);
    fMake(mDecalVerts, device, VertexFormats::fDecal(), sizes.mDecalMB);
    fMake(mProjCursorVerts, device, VertexFormats::fPosition(), sizes.mProjCursorMB);
    fMake(mPositionVerts, device, fPositionOnlyFormat(), sizes.mPositionMB);
    const u32 indices = fIndexCount(sizes.mIndexMB);
    mIndices = new tIndexBufferVRamAllocator();
    if (indices != 0)
    {
        mIndices->fAllocate(device, tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), indices,
                            indices / 3, tVRamBuffer::cLockable);
    }
}

void tDefaultAllocators::fDestroyAllocators()
{
    for (tRefCounterPtr<tGeometryBufferVRamAllocator>* slot :
         {&mSolidColorVerts, &mFontVerts, &mFullBrightVerts, &mParticleVerts, &mDecalVerts, &mProjCursorVerts,
          &mPositionVerts})
    {
        // Empty slots are skipped, so this may run before any create or twice in a row.
        if (*slot)
        {
            (*slot)->fReleaseSlices();
            slot->fRelease();
        }
    }
    if (mIndices)
    {
        // Ranges go back before the reference is dropped, because a client holding a slice can
        // keep the allocator alive beyond this call.
        mIndices->fReleaseSlices();
        mIndices.fRelease();
    }
}

void tDefaultAllocators::fLoadDefaultMaterials(tResourceDepot& depot, const void* owner)
{
    if (mResourceDepot != nullptr)
    {
        return;
    }
    mResourceDepot = &depot;
    for (u32 i = 0; i < cMaterialFileCount; ++i)
    {
        mMaterialFiles[i] = depot.fQuery({Rtti::FixedId::tMaterialFile, tFilePathPtr(cMaterialFilePaths[i])});
        if (mMaterialFiles[i])
        {
            // Starts the load without waiting for it; the files may still be loading when this
            // method returns.
            mMaterialFiles[i]->fLoadDefault(owner);
        }
    }
    mSolidColorMaterial = new tSolidColorMaterial();
    mSolidColorMaterial->fSetMaterialFileResource(mMaterialFiles[cSolidColorFile].fGetRawPtr());
}

void tDefaultAllocators::fReleaseDefaultMaterials(const void* owner)
{
    (void)owner;
    mSolidColorMaterial.fRelease();
    for (tResourcePtr& file : mMaterialFiles)
    {
        file.fRelease();
    }
    // Clearing the depot lets fLoadDefaultMaterials run again.
    mResourceDepot = nullptr;
}
} // namespace Ekr::Gfx
