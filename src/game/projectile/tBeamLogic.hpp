#pragma once

// The logic of a beam that a continuous weapon runs from each of its muzzles while it fires:
// the damage the beam carries (a copy of the weapon's hit record) and where it runs this frame,
// from its muzzle to the weapon's aim point. The beam's scene draws and hurts from these.

#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/unit/state/tShotData.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
class tBeamLogic : public tDerivedLogic<tBeamLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    void fSetShotData(const tShotData& shot) { mShotData = shot; }
    const tShotData& fShotData() const noexcept { return mShotData; }
    void fSetPoints(const Ekr::Math::tVec3f& start, const Ekr::Math::tVec3f& end) noexcept
    {
        mStart = start;
        mEnd = end;
    }
    const Ekr::Math::tVec3f& fStart() const noexcept { return mStart; }
    const Ekr::Math::tVec3f& fEnd() const noexcept { return mEnd; }

private:
    tShotData mShotData;
    Ekr::Math::tVec3f mStart{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mEnd{0.0f, 0.0f, 0.0f};
};
} // namespace Gav
