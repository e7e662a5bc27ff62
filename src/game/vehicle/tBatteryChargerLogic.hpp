#pragma once

// A charging pad placed in a level (script class "BatteryChargerLogic"). A vehicle that stands
// in the pad's trigger and is not driven recharges; the pad shows it with a red light (charging),
// a green light (full) and a battery bar. A pad tagged selectable also sells vehicles: players on
// foot of its team near it are offered its purchase menu, a buyer pays for one vehicle of the
// hero configuration, the pad's dispensing animation runs again and at its "spawn_vehicle" key
// frame the vehicle comes at the pad's "spawnPt", where the buyer's hero has waited since.

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "game/hud/tRadialMenu.hpp"
#include "game/level/units/tDerivedLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/world/breakable/tBreakableLogic.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;
class tShapeEntity;
} // namespace Ekr

namespace Gav
{
class tVehicleLogic;

namespace BatteryChargerDevVars
{
extern Ekr::tDevVarFloat gLightsActive;
extern Ekr::tDevVarFloat gLightsDormant;
extern Ekr::tDevVarFloat gBarDelta;
extern Ekr::tDevVarFloat gPurchaseMenuDist;
} // namespace BatteryChargerDevVars

class tBatteryChargerLogic : public tDerivedLogic<tBatteryChargerLogic, tAnimatedBreakableLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::u32 GAME_EVENT_ANIMATION = 1;
    static constexpr Ekr::u32 GAME_EVENT_REAPPLY_ONESHOT_MOTION_STATE = 38;
    static constexpr Ekr::u32 GAME_EVENT_PURCHASE_VEHICLE_START = 47;
    static constexpr Ekr::s32 TUTORIAL_EVENT_BEGIN_CHARGING = 33;
    static constexpr Ekr::u32 cTagSellsVehicles = 1u << 1;
    static constexpr Ekr::f32 cFullBattery = 0.98f;

    tBatteryChargerLogic();
    ~tBatteryChargerLogic() override;

    // The trigger (the last shape child), the spawn point ("spawnPt", else the pad), the
    // proximity on the trigger refreshed every 0.5 s, then the animated breakable's spawn; a pad
    // that sells vehicles becomes selectable.
    void fOnSpawn() override;
    void fOnDelete() override;
    // Resumed: in MoveST, AnimateMT and CoRenderMT; paused: out of them.
    void fOnPause(Ekr::u32 pauseMask) override;
    // "spawn_vehicle" key frames spawn the purchased vehicle.
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
    // "greenLight", "redLight" (the lit or dormant value) and "batteryBar" (half the bar), in all
    // four components.
    void fQueryInstanceVector(Ekr::Math::tVector4<Ekr::f32>& out, const Ekr::tStringPtr& name,
                              Ekr::u32 index) override;
    // At a proximity refresh, the vehicle in the trigger: the current one while it stays, else
    // the first found.
    void fCoRenderMT(Ekr::f32 frameTime) override;
    // The charging step, the bar, and on a selling pad the purchase menu.
    void fMoveST(Ekr::f32 frameTime) override;

    // Of the vehicles found inside the trigger, the current pad vehicle when it is among them,
    // else the first; null for none.
    tVehicleLogic* fChoosePadVehicle(const std::vector<Ekr::tEntity*>& inside) const;
    // The previous vehicle hides its driver's out-of-bounds warning; a vehicle on a pad that
    // does not sell vehicles shows it.
    void fSetPadUnit(tUnitLogic* unit);
    // Charging (not driven, on a pad that does not sell) and the bar's step towards the battery.
    void fChargeStep(Ekr::f32 dt);
    // The bar's value moved towards the target by at most Gameplay_BatteryCharger_BarDelta per
    // second.
    static Ekr::f32 fBarStep(Ekr::f32 value, Ekr::f32 target, Ekr::f32 dt);
    // The players of the pad's team on foot within Gameplay_BatteryCharger_PurchaseMenuDist on
    // the horizontal plane are offered the menu (their purchase target is this pad); those who
    // left lose it while it is still this pad. Also ends a purchase whose vehicle is gone.
    void fPurchaseMenuStep();
    // Refused while a purchase is pending or when the player cannot pay; else the player pays,
    // the dispensing animation runs again and the player's hero waits parked at the spawn point.
    bool fPurchaseVehicle(tPlayer* player, Ekr::s32 index);
    // Vehicle `mPendingPurchase` of the buyer's hero configuration, of the buyer's team and
    // owned by the buyer, at the spawn point.
    void fSpawnPurchasedVehicle();
    // The pad's answer when a player's cursor asks for its unit menu: the player's purchase panel
    // opens for this pad, and no menu comes back.
    void fCreateRadialMenu(Gui::tRadialMenuPtr& out, tPlayer& player);

    tUnitLogic* fPadUnit() const noexcept { return mPadUnit; }
    tVehicleLogic* fPadVehicle() const noexcept { return mPadVehicle; }
    Ekr::f32 fBarValue() const noexcept { return mBarValue; }
    Ekr::f32 fBarTarget() const noexcept { return mBarTarget; }
    Ekr::s32 fPendingPurchase() const noexcept { return mPendingPurchase; }
    bool fSellsVehicles() const noexcept { return mSellsVehicles; }
    const std::vector<tPlayer*>& fOfferedPlayers() const noexcept { return mOfferedPlayers; }
    Ekr::tEntity* fSpawnPoint() const noexcept { return mSpawnPoint.fGetRawPtr(); }
    Ekr::tEntity* fPurchasedVehicle() const noexcept { return mPurchasedVehicle.fGetRawPtr(); }
    Ekr::tShapeEntity* fTrigger() const noexcept { return mTrigger; }

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    Ekr::tShapeEntity* mTrigger = nullptr;
    Ekr::tRefCounterPtr<Ekr::tProximity> mProximity;
    tUnitLogic* mPadUnit = nullptr;
    Ekr::tRefCounterPtr<Ekr::tEntity> mPadEntity;
    tVehicleLogic* mPadVehicle = nullptr;
    Ekr::f32 mBarTarget = 0.0f;
    Ekr::f32 mBarValue = 0.5f;
    Ekr::tRefCounterPtr<Ekr::tEntity> mPurchasedVehicle;
    Ekr::s32 mPendingPurchase = -1;
    tPlayerPtr mPurchaser;
    bool mSellsVehicles = false;
    std::vector<tPlayer*> mOfferedPlayers;
    Ekr::tRefCounterPtr<Ekr::tEntity> mSpawnPoint;
};
} // namespace Gav
