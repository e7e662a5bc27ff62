#pragma once

// A decal laid along a path (a road, a track): a scene file's definition carries ready-made decal
// vertices, 16-bit triangle indices, a diffuse texture and an optional normal map, a camera
// depth offset and two depth-bias bytes. Spawning it makes a renderable entity that draws the
// decal from ranges of the engine's decal vertex and shared index allocators with a decal
// material, and that changes its batch's sort byte with the viewer's distance.

#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/render/tRenderState.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

namespace Ekr
{
namespace Gfx
{
struct tDecalRenderVertex
{
    Math::tVec3f mP;
    Math::tVec3f mN;
    Math::tVec4f mTan;
    Math::tVec2f mUv;
    u32 mColor;
};
static_assert(sizeof(tDecalRenderVertex) == 52 && alignof(tDecalRenderVertex) == 4);
static_assert(offsetof(tDecalRenderVertex, mN) == 12 && offsetof(tDecalRenderVertex, mTan) == 24 &&
              offsetof(tDecalRenderVertex, mUv) == 40 && offsetof(tDecalRenderVertex, mColor) == 48);
} // namespace Gfx

namespace lip
{
struct tPathDecalEntityDef
{
    tEntityDef base;
    f32 mCameraDepthOffset;
    u8 mAcceptsLights;
    s8 mDepthBias;
    s8 mSlopeScaleDepthBias;
    u8 pad0;
    Array<Gfx::tDecalRenderVertex> mVerts;
    Array<u16> mTriIndices;
    Ptr<tLoadInPlaceResourcePtr> mDiffuseTexture;
    Ptr<tLoadInPlaceResourcePtr> mNormalMap;
};

static_assert(sizeof(tPathDecalEntityDef) == Rtti::FixedSize::tPathDecalEntityDef &&
              alignof(tPathDecalEntityDef) == 4);
static_assert(offsetof(tPathDecalEntityDef, mCameraDepthOffset) == 176 &&
              offsetof(tPathDecalEntityDef, mAcceptsLights) == 180 &&
              offsetof(tPathDecalEntityDef, mDepthBias) == 181 &&
              offsetof(tPathDecalEntityDef, mSlopeScaleDepthBias) == 182 &&
              offsetof(tPathDecalEntityDef, pad0) == 183 && offsetof(tPathDecalEntityDef, mVerts) == 184 &&
              offsetof(tPathDecalEntityDef, mTriIndices) == 192 &&
              offsetof(tPathDecalEntityDef, mDiffuseTexture) == 200 &&
              offsetof(tPathDecalEntityDef, mNormalMap) == 204);
} // namespace lip

// Enters the class in the class table; again does nothing. The program's start-up calls it.
void fRegisterPathDecalEntityDef() noexcept;

namespace Gfx
{
class tPathDecalEntity : public tRenderableEntity
{
public:
    static const tLogicClassToken cClassToken;
    // The sort byte of a new decal: drawn with the shadow-receiving decals.
    static constexpr u32 cNearSortByte = 2;

    explicit tPathDecalEntity(const Math::tAabbf& objectSpaceBox) noexcept;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // The sort byte for the viewer's distance to the world box (0 inside): 2 up to
    // `Lod_DecalShadowDrop`, plus 4 beyond `Lod_DecalNormalDrop`.
    void fUpdateLod(const Math::tVec3f& eye) override;
    static u32 fSortByteAt(f32 distance) noexcept;

    // Takes ranges for the vertices and indices from the allocators, copies them in and sends
    // them to the device at once (written once, they must not wait for a frame upload); when
    // the ranges cannot be had, or an index names no vertex, the decal has no batch and draws
    // nothing. The decal's render state overrides the material's.
    bool fSetup(const u16* indices, u32 indexCount, const tDecalRenderVertex* vertices, u32 vertexCount,
                tMaterial* material, tGeometryBufferVRamAllocator* vertexAllocator,
                tIndexBufferVRamAllocator* indexAllocator);
    // Depth bias in the low byte of the state's upper half, slope-scaled bias in the high byte.
    void fSetDepthBias(s8 depthBias, s8 slopeScaleBias) noexcept;

    tMaterial* fMaterial() const noexcept { return mDecalMaterial.fGetRawPtr(); }
    const tDynamicGeometry& fGeometry() const noexcept { return mDecalGeometry; }
    const tRenderState& fDecalState() const noexcept { return mDecalState; }

private:
    tRefCounterPtr<tMaterial> mDecalMaterial;
    tDynamicGeometry mDecalGeometry{cNearSortByte};
    // Starts as the engine's default state (a zero state writes no colour and tests no depth).
    tRenderState mDecalState = tRenderState::fEngineDefault();
};
} // namespace Gfx
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::Gfx::tDecalRenderVertex)
EKR_RTTI_DECLARE(Ekr::lip::tPathDecalEntityDef)
