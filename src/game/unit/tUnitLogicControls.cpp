// The controls above a unit: its enemy health bar and its strategy camera icon marker; a boss's
// place on the level's boss bar.

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

// Keeps the raw value and clamps only what the bar is given: 1.4 is stored as 1.4 but drawn as
// 1.0. The value is stored even while no bar exists.
void tUnitLogic::fSetHealthBarPercent(f32 percent)
{
    mHealthBarPercent = percent;
    if (mHealthBar)
    {
        mHealthBar->fSetPercent(std::clamp(percent, 0.0f, 1.0f));
    }
}

void tUnitLogic::fAddHealthBar()
{
    tUnitServices& host = tUnitServices::fGet();
    const tEntity* owner = fOwnerEntity();
    const tLevelLogic* level = tLevelLogic::fCurrent();
    // No bar is made for a unit without a team or without hit points, in the front end, or for an
    // owner marked as a boss. A missing level or owner merely skips its own test.
    if (fTeam() == TEAM_NONE || fMaxHitPoints() <= 0.0f ||
        (level != nullptr && level->fGameMode().fIsFrontEnd()) ||
        (owner != nullptr && owner->fQueryEnumValueInherited(static_cast<s32>(cEnumSpecialLevelObject), -1) ==
                                 SPECIAL_LEVEL_OBJECT_BOSS))
    {
        return;
    }
    const tRefCounterPtr<tUnitHealthBar> bar = host.fCreateHealthBar(*this);
    if (!bar)
    {
        return;
    }
    // The member is set only once the host has returned a bar, so a refusal leaves the previous
    // one in place.
    mHealthBar = bar;
    // A row without the column gives no size.
    const Math::tVec2f size = fRowPair(cColumnHealthBarSize);
    mHealthBar->fSetSize(size.x, size.y);
    mHealthBar->fSetOffset(mHealthBarOffset);
}

void tUnitLogic::fSetBossWithBar(bool on) noexcept
{
    mBossWithBar = on ? 1 : 0;
}

// The colour goes to the unit's own bar if it has one and, separately, to the boss bar whenever a
// level is current.
void tUnitLogic::fSetHealthBarColor(const Math::tVec4f& colour)
{
    if (mHealthBar)
    {
        mHealthBar->fSetColour(colour);
    }
    tUnitServices& host = tUnitServices::fGet();
    if (tLevelLogic::fCurrent() != nullptr)
    {
        host.fBossHealthColour(colour);
    }
}

void tUnitLogic::fAddIconMarker(s32 scriptIndex)
{
    tUnitServices& host = tUnitServices::fGet();
    if (host.fMakesIconMarkers())
    {
        mIconMarker = host.fCreateIconMarker(*this, scriptIndex);
    }
}

// Acts on the icon marker's health bar; the bar held in mHealthBar is not touched.
void tUnitLogic::fSetHealthBarVisible(s32 visible)
{
    if (mIconMarker)
    {
        mIconMarker->fSetHealthBarVisible(visible);
    }
}

void tUnitLogic::fUpdateMarkerHealth()
{
    if (mIconMarker)
    {
        const f32 max = fMaxHitPoints();
        // The zero test avoids a division by zero: 30 of 120 hit points gives 0.25, and a maximum
        // of 0 gives 0.
        mIconMarker->fSetHealth(max != 0.0f ? mHitPoints / max : 0.0f);
    }
}

void tUnitLogic::fSetMarkerIcon(const tFilePathPtr& path)
{
    if (mIconMarker)
    {
        mIconMarker->fSetIcon(path);
    }
}

void tUnitLogic::fSetMarkerIconBg(const tFilePathPtr& path)
{
    if (mIconMarker)
    {
        mIconMarker->fSetIconBackground(path);
    }
}

void tUnitLogic::fEnableMarkerForUser(s32 player)
{
    if (mIconMarker)
    {
        mIconMarker->fEnableForPlayer(player);
    }
}
} // namespace Gav
