#pragma once

// What the level asks of a unit: its team and unit type, its hit points, whether it is
// destroyed, and to be hurt or destroyed. The unit logic of the unit library answers it; the
// level finds it on an entity through the logic class query.

#include "engine/base/core/Types.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Gav
{
class tLevelUnit : public Ekr::tLogic
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;

    // The entity's unit (the attached logic or an extra one), null when it has none.
    static tLevelUnit* fFromEntity(Ekr::tEntity* entity) noexcept;

    virtual Ekr::s32 fTeam() const noexcept = 0;
    virtual Ekr::s32 fUnitType() const noexcept = 0;
    virtual Ekr::f32 fHitPoints() const noexcept = 0;
    virtual bool fIsDestroyed() const noexcept = 0;
    // Hurts the unit on behalf of the team.
    virtual void fDealDamage(Ekr::f32 amount, Ekr::s32 fromTeam) = 0;
    // Destroys the unit at once.
    virtual void fDestroy() = 0;
    // The unit is a boss shown on the boss health bars.
    virtual bool fIsBossWithBar() const noexcept = 0;
    virtual void fSetBossWithBar(bool on) noexcept = 0;
};
} // namespace Gav
