#pragma once

// The logic of a continuous beam (script class "LaserLogic"): a beam weapon spawns one per
// muzzle, hands it its fire record once and then, every frame it fires, sets the beam from the
// muzzle to the aim point. The logic stretches its entity into the box that covers the beam and
// holds the last obstacle found along it, which shortens the beam until another obstacle is
// found or that one is deleted. The search along the beam hands its nearest hit to fTakeHit.

#include "game/level/units/tDerivedLogic.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tWeaponDesc;
class tWeaponOverrides;

class tLaserLogic : public tDerivedLogic<tLaserLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // The beam's own pieces carry it, so the beam never hits them.
    static constexpr Ekr::u32 cTagBeamPiece = 4;
    static constexpr Ekr::f32 cMinimumWidth = 0.01f;
    // One past the last surface type: no surface yet.
    static constexpr Ekr::s32 cNoSurface = 26;

    // What the weapon copies in: the firing team (-1 for none), its descriptor and overrides.
    struct tFireRecord
    {
        Ekr::s32 mTeam = -1;
        const tWeaponDesc* mWeapon = nullptr;
        const tWeaponOverrides* mOverrides = nullptr;
    };
    // The last obstacle along the beam.
    struct tHit
    {
        Ekr::s32 mEnumValue = 5;
        Ekr::s32 mSurfaceType = cNoSurface;
        // Along the full beam (its length and the extra length).
        Ekr::f32 mFraction = -1.0f;
        Ekr::Math::tVec3f mPoint{0.0f};
        Ekr::Math::tVec3f mNormal{0.0f, 1.0f, 0.0f};
        Ekr::tEntityWeakPtr mEntity;
        Ekr::tEntityWeakPtr mLogicEntity;
    };

    tLaserLogic();
    ~tLaserLogic() override;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // How far beyond the aim point the beam reaches, Gameplay_LaserLogic_ExtraLength.
    static Ekr::f32 fExtraLength() noexcept;

    // Tags the entity and its children as beam pieces, then joins the run lists unless paused.
    void fOnSpawn() override;
    // Paused: out of the act, pre-render and co-render lists; resumed: in all three.
    void fOnPause(Ekr::u32 pauseMask) override;
    // The entity becomes the beam box.
    void fPreRenderST(Ekr::f32 step) override;

    void fSetFireRecord(const tFireRecord& record) noexcept { mFireRecord = record; }
    const tFireRecord& fFireRecord() const noexcept { return mFireRecord; }
    // From the muzzle to the aim point; an aim point on the muzzle points the beam straight
    // down with the length it measured.
    void fSetBeam(const Ekr::Math::tVec3f& origin, const Ekr::Math::tVec3f& aim) noexcept;
    // The nearest hit of the search along the full beam: held when the fraction lies in [0, 1]
    // and an entity was hit; otherwise the previous hit stays.
    void fTakeHit(Ekr::tEntity* entity, Ekr::f32 fraction, const Ekr::Math::tVec3f& normal, Ekr::s32 enumValue,
                  Ekr::s32 surfaceType);

    // Length plus the extra length, times the hit fraction while an obstacle is held.
    Ekr::f32 fEffectiveLength() const noexcept;
    Ekr::Math::tVec3f fEndPoint() const noexcept { return mOrigin + mDirection * fEffectiveLength(); }
    // The descriptor's beam width (with its override), at least 0.01; 1 without a descriptor.
    Ekr::f32 fBeamWidth() const noexcept;
    // Facing along the beam, centred on its middle, the first two axes scaled by the width and
    // the third by the effective length: the unit box of the beam's query covers the beam.
    Ekr::Math::tMat3f fBeamMatrix() const noexcept;

    Ekr::f32 fLength() const noexcept { return mLength; }
    const Ekr::Math::tVec3f& fOrigin() const noexcept { return mOrigin; }
    const Ekr::Math::tVec3f& fDirection() const noexcept { return mDirection; }
    const tHit& fHit() const noexcept { return mHit; }

private:
    tFireRecord mFireRecord;
    Ekr::f32 mLength = 0.0f;
    Ekr::Math::tVec3f mOrigin{0.0f};
    Ekr::Math::tVec3f mDirection{0.0f, -1.0f, 0.0f};
    tHit mHit;
};
} // namespace Gav
