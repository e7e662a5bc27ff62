#pragma once

// What the level asks of a build site's platform: whether it is free (no unit built or being
// built on it) and to be highlighted for the placement menu, and what a player near it may do
// with it. The build site's unit answers it through tLevelUnit::fBuildSite.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tPlayer;

class tLevelBuildSite
{
public:
    virtual ~tLevelBuildSite() = default;

    // The entity's build site, null when its unit is none.
    static tLevelBuildSite* fFromEntity(Ekr::tEntity* entity) noexcept;

    virtual bool fIsFree() const = 0;
    virtual void fSetHighlighted(bool on) = 0;
    // Shows the highlight and ownership as they now are.
    virtual void fRefreshLook() = 0;
    // The team's players may build or upgrade on the site (a site that cannot be captured, or
    // one the team owns).
    virtual bool fCanTeamUse(Ekr::s32 /*team*/) const { return true; }
    // A player whose team may not use the site starts its capture: true when the site spawned
    // its capture zone for him.
    virtual bool fStartCapture(tPlayer& /*player*/) { return false; }
};
} // namespace Gav
