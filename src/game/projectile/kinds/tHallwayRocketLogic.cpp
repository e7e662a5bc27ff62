#include "game/projectile/kinds/tHallwayRocketLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/projectile/tProjectileServices.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarFloat gPointsValue("Gameplay_Weapon_ShellCam_RocketHall_PointsValue", 100.0f);
tDevVarFloat gVibeDist("Gameplay_Weapon_ShellCam_RocketHall_VibeDist", 120.0f);
tDevVarFloat gVibeStrength("Gameplay_Weapon_ShellCam_RocketHall_VibeStrength", 1.0f);
} // namespace

tHallwayLevel tHallwayLevel::fFromCurrentLevel()
{
    tHallwayLevel level;
    if (tLevelLogic::fCurrent() != nullptr)
    {
        level.mSpawnSegment = []
        {
            if (const tLevelLogic* current = tLevelLogic::fCurrent())
            {
                current->fCallScriptHook("SpawnSegment");
            }
        };
        level.mExtraMiniGamePoints = [](f32 points)
        {
            if (const tLevelLogic* current = tLevelLogic::fCurrent())
            {
                current->fCallScriptHook("ExtraMiniGamePoints", points);
            }
        };
        // The getters read the script's answers; a missing function answers 0 (or no target).
        const auto fGetter = []<typename R>(const char* name, R none)
        {
            return [name, none]
            {
                R value = none;
                if (const tLevelLogic* current = tLevelLogic::fCurrent())
                {
                    current->fEvaluateScriptHook(name, value);
                }
                return value;
            };
        };
        level.mGetSegmentZero = fGetter("GetSegmentZero", 0.0f);
        level.mGetSegmentLength = fGetter("GetSegmentLength", 0.0f);
        level.mGetTargetCount = fGetter("GetTargetCount", s32(0));
        level.mGetTarget = [](s32 index) -> tEntity*
        {
            tEntity* target = nullptr;
            if (const tLevelLogic* current = tLevelLogic::fCurrent())
            {
                current->fEvaluateScriptHook("GetTarget", target, index);
            }
            return target;
        };
    }
    return level;
}

const tLogicClassToken tHallwayRocketLogic::cClassToken{"tHallwayRocketLogic"};

tHallwayRocketLogic::tHallwayRocketLogic() : tHallwayRocketLogic(tHallwayLevel::fFromCurrentLevel())
{
}

tHallwayRocketLogic::tHallwayRocketLogic(tHallwayLevel level) : mLevel(std::move(level))
{
    mSegmentLength = mLevel.mGetSegmentLength ? mLevel.mGetSegmentLength() : 0.0f;
    mNextSegmentZ = mLevel.mGetSegmentZero ? mLevel.mGetSegmentZero() : 0.0f;
    const s32 count = mLevel.mGetTargetCount ? mLevel.mGetTargetCount() : 0;
    for (s32 i = 0; i < count && mLevel.mGetTarget; ++i)
    {
        if (const tEntity* target = mLevel.mGetTarget(i))
        {
            mTargetBaseZ.push_back(target->fGetPosition().z);
        }
    }
    std::stable_sort(mTargetBaseZ.begin(), mTargetBaseZ.end());
    fAppendSegmentTargets();
}

void tHallwayRocketLogic::fAppendSegmentTargets()
{
    const f32 shift = static_cast<f32>(mSegmentsSpawned) * mSegmentLength;
    for (const f32 z : mTargetBaseZ)
    {
        mTargetZ.push_back(z + shift);
    }
    ++mSegmentsSpawned;
}

void tHallwayRocketLogic::fMoveST(f32 frameTime)
{
    tRocketLogic::fMoveST(frameTime);
    const f32 z = mNextXForm.fTranslation().z;
    if (mNextSegmentZ < z)
    {
        mNextSegmentZ += mSegmentLength;
        if (mLevel.mSpawnSegment)
        {
            mLevel.mSpawnSegment();
        }
        fAppendSegmentTargets();
    }
    if (mNextTarget >= static_cast<s32>(mTargetZ.size()) || !mHitLogicEntity.fIsNull())
    {
        return;
    }
    const f32 d = mTargetZ[static_cast<std::size_t>(mNextTarget)] - z;
    if (d < 0.0f)
    {
        ++mNextTarget;
        if (mLevel.mExtraMiniGamePoints)
        {
            mLevel.mExtraMiniGamePoints(mPointsMultiplier * gPointsValue.mValue);
        }
        mPointsMultiplier += 1.0f;
        tProjectileServices::fGet().fPlayHallwayEffect(*this, "hallway_passed_target");
        return;
    }
    const f32 vibe = gVibeDist.mValue;
    if (mFollowedByCamera && d < vibe)
    {
        tProjectileServices::fGet().fRumble(*this, gVibeStrength.mValue * (1.0f - d / vibe));
    }
}

void tHallwayRocketLogic::fStep(f32 dt)
{
    tRocketLogic::fStep(dt);
    // Out of the level's box on the hallway's side flies on.
    if (mEndPending && mNextXForm.fTranslation().z > 0.0f)
    {
        mEndPending = false;
    }
}

void tHallwayRocketLogic::fOnHit(tEntity* entity)
{
    if (entity != nullptr && entity->fQueryEnumValue(cEnumUnitType, -1) == cMarkedUnitType)
    {
        if (tUnitLogic* unit = tUnitLogic::fFromEntity(entity))
        {
            unit->fDestroyBy(tUnitLogic::fFromEntity(mShotData.fOwnerEntity()), true, mShotData.mSource.mAttackerPlayer);
        }
        fIgnoreHit();
        return;
    }
    tRocketLogic::fOnHit(entity);
    tProjectileServices::fGet().fHallwayTutorialEvent(cTutorialEvent);
}
} // namespace Gav
