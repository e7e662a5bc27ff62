/*
 * Plays a hero for its player in two halves. The think step, fActST, takes the hero over, holds
 * its triggers, refreshes the target list with the three goal transforms, and picks a mode. fSteer
 * then turns the transform that mode selects into stick values. They share mGoalTransforms,
 * mGoalMode and mTargets, so fSteer works from the state of the last think step and is meant to
 * follow it in each frame.
 */
#include "game/character/tHeroBot.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>

namespace Gav
{
namespace
{
// With the defaults the move stick rests while the hero is 5.5 to 8.5 from its target: the goal
// lies 7 away from the target, and up to 1.5 on either side of it counts as arrived.
Ekr::tDevVarFloat gStandOffDistance("Gameplay_PlayerBot__HeroBot_StandOffDistance", 7.0f);
Ekr::tDevVarFloat gPositionTolerance("Gameplay_PlayerBot__HeroBot_PositionTolerance", 1.5f);
// Draws the hero-to-goal line and the goal's axes through the debug geometry.
Ekr::tDevVarBool gDebugRender("Gameplay_PlayerBot_DebugRender", false);

// The player bot's log group (LOG_GROUP_PLAYER_BOT, "--log PlayerBot"), which the bot's lines go to.
constexpr Ekr::s32 cPlayerBotLog = 29;

// The direction of d, or the zero vector for a length within 0.000001 of 0.
Ekr::Math::tVec3f fDirection(const Ekr::Math::tVec3f& d)
{
    const Ekr::f32 length = d.fLength();
    // Points that coincide have no direction; the zero vector avoids the division by 0 and leaves
    // later dot products at 0.
    return std::fabs(length) <= 0.000001f ? Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f) : d * (1.0f / length);
}

// The first weapon of the hero's first station, on its first bank, once a bank of the station
// has a target.
tWeapon* fFirstWeapon(tUnitLogic& hero)
{
    // A target on any bank opens the gate, yet bank 0 is the one returned, so the weapon handed
    // back may itself have no target and the caller has to test for that.
    tWeaponStation* const station = hero.fWeaponStationCount() != 0 ? hero.fWeaponStation(0) : nullptr;
    tWeaponBank* const bank =
        station != nullptr && station->fBankCount() != 0 && station->fLastBankWithTarget() != -1
            ? station->fBankPtr(0)
            : nullptr;
    return bank != nullptr && bank->fWeaponCount() != 0 ? &bank->fWeapon(0) : nullptr;
}
} // namespace

const Ekr::tLogicClassToken tHeroBot::cClassToken{"tHeroBot"};

tHeroBot::tHeroBot()
{
    mGoalTransforms.fill(Ekr::Math::tMat3f::cIdentity);
}

tHeroBot::~tHeroBot() = default;

void tHeroBot::fSetHero(Ekr::tEntity* hero)
{
    mHero = hero;
    mHeroLogic = Ekr::fLogicCast<tUserControllableCharacterLogic>(tUnitLogic::fFromEntity(hero));
    if (hero != nullptr)
    {
        // All three slots start at the hero because the mode starts as approach: steering before
        // the first think step then finds a distance of 0 and leaves the sticks at rest. A null
        // hero leaves the old transforms in place.
        mGoalTransforms.fill(hero->fGetMatrix());
    }
}

void tHeroBot::fActST(Ekr::f32)
{
    tPlayer* const player = mPlayer.fGet();
    // The player takes the hero only while another unit is current, so an established take-over is
    // not repeated each step.
    if (mHeroLogic != nullptr && player != nullptr && player->fCurrentUnitLogic() != mHeroLogic &&
        mHeroLogic->fSelectionEnabled())
    {
        fPlayerHost().fUseUnit(*player, *mHero);
    }
    // A unit under a player's control draws no more random targeting, so its triggers stay as
    // the last draw before the take-over left them; a hero taken with them released would
    // never search for a target again. The bot holds them while a player controls the hero, as
    // a person holds the fire button.
    for (Ekr::u32 i = 0; mHeroLogic != nullptr && mHeroLogic->fControllingPlayer() >= 0 &&
                         i < mHeroLogic->fWeaponStationCount();
         ++i)
    {
        mHeroLogic->fWeaponStation(i)->fSetTriggerHeld(true);
    }
    fUpdateTargets();
    // Comes after the update because the mode depends on how many targets survived it.
    fChooseMode();
}

bool tHeroBot::fHolds(const tUnitLogic& unit) const noexcept
{
    for (Ekr::u32 i = 0; i < mTargetCount; ++i)
    {
        if (mTargets[i].mUnit == &unit)
        {
            return true;
        }
    }
    return false;
}

void tHeroBot::fAddTarget(tUnitLogic& unit)
{
    if (mTargetCount < cMaxTargets && !fHolds(unit))
    {
        mTargets[mTargetCount++] = {Ekr::tRefCounterPtr<Ekr::tEntity>(unit.fOwnerEntity()), &unit};
    }
}

void tHeroBot::fOnTeamUnitKilled(const tUnitLogic*, tUnitLogic* killer)
{
    if (killer != nullptr && killer->fUnitType() != UNIT_TYPE_TURRET)
    {
        fAddTarget(*killer);
    }
}

// Fills the gap with the last entry, so order is not kept: removing entry 1 of 5 moves entry 4
// into slot 1, and removing entry 0 makes the last entry the first target. The index must be below
// mTargetCount. Resetting the vacated slot lets go of its entity reference.
void tHeroBot::fRemoveTarget(Ekr::u32 index) noexcept
{
    --mTargetCount;
    mTargets[index] = std::move(mTargets[mTargetCount]);
    mTargets[mTargetCount] = tTarget();
}

void tHeroBot::fUpdateTargets()
{
    if (mHeroLogic == nullptr)
    {
        return;
    }
    if (tWeapon* const weapon = fFirstWeapon(*mHeroLogic))
    {
        Ekr::tLogic* const current = weapon->fCurrentTarget();
        tUnitLogic* const unit =
            current != nullptr ? tUnitLogic::fFromEntity(current->fOwnerEntity()) : nullptr;
        // A unit already listed keeps its slot, even behind entry 0. A new one replaces entry 0
        // outright, and the unit that stood there leaves the list.
        if (unit != nullptr && !fHolds(*unit))
        {
            const tTarget target{Ekr::tRefCounterPtr<Ekr::tEntity>(unit->fOwnerEntity()), unit};
            if (mTargetCount == 0)
            {
                mTargets[mTargetCount++] = target;
            }
            else
            {
                mTargets[0] = target;
            }
        }
    }
    // Walks backward because removal pulls in the last entry, which by then has already been
    // checked; a forward walk would skip it.
    for (Ekr::u32 i = mTargetCount; i-- > 0;)
    {
        const tTarget& target = mTargets[i];
        if (!target.mEntity || target.mEntity->fSceneGraph() == nullptr || !target.mUnit->fIsTargetable())
        {
            fRemoveTarget(i);
        }
    }
    Ekr::Math::tMat3f hero = mHero->fGetMatrix();
    hero.fSetTranslation(mHero->fGetPosition());
    mGoalTransforms[0] = hero;
    if (mTargetCount != 0 && mTargets[0].mEntity.fGetRawPtr() != mFirstTarget)
    {
        mFirstTarget = mTargets[0].mEntity.fGetRawPtr();
        const Ekr::Math::tVec3f at = mTargets[0].mEntity->fGetPosition();
        const Ekr::Math::tVec3f from = hero.fTranslation();
        Ekr::fLogPrint(cPlayerBotLog, "Hero bot: goes after %s at %.2f %.2f %.2f from %.2f %.2f %.2f\n",
                       mTargets[0].mEntity->fGetName(), at.x, at.y, at.z, from.x, from.y, from.z);
    }
    else if (mTargetCount == 0)
    {
        // Forgetting the name lets the same entity be logged again if it returns after the list
        // was empty.
        mFirstTarget = nullptr;
    }
    // Without a target slots 1 and 2 keep stale values, which is harmless to steering because hold
    // mode reads slot 0.
    if (mTargetCount != 0)
    {
        mGoalTransforms[1] = mTargets[0].mEntity->fGetMatrix();
        const Ekr::Math::tVec3f n = fDirection(mGoalTransforms[1].fTranslation() - hero.fTranslation());
        mGoalTransforms[2] = mGoalTransforms[1];
        // Steps back from the target toward the hero: hero at z 0 and target at z 20 give a goal
        // at z 13. With the target only 5 away the goal falls 2 behind the hero, which then backs
        // off.
        mGoalTransforms[2].fSetTranslation(mGoalTransforms[1].fTranslation() - n * gStandOffDistance.mValue);
    }
}

void tHeroBot::fSteer(Ekr::Math::tVec2f& move, Ekr::Math::tVec2f& look)
{
    move = Ekr::Math::tVec2f(0.0f, 0.0f);
    look = Ekr::Math::tVec2f(0.0f, 0.0f);
    // The mode doubles as the slot index. Holding selects slot 0, the hero itself, so the distance
    // is 0 and both sticks stay at 0.
    const Ekr::Math::tMat3f& goal = mGoalTransforms[static_cast<std::size_t>(mGoalMode)];
    const Ekr::Math::tMat3f& hero = mGoalTransforms[0];
    const Ekr::Math::tVec3f d = goal.fTranslation() - hero.fTranslation();
    const Ekr::Math::tVec3f n = fDirection(d);
    const Ekr::f32 right = n.fDot(hero.fXAxis());
    if (d.fLength() > gPositionTolerance.mValue)
    {
        // The unit direction is projected on the hero's right and forward axes, so a goal
        // diagonally ahead on level ground gives about 0.71 on each.
        move = Ekr::Math::tVec2f(right, n.fDot(hero.fZAxis()));
        mArrived = 0;
    }
    else
    {
        // Where the hero stops short of its first target, once per arrival.
        if (mArrived == 0 && mGoalMode == cGoalApproach && mTargetCount != 0)
        {
            const Ekr::Math::tVec3f at = hero.fTranslation();
            const Ekr::f32 distance = (mGoalTransforms[1].fTranslation() - at).fLength();
            Ekr::fLogPrint(cPlayerBotLog, "Hero bot: arrived at %.2f %.2f %.2f, %.2f from %s\n", at.x, at.y,
                           at.z, distance, mTargets[0].mEntity->fGetName());
        }
        mArrived = 1;
    }
    if (Ekr::tDebugDraw* const draw = gDebugRender ? Ekr::tDebugDraw::fInstance() : nullptr)
    {
        draw->fAddLine(hero.fTranslation(), goal.fTranslation(), Ekr::Math::tVec4f(1.0f, 1.0f, 0.0f, 1.0f));
        draw->fAddAxes(goal, 2.0f, 1.0f);
    }
    // Only the sign of the sideways part counts, not its size. This sits outside the tolerance
    // test, so a hero that has arrived can still turn toward its goal point.
    look.x = right > 0.0f ? -0.75f : (right < 0.0f ? 0.75f : 0.0f);
    // Once a step, where the hero stands and where the bot steers it.
    if (Ekr::fLogGroupEnabled(cPlayerBotLog))
    {
        const Ekr::Math::tVec3f at = hero.fTranslation();
        const Ekr::Math::tVec3f to = goal.fTranslation();
        Ekr::fLogPrint(cPlayerBotLog, "Hero bot: steers the hero at %.3f %.3f %.3f toward %.3f %.3f %.3f\n",
                       at.x, at.y, at.z, to.x, to.y, to.z);
    }
}

namespace
{
// Gives script the hero as a plain entity pointer, null until one is set.
Ekr::tEntity* fScriptHero(tHeroBot& bot)
{
    return bot.fHero();
}
} // namespace

void tHeroBot::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "HeroBot",
        Ekr::tScriptDerivedClass<tHeroBot, tSimpleGoalLogic, Ekr::tScriptCountedAlloc<tHeroBot>>(vm.fVm())
            .fProp("Hero", &fScriptHero));
}
} // namespace Gav
