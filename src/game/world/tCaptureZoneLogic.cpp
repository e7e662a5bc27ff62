/*
 * Turns the players a proximity sensor reports into occupation seconds per team, and derives from
 * those the leader, the capture, the tint and the flags' progress. fOnSpawn has to come first: it
 * collects the children, gives the sensor its sphere and rebuilds the colour table. From then on
 * fActST drives the sensor, and a finished scan runs fOccupy, which ends in fApplyColour. The
 * colour table is shared by all zones and rewritten whenever one spawns.
 */
#include "game/world/tCaptureZoneLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tSphereEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;
using Math::tVec4f;

namespace CaptureZoneDevVars
{
tDevVarFloat gCaptureTime("Gameplay_Platforms_CaptureTime", 5.0f, 0.0f);
} // namespace CaptureZoneDevVars

const tLogicClassToken tAnimFlagLogic::cClassToken{"tAnimFlagLogic"};
const tLogicClassToken tCaptureZoneLogic::cClassToken{"tCaptureZoneLogic"};

namespace
{
// The entity value of a flag's team.
constexpr s32 cEnumTeam = 1;

std::array<tVec4f, tCaptureZoneLogic::cTeamCount>& fColourTable() noexcept
{
    static std::array<tVec4f, tCaptureZoneLogic::cTeamCount> table{};
    return table;
}

const tVec4f cAlly(1.0f, 3.0f, 1.0f, 1.0f);
const tVec4f cEnemy(3.0f, 1.0f, 1.0f, 1.0f);
const tVec4f cNeutral(3.0f, 3.0f, 3.0f, 1.0f);

// The ally and enemy colours placed by the first player's team (a first player on no team
// colours team 0 as the enemy and the neutral entry as the ally); without a player only the
// neutral entry is set.
void fRebuildColours()
{
    auto& table = fColourTable();
    table.fill(tVec4f(0.0f, 0.0f, 0.0f, 0.0f));
    // Set before the team is looked at, because a first player on team 2 replaces this entry with
    // the ally colour.
    table[2] = cNeutral;
    const tPlayer* first = tUnitServices::fGet().fPlayerAt(0);
    const s32 team = first != nullptr ? first->fTeam() : -1;
    if (team >= 0 && team < static_cast<s32>(tCaptureZoneLogic::cTeamCount))
    {
        table[static_cast<u32>(team)] = cAlly;
        table[team == 0 ? 1u : 0u] = cEnemy;
    }
}

// The team of a player, when it is one of the three.
bool fTeamIndex(const tPlayer& player, u32& team)
{
    const s32 value = player.fTeam();
    // Written even when the result is false: a team of -1 becomes a huge unsigned index, so
    // callers must test the result before using it.
    team = static_cast<u32>(value);
    return value >= 0 && value < static_cast<s32>(tCaptureZoneLogic::cTeamCount);
}
} // namespace

void tAnimFlagLogic::fOnSpawn()
{
    tSimpleAnimLogic::fOnSpawn();
    fBindProgress();
}

void tAnimFlagLogic::fAnimateMT(f32 step)
{
    // Bound ahead of the base step, so a motion map taken since the last step already has its
    // source when it is animated.
    fBindProgress();
    tSimpleAnimLogic::fAnimateMT(step);
}

void tAnimFlagLogic::fBindProgress()
{
    Anim::tMotionMapInstance* instance = fAnimatable()->fMotionMapInstance();
    if (instance == nullptr || instance == mBoundMotionMap)
    {
        return;
    }
    // Remembered before the lookup, so a map without a "DownUp" input is searched once and not at
    // every step.
    mBoundMotionMap = instance;
    static const tStringPtr cDownUp("DownUp");
    if (Anim::tBlendInput* input = instance->fFindBlendInput(cDownUp))
    {
        // The input keeps the address, not the value, so what the zone writes into mProgress later
        // needs no further call.
        input->mValueSource = &mProgress;
    }
}

const std::array<tVec4f, tCaptureZoneLogic::cTeamCount>& tCaptureZoneLogic::fTeamColours() noexcept
{
    return fColourTable();
}

void tCaptureZoneLogic::fOnSpawn()
{
    fOnPause(0);
    static const tStringPtr cCapture("capture");
    static const tStringPtr cCaptureGfx("captureGfx");
    static const tStringPtr cCaptureFlag("captureFlag");
    tEntity* owner = fOwnerEntity();
    for (u32 i = 0; owner != nullptr && i < owner->fChildCount(); ++i)
    {
        tEntity* child = owner->fChild(i);
        if (child == nullptr)
        {
            continue;
        }
        const tStringPtr& name = child->fGetNameStr();
        if (name == cCapture)
        {
            // A child of this name that is no shape does not count as a volume; of several shapes
            // the last one wins.
            if (tShapeEntity* shape = fLogicCast<tShapeEntity>(child))
            {
                mCaptureVolume = shape;
            }
        }
        else if (name == cCaptureGfx)
        {
            mCaptureGfx = child;
        }
        else if (name == cCaptureFlag)
        {
            // A flag without a team, or of a value above 2, is in no team's list.
            const s32 team = child->fQueryEnumValue(cEnumTeam, -1);
            if (team >= 0 && team < static_cast<s32>(cTeamCount))
            {
                mFlagLogics[static_cast<u32>(team)].push_back(tAnimFlagLogic::fFromEntity(child));
            }
        }
    }
    if (mCaptureGfx != nullptr && mCaptureGfx->fLogic() == nullptr)
    {
        mCaptureGfx->fAcquireLogic(new tLogic());
    }
    fRebuildColours();
    if (mCaptureVolume == nullptr && owner != nullptr)
    {
        tBoxEntity* box = new tBoxEntity(owner->fCombinedObjectSpaceBox(), false);
        box->fAddGameTags(tUnitLogic::cTagDummy);
        box->fAttachAndSpawn(owner);
        mCaptureVolume = box;
    }
    if (mCaptureVolume != nullptr)
    {
        Math::tVec3f centre;
        f32 radius = 0.0f;
        if (const tSphereEntity* sphere = fLogicCast<tSphereEntity>(mCaptureVolume))
        {
            centre = sphere->fSphere().mCenter;
            radius = sphere->fSphere().mRadius;
        }
        else
        {
            // A box gives its centre and, as radius, its half-diagonal in the ground plane.
            const Math::tAabbf& world = mCaptureVolume->fWorldSpaceBox();
            centre = (world.mMin + world.mMax) * 0.5f;
            const f32 hx = (world.mMax.x - world.mMin.x) * 0.5f;
            const f32 hz = (world.mMax.z - world.mMin.z) * 0.5f;
            radius = std::sqrt(hx * hx + hz * hz);
        }
        mProximity.fSetInterval(cScanInterval);
        // The sensor takes the radius squared: half sizes of 3 in x and 4 in z give a radius of 5
        // and pass 25. The circle encloses the box, so a spot just outside one of its sides can
        // still count.
        mProximity.fSetSphere(centre, radius * radius);
        mProximity.mUnitTypeFilter = UNIT_TYPE_INFANTRY;
    }
    fApplyColour();
}

void tCaptureZoneLogic::fOnPause(u32 pauseMask)
{
    fRunListInsertOrRemove(cRunListActST, pauseMask != 0);
}

void tCaptureZoneLogic::fActST(f32 dt)
{
    // Once a team has captured, the sensor is not updated either, so seconds, player lists and
    // leader stay as they were at the capture.
    if (mCapturedTeam == -1 && mCaptureVolume != nullptr && mProximity.fUpdate(dt))
    {
        fOccupy(mProximity.fInterval());
    }
}

void tCaptureZoneLogic::fOccupy(f32 step)
{
    u32 team = 0;
    for (const tRefCounterPtr<tPlayer>& player : mProximity.fEntered())
    {
        if (fTeamIndex(*player, team))
        {
            mTeamPlayers[team].push_back(player.fGetRawPtr());
        }
    }
    for (const tRefCounterPtr<tPlayer>& player : mProximity.fExited())
    {
        if (!fTeamIndex(*player, team))
        {
            continue;
        }
        std::vector<tPlayer*>& list = mTeamPlayers[team];
        // The pointers in the list are only compared and counted, never followed. Its order has no
        // meaning, so the last entry can fill the gap.
        const auto found = std::find(list.begin(), list.end(), player.fGetRawPtr());
        if (found != list.end())
        {
            *found = list.back();
            list.pop_back();
        }
    }
    // Read at every scan while the totals are kept in seconds, so a changed value also re-rates
    // the time already earned.
    const f32 captureTime = CaptureZoneDevVars::gCaptureTime.mValue;
    // Leader and progress are worked out afresh from the totals, so they hold even while the zone
    // stands empty.
    mLeadingTeam = -1;
    mProgress = 0.0f;
    f32 best = 0.0f;
    for (u32 t = 0; t < cTeamCount; ++t)
    {
        mTeamSeconds[t] += static_cast<f32>(mTeamPlayers[t].size()) * step;
        // The strict comparison leaves a tie with the lower team, and with best starting at 0 a
        // zone where no time was earned has no leader.
        if (mTeamSeconds[t] > best)
        {
            best = mTeamSeconds[t];
            mLeadingTeam = static_cast<s32>(t);
            mProgress = best / captureTime;
        }
    }
    // Progress is not clamped: three players earn 0.75 s a scan, reach 5.25 s at the seventh and
    // capture with 1.05.
    if (mProgress >= 1.0f)
    {
        mCapturedTeam = mLeadingTeam;
    }
    fApplyColour();
}

void tCaptureZoneLogic::fApplyColour()
{
    // Entry 2 serves both as the colour of team 2 and as the one shown while nobody leads.
    const s32 shown = mCapturedTeam >= 0 ? mCapturedTeam : mLeadingTeam >= 0 ? mLeadingTeam : 2;
    mColour = fColourTable()[static_cast<u32>(shown)];
    if (mCaptureGfx != nullptr)
    {
        Gfx::tRenderableEntity::fSetTintRecursive(*mCaptureGfx, mColour);
    }
    const f32 captureTime = CaptureZoneDevVars::gCaptureTime.mValue;
    for (u32 t = 0; t < cTeamCount; ++t)
    {
        for (tAnimFlagLogic* flag : mFlagLogics[t])
        {
            if (flag != nullptr)
            {
                // A flag shows its own team's share, not the leader's: at 2.0 s and 1.0 s of 5.0
                // the flags stand at 0.4 and 0.2.
                flag->mProgress = mTeamSeconds[t] / captureTime;
            }
        }
    }
}

namespace
{
s32 fScriptCapturedTeam(tCaptureZoneLogic& zone)
{
    return zone.mCapturedTeam;
}
s32 fScriptLeadingTeam(tCaptureZoneLogic& zone)
{
    return zone.mLeadingTeam;
}
f32 fScriptProgress(tCaptureZoneLogic& zone)
{
    return zone.mProgress;
}
} // namespace

void tCaptureZoneLogic::fExportScriptInterface(tScriptVm& vm)
{
    // What a level's script reads of the zone (the build site that spawned one reads it too):
    // the capturing team (-1 while open), the leading team and its share of the capture time.
    vm.fRootTable().fBind(
        "CaptureZoneLogic",
        tScriptDerivedClass<tCaptureZoneLogic, tLogic, tScriptCountedAlloc<tCaptureZoneLogic>>(vm.fVm())
            .fProp("CapturedTeam", &fScriptCapturedTeam)
            .fProp("LeadingTeam", &fScriptLeadingTeam)
            .fProp("Progress", &fScriptProgress));
    // Bound without properties of its own, so a flag's mProgress is not offered to scripts here.
    vm.fRootTable().fBind(
        "AnimFlagLogic",
        tScriptDerivedClass<tAnimFlagLogic, tLogic, tScriptCountedAlloc<tAnimFlagLogic>>(vm.fVm()));
}
} // namespace Gav
