#pragma once

// A square in the world that turns to face the camera of one user's viewport and is drawn in
// that viewport alone (the name plates' team pictures). Every pre-render pass it takes the
// camera's axes as its own, with the square centred on its anchor, and limits its view mask to
// the owner's viewport; without an owner it is drawn nowhere. The square is one quad of the
// full-bright kind, sampling the texture once its file has loaded.
// The visibility groups hide it through the renderable's group-hidden pair (flag 0x100 and the
// spatial-set refresh), which it keeps unchanged.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/render/tTextureReference.hpp"
#include "engine/gfxscene/tQuadListEntity.hpp"
#include "engine/scene/render/tRenderState.hpp"

namespace Ekr
{
class tUser;
namespace Gfx
{
class tFullBrightMaterial;
}
} // namespace Ekr

namespace Gav
{
class tBillboardTexture : public Ekr::Gfx::tQuadListEntity
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // A square of that edge spanned by size x edge A and size x edge B, attached under the
    // parent; null without a parent.
    static tBillboardTexture* fCreateUntextured(Ekr::tEntity* parent, Ekr::f32 size, const Ekr::Math::tVec3f& edgeA,
                                               const Ekr::Math::tVec3f& edgeB);

    // The same showing the texture at the path.
    static tBillboardTexture* fCreate(const Ekr::tFilePathPtr& texture, Ekr::tEntity* parent, Ekr::f32 size,
                                      const Ekr::Math::tVec3f& edgeA, const Ekr::Math::tVec3f& edgeB);

    tBillboardTexture(Ekr::f32 size, const Ekr::Math::tVec3f& edgeA, const Ekr::Math::tVec3f& edgeB);
    ~tBillboardTexture() override;

    Ekr::tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    // In the pre-render list, then the renderable's spawn.
    void fOnSpawn() override;
    void fPreRenderST(Ekr::f32 step) override;

    // The user whose camera it faces; nothing when unchanged.
    void fSetOwner(Ekr::tUser* user);
    Ekr::tUser* fOwner() const noexcept { return mOwner.fGetRawPtr(); }
    // The scene depot's texture file at the path, bound once it has loaded.
    void fLoadTexture(const Ekr::tFilePathPtr& path);
    // The same for a texture resource: its load started when it has no data and none runs.
    void fLoadTextureResource(const Ekr::tResourcePtr& texture);
    const Ekr::tFilePathPtr& fTexturePath() const noexcept { return mTexturePath; }
    // The square's material samples the binding (and keeps its texture) unless it is the one
    // bound already.
    void fSetTexture(const Ekr::Gfx::tTextureReference& binding);
    const Ekr::Gfx::tTextureReference& fTexture() const noexcept;
    void fSetAnchorOffset(const Ekr::Math::tVec3f& offset) noexcept { mAnchorOffset = offset; }

    // The frame facing a camera of that camera-to-world matrix, relative to the parent's world
    // matrix: unit axes (the first and second negated by the flip dev switches) and the corner
    // offset (anchor - size / 2 across, the anchor's depth) in them.
    // The camera's three axes carried into the space of that world matrix, each of unit length,
    // at the origin.
    static Ekr::Math::tMat3f fCameraFrameIn(const Ekr::Math::tMat3f& world, const Ekr::Math::tMat3f& cameraToWorld);
    Ekr::Math::tMat3f fFacingFrame(const Ekr::Math::tMat3f& parentWorld, const Ekr::Math::tMat3f& cameraToWorld) const;
    // The single bit of the viewport's index (below 32).
    static Ekr::u32 fViewportBit(Ekr::s32 viewportIndex) noexcept { return 1u << (static_cast<Ekr::u32>(viewportIndex) & 31u); }

    Ekr::f32 fSize() const noexcept { return mSize; }
    const Ekr::Math::tVec3f& fEdgeA() const noexcept { return mEdgeA; }
    const Ekr::Math::tVec3f& fEdgeB() const noexcept { return mEdgeB; }
    Ekr::u32 fViewMask() const noexcept { return mViewMask; }

    // The square's corners in the billboard's frame: edge A across and edge B down from the
    // corner the frame stands at, so that the frame's corner offset centres it on the anchor.
    void fWriteSquare();

private:
    Ekr::f32 mSize;
    Ekr::Math::tVec3f mEdgeA;
    Ekr::Math::tVec3f mEdgeB;
    Ekr::Math::tVec3f mAnchorOffset{0.0f};
    Ekr::tRefCounterPtr<Ekr::tUser> mOwner;
    Ekr::tFilePathPtr mTexturePath;
    Ekr::tRefCounterPtr<Ekr::Gfx::tFullBrightMaterial> mSquareMaterial;
    // Both faces draw: the flip switches turn the square's winding round.
    Ekr::Gfx::tRenderState mSquareState = Ekr::Gfx::tRenderState::fEngineDefault();
    Ekr::tResourcePtr mPendingTexture;
    Ekr::tResource::tObserver mTextureLoaded{this, &fOnTextureLoaded};

    static void fOnTextureLoaded(void* self, Ekr::tResource& texture, Ekr::u32 success);
};
} // namespace Gav
