#pragma once

// The fast, straight shot of machine guns and rifles: the projectile with a straight flight
// step (no gravity, no time multiplier) that keeps its spawn orientation. Its first step covers
// a random 1/255 to all of its first frame, drawn from the objective generator when it is made
// (main thread), so that a burst fired in one frame spreads along the line of fire.

#include "game/projectile/tProjectileLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
class tBulletLogic : public tDerivedLogic<tBulletLogic, tProjectileLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tBulletLogic();
    // The first step's fraction for a draw r in [0, 1): floor(r * 254.98 + 1.01), 1 to 255.
    static Ekr::u8 fFirstStepFractionOf(Ekr::f32 r) noexcept;
    void fSetFirstStepFraction(Ekr::u8 fraction) noexcept { mFirstStepFraction = fraction; }

    void fStep(Ekr::f32 dt) override;
};
} // namespace Gav
