#pragma once

// The logic of a gun carried by a vehicle or another moving platform (script class
// "MobileTurretLogic"): an animated breakable unit that takes its identity from its platform
// when it spawns and pitches the weapons of its seats each frame to follow the camera of the
// player who controls the carrying vehicle.

#include "game/world/breakable/tBreakableLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
class tMobileTurretLogic : public tDerivedLogic<tMobileTurretLogic, tAnimatedBreakableLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // The camera of the player's viewport (tMobileTurretServices); false without one.
    static bool fPlayerCamera(Ekr::s32 player, Ekr::Math::tMat3f& camera);
    bool fIsMobileTurret() const noexcept override { return true; }

    // "MobileTurretLogic", derived from "AnimatedBreakableLogic".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // The platform is the first unit logic of the entity or an ancestor; the turret takes its
    // unit id, team and country after the breakable spawn.
    void fOnSpawn() override;
    void fDebugText(std::ostream& out) override;
    // The camera pitch, in place of the animated breakable's move step.
    void fMoveST(Ekr::f32 frameTime) override;

    // Degrees of a camera transform's forward axis above the horizontal.
    static Ekr::f32 fCameraPitch(const Ekr::Math::tMat3f& camera) noexcept;

private:
    bool mHasPlatform = false;
};
} // namespace Gav
