/*
 * Runs a pad that recharges a parked vehicle or sells new ones. The render step picks the vehicle
 * in the trigger at each proximity refresh, and the move step then charges it, moves the bar and
 * offers the purchase menu. A purchase spans several calls: fPurchaseVehicle takes the payment and
 * stores the index, an animation key frame leads to fSpawnPurchasedVehicle, and fPurchaseMenuStep
 * frees the pad once that vehicle is gone. The pending index and the buyer link these steps.
 */
#include "game/vehicle/tBatteryChargerLogic.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/vehicle/tBatteryChargerServices.hpp"
#include "game/vehicle/tVehicleLogic.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;

namespace BatteryChargerDevVars
{
Ekr::tDevVarFloat gLightsActive("Gameplay_BatteryCharger_LightsActive", 2.0f);
Ekr::tDevVarFloat gLightsDormant("Gameplay_BatteryCharger_LightsDormant", 0.1f);
// Bar units per second: at 0.5 the bar needs two seconds to go from 0 to 1.
Ekr::tDevVarFloat gBarDelta("Gameplay_BatteryCharger_BarDelta", 0.5f);
Ekr::tDevVarFloat gPurchaseMenuDist("Gameplay_BatteryCharger_PurchaseMenuDist", 20.0f);
// Registered for the option files; the charge rate is the vehicle's and the text is the HUD's.
Ekr::tDevVarFloat gRefillRate("Gameplay_BatteryCharger_RefillRate", 0.5f);
Ekr::tDevVarFloat gTextHeight("Gameplay_BatteryCharger_TextHeight", 5.0f);
} // namespace BatteryChargerDevVars

const Ekr::tLogicClassToken tBatteryChargerLogic::cClassToken{"tBatteryChargerLogic"};

namespace
{
// Spawn and pause both use this array, so the lists entered are the ones left. The count of 3
// passed with it has to match its length.
constexpr u32 cRunLists[] = {Ekr::cRunListMoveST, Ekr::cRunListAnimateMT, Ekr::cRunListCoRenderMT};
constexpr s32 cUnitTypeInfantry = 3;
} // namespace

tBatteryChargerLogic::tBatteryChargerLogic() : mProximity(new Ekr::tProximity()) {}

tBatteryChargerLogic::~tBatteryChargerLogic() = default;

void tBatteryChargerLogic::fOnSpawn()
{
    fRunListsInsertOrRemove(cRunLists, 3, false);
    Ekr::tEntity* self = fOwnerEntity();
    static const Ekr::tStringPtr cSpawnPt("spawnPt");
    if (self != nullptr)
    {
        for (u32 i = 0; i < self->fChildCount(); ++i)
        {
            Ekr::tEntity* child = self->fChild(i);
            if (child == nullptr)
            {
                continue;
            }
            if (Ekr::tShapeEntity* shape = dynamic_cast<Ekr::tShapeEntity*>(child))
            {
                // There is no break, so a later shape child replaces an earlier one. A child can
                // be both trigger and spawn point, as the two tests are independent.
                mTrigger = shape;
            }
            if (child->fGetNameStr() == cSpawnPt)
            {
                mSpawnPoint = child;
            }
        }
        if (!mSpawnPoint)
        {
            mSpawnPoint = self;
        }
        if (mTrigger != nullptr)
        {
            mProximity->fSetRefreshFrequency(0.5f);
            // Only vehicles (LOGIC_TYPE_VEHICLE) are found.
            mProximity->fFilter().fAddProperty(tUnitLogic::cEnumLogicType, 2);
            mProximity->fClearShapes();
            // The shape is registered through the pad's world-to-object matrix, and fCoRenderMT
            // passes the pad as the entity to update from. Without a trigger the proximity gets no
            // shape and is never updated, so no vehicle is detected.
            mTrigger->fAddProximityShape(*mProximity, self->fWorldToObject());
        }
    }
    tAnimatedBreakableLogic::fOnSpawn();
    mSellsVehicles = self != nullptr && self->fHasAnyGameTag(cTagSellsVehicles);
    if (mSellsVehicles)
    {
        fSetSelectable(true);
    }
}

void tBatteryChargerLogic::fOnDelete()
{
    // The two raw pointers refer to the logic of the entity that mPadEntity holds, so they are
    // cleared together with it.
    mPadUnit = nullptr;
    mPadVehicle = nullptr;
    mPadEntity.fRelease();
    mProximity->fClear();
    mPurchasedVehicle.fRelease();
    mPurchaser.fRelease();
    mSpawnPoint.fRelease();
    mOfferedPlayers.clear();
    tAnimatedBreakableLogic::fOnDelete();
}

void tBatteryChargerLogic::fOnPause(u32 pauseMask)
{
    fRunListsInsertOrRemove(cRunLists, 3, pauseMask != 0);
    tAnimatedBreakableLogic::fOnPause(pauseMask);
}

bool tBatteryChargerLogic::fHandleLogicEvent(const Ekr::tLogicEvent& event)
{
    static const Ekr::tStringPtr cSpawnVehicle("spawn_vehicle");
    const Ekr::tKeyFrameEventContext* key =
        event.mId == GAME_EVENT_ANIMATION ? event.fContextAs<Ekr::tKeyFrameEventContext>() : nullptr;
    // The context is read as a key frame only for animation events, since its type depends on the
    // event id.
    if (key != nullptr && key->mValue.mTag == cSpawnVehicle)
    {
        fSpawnPurchasedVehicle();
        return true;
    }
    return tUnitLogic::fHandleLogicEvent(event);
}

void tBatteryChargerLogic::fQueryInstanceVector(Ekr::Math::tVector4<f32>& out, const Ekr::tStringPtr& name,
                                                u32 index)
{
    static const Ekr::tStringPtr cGreen("greenLight");
    static const Ekr::tStringPtr cRed("redLight");
    static const Ekr::tStringPtr cBar("batteryBar");
    const f32 active = BatteryChargerDevVars::gLightsActive.mValue;
    const f32 dormant = BatteryChargerDevVars::gLightsDormant.mValue;
    f32 value = 0.0f;
    if (name == cGreen)
    {
        // Full starts at cFullBattery, not at 1. A level of 0.99 lights green; 0.97 lights red,
        // but only while the vehicle has a charge timer. On an empty pad both lights are dormant.
        value = mPadVehicle != nullptr && mPadVehicle->fPowerLevel() >= cFullBattery ? active : dormant;
    }
    else if (name == cRed)
    {
        const bool charging = mPadVehicle != nullptr && mPadVehicle->fPowerLevel() < cFullBattery &&
                              mPadVehicle->fHasChargeTimer();
        value = charging ? active : dormant;
    }
    else if (name == cBar)
    {
        value = mBarValue * 0.5f;
    }
    else
    {
        tUnitLogic::fQueryInstanceVector(out, name, index);
        return;
    }
    out = Ekr::Math::tVector4<f32>(value, value, value, value);
}

tVehicleLogic* tBatteryChargerLogic::fChoosePadVehicle(const std::vector<Ekr::tEntity*>& inside) const
{
    tVehicleLogic* chosen = nullptr;
    for (Ekr::tEntity* entity : inside)
    {
        tVehicleLogic* vehicle = tVehicleLogic::fFromEntity(entity);
        // The first vehicle fills the empty choice, and after that only the current pad vehicle
        // can replace it. With A and B inside and B current, A is taken first and then B, so a
        // newcomer does not push out the vehicle being charged.
        if (vehicle != nullptr && (chosen == nullptr || vehicle == mPadVehicle))
        {
            chosen = vehicle;
        }
    }
    return chosen;
}

void tBatteryChargerLogic::fCoRenderMT(f32 frameTime)
{
    Ekr::tEntity* self = fOwnerEntity();
    if (mTrigger != nullptr && self != nullptr && mProximity->fUpdate(frameTime, self, nullptr))
    {
        std::vector<Ekr::tEntity*> inside;
        mProximity->fTestEachEntity(
            [&](Ekr::tEntity* entity)
            {
                // A proximity hit is not enough: the entity's own position must lie inside the
                // trigger, so a vehicle that merely overlaps its edge does not count.
                if (tVehicleLogic::fFromEntity(entity) != nullptr && mTrigger->fContainsPoint(entity->fGetPosition()))
                {
                    inside.push_back(entity);
                }
                return true;
            });
        // Called for an empty list too, which is how a vehicle that drove off is cleared from the
        // pad.
        fSetPadUnit(fChoosePadVehicle(inside));
    }
    tUnitLogic::fCoRenderMT(frameTime);
}

void tBatteryChargerLogic::fSetPadUnit(tUnitLogic* unit)
{
    // The same unit comes back at refresh after refresh while it stays parked. Returning here
    // keeps its warning from being switched off and on each time.
    if (unit == mPadUnit)
    {
        return;
    }
    // The old vehicle's warning has to be hidden before mPadVehicle is overwritten below, as
    // nothing else here remembers that vehicle.
    if (mPadVehicle != nullptr)
    {
        mPadVehicle->fShowOutOfBoundsWarning(false);
    }
    mPadUnit = unit;
    mPadEntity = unit != nullptr ? unit->fOwnerEntity() : nullptr;
    mPadVehicle = unit != nullptr ? Ekr::fLogicCast<tVehicleLogic>(unit) : nullptr;
    if (mPadVehicle != nullptr && !mSellsVehicles)
    {
        mPadVehicle->fShowOutOfBoundsWarning(true);
    }
}

f32 tBatteryChargerLogic::fBarStep(f32 value, f32 target, f32 dt)
{
    const f32 gap = target - value;
    // The step is capped at the remaining gap, so the bar lands on the target and does not swing
    // around it. At 0.5 per second and a dt of 0.1 the limit is 0.05: from 0.5 towards 1 the bar
    // reaches 0.55, but from 0.98 it moves only 0.02.
    const f32 step = std::min(std::fabs(gap), BatteryChargerDevVars::gBarDelta.mValue * dt);
    return gap > 0.0f ? value + step : gap < 0.0f ? value - step : value;
}

void tBatteryChargerLogic::fChargeStep(f32 dt)
{
    // Checked on every move step, so a destroyed or removed unit leaves the pad without waiting
    // for the next proximity refresh. The negated comparison also counts a NaN as no hit points.
    const bool padGone = mPadUnit != nullptr && (!(mPadUnit->fHitPoints() > 0.0f) || mPadUnit->fSceneGraph() == nullptr);
    if (padGone)
    {
        fSetPadUnit(nullptr);
        mBarTarget = 0.0f;
    }
    else if (mPadVehicle != nullptr && mPadVehicle->fControllingPlayer() < 0 && !mSellsVehicles)
    {
        // The tutorial event goes out only on a step where fTryStartCharging returns true, while
        // the bar target follows the power level on every step.
        if (mPadVehicle->fTryStartCharging())
        {
            tTutorialEvent event = tTutorialEvent::fConstruct(TUTORIAL_EVENT_BEGIN_CHARGING, -1);
            event.fSetEntity(fOwnerEntity());
            event.mCurrentUnitId = mPadVehicle->fUnitId();
            event.mEventUnitType = mPadVehicle->fUnitType();
            tTutorialEvent::fFire(event);
        }
        mBarTarget = mPadVehicle->fPowerLevel();
    }
    else
    {
        // An empty pad, a driven vehicle and a selling pad all end here, so the bar sinks to zero
        // gradually instead of jumping.
        mBarTarget = 0.0f;
    }
    mBarValue = fBarStep(mBarValue, mBarTarget, dt);
}

void tBatteryChargerLogic::fMoveST(f32 frameTime)
{
    mProximity->fPrune();
    fChargeStep(frameTime);
    if (mSellsVehicles)
    {
        fPurchaseMenuStep();
    }
    tAnimatedBreakableLogic::fMoveST(frameTime);
}

void tBatteryChargerLogic::fPurchaseMenuStep()
{
    tBatteryChargerServices& services = tBatteryChargerServices::fGet();
    const Ekr::tLogic* bought = mPurchasedVehicle ? mPurchasedVehicle->fLogic() : nullptr;
    // The pad's reference keeps the entity pointer usable after the vehicle has left the world, so
    // its end is recognised by a missing logic or scene graph.
    if (mPurchasedVehicle && (bought == nullptr || bought->fSceneGraph() == nullptr))
    {
        // Back at -1, the index lets fPurchaseVehicle accept a buyer again; until then the pad
        // refuses everyone.
        mPendingPurchase = -1;
        mPurchasedVehicle.fRelease();
        tUserControllableCharacterLogic* hero =
            mPurchaser ? tUserControllableCharacterLogic::fFromEntity(mPurchaser->fHeroUnit()) : nullptr;
        if (hero != nullptr)
        {
            hero->fDestroy(true);
            hero->fShowWaitTimer(false);
        }
    }
    Ekr::tEntity* self = fOwnerEntity();
    std::vector<tPlayer*> offered;
    if (self != nullptr)
    {
        const f32 reach = BatteryChargerDevVars::gPurchaseMenuDist.mValue;
        const Ekr::Math::tVec3f pad = self->fGetPosition();
        for (tPlayer* player : services.fPlayers())
        {
            const tUnitLogic* unit =
                player != nullptr ? fLogicCast<tUnitLogic>(player->fCurrentUnitLogic()) : nullptr;
            if (unit == nullptr || player->fTeam() != fTeam() || unit->fUnitType() != cUnitTypeInfantry ||
                unit->fOwnerEntity() == nullptr)
            {
                continue;
            }
            const Ekr::Math::tVec3f at = unit->fOwnerEntity()->fGetPosition();
            const f32 dx = at.x - pad.x;
            const f32 dz = at.z - pad.z;
            // Squared distances avoid a square root, and height is ignored. With a reach of 20,
            // offsets of 12 and 15 give 369, below 400, so the player is offered the menu; at
            // exactly 20 he is not.
            if (dx * dx + dz * dz < reach * reach)
            {
                offered.push_back(player);
            }
        }
    }
    for (tPlayer* player : mOfferedPlayers)
    {
        // The target is cleared only while it is still this pad. A player who walked over to
        // another selling pad may already have that one as target, and clearing it would take away
        // the wrong menu.
        if (std::find(offered.begin(), offered.end(), player) == offered.end() &&
            services.fPurchaseTarget(*player) == self)
        {
            services.fSetPurchaseTarget(*player, nullptr);
        }
    }
    for (tPlayer* player : offered)
    {
        services.fSetPurchaseTarget(*player, self);
    }
    mOfferedPlayers = std::move(offered);
}

bool tBatteryChargerLogic::fPurchaseVehicle(tPlayer* player, s32 index)
{
    // A pending purchase is refused before the payment is attempted, so a second buyer is not
    // charged.
    if (player == nullptr || mPendingPurchase != -1)
    {
        return false;
    }
    const s32 cost = tBatteryChargerServices::fGet().fVehicleCost(*player, index);
    if (!player->fAttemptPurchase(cost, false))
    {
        return false;
    }
    player->fStats().fIncStat(Ekr::tStringPtr("SESSION_STATS_VEHICLES_PURCHASED"), 1.0f);
    // Index and buyer are stored before the animation is restarted, because fSpawnPurchasedVehicle
    // needs both when the key frame arrives.
    mPendingPurchase = index;
    mPurchaser = player;
    if (Ekr::tEntity* self = fOwnerEntity())
    {
        self->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_REAPPLY_ONESHOT_MOTION_STATE));
    }
    Ekr::tEntity* heroEntity = player->fHeroUnit();
    // A buyer who controls some other unit, or none, is first put into the hero, which then starts
    // its wait at the spawn point.
    if (heroEntity != nullptr && (player->fCurrentUnitLogic() == nullptr ||
                                  player->fCurrentUnitLogic()->fOwnerEntity() != heroEntity))
    {
        player->fLockInUnitDirect(heroEntity);
        player->fApplyPendingLock();
    }
    if (tUserControllableCharacterLogic* hero = tUserControllableCharacterLogic::fFromEntity(heroEntity))
    {
        hero->fPurchaseVehicleStart(mSpawnPoint.fGetRawPtr());
    }
    return true;
}

void tBatteryChargerLogic::fSpawnPurchasedVehicle()
{
    // The animation's key frame can arrive with no purchase pending, and then nothing is spawned.
    if (mPendingPurchase < 0 || !mPurchaser)
    {
        return;
    }
    Ekr::tEntity* vehicle = tBatteryChargerServices::fGet().fSpawnHeroVehicle(*mPurchaser, mPendingPurchase);
    if (vehicle == nullptr)
    {
        return;
    }
    if (tUnitLogic* unit = tUnitLogic::fFromEntity(vehicle))
    {
        unit->fSetTeam(mPurchaser->fTeam());
        // Bought: the vehicle is not replaced when it is destroyed.
        unit->fSetPurchased(true);
    }
    // Keeping this reference is what lets fPurchaseMenuStep notice later that the vehicle is gone
    // and reopen the pad.
    mPurchasedVehicle = vehicle;
    if (mSpawnPoint)
    {
        // The whole matrix is applied, so the vehicle takes the spawn point's orientation as well
        // as its position.
        vehicle->fMoveToXForm(mSpawnPoint->fGetMatrix());
    }
}

void tBatteryChargerLogic::fCreateRadialMenu(Gui::tRadialMenuPtr& out, tPlayer& player)
{
    player.fOpenPurchaseMenu(fOwnerEntity());
    // The caller's pointer is reset, so a menu it held before the call is not mistaken for this
    // pad's answer.
    out = Gui::tRadialMenuPtr();
}

void tBatteryChargerLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // Scripts reach the purchase through this name and its player and index arguments, so changing
    // the signature of fPurchaseVehicle changes what scripts must pass.
    vm.fRootTable().fBind(
        "BatteryChargerLogic",
        Ekr::tScriptDerivedClass<tBatteryChargerLogic, tAnimatedBreakableLogic,
                                 Ekr::tScriptCountedAlloc<tBatteryChargerLogic>>(vm.fVm())
            .fFunc("PurchaseVehicle", &tBatteryChargerLogic::fPurchaseVehicle));
}
} // namespace Gav
