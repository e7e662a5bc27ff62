#pragma once

// A build site: the pad a player places a turret on. This is its face for the level: the
// turret standing on it or the player building there (either makes it occupied), and the
// highlight the placement menu asks for. Purchases, menus, capture and its tinted look come with
// the full build site.

#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/level/units/tLevelBuildSite.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
class tBuildSiteLogic : public tDerivedLogic<tBuildSiteLogic, tUnitLogic>, public tLevelBuildSite
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // The logic on an entity (the level's face of it has a look-up of its own).
    using tDerivedLogic<tBuildSiteLogic, tUnitLogic>::fFromEntity;

    void fOnDelete() override;

    tLevelBuildSite* fBuildSite() noexcept override { return this; }
    bool fIsFree() const override;
    void fSetHighlighted(bool on) override { mHighlighted = on; }
    void fRefreshLook() override { ++mLookRefreshes; }
    bool fHighlighted() const noexcept { return mHighlighted; }
    Ekr::u32 fLookRefreshes() const noexcept { return mLookRefreshes; }

    // A turret settled on the site, the builder done (null: it left, the builder kept).
    void fSetTurret(Ekr::tEntity* turret);
    Ekr::tEntity* fTurret() const noexcept { return mTurret.fGetEntity(); }
    // The player building on the site, -1 for none.
    void fSetBuildingPlayer(Ekr::s32 player) noexcept { mBuildingPlayer = player; }
    Ekr::s32 fBuildingPlayer() const noexcept { return mBuildingPlayer; }

private:
    Ekr::tEntityWeakPtr mTurret;
    Ekr::s32 mBuildingPlayer = -1;
    bool mHighlighted = false;
    Ekr::u32 mLookRefreshes = 0;
};
} // namespace Gav
