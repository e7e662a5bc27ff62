/*
 * Builds a one-quad textured square and keeps it parallel to the view plane of its owner's camera.
 * The constructor writes the corners once, in a frame of the square's own; after that each
 * pre-render pass replaces only the parent-relative transform and the view mask, so the vertices
 * stay as they are. Textures arrive separately: a load request is remembered as pending, and its
 * callback binds the file to the square's material if it is still the one awaited. The constructor
 * takes its material file and buffers from the default allocators, which must be filled
 * beforehand.
 */
#include "game/hud/world/tBillboardTexture.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
// Both switches are read whenever a facing frame is computed, so a change shows from the next
// pre-render pass.
tDevVarBool gBillboardFlipX("Renderer_BillboardTexture_FlipX", false);
tDevVarBool gBillboardFlipY("Renderer_BillboardTexture_FlipY", false);
} // namespace

const tLogicClassToken tBillboardTexture::cClassToken{"tBillboardTexture"};

tBillboardTexture* tBillboardTexture::fCreateUntextured(tEntity* parent, f32 size, const Math::tVec3f& edgeA,
                                                        const Math::tVec3f& edgeB)
{
    if (parent == nullptr)
    {
        return nullptr;
    }
    tBillboardTexture* const billboard = new tBillboardTexture(size, edgeA, edgeB);
    billboard->fReparentDeferred(parent);
    return billboard;
}

tBillboardTexture* tBillboardTexture::fCreate(const tFilePathPtr& texture, tEntity* parent, f32 size,
                                              const Math::tVec3f& edgeA, const Math::tVec3f& edgeB)
{
    // Without a parent there is no billboard and the texture is not requested. Otherwise the
    // square is returned at once, possibly before its texture has loaded.
    tBillboardTexture* const billboard = fCreateUntextured(parent, size, edgeA, edgeB);
    if (billboard != nullptr)
    {
        billboard->fLoadTexture(texture);
    }
    return billboard;
}

Math::tMat3f tBillboardTexture::fCameraFrameIn(const Math::tMat3f& world, const Math::tMat3f& cameraToWorld)
{
    // The axes are directions, so they are carried over without the matrices' translations. The
    // camera's place therefore has no influence: the square lies parallel to the view plane
    // instead of aiming at the camera's position.
    Math::tVec3f axes[3] = {world.fInverseXformVector(cameraToWorld.fXAxis()),
                            world.fInverseXformVector(cameraToWorld.fYAxis()),
                            world.fInverseXformVector(cameraToWorld.fZAxis())};
    for (Math::tVec3f& axis : axes)
    {
        // Scale in either matrix would otherwise resize the square: under an identity world, a
        // camera axis of (0, 0, -3) becomes (0, 0, -1).
        axis.fNormalizeSafe();
    }
    Math::tMat3f frame(Math::tMat3f::cIdentity);
    frame.fSetXAxis(axes[0]);
    frame.fSetYAxis(axes[1]);
    frame.fSetZAxis(axes[2]);
    frame.fSetTranslation(Math::tVec3f(0.0f));
    return frame;
}

// The stored edges are already multiplied by the size, so fEdgeA and fEdgeB return full lengths.
// The corners are written from them before the geometry is rebuilt.
tBillboardTexture::tBillboardTexture(f32 size, const Math::tVec3f& edgeA, const Math::tVec3f& edgeB)
    : mSize(size), mEdgeA(edgeA * size), mEdgeB(edgeB * size), mSquareMaterial(new Gfx::tFullBrightMaterial())
{
    Gfx::tDefaultAllocators& allocators = Gfx::tDefaultAllocators::fInstance();
    mSquareMaterial->fSetMaterialFileResource(
        allocators.mMaterialFiles[Gfx::tDefaultAllocators::cFullBrightFile].fGetRawPtr());
    fSetup(nullptr, Gfx::tTextureReference(), nullptr, allocators.mFullBrightVerts.fGetRawPtr(),
           allocators.mIndices.fGetRawPtr());
    mSquareState.mFlags |= Gfx::tRenderState::cNoCulling;
    // The override is passed by address, which stays valid because the state is a member of the
    // billboard.
    fSetRenderStateOverride(&mSquareState);
    fSetMaterial(mSquareMaterial.fGetRawPtr());
    fWriteSquare();
    fRebuildGeometry();
}

void tBillboardTexture::fWriteSquare()
{
    // Corners in the order the quad list draws them, texture (0, 0) at the corner where edge A
    // starts and edge B has not yet gone.
    static constexpr f32 cCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Edge B runs down (or edge A left) from the far side, so the square covers [0, size] on both
    // axes of the frame whatever the edges' signs.
    const Math::tVec3f start(mEdgeA.x < 0.0f ? -mEdgeA.x : 0.0f, mEdgeB.y < 0.0f ? -mEdgeB.y : 0.0f, 0.0f);
    fSetQuadCount(1);
    // The box starts inside out, so the first corner replaces both of its ends.
    Math::tAabbf box(Math::tVec3f(1e10f), Math::tVec3f(-1e10f));
    for (u32 i = 0; i < 4; ++i)
    {
        const Math::tVec3f position = start + mEdgeA * cCorners[i][0] + mEdgeB * cCorners[i][1];
        Gfx::tQuadListEntity::tVertex& vertex = fVertex(i);
        vertex.mX = position.x;
        vertex.mY = position.y;
        vertex.mZ = position.z;
        vertex.mColour = 0xFFFFFFFF;
        vertex.mU = cCorners[i][0];
        vertex.mV = cCorners[i][1];
        box.mMin = Math::tVec3f(std::min(box.mMin.x, position.x), std::min(box.mMin.y, position.y),
                                std::min(box.mMin.z, position.z));
        box.mMax = Math::tVec3f(std::max(box.mMax.x, position.x), std::max(box.mMax.y, position.y),
                                std::max(box.mMax.z, position.z));
    }
    fSetObjectSpaceBox(box);
}

tBillboardTexture::~tBillboardTexture()
{
    // The observer carries a plain pointer to this billboard, so a load still running must not
    // find it registered once the billboard is gone.
    if (mPendingTexture)
    {
        mPendingTexture->fRemoveLoadCallback(&mTextureLoaded);
    }
    mTextureLoaded.fDetachAll();
}

void tBillboardTexture::fLoadTexture(const tFilePathPtr& path)
{
    // The path is kept even when nothing can be loaded. With no depot or an empty path, the bound
    // texture and a pending load stay as they were.
    mTexturePath = path;
    tResourceDepot* const depot = fSceneDepot();
    if (depot == nullptr || path.fEmpty())
    {
        return;
    }
    fLoadTextureResource(depot->fQuery({Rtti::FixedId::tTextureFile, fAddBinarySuffix(path)}));
}

void tBillboardTexture::fLoadTextureResource(const tResourcePtr& texture)
{
    // The latest request wins: the earlier one is no longer listened to. A null texture just
    // cancels the wait and leaves the bound texture in place.
    if (mPendingTexture)
    {
        mPendingTexture->fRemoveLoadCallback(&mTextureLoaded);
    }
    // Must be set before the callback is registered, as the callback may run inside that call and
    // ignores a texture that is not the pending one.
    mPendingTexture = texture;
    if (!texture)
    {
        return;
    }
    if (!texture->fHasData() && !texture->fIsLoading())
    {
        texture->fLoadDefault(this);
    }
    // Told at once when nothing is left to load.
    texture->fCallWhenLoaded(mTextureLoaded);
}

void tBillboardTexture::fOnTextureLoaded(void* self, tResource& texture, u32 success)
{
    auto& billboard = *static_cast<tBillboardTexture*>(self);
    texture.fRemoveLoadCallback(&billboard.mTextureLoaded);
    if (billboard.mPendingTexture.fGetRawPtr() != &texture)
    {
        return;
    }
    // Releasing the pending pointer may drop the last other reference, and the texture is still
    // needed below.
    const tResourcePtr held(&texture);
    billboard.mPendingTexture.fRelease();
    // A failed load leaves the earlier binding in place and is no longer waited for.
    if (success == 0 || !texture.fHasData())
    {
        return;
    }
    Gfx::tTextureReference binding;
    binding.fSetResource(&texture);
    billboard.fSetTexture(binding);
}

const Gfx::tTextureReference& tBillboardTexture::fTexture() const noexcept
{
    return mSquareMaterial->mColorMap;
}

void tBillboardTexture::fSetTexture(const Gfx::tTextureReference& binding)
{
    if (!(binding == mSquareMaterial->mColorMap))
    {
        mSquareMaterial->mColorMap = binding;
        fSetMaterial(mSquareMaterial.fGetRawPtr());
    }
}

tLogic* tBillboardTexture::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are compared by address, so each class needs its one static token; an unmatched one
    // goes on to the base class.
    return &token == &cClassToken ? this : Gfx::tQuadListEntity::fQueryDerived(token);
}

void tBillboardTexture::fOnSpawn()
{
    fRunListInsert(cRunListPreRenderST);
    Gfx::tQuadListEntity::fOnSpawn();
}

void tBillboardTexture::fSetOwner(tUser* user)
{
    if (mOwner.fGetRawPtr() != user)
    {
        // The counted reference keeps the user alive. Mask and facing follow only at the next
        // pre-render pass.
        mOwner = tRefCounterPtr<tUser>(user);
    }
}

Math::tMat3f tBillboardTexture::fFacingFrame(const Math::tMat3f& parentWorld, const Math::tMat3f& cameraToWorld) const
{
    Math::tMat3f frame = fCameraFrameIn(parentWorld, cameraToWorld);
    Math::tVec3f axes[3] = {frame.fXAxis(), frame.fYAxis(), frame.fZAxis()};
    // The flips come before the translation, so the corner offset is measured along the flipped
    // axes and the square stays centred on its anchor.
    if (static_cast<bool>(gBillboardFlipX))
    {
        axes[0] = axes[0] * -1.0f;
    }
    if (static_cast<bool>(gBillboardFlipY))
    {
        axes[1] = axes[1] * -1.0f;
    }
    frame.fSetXAxis(axes[0]);
    frame.fSetYAxis(axes[1]);
    const f32 half = mSize * 0.5f;
    // The square covers [0, size] in its frame, so its corner goes half a size back. With size 2
    // and anchor offset (3, 0, 0) the corner lies at 2 along the first axis and -1 along the
    // second, and the centre at 3 and 0.
    frame.fSetTranslation(axes[0] * (mAnchorOffset.x - half) + axes[1] * (mAnchorOffset.y - half) +
                          axes[2] * mAnchorOffset.z);
    return frame;
}

void tBillboardTexture::fPreRenderST(f32)
{
    const Gfx::tViewport* const viewport = mOwner ? mOwner->fViewport() : nullptr;
    if (viewport == nullptr)
    {
        // An empty mask is enough to hide the square; its last transform is left alone.
        mViewMask = 0;
        return;
    }
    const tEntity* const parent = fParent();
    // The frame is set relative to the parent, so the parent's own rotation has to be taken out of
    // it; without a parent, world space serves.
    const Math::tMat3f parentWorld = parent != nullptr ? parent->fGetMatrix() : Math::tMat3f(Math::tMat3f::cIdentity);
    fSetParentRelativeXForm(fFacingFrame(parentWorld, viewport->fCamera().fCameraToWorld()));
    mViewMask = fViewportBit(mOwner->fViewportIndex());
}
} // namespace Gav
