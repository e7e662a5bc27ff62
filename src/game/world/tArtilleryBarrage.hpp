#pragma once

// An artillery barrage (script class "ArtilleryBarrage"): shells rain one step at a time, with
// random delays, from a launcher the level names onto a random point of the level's artillery
// zones of the player's team or, once a target is set, onto a line that walks forward from the
// target and may be several shells wide. Every draw comes from the objective generator in a
// fixed order, so every peer fires the same shells. While the single shell it last fired is in
// flight the player may ride it in a shell camera. Main thread only.

#include "game/camera/tShellCamera.hpp"
#include "game/player/match/tBarrage.hpp"

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Ekr
{
class tEntity;
class tScriptVm;
} // namespace Ekr

namespace Gav
{
namespace ArtilleryDevVars
{
// Below this draw, a step aims only at zones with someone inside (when any has).
extern Ekr::tDevVarFloat gTargettingPercentage;
} // namespace ArtilleryDevVars

class tArtilleryBarrage : public tBarrage
{
public:
    tArtilleryBarrage() = default;
    tArtilleryBarrage(const tArtilleryBarrage& other);
    ~tArtilleryBarrage() override;

    void fBegin(tPlayer* player) override;
    void fReset(tPlayer* player) override;
    Ekr::f32 fUpdate(tPlayer* player, Ekr::f32 dt) override;
    bool fIsUsable() override;
    void fCollectResources(const tResourceCallback& callback) const override;
    void fLaunch(tPlayer* player) override;
    void fSetTarget(const Ekr::Math::tMat3f& target) override;
    void fReadEffectRow(const Ekr::lip::tDataTable& effects, Ekr::s32 row) override;

    // One step: the shells of the step, then the counters and the next delay.
    void fFireStep(tPlayer* player);
    // The player rides the tracked shell (enter) or comes back to the unit it was in.
    void fSetShellCamera(tPlayer* player, bool enter);
    // The zones of the player's team switched on or off.
    void fSetZonesActive(bool on, tPlayer* player);

    Ekr::tEntity* fTrackedShell() const noexcept { return mTrackedShell.fGetEntity(); }
    tShellCamera* fShellCamera() const noexcept { return mShellCamera.fGetRawPtr(); }

    // "ArtilleryBarrage" (base "Barrage"); registers the kind with the table barrages.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    static void fRegisterKind();

    Ekr::tStringPtr mEffectId;
    Ekr::tStringPtr mWeaponId;
    Ekr::s32 mNumExplosions = 1;
    Ekr::s32 mExplosionsPerStep = 0;
    Ekr::f32 mRandomSpread = 0.0f;
    Ekr::u32 mSimultaneousExplosions = 0;
    Ekr::f32 mWallLength = 0.0f;
    Ekr::f32 mDelayMin = 0.5f;
    Ekr::f32 mDelayMax = 1.0f;
    Ekr::f32 mWalkingDistance = 0.0f;
    Ekr::u32 mSpawnStraightOver = 0;
    Ekr::f32 mShotTimer = 0.0f;
    Ekr::s32 mShotsLeft = 1;
    Ekr::s32 mStepCountdown = 0;
    Ekr::f32 mWalked = 0.0f;
    Ekr::u32 mActive = 0;
    Ekr::u32 mHasTarget = 0;
    Ekr::Math::tVec3f mTargetPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mTargetDirection{0.0f, 0.0f, 1.0f};
    Ekr::tStringPtr mSpawnPointName;
    Ekr::tRefCounterPtr<Ekr::tEntity> mSpawnPoint;

protected:
    // Spawns one shell from the start at the aim point through the projectile code; the
    // shell's entity, null when none flew.
    virtual Ekr::tEntity* fSpawnShell(const Ekr::Math::tMat3f& start, const Ekr::Math::tVec3f& aim, tPlayer* player);

private:
    // One shell at the aim point (a spread offset drawn first with a target); null when none
    // flew.
    Ekr::tEntity* fFireShell(tPlayer* player, const Ekr::Math::tVec3f& aim, bool spread);
    void fTrack(Ekr::tEntity* shell);
    void fReleaseTracked();

    Ekr::tEntityWeakPtr mTrackedShell;
    Ekr::tRefCounterPtr<Ekr::tEntity> mTrackedShellRef;
    Ekr::tEntityWeakPtr mUnitBeforeCamera;
    Ekr::tRefCounterPtr<tShellCamera> mShellCamera;
};
} // namespace Gav
