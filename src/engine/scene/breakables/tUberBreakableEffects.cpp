/*
 * Plays the effect that a breakable's logic names for each kind of break, and does nothing when
 * the logic has no owner entity or the name is empty. Instances come from a factory pointer that
 * starts at the engine's own and is never set to null, so it is called without a check.
 */
#include "engine/scene/breakables/tUberBreakableEffects.hpp"

#include "engine/scene/breakables/Effects.hpp"
#include "engine/scene/breakables/tUberBreakableGrid.hpp"
#include "engine/scene/breakables/tUberBreakableLogic.hpp"

namespace Ekr
{
namespace
{
tUberBreakableEffects* fMakeEngineEffects()
{
    return new tUberBreakableEffects();
}

tUberBreakableEffects::tFactory gFactory = &fMakeEngineEffects;

Effects::tEffectParams fAt(const Math::tVec3f& position)
{
    // Only the position is set. The rotation stays identity, so the effect does not turn with the
    // owner.
    Effects::tEffectParams params;
    params.mHasTransform = true;
    params.mTransform = Math::tMat3f::cIdentity;
    params.mTransform.fSetTranslation(position);
    return params;
}
} // namespace

void tUberBreakableEffects::fSetFactory(tFactory factory) noexcept
{
    gFactory = factory != nullptr ? factory : &fMakeEngineEffects;
}

tUberBreakableEffects* tUberBreakableEffects::fCreate()
{
    return gFactory();
}

void tUberBreakableEffects::fOnDestroy(tUberBreakableLogic& logic)
{
    tEntity* owner = logic.fOwnerEntity();
    const tStringPtr& name = logic.fDestroyEffect();
    if (owner == nullptr || name.fEmpty())
    {
        return;
    }
    tEntity* target = owner->fFirstChildWithName(tStringPtr("destroyFX"), true);
    Effects::fPlayEffect(target != nullptr ? *target : *owner, name);
}

void tUberBreakableEffects::fOnClumpDestroy(tUberBreakableLogic& logic, tUberBreakableGrid& grid)
{
    tEntity* owner = logic.fOwnerEntity();
    const tStringPtr& name = logic.fClumpDestroyEffect();
    if (owner == nullptr || name.fEmpty())
    {
        return;
    }
    // The grid's bounds are in the owner's space. With an unrotated, unscaled owner at (10, 0, 0),
    // a centre of (1, 1, 1) becomes (11, 1, 1).
    const Math::tVec3f centre = owner->fGetMatrix().fXformPoint(grid.fBounds().fComputeCenter());
    Effects::fPlayEffect(*owner, name, fAt(centre));
}

void tUberBreakableEffects::fOnPieceDestroy(tUberBreakableLogic& logic, tUberBreakablePiece& piece)
{
    tEntity* owner = logic.fOwnerEntity();
    const tStringPtr& name = logic.fPieceDestroyEffect();
    if (owner == nullptr || name.fEmpty())
    {
        return;
    }
    // A piece's box is already in world space, so its centre is used without the owner's matrix.
    Effects::fPlayEffect(*owner, name, fAt(piece.fBox().mCenter));
}
} // namespace Ekr
