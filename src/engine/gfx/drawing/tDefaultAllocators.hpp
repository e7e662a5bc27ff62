#pragma once

// The one process-wide set of large, permanently mapped buffers out of which short-lived
// geometry written on the processor (canvas quads and text, trails, decals, the projected
// cursor, light volumes) takes its ranges: one vertex allocator per engine vertex format and
// one allocator of 16-bit triangle indices, sized from budgets in MiB. The set also holds the
// five engine material files such geometry draws with and a solid-colour material on the
// solid-colour file. The screen creates the buffers and loads the materials with its device
// resources; the application's shutdown destroys them.

#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/tDefaultAllocatorSizes.hpp"
#include "engine/resource/depot/tResource.hpp"

#include <functional>

namespace Ekr
{
class tResourceDepot;
} // namespace Ekr

namespace Ekr::Gfx
{
class tDefaultAllocators
{
public:
    // The engine material files, in the order the set holds them.
    enum : u32
    {
        cSolidColorFile,
        cFullBrightFile,
        cDecalFile,
        cProjCursorFile,
        cDeferredShadingFile,
        cMaterialFileCount
    };
    static const char* const cMaterialFilePaths[cMaterialFileCount];

    // Vertices (or indices) a budget holds: budget x 1,048,576 (single precision) / size,
    // truncated; indices come in whole triangles.
    static u32 fVertexCount(f32 megabytes, u32 vertexSize) noexcept;
    static u32 fIndexCount(f32 megabytes) noexcept;
    // The position-only format of light volumes, apart from the projected cursor's.
    static const tVertexFormat& fPositionOnlyFormat() noexcept;

    // The set (empty until the screen fills it).
    static tDefaultAllocators& fInstance();

    // Makes the eight allocators on the device; nothing when they exist.
    void fCreateAllocators(tDevice& device, const tDefaultAllocatorSizes& sizes);
    // Hands back every range and the buffers, and drops the set's references.
    void fDestroyAllocators();
    // Loads the five material files through the depot and makes the solid-colour material;
    // nothing when they were loaded.
    void fLoadDefaultMaterials(tResourceDepot& depot, const void* owner);
    void fReleaseDefaultMaterials(const void* owner);

    tRefCounterPtr<tGeometryBufferVRamAllocator> mSolidColorVerts;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mFontVerts;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mFullBrightVerts;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mParticleVerts;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mDecalVerts;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mProjCursorVerts;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mPositionVerts;
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndices;
    tRefCounterPtr<tSolidColorMaterial> mSolidColorMaterial;
    tResourcePtr mMaterialFiles[cMaterialFileCount];
    tResourceDepot* mResourceDepot = nullptr;
    // The font resource of an index (the localised fonts), installed at start-up; texts ask it
    // for their fonts by index.
    std::function<tResourcePtr(s32 index)> mFontProvider;
};
} // namespace Ekr::Gfx
