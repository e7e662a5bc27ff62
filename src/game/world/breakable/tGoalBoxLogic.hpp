#pragma once

// The goal box (script class "GoalBoxLogic", an animated breakable): the unit a level defends.
// Enemy paths end inside its zone, a box-shaped child entity named "zone" (the last such child
// wins; a child that is no shape entity leaves no zone). The level hands it the waypoints where
// those paths end; deactivating the goal box closes them, activating opens them again.
//
// An enemy that arrives flashes it red and, where this machine is the authority of the unit's
// state, plays "Play_UI_EnemyScore" and hurts it by the unit's goal damage (the row's column 53).
// The first lethal hit is handed to the level, which ends the match; the goal box keeps its hit
// points until the level deals it the rest. A hit that changed its health warns its team (online,
// or when the attacker aims its first station at it), hands its hit points to the team's other
// goal boxes, which flash, and refreshes every local player's toy-box health display.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/level/units/tLevelGoalBox.hpp"
#include "game/world/breakable/tBreakableLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tShapeEntity;
}

namespace Gav
{
class tGoalBoxLogic : public tDerivedLogic<tGoalBoxLogic, tAnimatedBreakableLogic>, public tLevelGoalBox
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // The logic on an entity (the level's face of it has a look-up of its own).
    using tDerivedLogic<tGoalBoxLogic, tAnimatedBreakableLogic>::fFromEntity;

    static constexpr const char* cEnemyScoreSound = "Play_UI_EnemyScore";

    // Its one tint layer is the "entered" flash.
    tGoalBoxLogic();
    ~tGoalBoxLogic() override;

    // "GoalBoxLogic", derived from "AnimatedBreakableLogic" (bound before it).
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // The unit's spawn, the health display, then the zone among the direct children.
    void fOnSpawn() override;
    // Drops the path ends.
    void fOnDelete() override;
    // The team warning and the sharing for a hit that changed the health, the unit's handling,
    // then the health display.
    void fApplyDamage(const tHitRecord& hit, const tDamageResult& result) override;
    // The first lethal hit goes to the level (true: not applied); later ones are applied.
    bool fInterceptLethalDamage(const tHitRecord& hit, Ekr::f32 amount) override;
    // An enemy unit arrived in the zone.
    void fOnEnemyReached(tLevelUnit& unit) override;
    bool fDestroyedOnce() const noexcept { return mDestroyed != 0; }
    void fSetGoalBoxTakesDamage(bool on) override { fSetTakesDamage(on); }
    // Takes damage again and takes a hit of its remaining hit points.
    void fTakeRemainingDamage() override;

    tLevelGoalBox* fGoalBox() noexcept override { return this; }
    bool fZoneContains(const Ekr::Math::tVec3f& point) const override;
    // The unit's position lies in the zone (faces included).
    bool fContainsUnit(const tLevelUnit& unit) const;
    void fAddPathPoint(Ekr::tEntity* waypoint) override;
    void fOnRegistered() override { fRefreshHealthUI(); }
    void fTakeTeamHitPoints(Ekr::f32 hitPoints) override;
    Ekr::f32 fGoalBoxHitPoints() const override { return fHitPoints(); }
    Ekr::f32 fGoalBoxMaxHitPoints() const override { return fMaxHitPoints(); }
    Ekr::f32 fGoalBoxHealthFraction() const override { return fHealthPercent(); }

    // 0 closes the waypoints where its paths end, 1 opens them; the same value changes none.
    void fSetActive(Ekr::s32 active);
    Ekr::s32 fIsActive() const noexcept { return mActive; }
    Ekr::tShapeEntity* fZone() const noexcept { return mZone; }
    Ekr::u32 fPathPointCount() const noexcept { return mPathPoints.fCount(); }
    Ekr::tEntity* fPathPoint(Ekr::u32 index) const noexcept;
    // Whether a path end is open to the units that walk there.
    bool fPathPointOpen(Ekr::u32 index) const noexcept;

    // The "entered" tint: on for Gameplay_ToyBox_Tint_EnteredDuration seconds from each start.
    void fStartEnteredTint();
    Ekr::f32 fEnteredTintLeft() const noexcept;
    // Every local player's toy-box health display: the team's players hear tutorial event
    // GOALBOXTICKETSCHANGED with their team's health fraction and refresh their own display,
    // the others the enemy's. Counted.
    Ekr::u32 fHealthUIRefreshes() const noexcept { return mHealthUIRefreshes; }
    void fRefreshHealthUI();

private:
    // The hit warns the team: online play, or an attacker whose first station's highest bank
    // with a target aims its first weapon at this goal box.
    bool fWarnsTeam(const tHitRecord& hit) const;

    struct tPathPoint
    {
        Ekr::tEntityWeakPtr mWaypoint;
        Ekr::s32 mOpen = 1;
    };

    Ekr::tShapeEntity* mZone = nullptr;
    Ekr::tRefCounterPtr<Ekr::tEntity> mZoneRef;
    Ekr::s32 mActive = 1;
    Ekr::tGrowableArray<tPathPoint> mPathPoints;
    Ekr::s32 mDestroyed = 0;
    Ekr::u32 mHealthUIRefreshes = 0;
};
} // namespace Gav
