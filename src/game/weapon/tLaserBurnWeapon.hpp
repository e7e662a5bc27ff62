#pragma once

// The orbital laser (weapon type 4): a direct-fire weapon whose beam burns a point. While it
// fires at a path point (its AI target override, else its current target) the burn walks the
// path from there at 10 units a second and the fire ends where the path does; otherwise the
// burn sits on the aim point.

#include "game/weapon/tDirectFireWeapon.hpp"

namespace Gav
{
class tLaserBurnWeapon : public tDirectFireWeapon
{
public:
    using tDirectFireWeapon::tDirectFireWeapon;

    static constexpr Ekr::f32 cPathSpeed = 10.0f;
    // The weapon's sound events as the burn starts and stops.
    static constexpr Ekr::u32 cBurnStartEvent = 3294940974u;
    static constexpr Ekr::u32 cBurnStopEvent = 2609050856u;

    // The base, then the burn starts when the fire began.
    bool fBeginFire(tScreenTarget* target, bool remote) override;
    // The burn stops, then the base.
    void fEndFire() override;
    // The base update, then the burn's point for this frame.
    void fUpdate(Ekr::f32 dt) override;

    bool fBurning() const noexcept { return mBurning != 0; }
    const Ekr::Math::tVec3f& fBurnPoint() const noexcept { return mBurnPoint; }
    Ekr::f32 fPathDistance() const noexcept { return mPathDistance; }
    Ekr::tLogic* fTargetPath() const noexcept { return mTargetPath.fGet(); }

private:
    void fStartBurn();
    void fStopBurn();

    Ekr::tEntityWeakPtr mTargetPath;
    Ekr::Math::tVec3f mBurnPoint{0.0f, 0.0f, 0.0f};
    Ekr::f32 mPathDistance = 0.0f;
    Ekr::u8 mBurning = 0;
};
} // namespace Gav
