#pragma once

// A map over a ground-cover area into which textured quads (stamps) are drawn, each placed,
// turned and sized in the area's plane: a 1024 x 1024 single-channel target, cleared once after
// it is made. Every frame, before the views render, each map in the process-wide registry
// draws the stamps queued since the last frame (they add up) and forgets them: the screen runs
// the registry as one of its frame-start renderers. Stamps are drawn by a pass of the post-effect
// material (its stamp kind over its placed quad), from the screen's post-effect material file
// unless the map was given one.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/gfx/posteffects/tPostEffectMaterial.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tMatrix4.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/render/tRenderState.hpp"
#include "engine/scene/render/tTextureReference.hpp"

namespace Ekr
{
class tDevice;
}

namespace Ekr::Gfx
{
class tScreen;

struct tGroundCoverStamp
{
    tTextureReference mTexture;
    // Translation, first and second axis, in map coordinates (0 to 1 across the area).
    Math::tVec2f mTranslation;
    Math::tVec2f mFirstAxis;
    Math::tVec2f mSecondAxis;

    // The quad's transform: rows (ax, bx, 0, tx), (ay, by, 0, ty), (0, 0, 1, 0).
    Math::tMat3f fTransform() const noexcept;
};

class tGroundCoverStampMap
{
public:
    static constexpr u32 cSize = 1024;
    // The engine texture format of 8-bit alpha.
    static constexpr u32 cFormat = 5;
    // The post-effect vertex shader and pass kind that draw a stamp's texture across its quad.
    static constexpr u16 cStampVertexShader = 4;
    static constexpr u16 cStampKind = 29;

    // Every live map, in the order they were made.
    static const tGrowableArray<tGroundCoverStampMap*>& fRegistry() noexcept;
    // Renders every registered map in registry order; the screen calls it at the start of a
    // frame.
    static void fRenderAll(tScreen* screen);

    // Makes the target on the device (none without one).
    explicit tGroundCoverStampMap(tDevice* device);
    ~tGroundCoverStampMap();
    tGroundCoverStampMap(const tGroundCoverStampMap&) = delete;
    tGroundCoverStampMap& operator=(const tGroundCoverStampMap&) = delete;

    // The area's transform (rows 0 and 2 turn a world direction into the map's axes) and its
    // inverse width and depth.
    void fSetArea(const Math::tMat3f& areaTransform, f32 invWidth, f32 invDepth) noexcept;
    // Queues a stamp at the area position (x, z), its second axis along the direction, sized
    // `across` and `along`.
    void fAddStamp(const tTextureReference& texture, const Math::tVec3f& position,
                   const Math::tVec3f& direction, f32 across, f32 along);
    // Clears the map in its first frame; then draws the queued stamps and empties the queue.
    void fRender(tScreen* screen);
    // The material the stamps are drawn with; without a file of its own it takes the screen's
    // post-effect material file at the first render that draws.
    tPostEffectMaterial& fStampMaterial() noexcept { return *mStampMaterial; }

    bool fNeedsClear() const noexcept { return mNeedsClear != 0; }
    u32 fClearCount() const noexcept { return mClearCount; }
    const tGrowableArray<tGroundCoverStamp>& fStamps() const noexcept { return mStamps; }
    // (1024, 1024, 1 / 1024, 1 / 1024).
    const Math::tVec4f& fRenderTargetDims() const noexcept { return mRenderTargetDims; }
    const Math::tMat4f& fProjection() const noexcept { return mProjection; }
    const tCamera& fCamera() const noexcept { return mCamera; }
    const tRenderState& fStampRenderState() const noexcept { return mStampRenderState; }
    tRenderToTexture* fTarget() const noexcept { return mTarget.fGetRawPtr(); }

private:
    void fDrawStamps(tScreen& screen);

    tRenderToTexture::tPtr mTarget;
    tPostEffectMaterialPtr mStampMaterial;
    // The stamp material's batch, made at the first draw.
    tRefCounterPtr<tRenderBatch> mStampBatch;
    Math::tMat3f mAreaTransform = Math::tMat3f::cIdentity;
    f32 mInvWidth = 1.f;
    f32 mInvDepth = 1.f;
    u32 mNeedsClear = 1;
    u32 mClearCount = 0;
    tGrowableArray<tGroundCoverStamp> mStamps;
    // Blending, colour writes and depth test, factors one and one: stamps add up.
    tRenderState mStampRenderState{0x34, 0, 0, 0, 0};
    Math::tMat4f mProjection;
    tCamera mCamera;
    Math::tVec4f mRenderTargetDims{1024.f, 1024.f, 0.0009765625f, 0.0009765625f};
};
} // namespace Ekr::Gfx
