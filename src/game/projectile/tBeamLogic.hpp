#pragma once

// The logic of a beam that a continuous weapon runs from each of its muzzles while it fires, as
// the weapon sees it: the damage the beam carries (a copy of the weapon's hit record) and where
// it runs this frame, from its muzzle towards the weapon's aim point. The laser logic derives
// from it and draws and hurts along the beam.

#include "game/level/units/tDerivedLogic.hpp"
#include "game/unit/state/tShotData.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Gav
{
class tBeamLogic : public tDerivedLogic<tBeamLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // What the weapon copies in: the firing team (-1 for none), the descriptor, its overrides
    // and the damage settings that go into every hit.
    using tFireRecord = tShotData;

    void fSetFireRecord(const tFireRecord& record) noexcept { mFireRecord = record; }
    const tFireRecord& fFireRecord() const noexcept { return mFireRecord; }
    // From the muzzle to the aim point; an aim point on the muzzle points the beam straight
    // down with the length it measured.
    void fSetBeam(const Ekr::Math::tVec3f& origin, const Ekr::Math::tVec3f& aim) noexcept;

    Ekr::f32 fLength() const noexcept { return mLength; }
    const Ekr::Math::tVec3f& fOrigin() const noexcept { return mOrigin; }
    const Ekr::Math::tVec3f& fDirection() const noexcept { return mDirection; }

protected:
    tFireRecord mFireRecord;
    Ekr::f32 mLength = 0.0f;
    Ekr::Math::tVec3f mOrigin{0.0f};
    Ekr::Math::tVec3f mDirection{0.0f, -1.0f, 0.0f};
};
} // namespace Gav
