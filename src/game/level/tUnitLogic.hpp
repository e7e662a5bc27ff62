#pragma once

// The part of a unit that the level reads: its team, its unit type and its hit points, and how
// it is destroyed or hurt. A unit joins the current level's alive lists when it spawns and
// leaves them when it is deleted. Team and type come from the owner entity's TEAM and UNIT_TYPE
// values unless they were set before the spawn.

#include "engine/base/core/Types.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Gav
{
class tUnitLogic : public Ekr::tLogic
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::s32 cNoValue = -1;

    tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fOnDelete() override;

    // The entity's unit logic (the attached logic or an extra one), null when it has none.
    static tUnitLogic* fFromEntity(Ekr::tEntity* entity) noexcept;

    Ekr::s32 fTeam() const noexcept { return mTeam; }
    void fSetTeam(Ekr::s32 team) noexcept { mTeam = team; }
    Ekr::s32 fUnitType() const noexcept { return mUnitType; }
    void fSetUnitType(Ekr::s32 type) noexcept { mUnitType = type; }

    Ekr::f32 fHitPoints() const noexcept { return mHitPoints; }
    void fSetHitPoints(Ekr::f32 hitPoints) noexcept { mHitPoints = hitPoints; }
    // Takes the damage on behalf of the team; a unit left without hit points is destroyed.
    void fDealDamage(Ekr::f32 amount, Ekr::s32 fromTeam);
    // Deletes the owner entity (at the scene graph's next tick).
    void fDestroy();
    bool fIsDestroyed() const noexcept { return mDestroyed != 0; }
    Ekr::s32 fLastDamageTeam() const noexcept { return mLastDamageTeam; }

    // The unit is a boss shown on the boss health bars.
    bool fIsBossWithBar() const noexcept { return mBossWithBar != 0; }
    void fSetBossWithBar(bool on) noexcept { mBossWithBar = on ? 1 : 0; }

private:
    Ekr::s32 mTeam = cNoValue;
    Ekr::s32 mUnitType = cNoValue;
    Ekr::f32 mHitPoints = 100.0f;
    Ekr::s32 mLastDamageTeam = cNoValue;
    Ekr::u32 mDestroyed = 0;
    Ekr::u32 mBossWithBar = 0;
    Ekr::u32 mInAliveLists = 0;
};
} // namespace Gav
