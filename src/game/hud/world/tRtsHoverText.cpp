/*
 * Feeds the hover panel's canvases from a tHoverUnit. Both fSetUnit and fForceRefresh go through
 * fRefresh, which compares the unit with mPrevious, and the usability and health with the values
 * stored by the last refresh. The hovered unit is held as a plain pointer, so the caller must
 * replace or clear it before the unit is destroyed.
 */
#include "game/hud/world/tRtsHoverText.hpp"

#include "game/hud/base/tHudServices.hpp"

namespace Gav::Gui
{
tRtsHoverText::tRtsHoverText(Ekr::tUser* user, Ekr::tLogic* player, const Ekr::tScriptObject& playerInstance)
    : Ekr::Gui::tWorldSpaceControl(Ekr::tStringPtr("CanvasCreateControl")), mPlayer(player)
{
    const tHudServices& hud = tHudServices::fGet();
    if (Ekr::Gui::tCanvasFrame* const layer = hud.fHudLayer(tHudServices::cInGameLayer))
    {
        fCreateControl(hud.fHudScript(cHudScriptSlot), user, *layer);
    }
    fSetScreenOffset(Ekr::Math::tVec2f(0.0f, 15.0f));
    fCallOnEach("SetPlayer", playerInstance);
}

void tRtsHoverText::fSetUnit(const tHoverUnit* unit)
{
    mHovered = unit;
    fRefresh();
    // Must follow the refresh, which knows a new unit by the two pointers differing.
    mPrevious = mHovered;
}

void tRtsHoverText::fForceRefresh()
{
    // Null differs from any hovered unit, so the text and upgrades are sent again even for the
    // same one. The health is still sent only when it has changed.
    mPrevious = nullptr;
    fRefresh();
    mPrevious = mHovered;
}

void tRtsHoverText::fRefresh()
{
    if (mHovered == nullptr)
    {
        fCallOnEach("SetVisibility", 0);
        // The stored health stays as it was, so a unit that comes next with the same health gets
        // no "SetHealth".
        return;
    }
    fCallOnEach("SetVisibility", 1);
    fMoveTo(mHovered->fHoverPosition());
    const bool usable = mHovered->fIsUsableNow();
    const Ekr::f32 health = mHovered->fHoverHealth();
    for (const tEntry& entry : mEntries)
    {
        Ekr::tScriptObjectPtr& canvas = *entry.mControl;
        if (mHovered != mPrevious || (usable ? 1u : 0u) != mLastUsable)
        {
            canvas.fCallMethod("SetHoverText", mHovered->fHoverText(), usable ? 1 : 0,
                               mHovered->fHoverNumber());
            // Both removals are sent whatever the unit is, since a unit that is neither turret nor
            // generator gets no further upgrade call.
            canvas.fCallMethod("RemoveCurrentUpgrades");
            canvas.fCallMethod("RemoveCurrentGeneratorUpgrades");
            Ekr::s32 upgrades[3] = {};
            std::vector<tHoverUnit::tGeneratorList> lists;
            if (mHovered->fTurretUpgrades(upgrades))
            {
                // Passed from index 2 down to 0, the reverse of the array's order.
                canvas.fCallMethod("SetCurrentUpgrades", upgrades[2], upgrades[1], upgrades[0]);
            }
            else if (mHovered->fGeneratorLists(lists))
            {
                // The first waves of the lists the panel's player owns (those without an owner
                // once the player has gone); five icons at most, all of them counted.
                const Ekr::tLogic* const player = mPlayer.fGet();
                std::string icons[5];
                std::string unitTypeIcon;
                Ekr::s32 count = 0;
                for (const tHoverUnit::tGeneratorList& list : lists)
                {
                    if (list.mOwner != player || !list.mHasWave)
                    {
                        continue;
                    }
                    if (count == 0)
                    {
                        unitTypeIcon = list.mUnitTypeIconPath;
                    }
                    if (count < 5)
                    {
                        // Seven matching lists send the first five paths with a count of 7; two
                        // leave the last three paths empty with a count of 2.
                        icons[count] = list.mIconPath;
                    }
                    ++count;
                }
                canvas.fCallMethod("SetCurrentGeneratorUpgrades", count, unitTypeIcon, icons[0], icons[1],
                                   icons[2], icons[3], icons[4]);
            }
        }
        // mLastHealth starts at -1, so the first health of 0 or more is sent.
        if (health != mLastHealth)
        {
            canvas.fCallMethod("SetHealth", health);
        }
    }
    // Stored after the loop, since storing inside it would let the first canvas use up the change
    // and leave the others without it.
    mLastHealth = health;
    mLastUsable = usable ? 1u : 0u;
}
} // namespace Gav::Gui
