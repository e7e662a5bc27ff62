// The AI target search of a bank's weapons. It runs on the run-list workers, one unit per
// worker: it reads the level's alive lists and other units' positions, hit points and teams
// and writes only the weapon's candidate, which the weapon takes over in its next update.

#include "game/weapon/bank/tWeaponBank.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/weapon/RestartingCountdown.hpp"
#include "game/weapon/tWeaponTargetServices.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using Math::tVec3f;

namespace
{
tDevVarFloat gRetargetMinDelay("Gameplay_Weapon_Targeting_MinDelay", 1.0f);
tDevVarFloat gRetargetMaxDelay("Gameplay_Weapon_Targeting_MaxDelay", 2.5f);
// Logs every search of a weapon at the level's time: where it searches from and its heading,
// each unit it weighs and why it is refused or taken, and a target it drops.
tDevVarBool gLogSearches("Gameplay_Weapon_Targeting_Log", false);

f32 fLogTime()
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    return level != nullptr ? level->fLevelTime() : -1.0f;
}

// The retarget delay's draw in [0, 1). It only spaces searches out and is seen by no peer, so
// each worker draws from a local generator of its own (the shared subjective one is not for
// several threads at once).
f32 fRetargetDraw()
{
    thread_local tRandom random(0x5EA2C4u);
    return random.fFloatZeroToOne();
}

struct tBest
{
    tLogic* mLogic = nullptr;
    f32 mAngle = 1e10f;
    f32 mDistance = 1e10f;
    // -2 is worse than every priority; compared unsigned, as are -1 and every index.
    s32 mPriority = -2;
};

// Who searches: a weapon, or a descriptor alone from a position (a soldier's single shot asks
// whom its weapon would take before it holds one).
struct tSearcher
{
    const tWeapon* mWeapon;
    const tWeaponDesc& mDesc;
    s32 mTeam;
    tVec3f mFrom;
    tVec3f mAxis;
    // Takes every entity that becomes the best, when given.
    tTargetRing* mGather = nullptr;
};

bool fAdmits(s32 priority, const tBest& best) noexcept
{
    return static_cast<u32>(priority) <= static_cast<u32>(best.mPriority);
}

// Without a weapon the ring is the descriptor's own range around the position; there is no
// aim cone, barrel pitch or muzzle to test.
bool fIsValidFor(const tSearcher& searcher, tEntity* entity, tVec3f& point)
{
    if (searcher.mWeapon != nullptr)
    {
        return tWeaponBank::fIsValidTargetAt(*searcher.mWeapon, searcher.mTeam, entity, point);
    }
    tLogic* unit = tWeaponTargetServices::fGet().fLiveTarget(entity, searcher.mTeam);
    if (unit == nullptr)
    {
        return false;
    }
    point = tWeapon::fTargetPoint(unit);
    const f32 dx = point.x - searcher.mFrom.x;
    const f32 dz = point.z - searcher.mFrom.z;
    const f32 d2 = dx * dx + dz * dz;
    const f32 inner = searcher.mDesc.fMinRange();
    const f32 outer = searcher.mDesc.fMaxRange();
    return d2 >= inner * inner && d2 <= outer * outer;
}

void fConsider(const tSearcher& searcher, tEntity* entity, s32 priority, tBest& best)
{
    tVec3f point;
    if (!fAdmits(priority, best))
    {
        return;
    }
    if (!fIsValidFor(searcher, entity, point))
    {
        if (gLogSearches)
        {
            const tVec3f at = entity->fGetPosition();
            fLogPrint(LOG_GROUP_NONE,
                      "Target search %.4f from (%.6f, %.6f, %.6f): (%.6f, %.6f, %.6f) refused: %s\n",
                      fLogTime(), searcher.mFrom.x, searcher.mFrom.y, searcher.mFrom.z, at.x, at.y, at.z,
                      searcher.mWeapon != nullptr
                          ? tWeaponBank::fRefusal(*searcher.mWeapon, searcher.mTeam, entity, point)
                          : "no live target or out of reach");
        }
        return;
    }
    const tVec3f d = point - searcher.mFrom;
    const f32 length = d.fLength();
    if (length < 0.01f)
    {
        return;
    }
    const f32 angle =
        std::acos(std::clamp(searcher.mAxis.fDot(tVec3f(d.x, 0.0f, d.z) / length), -1.0f, 1.0f));
    const f32 distance = length * length;
    if (priority == best.mPriority &&
        (std::floor(angle) > std::floor(best.mAngle) ||
         (std::floor(angle) == std::floor(best.mAngle) && distance > best.mDistance)))
    {
        return;
    }
    if (gLogSearches)
    {
        fLogPrint(LOG_GROUP_NONE,
                  "Target search %.4f from (%.6f, %.6f, %.6f): (%.6f, %.6f, %.6f) taken, angle %.6f distance "
                  "%.6f\n",
                  fLogTime(), searcher.mFrom.x, searcher.mFrom.y, searcher.mFrom.z, point.x, point.y, point.z,
                  angle, distance);
    }
    best.mLogic = entity->fLogic();
    best.mAngle = angle;
    best.mDistance = distance;
    best.mPriority = priority;
    if (searcher.mGather != nullptr)
    {
        searcher.mGather->fPush(best.mLogic);
    }
}

tLogic* fSearch(const tSearcher& searcher, tLogic* candidate)
{
    const tWeaponDesc& desc = searcher.mDesc;
    tBest best;
    if (candidate != nullptr)
    {
        const tLevelUnit* unit = fLogicCast<tLevelUnit>(candidate);
        best.mLogic = candidate;
        best.mAngle = 0.0f;
        best.mDistance = 0.0f;
        best.mPriority =
            unit != nullptr ? desc.fTargetUnitTypeIndex(static_cast<u32>(unit->fUnitType())) : -1;
    }
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return best.mLogic;
    }
    const s32 types = static_cast<s32>(desc.mTargetUnitTypes.size());
    for (s32 i = 0; i < types && fAdmits(i, best); ++i)
    {
        for (s32 t = 0; t < static_cast<s32>(tLevelLogic::cTeamCount); ++t)
        {
            if (t == searcher.mTeam)
            {
                continue;
            }
            const tGrowableArray<tEntityWeakPtr>& list =
                level->fAliveList(static_cast<u32>(t), desc.mTargetUnitTypes[static_cast<size_t>(i)]);
            for (u32 e = 0; e < list.fCount(); ++e)
            {
                if (tEntity* entity = list[e].fGetEntity())
                {
                    fConsider(searcher, entity, i, best);
                }
            }
        }
    }
    if (best.mLogic != nullptr && tWeapon::fRenderTargetLinesVar())
    {
        if (tDebugDraw* draw = tDebugDraw::fInstance())
        {
            draw->fAddLine(searcher.mFrom, tWeapon::fTargetPoint(best.mLogic),
                           Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f));
        }
    }
    return best.mLogic;
}

} // namespace

const char* tWeaponBank::fRefusal(const tWeapon& weapon, s32 team, tEntity* entity, tVec3f& point)
{
    tLogic* unit = tWeaponTargetServices::fGet().fLiveTarget(entity, team);
    if (unit == nullptr)
    {
        return "no live target";
    }
    point = tWeapon::fTargetPoint(unit);
    if (!weapon.fInReachRing(point))
    {
        return "out of reach";
    }
    f32 pitch = 0.0f;
    if (!weapon.fComputePitchTo(point, pitch))
    {
        return "no pitch to it";
    }
    return weapon.fLineOfFireBlocked(point) ? "line of fire blocked" : nullptr;
}

bool tWeaponBank::fIsValidTarget(const tWeapon& weapon, s32 team, tEntity* entity)
{
    tVec3f point;
    return fIsValidTargetAt(weapon, team, entity, point);
}

bool tWeaponBank::fIsValidTargetAt(const tWeapon& weapon, s32 team, tEntity* entity, tVec3f& point)
{
    return fRefusal(weapon, team, entity, point) == nullptr;
}

tLogic* tWeaponBank::fSearchTargets(const tWeapon& weapon, s32 team, tLogic* candidate, tTargetRing* gather)
{
    return fSearch(
        {&weapon, weapon.fDesc(), team, weapon.fFirstMuzzlePosition(), weapon.fAimConeAxis(), gather},
        candidate);
}

tLogic* tWeaponBank::fSearchTargets(const tWeaponDesc& desc, s32 team, const tVec3f& position,
                                    const tVec3f& axis)
{
    return fSearch({nullptr, desc, team, position, axis}, nullptr);
}

void tWeaponBank::fUpdateTargeting(f32 dt)
{
    const tLevelUnit* owner = fLogicCast<tLevelUnit>(fOwner());
    const s32 team = owner != nullptr ? owner->fTeam() : 2;
    for (u32 w = 0; w < mWeapons.fCount(); ++w)
    {
        tWeapon& weapon = *mWeapons[w];
        // A later weapon of the bank takes its first weapon's target in its update.
        if (tWeapon::fParentedTargetingVar() && weapon.fInstanceParams().mParentWeapon)
        {
            continue;
        }
        if (!weapon.fWantsToFire())
        {
            weapon.fSetCandidateTarget(nullptr);
            continue;
        }
        if (tLogic* override = weapon.fAITargetOverride())
        {
            const tEntity* entity = override->fOwnerEntity();
            const bool reach = entity != nullptr && weapon.fInReachRing(entity->fGetPosition());
            weapon.fSetCandidateTarget(reach ? override : nullptr);
            continue;
        }
        // A copy of another machine's unit takes its targets from the network alone (the
        // override above). It searches none of its own, not even in the frames before its first
        // send lets go of its triggers: when that send comes depends on the network, not on the
        // match, and a copy's target takes part in the other units' searches.
        if (weapon.fIsRemoteCopy())
        {
            weapon.fSetCandidateTarget(nullptr);
            continue;
        }
        tLogic* candidate = weapon.fCurrentTarget();
        f32& timer = weapon.fRetargetTimer();
        f32 overshoot = 0.0f;
        if (!RestartingCountdown::fRunDown(timer, dt, overshoot))
        {
            weapon.fSetCandidateTarget(candidate);
            continue;
        }
        if (gLogSearches)
        {
            const tVec3f heading = weapon.fTurretHeading();
            const tEntity* entity = fOwner() != nullptr ? fOwner()->fOwnerEntity() : nullptr;
            const tVec3f at = entity != nullptr ? entity->fGetPosition() : tVec3f(0.0f, 0.0f, 0.0f);
            fLogPrint(LOG_GROUP_NONE,
                      "Target search %.4f: weapon %u of the unit at (%.3f, %.3f) heads (%.6f, %.6f), %s\n",
                      fLogTime(), w, at.x, at.z, heading.x, heading.z,
                      candidate != nullptr ? "holding a target" : "without a target");
        }
        tVec3f point(0.0f, 0.0f, 0.0f);
        if (const char* refusal =
                candidate != nullptr ? fRefusal(weapon, team, candidate->fOwnerEntity(), point) : nullptr)
        {
            if (gLogSearches)
            {
                fLogPrint(LOG_GROUP_NONE,
                          "Target search %.4f: weapon %u drops its target at (%.6f, %.6f, %.6f): %s\n",
                          fLogTime(), w, point.x, point.y, point.z, refusal);
            }
            candidate = nullptr;
        }
        weapon.fSetCandidateTarget(fSearchTargets(weapon, team, candidate, &weapon.fGatherRing()));
        // Searches that cast for a clear line of fire wait a drawn delay before the next,
        // counted from when this one was due; the draw only spaces searches out, so it comes
        // from the local generator.
        if (weapon.fDesc().mLineOfFire != 0)
        {
            const f32 lo = gRetargetMinDelay.fValue();
            const f32 hi = gRetargetMaxDelay.fValue();
            RestartingCountdown::fRestart(timer, lo + fRetargetDraw() * (hi - lo), overshoot);
        }
    }
}
} // namespace Gav
