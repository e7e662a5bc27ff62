#pragma once

// The goal box: the unit a level defends. Enemy paths end inside its zone, a box-shaped child
// entity named "zone" (the last such child wins; a child that is no shape entity leaves no
// zone). The level hands it the waypoints where those paths end; deactivating the goal box
// closes them, activating opens them again. A goal box of a team that was hurt hands its hit
// points to the others of the team, which flash their "entered" tint.
//
// This is the goal box's unit face for the level; arrivals, the lethal hit that ends the match,
// the team warning and the health display come with the match end.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/level/tLevelGoalBox.hpp"
#include "game/unit/tUnitLogic.hpp"

namespace Ekr
{
class tShapeEntity;
}

namespace Gav
{
class tGoalBoxLogic : public tUnitLogic, public tLevelGoalBox
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tGoalBoxLogic() noexcept = default;
    ~tGoalBoxLogic() override;

    tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    static tGoalBoxLogic* fFromEntity(Ekr::tEntity* entity) noexcept;
    // The unit's spawn, the health display, then the zone among the direct children.
    void fOnSpawn() override;
    // Drops the path ends.
    void fOnDelete() override;
    // A hit that changed the health hands the hit points to the team's other goal boxes.
    void fApplyDamage(const tHitRecord& hit, const tDamageResult& result) override;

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
    Ekr::f32 fEnteredTintLeft() const noexcept { return mEnteredTintLeft; }
    // The players' toy-box health display was refreshed (count).
    Ekr::u32 fHealthUIRefreshes() const noexcept { return mHealthUIRefreshes; }
    void fRefreshHealthUI() noexcept { ++mHealthUIRefreshes; }

private:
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
    Ekr::f32 mEnteredTintLeft = 0.0f;
    Ekr::u32 mHealthUIRefreshes = 0;
};
} // namespace Gav
