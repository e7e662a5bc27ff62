/*
 * Holds what the shape kinds share: the margin, the link to the owner and the proxy in the broad
 * phase. The owner is set first, then the shape is attached, and fDetach undoes both.
 */
#include "engine/physics/shapes/tCollisionShape.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <limits>

namespace Ekr
{
namespace
{
tDevVarFloat gCollisionRadius("Physics_Collision_Radius", 0.05f, 0.f, std::numeric_limits<f32>::max(), 3);
// Must stay below the variable it reads: globals in one source file are initialised in the order
// they are written.
f32 gDefaultShapeMargin = gCollisionRadius.fValue();
} // namespace

tCollisionShape::tCollisionShape(u8 kind, f32 margin) noexcept : mMargin(margin), mKind(kind) {}

void tCollisionShape::fTransform(const Math::tMat3f&) noexcept {}

void tCollisionShape::fRefreshBounds() noexcept {}

Math::tAabbf tCollisionShape::fLocalBox() const noexcept
{
    return Math::tAabbf(Math::tVec3f(0.f), Math::tVec3f(0.f));
}

Math::tAabbf tCollisionShape::fWorldBox() const noexcept
{
    return Math::tAabbf(Math::tVec3f(0.f), Math::tVec3f(0.f));
}

void tCollisionShape::fDebugDraw() const {}

void tCollisionShape::fSetOwner(tBody* owner, const Math::tMat3f* ownerMatrix, bool ownerStatic) noexcept
{
    // The static flag is worked out here once, so the moving flag has to be set before this call;
    // a later fSetFlags does not change it.
    mOwner = owner;
    mOwnerMatrix = owner != nullptr ? ownerMatrix : nullptr;
    // A shape that moves every step is no static geometry, even on a static body: it meets the
    // static shapes too.
    mOwnerStatic = owner != nullptr && ownerStatic && !fTestFlags(cShapeFlagMoving);
}

void tCollisionShape::fAttach(tSweepAndPrune& broadPhase)
{
    // The proxy takes the owner, and the world box uses its matrix, as they stand now.
    mProxy = new tSweepProxy(this, mOwner);
    broadPhase.fInsert(mProxy.fGetRawPtr(), mOwnerStatic, fWorldBox());
}

void tCollisionShape::fAttachToBatch(tSweepAndPrune& broadPhase, tSweepAndPrune::tBatch& batch)
{
    mProxy = new tSweepProxy(this, mOwner);
    broadPhase.fAddToBatch(batch, mProxy.fGetRawPtr(), mOwnerStatic, fWorldBox());
}

void tCollisionShape::fDetach(tSweepAndPrune& broadPhase)
{
    if (mProxy)
    {
        // The broad phase holds a raw pointer, so it lets go before the reference does.
        broadPhase.fRemove(mProxy.fGetRawPtr());
        mProxy.fRelease();
    }
    fSetOwner(nullptr, nullptr, false);
}

f32* tCollisionShape::fGlobalMargin() noexcept
{
    return &gDefaultShapeMargin;
}

void tCollisionShape::fRefreshGlobalMargin() noexcept
{
    gDefaultShapeMargin = gCollisionRadius.fValue();
}
} // namespace Ekr
