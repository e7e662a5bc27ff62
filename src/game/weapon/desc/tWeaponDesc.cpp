/*
 * Fills a weapon description from one table row and answers questions about it. fReadRow copies
 * the cells into members, converts units, resolves other weapons and tracers through the
 * description table, then checks the pitch limits and passes files on for preloading. The getters
 * combine a member with an optional tWeaponOverrides: a null pointer gives the row's own value,
 * otherwise the override scales, adds to or replaces it. Pitch limits are kept in degrees, while
 * spreads and camera angles are kept in radians.
 */
#include "game/weapon/desc/tWeaponDesc.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/math/Ballistics.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/weapon/desc/tTableRowReader.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/desc/tWeaponOverrides.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr f32 cDescDegToRad = 0.0174533f;
constexpr f32 cDescRadToDeg = 57.2958f;
constexpr f32 cDefaultGravity = -9.8f;

// The first five items of a number list, padded with zeros.
std::array<f32, 5> fFiveAngles(const tDataTableList<f32>& list)
{
    // The array starts at zero, so a list of two leaves the last three angles 0, and items past
    // the fifth are ignored.
    std::array<f32, 5> angles{};
    for (u32 i = 0; i < 5 && i < list.mCount; ++i)
    {
        angles[i] = list.mItems[i];
    }
    return angles;
}

// The result is narrowed to 16 bits, so an index of -1 would be stored as 65535.
u16 fTracerIndex(const tWeaponDescTable& descs, const tStringPtr& name)
{
    return static_cast<u16>(descs.fTracerIndex(name));
}
} // namespace

// Expects a freshly made description: members in a branch that is not taken keep what they held.
// Column indices are fixed here, so moving a column in the table means changing its number here.
void tWeaponDesc::fReadRow(const lip::tDataTable& table, s32 row, tWeaponDescTable& descs)
{
    const tTableRowReader r(table, row);
    mRowIndex = row;
    mWeaponId = table.fRowName(static_cast<u32>(row));

    mName = r.fString(0);
    if (mName.fEmpty())
    {
        mName = mWeaponId;
    }
    mFireSoundMode = static_cast<u8>(r.fU32(1));
    mBankAudio = static_cast<u8>(r.fU32(2));
    mProjectileFile = r.fPath(3);
    mBeamFile = r.fPath(4);
    mBeamWidth = r.fF32(5);
    mEffectName = r.fRowKey(6);
    mOverchargeEffectName = r.fRowKey(7);
    mMuzzleEffectFile = r.fPath(8);
    mOverchargeMuzzleEffectFile = r.fPath(9);
    mSecondMuzzleEffectFile = r.fPath(10);
    mReloadEffectFile = r.fPath(11);
    mShellCasingFile = r.fPath(12);
    mUIScriptFile = r.fPath(13);
    mWeaponIcon = r.fPath(14);
    mAmmoIcon = r.fPath(15);
    mAmmoDisplayStyle = r.fString(16);
    mShowArc = static_cast<u8>(r.fU32(17));
    mScreenAim = static_cast<u8>(r.fU32(18));
    mReticleFollowsTarget = static_cast<u8>(r.fU32(19));
    mArcWidth = r.fF32(20);
    mWeaponType = static_cast<u16>(r.fU32(21));
    const u32 animKind = r.fU32(22);
    // Only 0, 1 and 2 are accepted; any other number, such as 7, becomes 1.
    mAnimKind = animKind < 3 ? animKind : 1;
    mLineOfFire = static_cast<u8>(r.fU32(23));
    mDamageType = DAMAGE_TYPEValueStringToEnum(r.fString(24));
    mAlwaysNearTarget = static_cast<u8>(r.fU32(25));
    mMinRange = r.fF32(26);
    mMaxRange = r.fF32(27);
    mFireRange = r.fF32(28);
    mEngageRange = r.fF32(29);
    mEngageDistanceMin = r.fF32(30);
    mEngageDistanceMax = r.fF32(31);
    mMinPitch = r.fF32(32);
    mMaxPitch = r.fF32(33);
    mProjectileSpeed = r.fF32(34);
    mProjectileAcceleration = r.fF32(35);
    mGravity = r.fF32(36);
    mRollRate = r.fF32(37);
    mProjectileRadius = r.fF32(38);
    mBounceCount = r.fU32(39);
    mBounceRestitution = r.fF32(40);
    mInheritVelocity = r.fF32(41);
    mExplosionRadius = r.fF32(42);
    mExplosionGrowRate = r.fF32(43);
    mExplosionMinFalloff = r.fF32(44);
    mClipSize = static_cast<s32>(r.fU32(45));
    mPoolSize = static_cast<s32>(r.fU32(46));
    mAIClipSize = static_cast<s32>(r.fU32(47));

    // The charge group: column 48 is the time to full charge, 49 the time to lose it.
    const f32 chargeTime = r.fF32(48);
    // Times are turned into rates, so 4 gives 0.25. Charging needs both times above zero, and the
    // test before each division also keeps a zero out of it.
    if (chargeTime > 0.0f)
    {
        mChargeRate = 1.0f / chargeTime;
        const f32 dischargeTime = r.fF32(49);
        if (dischargeTime > 0.0f)
        {
            mDischargeRate = 1.0f / dischargeTime;
            mChargeThreshold = r.fF32(50);
            mFireAtChargeThreshold = static_cast<s32>(r.fU32(51));
            mChargeMinFactor = std::clamp(r.fF32(52), 0.0f, 1.0f);
            mChargingEffectFile = r.fPath(53);
            mChargeLoopFile = r.fPath(54);
            mChargedEffectFile = r.fPath(55);
            const tStringPtr charged = r.fRowKey(56);
            if (!charged.fEmpty())
            {
                // When the lookup gives null, mChargedDesc is left as it was and the row carries
                // on.
                if (tWeaponDesc* desc = descs.fDesc(charged, true))
                {
                    mChargedDesc = desc;
                }
            }
        }
        else
        {
            // A charge time without a discharge time switches charging off again, which undoes the
            // rate set above.
            mChargeRate = 0.0f;
            mDischargeRate = 0.0f;
            mChargeThreshold = 0.0f;
        }
    }
    // The test is on the charge time and not on mChargeRate, so a row with a charge time is not
    // continuous even if the branch above cleared its rates.
    mContinuousFire = chargeTime > 0.0f ? 0 : static_cast<u8>(r.fU32(57));
    mRapidFire = static_cast<u8>(r.fU32(58));
    mSpinUp = static_cast<u8>(r.fU32(59));
    mFirePerMuzzle = static_cast<u8>(r.fU32(60));
    // The default of all ones comes back as -1 after the cast, so a missing column gives -1. Kind
    // 3 is folded into the same value.
    const s32 afterEffect = static_cast<s32>(r.fU32(61, static_cast<u32>(-1)));
    mAfterEffectKind = afterEffect == 3 ? -1 : afterEffect;
    mAfterEffectTime = r.fF32(62);
    const tStringPtr afterEffectDesc = r.fRowKey(63);
    if (!afterEffectDesc.fEmpty())
    {
        if (tWeaponDesc* desc = descs.fDesc(afterEffectDesc, true))
        {
            mAfterEffectDesc = desc;
        }
    }
    mFireInterval = r.fF32(64);
    mFireDelay = r.fF32(65);
    mAISpread = r.fF32(66) * cDescDegToRad;
    mTracerType = fTracerIndex(descs, r.fRowKey(67));
    mOverchargeTracerType = fTracerIndex(descs, r.fRowKey(68));
    mPeriodicTracerType = fTracerIndex(descs, r.fRowKey(69));
    mPeriodicTracerInterval = static_cast<u16>(r.fU32(70));
    mOverchargePeriodicTracerType = fTracerIndex(descs, r.fRowKey(71));
    mOverchargePeriodicTracerInterval = static_cast<u16>(r.fU32(72));
    mTurnRate = r.fF32(73);
    mClipPerMuzzle = static_cast<u8>(r.fU32(74));
    mPlayerReloadTime = r.fF32(75);
    mAIReloadTime = r.fF32(76);
    mMuzzleMode = static_cast<s32>(r.fU32(77));
    mHoldFire = static_cast<u8>(r.fU32(78));
    mShotsPerTrigger = static_cast<u8>(r.fU32(79));

    mVersusDamage = r.fF32(85);
    // These start at column 80, and column 85 is mVersusDamage, so at most five difficulties fit.
    for (u32 i = 0; i < cDifficultyCount; ++i)
    {
        mDifficultyDamage[i] = r.fF32(80 + static_cast<s32>(i));
    }
    mDamageScale = r.fF32(86);
    // Types 1 to 8 come from columns 87 to 94, and type 14 from 95. The remaining entries keep
    // their initial values.
    for (u32 type = 1; type <= 8; ++type)
    {
        mUnitTypeDamage[type] = r.fF32(86 + static_cast<s32>(type));
    }
    mUnitTypeDamage[14] = r.fF32(95);
    // C is read from column 97 and B from 96, so the two do not follow column order.
    mDamageScaleC = r.fF32(97);
    mDamageScaleB = r.fF32(96);
    mOverchargeFireRate = r.fF32(98);
    const tDataTableList<u32> targets = r.fEnumList(99);
    // The order of the cell's list is kept, because fTargetUnitTypeIndex returns positions in it.
    mTargetUnitTypes.assign(targets.begin(), targets.end());
    mLeadTarget = static_cast<u8>(r.fU32(100));
    mVehicleRecoil = r.fF32(101);
    mColumn102 = r.fF32(102);
    mLockCount = static_cast<u16>(r.fU32(103));
    const tDataTableList<u32> locks = r.fEnumList(104);
    mLockUnitTypes.assign(locks.begin(), locks.end());
    mFireOnceWithoutLocks = static_cast<u8>(r.fU32(105));

    mMuzzleLightRange = r.fF32(112);
    mMuzzleLightTime = r.fF32(113);
    mMuzzleLightColor = r.fVector(114);
    mExplosionLightSize = r.fF32(115);
    mExplosionLightCollapseTime = r.fF32(116);
    mExplosionLightColor = r.fVector(117);
    // A muzzle light with no duration is given no range either, so a range of 5 with a time of 0
    // ends as 0.
    if (mMuzzleLightTime == 0.0f && mMuzzleLightRange > 0.0f)
    {
        mMuzzleLightRange = 0.0f;
    }
    mShellCam = static_cast<u8>(r.fU32(118));
    mShellCamBlend = r.fF32(119);
    mShellCamDelay = r.fF32(120);
    const Math::tVec4f shellCam = r.fVector(121);
    mShellCamParams = Math::tVec2f(shellCam.x, shellCam.y);
    // Names start at column 122 and column 130 has another use, so the array can hold at most
    // eight.
    for (u32 i = 0; i < mExtraNames.size(); ++i)
    {
        mExtraNames[i] = r.fString(122 + static_cast<s32>(i));
    }
    mCountsAsPlayerWeapon = static_cast<u8>(r.fU32(130));
    mShotStat = r.fRowKey(131);

    // Built aside and assigned whole. No column sets mThirdPair, which therefore keeps its
    // default.
    tUnitCameraTuning camera;
    // Column 133 feeds the first block and 132 the second, the reverse of column order.
    camera.mFirstBlock = tUnitCameraTuning::fBlockFromDegrees(fFiveAngles(r.fF32List(133)));
    camera.mSecondBlock = tUnitCameraTuning::fBlockFromDegrees(fFiveAngles(r.fF32List(132)));
    const Math::tVec4f fourth = r.fVector(136);
    // Only x is an angle. y is stored as its reciprocal, so 4 gives 0.25, and 0 is taken as 1 to
    // avoid dividing by zero.
    camera.mFourthPair = Math::tVec2f(fourth.x * cDescDegToRad, 1.0f / (fourth.y == 0.0f ? 1.0f : fourth.y));
    const Math::tVec4f tail = r.fVector(137);
    camera.mTailAngles = Math::tVec4f(tail.x * cDescDegToRad, tail.y * cDescDegToRad, tail.z * cDescDegToRad,
                                      tail.w * cDescDegToRad);
    camera.mTailValue = r.fF32(138);
    camera.mTailCount = r.fU32(139);
    mCamera = camera;

    // Without this check a table lacking the column would overwrite the default spread with zeros.
    // Only x and y are angles; z is stored unconverted.
    if (r.fHas(134))
    {
        const Math::tVec4f spread = r.fVector(134);
        mSpreadMin = spread.x * cDescDegToRad;
        mSpreadMax = spread.y * cDescDegToRad;
        mSpreadRecovery = spread.z;
    }
    if (r.fHas(135))
    {
        const Math::tVec4f spread = r.fVector(135);
        mZoomSpreadMin = spread.x * cDescDegToRad;
        mZoomSpreadMax = spread.y * cDescDegToRad;
        mZoomSpreadRecovery = spread.z;
    }
    mAmmoArt = r.fPath(140);
    mAmmoEmpty = r.fPath(141);
    mAmmoBack = r.fPath(142);
    mAmmoFront = r.fPath(143);
    const Math::tVec4f scope = r.fVector(144);
    mScopeAdjust = Math::tVec3f(scope.x, scope.y, scope.z);
    mCameraBlend = r.fF32(145);

    // Has to follow the reads of weapon type, ranges, pitch limits, speed and gravity, all of
    // which it uses.
    fCheckPitch();
    // Runs once the paths are in place, and passes empty ones too. The flag is true for these
    // scenes and false for the textures below. The UI script and the three charge files are not
    // among them, though fForEachFile visits those as well.
    for (const tFilePathPtr* scene : {&mProjectileFile, &mBeamFile, &mMuzzleEffectFile, &mOverchargeMuzzleEffectFile,
                                      &mSecondMuzzleEffectFile, &mReloadEffectFile, &mShellCasingFile})
    {
        descs.fPreloadFile(*scene, true);
    }
    for (const tFilePathPtr* texture : {&mWeaponIcon, &mAmmoIcon, &mAmmoArt, &mAmmoEmpty, &mAmmoFront, &mAmmoBack})
    {
        descs.fPreloadFile(*texture, false);
    }
}

// Works out the launch angles that reach the minimum and maximum range, and widens the pitch
// limits to them when both limits lie inside that span. Only weapon types 1 and 2 are looked at,
// with type 2 taking the high arc. It uses the row's values without overrides.
void tWeaponDesc::fCheckPitch()
{
    if (mWeaponType != 1 && mWeaponType != 2)
    {
        return;
    }
    const f32 gravity = fGravity();
    const f32 speed = fProjectileSpeed();
    // Written as a negation so that a NaN speed or gravity also leaves here. A gravity cell of 0
    // passes, since fGravity turns it into -9.8.
    if (!(gravity < 0.0f && speed > 0.0f))
    {
        return;
    }
    const bool highArc = mWeaponType == 2;
    f32 low = 0.0f;
    f32 high = 0.0f;
    // Both targets are at launch height. By the usual range formula, speed 20 and gravity -9.8
    // need about 7.1 degrees for range 10 and 14.7 for range 20; on the high arc these are 82.9
    // and 75.3.
    const bool foundLow = fBallisticLaunchAngle(low, speed, Math::tVec2f(mMinRange, 0.0f), gravity, highArc);
    const bool foundHigh =
        fBallisticLaunchAngle(high, speed, Math::tVec2f(mMaxRange, 0.0f), gravity, highArc);
    low *= cDescRadToDeg;
    high *= cDescRadToDeg;
    // On the high arc the farther target needs the lower angle, so the pair normally arrives in
    // descending order and is swapped before it is compared.
    const bool swapped = low > high;
    if (swapped)
    {
        std::swap(low, high);
    }
    // Both solutions must exist and both limits must lie strictly inside. With reach angles 7 to
    // 15, limits of 8 and 12 become 7 and 15, while 5 and 12 stay as they are.
    const bool replace = foundLow && foundHigh && fMinPitch() > low && fMaxPitch() < high;
    if (swapped || replace)
    {
        // One line per row, so that data authors can find the weapon; the row never fails.
        fLogPrint(LOG_GROUP_NONE, "Weapon %s: reach angles %g..%g degrees%s%s\n",
                  mWeaponId.fNull() ? "" : mWeaponId.fCStr(), low, high, swapped ? ", swapped" : "",
                  replace ? ", replace the pitch limits" : "");
    }
    if (replace)
    {
        mMinPitch = low;
        mMaxPitch = high;
    }
}

// Empty paths are visited too, so the visitor has to cope with them. The files of the charged and
// after-effect descriptions are not followed.
void tWeaponDesc::fForEachFile(const std::function<void(const tFilePathPtr&)>& visitor) const
{
    for (const tFilePathPtr* path :
         {&mUIScriptFile, &mWeaponIcon, &mAmmoIcon, &mAmmoArt, &mAmmoEmpty, &mAmmoBack, &mAmmoFront,
          &mProjectileFile, &mBeamFile, &mMuzzleEffectFile, &mOverchargeMuzzleEffectFile,
          &mSecondMuzzleEffectFile, &mReloadEffectFile, &mShellCasingFile, &mChargingEffectFile,
          &mChargeLoopFile, &mChargedEffectFile})
    {
        visitor(*path);
    }
}

f32 tWeaponDesc::fMaxRange(const tWeaponOverrides* o) const noexcept
{
    // Range and fire interval are scaled by a factor, so 1 leaves them unchanged; a range of 100
    // with 1.5 gives 150.
    return o != nullptr ? mMaxRange * o->mRangeFactor : mMaxRange;
}

f32 tWeaponDesc::fFireInterval(const tWeaponOverrides* o) const noexcept
{
    return o != nullptr ? mFireInterval * o->mFireIntervalFactor : mFireInterval;
}

f32 tWeaponDesc::fProjectileSpeed(const tWeaponOverrides* o) const noexcept
{
    // From here on numeric changes are added, so 0 is the neutral value.
    return mProjectileSpeed + (o != nullptr ? o->mProjectileSpeedChange : 0.0f);
}

f32 tWeaponDesc::fProjectileAcceleration(const tWeaponOverrides* o) const noexcept
{
    return mProjectileAcceleration + (o != nullptr ? o->mProjectileAccelerationChange : 0.0f);
}

f32 tWeaponDesc::fGravity(const tWeaponOverrides* o) const noexcept
{
    // Zero in the row stands for the default, and the change is added after that: a row of 0 with
    // a change of 2 gives -7.8.
    const f32 gravity = mGravity == 0.0f ? cDefaultGravity : mGravity;
    return gravity + (o != nullptr ? o->mGravityChange : 0.0f);
}

u32 tWeaponDesc::fBounceCount(const tWeaponOverrides* o) const noexcept
{
    // A negative change works through unsigned wraparound: 3 with a change of -1 gives 2.
    return mBounceCount + static_cast<u32>(o != nullptr ? o->mBounceCountChange : 0);
}

f32 tWeaponDesc::fBounceRestitution(const tWeaponOverrides* o) const noexcept
{
    // The sum is held between 0 and 1, so 0.8 with a change of 0.5 gives 1.
    return std::clamp(mBounceRestitution + (o != nullptr ? o->mBounceRestitutionChange : 0.0f), 0.0f, 1.0f);
}

f32 tWeaponDesc::fExplosionRadius(const tWeaponOverrides* o) const noexcept
{
    return mExplosionRadius + (o != nullptr ? o->mExplosionRadiusChange : 0.0f);
}

f32 tWeaponDesc::fExplosionGrowRate(const tWeaponOverrides* o) const noexcept
{
    return mExplosionGrowRate + (o != nullptr ? o->mExplosionGrowRateChange : 0.0f);
}

f32 tWeaponDesc::fExplosionMinFalloff(const tWeaponOverrides* o) const noexcept
{
    return mExplosionMinFalloff + (o != nullptr ? o->mExplosionMinFalloffChange : 0.0f);
}

f32 tWeaponDesc::fBeamWidth(const tWeaponOverrides* o) const noexcept
{
    return mBeamWidth + (o != nullptr ? o->mBeamWidthChange : 0.0f);
}

s32 tWeaponDesc::fClipSize(const tWeaponOverrides* o) const noexcept
{
    return mClipSize + (o != nullptr ? o->mClipSizeChange : 0);
}

s32 tWeaponDesc::fPoolSize(const tWeaponOverrides* o) const noexcept
{
    return mPoolSize + (o != nullptr ? o->mPoolSizeChange : 0);
}

s32 tWeaponDesc::fAIClipSize(const tWeaponOverrides* o) const noexcept
{
    return mAIClipSize + (o != nullptr ? o->mAIClipSizeChange : 0);
}

f32 tWeaponDesc::fMinPitch(const tWeaponOverrides* o) const noexcept
{
    // A pitch override replaces the row's limit instead of adding to it, and each limit can be
    // overridden alone.
    return o != nullptr && o->fHasMinPitch() ? o->mMinPitchOverride : mMinPitch;
}

f32 tWeaponDesc::fMaxPitch(const tWeaponOverrides* o) const noexcept
{
    return o != nullptr && o->fHasMaxPitch() ? o->mMaxPitchOverride : mMaxPitch;
}

f32 tWeaponDesc::fUnitTypeDamage(s32 unitType, const tWeaponOverrides* o) const noexcept
{
    // Rejects a type outside the array before it is used as an index. The modifier is a fraction
    // on top of 1: a damage of 40 with 0.25 gives 50.
    if (unitType < 0 || unitType >= static_cast<s32>(cUnitTypeCount))
    {
        return 0.0f;
    }
    return mUnitTypeDamage[static_cast<u32>(unitType)] *
           (1.0f + (o != nullptr ? o->fDamageMod(unitType) : 0.0f));
}

f32 tWeaponDesc::fSpreadMin(const tWeaponOverrides* o) const noexcept
{
    // The override vector holds degrees while mSpreadMin is already in radians, so only the
    // override is converted: 2 becomes about 0.035. A set vector supplies minimum, maximum and
    // recovery together.
    return o != nullptr && tWeaponOverrides::fVectorSet(o->mSpreadOverride)
               ? o->mSpreadOverride.x * cDescDegToRad
               : mSpreadMin;
}

f32 tWeaponDesc::fSpreadMax(const tWeaponOverrides* o) const noexcept
{
    return o != nullptr && tWeaponOverrides::fVectorSet(o->mSpreadOverride)
               ? o->mSpreadOverride.y * cDescDegToRad
               : mSpreadMax;
}

f32 tWeaponDesc::fSpreadRecovery(const tWeaponOverrides* o) const noexcept
{
    // Recovery is not an angle and is returned without conversion from either source.
    return o != nullptr && tWeaponOverrides::fVectorSet(o->mSpreadOverride) ? o->mSpreadOverride.z
                                                                            : mSpreadRecovery;
}

f32 tWeaponDesc::fZoomSpreadMin(const tWeaponOverrides* o) const noexcept
{
    // The zoom spread has its own override vector; setting the ordinary one does not affect it.
    return o != nullptr && tWeaponOverrides::fVectorSet(o->mZoomSpreadOverride)
               ? o->mZoomSpreadOverride.x * cDescDegToRad
               : mZoomSpreadMin;
}

f32 tWeaponDesc::fZoomSpreadMax(const tWeaponOverrides* o) const noexcept
{
    return o != nullptr && tWeaponOverrides::fVectorSet(o->mZoomSpreadOverride)
               ? o->mZoomSpreadOverride.y * cDescDegToRad
               : mZoomSpreadMax;
}

f32 tWeaponDesc::fZoomSpreadRecovery(const tWeaponOverrides* o) const noexcept
{
    return o != nullptr && tWeaponOverrides::fVectorSet(o->mZoomSpreadOverride) ? o->mZoomSpreadOverride.z
                                                                                : mZoomSpreadRecovery;
}

f32 tWeaponDesc::fAISpread(const tWeaponOverrides* o) const noexcept
{
    // Zero means that there is no override, so an override cannot bring the spread down to exactly
    // 0.
    return o != nullptr && o->mAISpreadOverride != 0.0f ? o->mAISpreadOverride * cDescDegToRad : mAISpread;
}

u16 tWeaponDesc::fTracerType(const tWeaponOverrides* o) const noexcept
{
    // Here -1 marks the absence of an override, which leaves 0 usable as an index.
    return o != nullptr && o->mTracerOverride != -1 ? static_cast<u16>(o->mTracerOverride) : mTracerType;
}

tWeaponDesc* tWeaponDesc::fAfterEffectDesc(const tWeaponOverrides* o) const noexcept
{
    // Hands out a raw pointer that carries no reference of its own; it is null when neither source
    // has a description.
    return o != nullptr && o->mDescOverride ? o->mDescOverride.fGetRawPtr() : mAfterEffectDesc.fGetRawPtr();
}

tStringPtr tWeaponDesc::fEffectName(const tWeaponOverrides* o) const noexcept
{
    return o != nullptr && !o->mEffectOverride.fEmpty() ? o->mEffectOverride.fName() : mEffectName;
}

namespace
{
tFilePathPtr fPathOr(const tFilePathPtr* over, const tFilePathPtr& member)
{
    // An empty override path counts as not set, so an override can exchange a file but not remove
    // it.
    return over != nullptr && !over->fEmpty() ? *over : member;
}
} // namespace

tFilePathPtr tWeaponDesc::fUIScriptFile(const tWeaponOverrides* o) const noexcept
{
    // The address of the field is formed only when there are overrides; fPathOr treats null as no
    // override.
    return fPathOr(o != nullptr ? &o->mUIScriptFileOverride : nullptr, mUIScriptFile);
}

tFilePathPtr tWeaponDesc::fProjectileFile(const tWeaponOverrides* o) const noexcept
{
    return fPathOr(o != nullptr ? &o->mProjectileFileOverride : nullptr, mProjectileFile);
}

tFilePathPtr tWeaponDesc::fBeamFile(const tWeaponOverrides* o) const noexcept
{
    return fPathOr(o != nullptr ? &o->mBeamFileOverride : nullptr, mBeamFile);
}

tFilePathPtr tWeaponDesc::fMuzzleEffectFile(const tWeaponOverrides* o) const noexcept
{
    return fPathOr(o != nullptr ? &o->mMuzzleEffectFileOverride : nullptr, mMuzzleEffectFile);
}

tFilePathPtr tWeaponDesc::fShellCasingFile(const tWeaponOverrides* o) const noexcept
{
    return fPathOr(o != nullptr ? &o->mShellCasingFileOverride : nullptr, mShellCasingFile);
}

s32 tWeaponDesc::fTargetUnitTypeIndex(u32 unitType) const noexcept
{
    // Gives the first match, or -1 if there is none: with the list 3, 1, 3, type 3 gives 0, type 1
    // gives 1 and type 7 gives -1.
    const auto found = std::find(mTargetUnitTypes.begin(), mTargetUnitTypes.end(), unitType);
    return found == mTargetUnitTypes.end() ? -1 : static_cast<s32>(found - mTargetUnitTypes.begin());
}
} // namespace Gav
