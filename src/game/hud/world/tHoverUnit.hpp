#pragma once

// What the hover panel of the RTS cursor asks of the unit under the cursor. Units answer it
// themselves; the defaults are a plain unit's.

#include "engine/base/core/Types.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/math/tVector.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tLogic;
}

namespace Gav::Gui
{
// What the panel asks of a hovered unit; the unit classes answer (the defaults are a plain
// unit's).
class tHoverUnit
{
public:
    virtual ~tHoverUnit() = default;
    virtual Ekr::Math::tVec3f fHoverPosition() const = 0;
    virtual Ekr::tLocalizedString fHoverText() const = 0;
    virtual Ekr::f32 fHoverHealth() const = 0;
    // 1 for most units, 0 for a generator.
    virtual Ekr::s32 fHoverNumber() const { return 1; }
    // Whether the unit can be used now: turrets and generators always, characters and vehicles
    // when they can be taken over.
    virtual bool fIsUsableNow() const { return false; }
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
} // namespace Gav::Gui
