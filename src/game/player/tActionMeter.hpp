#pragma once

// A player's action meter: kills fill it with points (at most its maximum), the action bar's
// actions spend them. Kills of new unit types and of special characters leave an icon on the
// meter and raise a multiplier that earned points may be multiplied by
// (Gameplay_ActionMenu_UseMultiplier). The player's drain pulls the points down, but never
// below the last action level they reached. The meter tells the player's in-game HUD, when
// it has one, what changed.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
class tPlayer;

class tActionMeter
{
public:
    static constexpr Ekr::u32 cUnitTypes = 15;
    static constexpr const char* cSpecialKillIcon = "Gui\\Textures\\Cursor\\specialSoldierStar_g.png";

    // The indicator icon of a unit type's first kill.
    static const char* fKillIcon(Ekr::u32 unitType) noexcept;

    // Stores them, resets and sets up the player's HUD items and the action levels.
    void fInit(tPlayer* player, Ekr::u32 maximum, Ekr::u32 points, Ekr::u32 multiplier);
    // No special kills, no marks, multiplier 1.
    void fReset();
    void fAddPoints(Ekr::u32 points);
    // Never below 0.
    void fSpend(Ekr::u32 points);
    // All points spent, then the new ones earned (the multiplier switch applies).
    void fSetPoints(Ekr::u32 points);
    void fSpendAll() { fSpend(mPoints); }
    // Points a use spent and the match's host refused come back as they were spent (no
    // multiplier), at most to the maximum.
    void fGiveBack(Ekr::u32 points);
    void fDrain(Ekr::u32 points);
    // The maximum while AAACheats_FullAction is on (development builds), else the points.
    Ekr::u32 fUsablePoints() const noexcept;
    Ekr::u32 fPoints() const noexcept { return mPoints; }
    Ekr::u32 fMaximum() const noexcept { return mMaximum; }
    Ekr::u32 fMultiplier() const noexcept { return mMultiplier; }
    Ekr::u32 fReachedLevel() const noexcept { return mReachedLevel; }
    Ekr::f32 fFill() const noexcept;
    void fMarkKill(Ekr::u32 unitType);
    void fMarkSpecialKill();
    // The action levels the drain stops at.
    void fSetThresholds(Ekr::u32 hero, Ekr::u32 vehicle, Ekr::u32 barrage) noexcept
    {
        mHeroThreshold = hero;
        mVehicleThreshold = vehicle;
        mBarrageThreshold = barrage;
    }

private:
    void fUpdateReachedLevel() noexcept;
    void fUpdateMultiplier();
    void fShowFill() const;

    tPlayer* mPlayer = nullptr;
    Ekr::u32 mPoints = 0;
    Ekr::u32 mMaximum = 0;
    Ekr::u32 mMultiplier = 1;
    Ekr::u32 mSpecialKills = 0;
    Ekr::u32 mHeroThreshold = 0;
    Ekr::u32 mVehicleThreshold = 0;
    Ekr::u32 mBarrageThreshold = 0;
    Ekr::u32 mReachedLevel = 0;
    Ekr::u32 mTypeMarks[cUnitTypes] = {};
};
} // namespace Gav
