#include "game/hud/world/tBillboardTexture.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/user/tUser.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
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

tBillboardTexture::tBillboardTexture(f32 size, const Math::tVec3f& edgeA, const Math::tVec3f& edgeB)
    : mSize(size), mEdgeA(edgeA * size), mEdgeB(edgeB * size)
{
}

tBillboardTexture::~tBillboardTexture() = default;

tLogic* tBillboardTexture::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : Gfx::tRenderableEntity::fQueryDerived(token);
}

void tBillboardTexture::fOnSpawn()
{
    fRunListInsert(cRunListPreRenderST);
    Gfx::tRenderableEntity::fOnSpawn();
}

void tBillboardTexture::fSetOwner(tUser* user)
{
    if (mOwner.fGetRawPtr() != user)
    {
        mOwner = tRefCounterPtr<tUser>(user);
    }
}

Math::tMat3f tBillboardTexture::fFacingFrame(const Math::tMat3f& parentWorld, const Math::tMat3f& cameraToWorld) const
{
    // The camera's axes seen from the parent, so that the square's world axes are the camera's.
    Math::tVec3f axes[3] = {parentWorld.fInverseXformVector(cameraToWorld.fXAxis()),
                            parentWorld.fInverseXformVector(cameraToWorld.fYAxis()),
                            parentWorld.fInverseXformVector(cameraToWorld.fZAxis())};
    for (Math::tVec3f& axis : axes)
    {
        axis.fNormalizeSafe();
    }
    if (static_cast<bool>(gBillboardFlipX))
    {
        axes[0] = axes[0] * -1.0f;
    }
    if (static_cast<bool>(gBillboardFlipY))
    {
        axes[1] = axes[1] * -1.0f;
    }
    Math::tMat3f frame(Math::tMat3f::cIdentity);
    frame.fSetXAxis(axes[0]);
    frame.fSetYAxis(axes[1]);
    frame.fSetZAxis(axes[2]);
    const f32 half = mSize * 0.5f;
    frame.fSetTranslation(axes[0] * (mAnchorOffset.x - half) + axes[1] * (mAnchorOffset.y - half) +
                          axes[2] * mAnchorOffset.z);
    return frame;
}

void tBillboardTexture::fPreRenderST(f32)
{
    const Gfx::tViewport* const viewport = mOwner ? mOwner->fViewport() : nullptr;
    if (viewport == nullptr)
    {
        mViewMask = 0;
        return;
    }
    const tEntity* const parent = fParent();
    const Math::tMat3f parentWorld = parent != nullptr ? parent->fGetMatrix() : Math::tMat3f(Math::tMat3f::cIdentity);
    fSetParentRelativeXForm(fFacingFrame(parentWorld, viewport->fCamera().fCameraToWorld()));
    mViewMask = fViewportBit(mOwner->fViewportIndex());
}
} // namespace Gav
