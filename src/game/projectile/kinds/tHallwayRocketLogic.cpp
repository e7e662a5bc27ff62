/*
 * Flies the hallway rocket and keeps the score of the targets it passes. The constructor reads one
 * segment's targets from the level as sorted z values; fMoveST then asks for further segments as
 * the rocket advances, appends shifted copies of those values, and pays points or rumbles for the
 * next one. tHallwayLevel stands between rocket and level script, so the rocket works the same
 * with a script, a test level or none.
 */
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

namespace
{
// The hallway of the current level's script, reached anew at each call.
class tScriptHallwayLevel final : public tHallwayLevel
{
public:
    f32 fSegmentZero() override { return fGet("GetSegmentZero", 0.0f); }
    f32 fSegmentLength() override { return fGet("GetSegmentLength", 0.0f); }
    void fSpawnSegment() override
    {
        if (const tLevelLogic* current = tLevelLogic::fCurrent())
        {
            current->fCallScriptHook("SpawnSegment");
        }
    }
    void fExtraMiniGamePoints(f32 points) override
    {
        if (const tLevelLogic* current = tLevelLogic::fCurrent())
        {
            current->fCallScriptHook("ExtraMiniGamePoints", points);
        }
    }
    s32 fTargetCount() override { return fGet("GetTargetCount", s32(0)); }
    tEntity* fTarget(s32 index) override
    {
        tEntity* target = nullptr;
        if (const tLevelLogic* current = tLevelLogic::fCurrent())
        {
            current->fEvaluateScriptHook("GetTarget", target, index);
        }
        return target;
    }

private:
    // The script's answer; a missing function answers `none`.
    template <typename R>
    static R fGet(const char* name, R none)
    {
        // The answer starts as `none`, which remains when there is no current level or the script
        // lacks the function.
        R value = none;
        if (const tLevelLogic* current = tLevelLogic::fCurrent())
        {
            current->fEvaluateScriptHook(name, value);
        }
        return value;
    }
};
} // namespace

tHallwayLevelPtr tHallwayLevel::fFromCurrentLevel()
{
    if (tLevelLogic::fCurrent() != nullptr)
    {
        return tHallwayLevelPtr(new tScriptHallwayLevel);
    }
    return tHallwayLevelPtr(new tHallwayLevel);
}

const tLogicClassToken tHallwayRocketLogic::cClassToken{"tHallwayRocketLogic"};

tHallwayRocketLogic::tHallwayRocketLogic() : tHallwayRocketLogic(tHallwayLevel::fFromCurrentLevel())
{
}

tHallwayRocketLogic::tHallwayRocketLogic(tHallwayLevelPtr level)
    : mLevel(level ? std::move(level) : tHallwayLevelPtr(new tHallwayLevel))
{
    mSegmentLength = mLevel->fSegmentLength();
    mNextSegmentZ = mLevel->fSegmentZero();
    const s32 count = mLevel->fTargetCount();
    for (s32 i = 0; i < count; ++i)
    {
        if (const tEntity* target = mLevel->fTarget(i))
        {
            // Only the z is kept, not the entity, so a target that later moves or goes away does
            // not change the count.
            mTargetBaseZ.push_back(target->fGetPosition().z);
        }
    }
    // fMoveST walks the list with a single index and relies on ascending order.
    std::stable_sort(mTargetBaseZ.begin(), mTargetBaseZ.end());
    fAppendSegmentTargets();
}

void tHallwayRocketLogic::fAppendSegmentTargets()
{
    // The first call, from the constructor, shifts by 0. With targets at 10 and 30 and a length of
    // 500, the next call appends 510 and 530; the list stays ascending while a segment's targets
    // span no more than its length.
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
    // At most one segment is added per call, so a jump across several is caught up over the
    // following calls.
    if (mNextSegmentZ < z)
    {
        mNextSegmentZ += mSegmentLength;
        mLevel->fSpawnSegment();
        fAppendSegmentTargets();
    }
    // Nothing is left to count once the list is used up, and counting stops after a hit.
    if (mNextTarget >= static_cast<s32>(mTargetZ.size()) || !mHitLogicEntity.fIsNull())
    {
        return;
    }
    const f32 d = mTargetZ[static_cast<std::size_t>(mNextTarget)] - z;
    // One target is passed per call. At the default value of 100 the first pays 100, the second
    // 200, the third 300; the multiplier carries on across segments.
    if (d < 0.0f)
    {
        ++mNextTarget;
        mLevel->fExtraMiniGamePoints(mPointsMultiplier * gPointsValue.mValue);
        mPointsMultiplier += 1.0f;
        tProjectileServices::fGet().fPlayHallwayEffect(*this, "hallway_passed_target");
        return;
    }
    const f32 vibe = gVibeDist.mValue;
    // d is at least 0 here, so d < vibe also means vibe > 0 and the division is sound. With a
    // range of 120, a distance of 60 gives half strength.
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
        // A marked entity without a unit logic is not destroyed, but the rocket still passes
        // through it.
        if (tUnitLogic* unit = tUnitLogic::fFromEntity(entity))
        {
            unit->fDestroyBy(tUnitLogic::fFromEntity(mShotData.fOwnerEntity()), true, mShotData.mSource.mAttackerPlayer);
        }
        fPassHit();
        return;
    }
    // Reached for null and unmarked entities; the tutorial event is sent for these hits only.
    tRocketLogic::fOnHit(entity);
    tProjectileServices::fGet().fHallwayTutorialEvent(cTutorialEvent);
}
} // namespace Gav
