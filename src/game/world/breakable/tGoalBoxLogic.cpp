/*
 * Runs a box that a team defends: enemy units that reach it become hits on it, and its fall is
 * reported to the level. fOnEnemyReached builds the hit and sends it through fReceiveHit;
 * fApplyDamage warns the team and shares the hit points, while fInterceptLethalDamage catches the
 * first lethal hit. The mDestroyed flag, set there and not cleared here, also decides what is
 * logged. Separately, activation opens or closes the waypoints attached as path ends, and a child
 * shape found at spawn answers whether a unit is inside.
 */
#include "game/world/breakable/tGoalBoxLogic.hpp"

#include "game/world/path/tWaypointLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/level/services/tLevelServices.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <string>

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tGoalBoxLogic::cClassToken{"tGoalBoxLogic"};

namespace
{
constexpr f32 cEnteredColour[4] = {2.0f, 0.0f, 0.0f, 1.0f};
tTintColourVar gEnteredColour("Gameplay_ToyBox_Tint_Entered", cEnteredColour);
tDevVarFloat gEnteredBlend("Gameplay_ToyBox_Tint_EnteredBlend", 0.2f);
tDevVarFloat gEnteredFlashRate("Gameplay_ToyBox_Tint_EnteredFlashRate", 0.75f);
tDevVarFloat gEnteredDuration("Gameplay_ToyBox_Tint_EnteredDuration", 3.0f);
tDevVarS32 gCantLose("AAACheats_CantLose", 0);
const tStringPtr& fZoneName()
{
    // Built on the first call and shared by later ones, so no string is created during static
    // initialisation.
    static const tStringPtr name("zone");
    return name;
}
} // namespace

tGoalBoxLogic::tGoalBoxLogic()
{
    // The entered tint must stay in slot 0, where fStartEnteredTint and fEnteredTintLeft look it
    // up.
    fTints().fResize(1);
    fTints().fSetLayer(
        0, tUnitTintLayerPtr(new tUnitTintLayer(gEnteredColour.fColour(), gEnteredBlend, gEnteredFlashRate)));
}

tGoalBoxLogic::~tGoalBoxLogic() = default;

void tGoalBoxLogic::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "GoalBoxLogic",
        tScriptDerivedClass<tGoalBoxLogic, tAnimatedBreakableLogic, tScriptCountedAlloc<tGoalBoxLogic>>(
            vm.fVm())
            .fFunc(
                "Activate", +[](tGoalBoxLogic* box) { box->fSetActive(1); })
            .fFunc(
                "Deactivate", +[](tGoalBoxLogic* box) { box->fSetActive(0); })
            .fFunc("IsActive", &tGoalBoxLogic::fIsActive));
}

void tGoalBoxLogic::fOnSpawn()
{
    tAnimatedBreakableLogic::fOnSpawn();
    fRefreshHealthUI();
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fForEachChild(
            [&](tEntity& child)
            {
                // If several children carry the name, the last one visited wins; one that is not a
                // shape leaves the box without a zone.
                if (child.fGetNameStr() == fZoneName())
                {
                    mZone = fLogicCast<tShapeEntity>(&child);
                    // The counted reference keeps the shape alive for as long as the raw mZone
                    // pointer is used.
                    mZoneRef = tRefCounterPtr<tEntity>(mZone);
                }
            });
    }
}

void tGoalBoxLogic::fOnDelete()
{
    mPathPoints.fSetCount(0);
    tAnimatedBreakableLogic::fOnDelete();
}

// Decides whether a hit raises the under-attack message. Networked games warn on every hit that
// gets here; otherwise the attacker must be aiming at this box. Banks are searched from the last
// to the first, and the first whose weapon 0 has a target settles it: if bank 2 has none and bank
// 1 aims at another unit, the answer is false even when bank 0 aims at the box.
bool tGoalBoxLogic::fWarnsTeam(const tHitRecord& hit) const
{
    if (const tLevelLogic* level = tLevelLogic::fCurrent();
        level != nullptr && level->fGameMode().fIsNetworked())
    {
        return true;
    }
    const tUnitLogic* attacker = tUnitLogic::fFromEntityLink(hit.mSource.mAttacker);
    const tWeaponStation* station = attacker != nullptr ? attacker->fWeaponStationPtr(0) : nullptr;
    if (station == nullptr)
    {
        return false;
    }
    for (u32 i = station->fBankCount(); i-- > 0;)
    {
        const tWeaponBank* bank = station->fBankPtr(i);
        if (bank != nullptr && bank->fWeaponCount() > 0 && bank->fWeapon(0).fCurrentTarget() != nullptr)
        {
            return bank->fWeapon(0).fCurrentTarget() == this;
        }
    }
    return false;
}

void tGoalBoxLogic::fApplyDamage(const tHitRecord& hit, const tDamageResult& result)
{
    // A hit that leaves the value unchanged neither warns the team nor shares hit points, but
    // still reaches the base class and refreshes the HUD.
    if (result.mBefore != result.mAfter)
    {
        if (fWarnsTeam(hit))
        {
            tLevelServices& levelHost = tLevelServices::fGet();
            tUnitServices& unitHost = tUnitServices::fGet();
            const u32 players = levelHost.fPlayerCount();
            for (u32 player = 0; player < players; ++player)
            {
                if (unitHost.fPlayerTeam(static_cast<s32>(player)) == fTeam())
                {
                    tLevelLogic::fHud().fCall(
                        static_cast<s32>(player), "tInGameRoot.fShowOnScreenMessage",
                        ON_SCREEN_MESSAGEEnumToValueString(ON_SCREEN_MESSAGE_TOY_BOX_UNDER_ATTACK).fCStr());
                }
            }
        }
        if (tLevelLogic* level = tLevelLogic::fCurrent())
        {
            level->fShareGoalBoxHitPoints(fOwnerEntity());
        }
    }
    tAnimatedBreakableLogic::fApplyDamage(hit, result);
    // Comes last so that the HUD is refreshed from what the base class has left behind.
    fRefreshHealthUI();
}

// Returns true for the first lethal hit only. The flag is set before the level is told, so another
// lethal hit raised during that call gets false and the fall is not reported twice.
bool tGoalBoxLogic::fInterceptLethalDamage(const tHitRecord&, f32)
{
    if (mDestroyed != 0)
    {
        return false;
    }
    mDestroyed = 1;
    const tEntity* owner = fOwnerEntity();
    fLogPrint(tWaveDesc::cLogGroup, "Goal box %s destroyed: the match ends\n",
              owner != nullptr ? owner->fGetName() : "");
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        level->fOnGoalBoxDestroyed(fOwnerEntity());
    }
    // The hit points stay for the end-game to take; the HUD shows the box fallen at once.
    fRefreshHealthUI();
    return true;
}

// Deals the box exactly the hit points it still has. On a fallen box mDestroyed is already set, so
// fInterceptLethalDamage declines and this damage is not held back a second time. Taking damage is
// switched on first and stays on afterwards.
void tGoalBoxLogic::fTakeRemainingDamage()
{
    fSetTakesDamage(true);
    fDealDamage(fHitPoints(), TEAM_NONE);
}

// Each check lets less through: a level unit that is not a tUnitLogic only flashes the box, and a
// unit without authority over its hit points does the same. The rest play the score sound and then
// deal their goal damage.
void tGoalBoxLogic::fOnEnemyReached(tLevelUnit& arrived)
{
    tUnitLogic* found = fLogicCast<tUnitLogic>(&arrived);
    // A destroyed unit whose body still moves on neither flashes the box nor scores.
    if (found != nullptr && found->fHitPoints() <= 0.0f)
    {
        return;
    }
    fStartEnteredTint();
    if (found == nullptr)
    {
        return;
    }
    tUnitLogic& unit = *found;
    // Copies of the unit on the other machines only flash; its authority scores.
    if (!unit.fHitPointsAuthoritative())
    {
        return;
    }
    tLevelLogic::fSound().fPostNamedEvent(cEnemyScoreSound);
    // With the cheat on, the flash and the sound have already happened; only the hit is left out.
    if (gCantLose.fValue() != 0)
    {
        return;
    }
    tHitRecord hit;
    tDamageSource source;
    source.mTeam = unit.fTeam();
    source.mAttacker.fReset(unit.fOwnerEntity());
    hit.fSetSource(source);
    hit.mAmount = unit.fGoalDamage();
    // Read before fReceiveHit, which can set mDestroyed through fInterceptLethalDamage. The hit
    // that fells the box therefore still gets its log line, with 0 hit points left.
    const bool fallenBefore = mDestroyed != 0;
    fReceiveHit(hit);
    // The hits on a box that has fallen change nothing the log would tell: the line of the hit
    // that fell it was the last.
    if (fallenBefore)
    {
        return;
    }
    const tEntity* owner = fOwnerEntity();
    // A box the hit fell has none left, though it keeps its hit points for the end-game.
    fLogPrint(tWaveDesc::cLogGroup, "Goal box %s hit by %s for %g: %g of %g hit points left\n",
              owner != nullptr ? owner->fGetName() : "", unit.fUnitId().fCStr(), hit.mAmount,
              mDestroyed != 0 ? 0.0f : fHitPoints(), fMaxHitPoints());
}

// Tells each local player's HUD about the box, by side. For a box of team 1, a local player of
// team 1 gets the tutorial event and the own-box refresh, while one of team 2 gets only the
// enemy-box refresh. Without a current level the event carries 0 percent.
void tGoalBoxLogic::fRefreshHealthUI()
{
    ++mHealthUIRefreshes;
    tLevelServices& levelHost = tLevelServices::fGet();
    tUnitServices& unitHost = tUnitServices::fGet();
    const tLevelLogic* level = tLevelLogic::fCurrent();
    const std::string team = std::to_string(fTeam());
    for (const u32 player : levelHost.fLocalPlayers())
    {
        const s32 playerTeam = unitHost.fPlayerTeam(static_cast<s32>(player));
        if (playerTeam == fTeam())
        {
            tTutorialEvent event = tTutorialEvent::fConstruct(TUTORIAL_EVENT_GOALBOXTICKETSCHANGED, -1);
            event.mExtra = level != nullptr ? level->fToyBoxHealthPercent(playerTeam) : 0.0f;
            tTutorialEvent::fFire(event);
            tLevelLogic::fHud().fCall(static_cast<s32>(player), "tInGameRoot.fRefreshToyBoxHealthUI", team);
        }
        else
        {
            tLevelLogic::fHud().fCall(static_cast<s32>(player), "tInGameRoot.fRefreshEnemyToyBoxHealthUI",
                                      team);
        }
    }
}

bool tGoalBoxLogic::fZoneContains(const Math::tVec3f& point) const
{
    if (mZone == nullptr)
    {
        return false;
    }
    // A box zone is tested by its oriented box, faces included, whatever states it is enabled
    // in: a zone that stops no shot (enabled in no state, as a trigger volume) still counts.
    const tBoxEntity* box = fLogicCast<tBoxEntity>(mZone);
    if (box == nullptr)
    {
        return mZone->fContainsPoint(point);
    }
    const Math::tObbf& obb = box->fBox();
    const Math::tVec3f offset = point - obb.mCenter;
    for (int i = 0; i < 3; ++i)
    {
        // The offset's length along one box axis, measured from the centre. With an extent of 2, a
        // value of 2 is still inside and 2.1 is outside; a single axis out of range is enough to
        // reject the point.
        const f32 along = offset.fDot(obb.mAxes[i]);
        if (along < -obb.mExtents[i] || along > obb.mExtents[i])
        {
            return false;
        }
    }
    return true;
}

// Tests the entity's position alone, so a unit whose body merely overlaps the zone does not count.
bool tGoalBoxLogic::fContainsUnit(const tLevelUnit& unit) const
{
    const tEntity* entity = unit.fOwnerEntity();
    return entity != nullptr && fZoneContains(entity->fGetPosition());
}

// Attaches a path end; entities that are not path entities are ignored. The entry starts with the
// box's current active value, and an active box leaves the waypoint as it finds it. Duplicates are
// not filtered: a point added twice takes two entries.
void tGoalBoxLogic::fAddPathPoint(tEntity* waypoint)
{
    if (fLogicCast<tPathEntity>(waypoint) == nullptr)
    {
        return;
    }
    tPathPoint point;
    point.mWaypoint.fReset(waypoint);
    point.mOpen = mActive;
    mPathPoints.fPushBack(point);
    // A path end attached to an inactive goal box closes at once.
    if (mActive == 0)
    {
        if (tWaypointLogic* logic = tWaypointLogic::fFromEntity(waypoint))
        {
            logic->fSetAccessible(0);
        }
    }
}

void tGoalBoxLogic::fSetActive(s32 active)
{
    // Setting the value the box already has touches no waypoint, so one closed by something else,
    // such as a breakable of its name, is not reopened by a repeated activation.
    if (active != mActive)
    {
        for (u32 i = 0; i < mPathPoints.fCount(); ++i)
        {
            Ekr::tEntity* end = mPathPoints[i].mWaypoint.fGetEntity();
            // An entry whose entity is gone is skipped and keeps its old open flag.
            if (end != nullptr)
            {
                mPathPoints[i].mOpen = active;
                // A path end with a waypoint closes for the units, and so does its run.
                if (tWaypointLogic* waypoint = tWaypointLogic::fFromEntity(end))
                {
                    waypoint->fSetAccessible(active);
                }
            }
        }
    }
    mActive = active;
}

// Null stands both for an index past the end and for a link whose entity no longer exists.
tEntity* tGoalBoxLogic::fPathPoint(u32 index) const noexcept
{
    return index < mPathPoints.fCount() ? mPathPoints[index].mWaypoint.fGetEntity() : nullptr;
}

// Answers from the flag stored by the box, not from the waypoint, which other code can open or
// close on its own.
bool tGoalBoxLogic::fPathPointOpen(u32 index) const noexcept
{
    return index < mPathPoints.fCount() && mPathPoints[index].mOpen != 0;
}

// Sets the value directly instead of sending a hit through fReceiveHit, and flashes the box as an
// arriving enemy would.
void tGoalBoxLogic::fTakeTeamHitPoints(f32 hitPoints)
{
    fSetHitPoints(hitPoints);
    fStartEnteredTint();
}

void tGoalBoxLogic::fStartEnteredTint()
{
    if (tUnitTintLayer* layer = fTints().fLayer(0))
    {
        layer->fStart(1.0f, gEnteredDuration);
    }
}

f32 tGoalBoxLogic::fEnteredTintLeft() const noexcept
{
    const tUnitTintLayer* layer = fTints().fLayer(0);
    // A missing layer and a timer that has run to or below zero both give 0, so callers never see
    // a negative time.
    return layer != nullptr && layer->fTimer() > 0.0f ? layer->fTimer() : 0.0f;
}
} // namespace Gav
