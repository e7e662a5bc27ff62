/*
 * Slows a shell's flight while a launch timer runs down, by setting the time multiplier before the
 * base class takes its step. The same timer decides whether hits count and when a burst is
 * allowed.
 */
#include "game/projectile/kinds/tScudMissile.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarFloat gHesitation("Gameplay_Weapon_ScudMissile_HesitationTimer", 1.5f);
tDevVarFloat gDisableBurst("Gameplay_Weapon_ScudMissile_DisableBurstTimer", 1.0f);
} // namespace

const tLogicClassToken tScudMissile::cClassToken{"tScudMissile"};

tScudMissile::tScudMissile() : mHesitation(gHesitation)
{
}

void tScudMissile::fStep(f32 dt)
{
    if (mHesitation > 0.0f)
    {
        mHesitation -= dt;
        const f32 h = gHesitation.mValue;
        // With 0.75 of 1.5 s left, k is 0.5 and the multiplier 0.125. A tuned time of 0 must not
        // be divided by.
        const f32 k = h > 0.0f ? 1.0f - mHesitation / h : 1.0f;
        mTimeMultiplier = k * k * k;
    }
    else
    {
        mTimeMultiplier = 1.0f;
    }
    tShellLogic::fStep(dt);
}

void tScudMissile::fOnHit(tEntity* entity)
{
    if (mHesitation > 0.0f)
    {
        fPassHit();
        return;
    }
    tShellLogic::fOnHit(entity);
}

bool tScudMissile::fCanBurst() const
{
    return mHesitation <= gHesitation.mValue - gDisableBurst.mValue;
}
} // namespace Gav
