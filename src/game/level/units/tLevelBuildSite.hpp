#pragma once

// What the level asks of a build site's platform: whether it is free (no unit built or being
// built on it) and to be highlighted for the placement menu. The build site's unit answers it
// through tLevelUnit::fBuildSite.

namespace Ekr
{
class tEntity;
}

namespace Gav
{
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
};
} // namespace Gav
