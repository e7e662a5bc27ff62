#pragma once

// The hover panel of the unit under a player's RTS cursor: its name, whether it can be used,
// its number, its health and, for a turret or a wave generator, its upgrades or the first waves
// of the player's wave lists. A full refresh runs when the unit or its use-availability
// changes; otherwise only a changed health is sent.

#include "game/hud/world/tWorldSpaceControl.hpp"

#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <string>
#include <vector>

namespace Gav::Gui
{
// What the panel asks of a hovered unit; the unit classes answer (the defaults are a plain
// unit's).
class tHoverUnit
{
public:
    virtual ~tHoverUnit() = default;
    virtual Ekr::Math::tVec3f fHoverPosition() const = 0;
    virtual Ekr::tLocalizedString fHoverName() const = 0;
    virtual Ekr::f32 fHoverHealth() const = 0;
    // 1 for most units, 0 for a generator.
    virtual Ekr::s32 fHoverNumber() const { return 1; }
    // Whether the unit can be used now: turrets and generators always, characters and vehicles
    // when they can be taken over.
    virtual bool fUsableNow() const { return false; }
    // A turret's three upgrade values (indices 0 to 2); false for another unit.
    virtual bool fTurretUpgrades(Ekr::s32 (&values)[3]) const { return (void)values, false; }
    // A generator's wave lists, each as its owning player and the icon paths of its first wave
    // (none for an empty list); false for another unit.
    struct tGeneratorList
    {
        const Ekr::tLogic* mOwner = nullptr;
        bool mHasWave = false;
        std::string mIconPath;
        std::string mUnitTypeIconPath;
    };
    virtual bool fGeneratorLists(std::vector<tGeneratorList>& lists) const { return (void)lists, false; }
};

class tRtsHoverText : public Ekr::Gui::tWorldSpaceControl
{
public:
    static constexpr Ekr::u32 cHudScriptSlot = 20;

    // Canvases for the player's user, 15 pixels below the unit's point, each told
    // "SetPlayer"(player); the player (a logic) is followed without being kept.
    tRtsHoverText(Ekr::tUser* user, Ekr::tLogic* player, const Ekr::tScriptObject& playerInstance);

    void fSetUnit(const tHoverUnit* unit);
    void fForceRefresh();
    void fHide() { fCallOnEach("SetVisibility", 0); }
    const Ekr::tLogic* fPlayer() const noexcept { return mPlayer.fGet(); }

private:
    void fRefresh();

    const tHoverUnit* mHovered = nullptr;
    const tHoverUnit* mPrevious = nullptr;
    Ekr::f32 mLastHealth = -1.0f;
    Ekr::u32 mLastUsable = 1;
    Ekr::tEntityWeakPtr mPlayer;
};
using tRtsHoverTextPtr = Ekr::tRefCounterPtr<tRtsHoverText>;
} // namespace Gav::Gui
