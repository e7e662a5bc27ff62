#pragma once

// A weapon whose shells fly a ballistic arc (weapon types 1 and 6). Type 6 reports its shells
// 1.5 s longer in flight than the arc itself, for the slow heavy guns. While a player holds it
// the predicted arc fades in: sampled every tenth of a second of flight up to what it strikes,
// it ends at an impact marker (scaled to the explosion radius) that pulses while an enemy
// stands within that radius, and the impact point becomes the forced aim point. The arc is
// drawn as a ribbon and the marker as its scene, both below the scene root and shown while the
// arc is. Main thread.

#include "game/weapon/tCannonArc.hpp"
#include "game/weapon/tWeapon.hpp"

#include <vector>

namespace Gav
{
class tCannonWeapon : public tWeapon
{
public:
    static constexpr Ekr::u16 cSlowShellType = 6;
    static constexpr Ekr::f32 cSlowShellExtraTime = 1.5f;

    // The arc asks the weapon shot services what it strikes, whether an enemy is near its
    // impact and for the impact marker; without one the marker scene is spawned below the root.
    static constexpr const char* cMarkerScene = "effects\\units\\trajectorytarget.ekrml";
    // The game tag the marker and its children carry, so that reticle casts pass them.
    static constexpr Ekr::u32 cMarkerTag = 1u << 2;

    using tWeapon::tWeapon;
    ~tCannonWeapon() override;

    // The arc that reaches the point; without one the last solvable pitch stays.
    bool fComputePitchTo(const Ekr::Math::tVec3f& point, Ekr::f32& pitch) const override
    {
        return fBallisticPitchTo(point, pitch);
    }
    // The flight time at the barrel's pitch down to the point's height (for a player's gun, with
    // a user, down to `Gameplay_Weapon_MinimumLevelHeight`), with the slow shells' extra time; -1
    // without one.
    Ekr::f32 fTimeToTarget(const Ekr::Math::tVec3f& point) const override;
    // The time added to a shell's computed flight time.
    Ekr::f32 fExtraFlightTime() const noexcept
    {
        return fDesc().mWeaponType == cSlowShellType ? cSlowShellExtraTime : 0.0f;
    }
    void fDebugDrawAim(Ekr::tDebugDraw& draw, const Ekr::Math::tVec4f& colour) const override
    {
        fDebugDrawArc(draw, colour);
    }

    // The arc's update before the weapon's own.
    void fUpdate(Ekr::f32 dt) override;
    // A player takes the gun: the arc shows when the descriptor asks for it (column 17).
    void fBeginUserControl(tPlayer* player) override;
    // The player lets go: the arc fades out and is hidden once faded.
    void fEndUserControl() override;
    void fHideArc() noexcept;
    void fOnDelete() override;

    // One step of the arc (done by the update while the arc is shown).
    void fUpdateArc(Ekr::f32 dt);

    bool fUserControlled() const noexcept { return mUserControlled != 0; }
    bool fArcShown() const noexcept { return mArcShown != 0; }
    bool fArcEnding() const noexcept { return mArcEnding != 0; }
    // Whether the HUD draws arc and marker now.
    bool fArcVisible() const noexcept { return mArcVisible; }
    Ekr::f32 fArcFade() const noexcept { return mArcFade; }
    Ekr::f32 fArcFlightTime() const noexcept { return mArcFlightTime; }
    // The arc's points from the muzzle to the impact point, its width and colour.
    const std::vector<Ekr::Math::tVec3f>& fArcPoints() const noexcept { return mArcPoints; }
    Ekr::f32 fArcWidth() const noexcept { return fDesc().mArcWidth; }
    Ekr::Math::tVec4f fArcColour() const noexcept { return Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, mArcFade); }
    // The marker: its frame (scaled to the explosion radius and the marker's height, at the
    // impact point) and its colour, pulse-bright over an enemy.
    const Ekr::Math::tMat3f& fMarkerFrame() const noexcept { return mMarkerFrame; }
    const Ekr::Math::tVec4f& fMarkerColour() const noexcept { return mMarkerColour; }
    Ekr::f32 fPulseStrength() const noexcept { return mPulseStrength; }
    Ekr::f32 fPulsePhase() const noexcept { return mPulsePhase; }
    // The drawn arc, made below the scene root as a player with a viewport takes the gun.
    tCannonArc* fArcRenderable() const noexcept { return mArcRenderable.fGetRawPtr(); }
    Ekr::tEntity* fMarker() const noexcept { return mMarker.fGetRawPtr(); }

private:
    Ekr::f32 mArcFade = 0.0f;
    Ekr::f32 mArcFlightTime = -1.0f;
    Ekr::u8 mArcShown = 0;
    Ekr::u8 mArcEnding = 0;
    Ekr::u8 mUserControlled = 0;
    bool mArcVisible = false;
    Ekr::f32 mPulsePhase = 0.0f;
    Ekr::f32 mPulseStrength = 0.0f;
    std::vector<Ekr::Math::tVec3f> mArcPoints;
    Ekr::Math::tMat3f mMarkerFrame = Ekr::Math::tMat3f::cIdentity;
    Ekr::Math::tVec4f mMarkerColour{1.0f, 1.0f, 1.0f, 0.0f};
    void fShowArcAndMarker(bool shown);

    tCannonArcPtr mArcRenderable;
    Ekr::tRefCounterPtr<Ekr::tEntity> mMarker;
};
} // namespace Gav
