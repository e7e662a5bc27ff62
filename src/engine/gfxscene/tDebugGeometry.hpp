#pragma once

// The renderer's collector of debug drawing: coloured lines and simple solid shapes that any
// thread adds during a frame. Lines go into one growable vertex list drawn as a single line list;
// boxes, spheres, capsules and cylinders become small renderables that share unit meshes and are
// culled against each viewport's frustum. The screen draws what was collected once per viewport
// (fRender, after the viewport's scene renderables); the scene graph clears it once per tick
// unless a pause is requested. One lock serialises the adders, the drawing and the clearing; it
// is held while the GPU buffers are written. When the lines do not fit into the free part of the
// 20,000-vertex buffer (the shared meshes keep their ranges in it), no lines are drawn that frame.
// The interface's counts follow what was added, as they do for any debug drawing.

#include "engine/gfxscene/DebugPrimitives.hpp"
#include "engine/gfxscene/tDebugShapeRenderable.hpp"
#include "engine/gfxscene/tDebugLineEntity.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/math/tSegment.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <mutex>
#include <vector>

namespace Ekr
{
class tResourceDepot;
}

namespace Ekr::Gfx
{
class tDebugGeometry : public tDebugDraw
{
public:
    static constexpr u32 cVertexCount = 20000;
    static constexpr u32 cIndexCount = 1572864;
    // Room for others' quads: 1024 quads.
    static constexpr u32 cQuadVertexCount = 4096;
    static constexpr u32 cQuadIndexCount = 6144;

    tDebugGeometry();
    ~tDebugGeometry() override;

    // Loads the solid-colour material file through the depot, then makes the device objects.
    void fCreateDeviceResources(tResourceDepot& depot, tDevice& device);
    // Makes the allocators and builds the shared meshes and the line renderable on them, drawn
    // with the material (tests give their own).
    void fCreateDeviceResources(tDevice& device, tMaterial* material);
    // Clears, hands back every range and the device buffers, and lets the material go (before
    // the device goes).
    void fReleaseDeviceResources();

    void fAddLine(const Math::tVec3f& from, const Math::tVec3f& to, const Math::tVec4f& colour) override;
    void fAddPoint(const Math::tSegmentf& pair, const Math::tVec4f& colour);
    void fAddRay(const Math::tRayf& ray, const Math::tVec4f& colour) override;
    void fAddTriangle(const Math::tTrianglef& triangle, const Math::tVec4f& colour) override;
    void fAddPlane(const Math::tVec3f& normal, const Math::tVec3f& centre, f32 halfSize,
                   const Math::tVec4f& colour) override;
    void fAddTriangleMesh(const Math::tTrianglef* triangles, u32 count, const Math::tMat3f& matrix,
                          const Math::tVec4f& colour) override;
    void fAddAxes(const Math::tMat3f& matrix, f32 length, f32 alpha) override;
    void fAddBox(const Math::tAabbf& box, const Math::tVec4f& colour) override;
    void fAddShapeRenderable(const Math::tObbf& box, const Math::tVec4f& colour) override;
    void fAddSphere(const Math::tSpheref& sphere, const Math::tVec4f& colour) override;
    void fAddOrientedSphere(const Math::tSpheref& sphere, const Math::tMat3f& orientation,
                            const Math::tVec4f& colour) override;
    void fAddCapsule(const Math::tCapsulef& capsule, const Math::tVec4f& colour) override;
    void fAddCylinder(const Math::tCylinderf& cylinder, const Math::tVec4f& colour) override;

    // Files the lines and every shape not wholly outside the viewport's frustum into its lists.
    void fRender(const tViewport& viewport, tRenderableLists& lists) override;
    // Lets the shapes go and empties the line list (keeping its room).
    void fClear() override;

    // What is collected now.
    std::vector<tDebugVertex> fLineVertices() const;
    u32 fShapeCount() const;
    const tDebugLineEntity& fLineRenderable() const noexcept { return *mLines; }
    const tRenderState& fRenderState() const noexcept { return mRenderState; }
    // What other geometry of the debug look draws with (the RTS cursor's lines and quads): the
    // solid-colour material and its file, the position-and-colour allocators the lines use and
    // allocators of position, colour and texture-coordinate vertices for quads; null before the
    // device objects are made and after they go.
    tMaterial* fMaterial() const noexcept { return mMaterial.fGetRawPtr(); }
    tResource* fMaterialFile() const noexcept { return mMaterialFile.fGetRawPtr(); }
    tGeometryBufferVRamAllocator* fVertexAllocator() const noexcept { return mVertices.fGetRawPtr(); }
    tIndexBufferVRamAllocator* fIndexAllocator() const noexcept { return mIndices.fGetRawPtr(); }
    tGeometryBufferVRamAllocator* fQuadVertexAllocator() const noexcept { return mQuadVertices.fGetRawPtr(); }
    tIndexBufferVRamAllocator* fQuadIndexAllocator() const noexcept { return mQuadIndices.fGetRawPtr(); }

private:
    void fAddLineLocked(const Math::tVec3f& from, const Math::tVec3f& to, u32 colour);
    void fAddShape(tDebugShapeRenderable* shape);

    mutable std::mutex mLock;
    tResourcePtr mMaterialFile;
    tRefCounterPtr<tMaterial> mMaterial;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mVertices;
    tRefCounterPtr<tIndexBufferVRamAllocator> mIndices;
    tRefCounterPtr<tGeometryBufferVRamAllocator> mQuadVertices;
    tRefCounterPtr<tIndexBufferVRamAllocator> mQuadIndices;
    // Drawn with in place of the material's own state.
    tRenderState mRenderState;
    tDebugBox mBox;
    tDebugSphere mSphere;
    tDebugCylinder mCylinder;
    tRefCounterPtr<tDebugLineEntity> mLines;
    tGrowableArray<tDebugVertex> mLineVertices;
    tGrowableArray<tRefCounterPtr<tDebugShapeRenderable>> mShapes;
};
} // namespace Ekr::Gfx
