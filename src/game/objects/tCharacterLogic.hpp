#pragma once

// The character logic (script class "CharacterLogic"): the logic of a unit that walks. This form
// holds only what the animation tracks read: its unit path ("UnitPath"), which scripts hand to
// the path tracks and which the character follows from the moment it spawns.

#include "engine/scene/world/tLogic.hpp"
#include "game/objects/tUnitPath.hpp"

namespace Gav
{
class tCharacterLogic : public Ekr::tLogic
{
public:
    tUnitPath& fUnitPath() noexcept { return mUnitPath; }
    const tUnitPath& fUnitPath() const noexcept { return mUnitPath; }

    void fOnSpawn() override
    {
        Ekr::tLogic::fOnSpawn();
        mUnitPath.fSetOwnerEntity(fOwnerEntity());
    }
    void fOnDelete() override
    {
        mUnitPath.fSetOwnerEntity(nullptr);
        Ekr::tLogic::fOnDelete();
    }

private:
    tUnitPath mUnitPath;
};
} // namespace Gav
