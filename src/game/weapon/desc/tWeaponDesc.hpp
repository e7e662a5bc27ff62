#pragma once

// One row of the weapons table in typed form: ranges, pitch limits, projectile and effect files,
// clip and pool sizes, reload times, spread, tracers, damage factors per unit type, the charge
// group, the impact explosion and its light, and the camera tuning of a player-held weapon.
// Descriptors are shared by every weapon of the same id and read through getters that fold in
// the weapon's optional overrides. Their counts are thread-safe: target searches on run-list
// workers hold descriptors while the main thread fires.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "game/weapon/desc/tUnitCameraTuning.hpp"

#include <array>
#include <functional>
#include <vector>

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
class tWeaponOverrides;
class tWeaponDescTable;

class tWeaponDesc : public Ekr::tThreadSafeRefCounter
{
public:
    static constexpr Ekr::u32 cColumnCount = 146;
    static constexpr Ekr::u16 cNoTracer = 0xFFFF;
    static constexpr Ekr::u32 cUnitTypeCount = 15;
    static constexpr Ekr::u32 cDifficultyCount = 5;

    static Ekr::tRefCounterPtr<tWeaponDesc> fCreate()
    {
        return Ekr::tRefCounterPtr<tWeaponDesc>(new tWeaponDesc());
    }

    // Fills the descriptor from the row; linked rows (columns 56 and 63) are built through the
    // table.
    void fReadRow(const Ekr::lip::tDataTable& table, Ekr::s32 row, tWeaponDescTable& descs);

    // Drops the links to other rows (columns 56 and 63), which may lead back to this one.
    void fReleaseLinks() noexcept
    {
        mChargedDesc.fRelease();
        mAfterEffectDesc.fRelease();
    }

    // Calls the visitor with every file the descriptor names, the UI script first.
    void fForEachFile(const std::function<void(const Ekr::tFilePathPtr&)>& visitor) const;

    // Getters; a null overrides gives the member.
    Ekr::f32 fMinRange(const tWeaponOverrides* = nullptr) const noexcept { return mMinRange; }
    Ekr::f32 fMaxRange(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fFireInterval(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fProjectileSpeed(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fProjectileAcceleration(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fGravity(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::u32 fBounceCount(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fBounceRestitution(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fExplosionRadius(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fExplosionGrowRate(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fExplosionMinFalloff(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fBeamWidth(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::s32 fClipSize(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::s32 fPoolSize(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::s32 fAIClipSize(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fMinPitch(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fMaxPitch(const tWeaponOverrides* o = nullptr) const noexcept;
    // An index outside the unit types gives 0.
    Ekr::f32 fUnitTypeDamage(Ekr::s32 unitType, const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fDamageScale() const noexcept { return mDamageScale; }
    Ekr::f32 fDamageScaleB() const noexcept { return mDamageScaleB; }
    Ekr::f32 fDamageScaleC() const noexcept { return mDamageScaleC; }
    Ekr::f32 fSpreadMin(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fSpreadMax(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fSpreadRecovery(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fZoomSpreadMin(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fZoomSpreadMax(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fZoomSpreadRecovery(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::f32 fAISpread(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::u16 fTracerType(const tWeaponOverrides* o = nullptr) const noexcept;
    tWeaponDesc* fAfterEffectDesc(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::tStringPtr fEffectName(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::tFilePathPtr fUIScriptFile(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::tFilePathPtr fProjectileFile(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::tFilePathPtr fBeamFile(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::tFilePathPtr fMuzzleEffectFile(const tWeaponOverrides* o = nullptr) const noexcept;
    Ekr::tFilePathPtr fShellCasingFile(const tWeaponOverrides* o = nullptr) const noexcept;
    // The index of the unit type among the targeted types, -1 when it is none of them.
    Ekr::s32 fTargetUnitTypeIndex(Ekr::u32 unitType) const noexcept;

    Ekr::s32 mRowIndex = -1;
    Ekr::tStringPtr mWeaponId;
    Ekr::tStringPtr mName;
    Ekr::u32 mAnimKind = 1;
    Ekr::s32 mDamageType = 0;
    Ekr::tStringPtr mOverchargeEffectName;
    Ekr::tFilePathPtr mOverchargeMuzzleEffectFile, mSecondMuzzleEffectFile, mReloadEffectFile, mWeaponIcon,
        mAmmoIcon;
    Ekr::tStringPtr mAmmoDisplayStyle;
    Ekr::tFilePathPtr mAmmoArt, mAmmoEmpty, mAmmoBack, mAmmoFront;
    Ekr::f32 mCameraBlend = 0.0f;
    Ekr::Math::tVec3f mScopeAdjust{0.0f};
    Ekr::f32 mMinPitch = 0.0f, mMaxPitch = 0.0f;
    Ekr::tRefCounterPtr<tWeaponDesc> mAfterEffectDesc;
    Ekr::f32 mFireRange = -1.0f, mEngageRange = -1.0f;
    Ekr::f32 mEngageDistanceMin = 0.0f, mEngageDistanceMax = 0.0f;
    Ekr::f32 mTurnRate = 0.0f;
    Ekr::f32 mFireDelay = -1.0f;
    Ekr::f32 mPlayerReloadTime = 0.0f, mAIReloadTime = 0.0f;
    Ekr::f32 mVersusDamage = 1.0f;
    std::array<Ekr::f32, cDifficultyCount> mDifficultyDamage{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    Ekr::f32 mOverchargeFireRate = 1.0f;
    Ekr::f32 mRollRate = 0.0f, mProjectileRadius = 0.0f, mInheritVelocity = 1.0f;
    Ekr::f32 mVehicleRecoil = 0.0f, mColumn102 = 0.0f;
    Ekr::f32 mMuzzleLightRange = 0.0f, mMuzzleLightTime = 0.0f;
    Ekr::Math::tVec4f mMuzzleLightColor{0.0f};
    Ekr::f32 mExplosionLightSize = 0.0f, mExplosionLightCollapseTime = 0.0f;
    Ekr::Math::tVec4f mExplosionLightColor{0.0f};
    Ekr::u8 mShowArc = 0, mContinuousFire = 0, mScreenAim = 0, mClipPerMuzzle = 0, mReticleFollowsTarget = 0,
            mFireOnceWithoutLocks = 1, mLeadTarget = 1, mAlwaysNearTarget = 0, mShellCam = 0,
            mFirePerMuzzle = 0, mLineOfFire = 0, mSpinUp = 0, mCountsAsPlayerWeapon = 0, mHoldFire = 0,
            mRapidFire = 0, mShotsPerTrigger = 1;
    Ekr::u16 mOverchargeTracerType = cNoTracer, mPeriodicTracerType = cNoTracer;
    Ekr::u16 mPeriodicTracerInterval = 1;
    Ekr::u16 mOverchargePeriodicTracerType = cNoTracer;
    Ekr::u16 mOverchargePeriodicTracerInterval = 1;
    Ekr::u16 mLockCount = 0, mWeaponType = 0;
    Ekr::f32 mShellCamDelay = 0.0f;
    Ekr::Math::tVec2f mShellCamParams{0.0f, 0.0f};
    Ekr::f32 mShellCamBlend = 0.0f, mArcWidth = 0.0f;
    Ekr::s32 mAfterEffectKind = -1;
    Ekr::f32 mAfterEffectTime = 0.0f;
    Ekr::s32 mMuzzleMode = 0;
    std::vector<Ekr::u32> mTargetUnitTypes, mLockUnitTypes;
    Ekr::u8 mFireSoundMode = 1, mBankAudio = 0;
    Ekr::tStringPtr mShotStat;
    tUnitCameraTuning mCamera;
    // Columns 122-129: the sounds of the weapon HUD's screen effects, in the order normal enter,
    // normal leave, shell camera enter, shell camera leave, scope enter, scope leave, special
    // enter, special leave (tWeaponUI::fSetScreenEffectSounds); an empty cell plays nothing.
    std::array<Ekr::tStringPtr, 8> mExtraNames;
    Ekr::f32 mChargeRate = 0.0f, mDischargeRate = 0.0f, mChargeThreshold = 0.0f, mChargeMinFactor = 0.0f;
    Ekr::s32 mFireAtChargeThreshold = 0;
    Ekr::tFilePathPtr mChargingEffectFile, mChargeLoopFile, mChargedEffectFile;
    Ekr::tRefCounterPtr<tWeaponDesc> mChargedDesc;
    Ekr::tFilePathPtr mUIScriptFile, mProjectileFile, mBeamFile;
    Ekr::tStringPtr mEffectName;
    Ekr::tFilePathPtr mMuzzleEffectFile, mShellCasingFile;
    Ekr::f32 mMinRange = 0.0f, mMaxRange = 0.0f, mFireInterval = 0.0f, mProjectileSpeed = 0.0f,
             mProjectileAcceleration = 0.0f, mGravity = 0.0f;
    Ekr::u32 mBounceCount = 0;
    Ekr::f32 mBounceRestitution = 0.0f, mExplosionRadius = 0.0f, mExplosionGrowRate = 0.0f,
             mExplosionMinFalloff = 0.0f, mBeamWidth = 0.0f;
    Ekr::f32 mDamageScale = 1.0f, mDamageScaleB = 1.0f, mDamageScaleC = 1.0f;
    Ekr::s32 mClipSize = 0, mPoolSize = 0, mAIClipSize = 0;
    Ekr::f32 mSpreadMin = 0.0436332f, mSpreadMax = 0.0872665f, mSpreadRecovery = 1.0f;
    Ekr::f32 mZoomSpreadMin = 0.0f, mZoomSpreadMax = 0.0436332f, mZoomSpreadRecovery = 1.0f;
    Ekr::f32 mAISpread = 0.0f;
    std::array<Ekr::f32, cUnitTypeCount> mUnitTypeDamage{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                         1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    Ekr::u16 mTracerType = cNoTracer;

private:
    tWeaponDesc() = default;
    // Limits arcing weapons to the pitch their projectile can reach both ranges with.
    void fCheckPitch();
};
using tWeaponDescPtr = Ekr::tRefCounterPtr<tWeaponDesc>;
} // namespace Gav
