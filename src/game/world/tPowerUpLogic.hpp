#pragma once

// A power-up (script class "PowerUpLogic"): a unit that drops to the ground where it spawned,
// then hovers there, turning half a turn a second and bobbing between the ground and one unit
// above it, until a player uses it and it explodes into its parts. A fall that leaves the
// level's X/Z bounds deletes it; what using it grants is the scripts' business.

#include "game/hud/tRadialMenu.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tPlayer;

class tPowerUpLogic : public tDerivedLogic<tPowerUpLogic, tUnitLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::f32 cGravity = -9.81f;
    // The hover's phase clock starts at 3 pi / 2: half a unit up, going up.
    static constexpr Ekr::f32 cFirstBobTime = 4.712389f;

    void fOnSpawn() override;
    // Paused: out of the act, move and co-render lists; resumed: in them; then the unit's own.
    void fOnPause(Ekr::u32 pauseMask) override;
    // The unit's act step; a power-up whose fall left the level goes.
    void fActST(Ekr::f32 dt) override;
    // Spin and hover.
    void fMoveST(Ekr::f32 dt) override;
    // The fall and the landing (in place of the unit's own co-render step).
    void fCoRenderMT(Ekr::f32 dt) override;
    Ekr::tLocalizedString fLocName() const override;
    // Explodes into its parts.
    bool fTryToUse(Ekr::s32 player) override;
    // A hit of any kind other than 0 deletes the power-up; every hit is then applied as to any
    // unit.
    void fApplyDamage(const tHitRecord& hit, const tDamageResult& result) override;
    // The radial menu the power-up opens for the player: the power-up menu script of the HUD's
    // scripts, for the player's user and game controller, set up through its "DefaultSetup"
    // with a table of the named arguments "Unit" (this power-up) and "Player".
    Gui::tRadialMenuPtr fMakeIndicator(tPlayer& player);
    // Scripts handed the power-up (its menu's "Unit") get a "PowerUpLogic", whose "TryToUse"
    // they call.
    Ekr::tScriptObject fMakeOwnScriptInstance(HSQUIRRELVM vm) override;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    const Ekr::Math::tVec3f& fPosition() const noexcept { return mPosition; }
    const Ekr::Math::tVec3f& fFallVelocity() const noexcept { return mVelocity; }
    bool fFalling() const noexcept { return mFalling != 0; }
    bool fOutOfLevel() const noexcept { return mOutOfLevel != 0; }
    Ekr::f32 fGroundHeight() const noexcept { return mGroundHeight; }

private:
    void fFall(Ekr::f32 dt);
    bool fInsideLevel() const;
    void fLand();

    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mVelocity{0.0f, 0.0f, 0.0f};
    Ekr::u16 mFalling = 1;
    Ekr::u16 mOutOfLevel = 0;
    Ekr::f32 mSpinTime = 0.0f;
    Ekr::f32 mBobTime = cFirstBobTime;
    Ekr::f32 mGroundHeight = 0.0f;
};
} // namespace Gav
