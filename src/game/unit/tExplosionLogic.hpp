#pragma once

// The logic of an explosion entity: the damage source it hurts on behalf of and the weapon
// whose descriptor gives its size and damage. The blast itself comes with the weapon
// descriptors; until then an explosion records what it was set up with.

#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/unit/tHitRecord.hpp"

namespace Gav
{
class tExplosionLogic : public Ekr::tLogic
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    void fSetUp(const tDamageSource& source, const Ekr::tStringPtr& weaponId)
    {
        mSource = source;
        mWeaponId = weaponId;
    }
    tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;

    const tDamageSource& fSource() const noexcept { return mSource; }
    const Ekr::tStringPtr& fWeaponId() const noexcept { return mWeaponId; }

private:
    tDamageSource mSource;
    Ekr::tStringPtr mWeaponId;
};
} // namespace Gav
