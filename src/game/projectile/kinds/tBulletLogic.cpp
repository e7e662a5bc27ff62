/*
 * Moves a bullet in a straight line at constant velocity and draws the random fraction of its
 * first step on construction.
 */
#include "game/projectile/kinds/tBulletLogic.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tBulletLogic::cClassToken{"tBulletLogic"};

tBulletLogic::tBulletLogic()
{
    mShareWeaponLight = true;
    mFirstStepFraction = fFirstStepFractionOf(tUnitLogic::fRandom().fFloatZeroToOne());
}

u8 tBulletLogic::fFirstStepFractionOf(f32 r) noexcept
{
    // r = 0 gives floor(1.01) = 1 and r just below 1 gives floor(255.99) = 255, so the result fits
    // a u8 and is never 0.
    return static_cast<u8>(std::floor(r * 254.98f + 0.51f + 0.5f));
}

void tBulletLogic::fStep(f32 dt)
{
    if (const tEntity* owner = fOwnerEntity())
    {
        // Starting from the entity's matrix keeps its orientation; only the translation changes
        // below.
        mNextXForm = owner->fGetMatrix();
    }
    mNextXForm.fSetTranslation(mNextXForm.fTranslation() + mVelocity * dt);
    fCheckLevelBounds();
}
} // namespace Gav
