#pragma once

// The heavy ballistic missile: a shell that hesitates at launch, accelerating out of a near
// standstill along a cubic curve of its time multiplier, passing through whatever it touches
// meanwhile and unable to burst for the first second; then a shell at full time scale.

#include "game/projectile/kinds/tShellLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
class tScudMissile : public tDerivedLogic<tScudMissile, tShellLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tScudMissile();
    void fStep(Ekr::f32 dt) override;
    void fOnHit(Ekr::tEntity* entity) override;
    bool fCanBurst() const override;

    Ekr::f32 fHesitation() const noexcept { return mHesitation; }

private:
    Ekr::f32 mHesitation;
};
} // namespace Gav
