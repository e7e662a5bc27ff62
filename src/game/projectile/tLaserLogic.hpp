#pragma once

// The logic of a continuous beam (script class "LaserLogic"): a beam weapon spawns one per
// muzzle, hands it its fire record once and then, every frame it fires, sets the beam from the
// muzzle to the aim point. The logic stretches its entity into the box that covers the beam and
// holds the last obstacle found along it, which shortens the beam until another obstacle is
// found or that one is deleted. Each frame, on the co-render workers, a ray along the full beam
// looks for the obstacle and the beam box's query searches for what the beam touches; before
// rendering the beam visual and the impact effect are put in place; in the act step the units
// the box touched take the shot's damage and breakable pieces are pushed along the beam.

#include "game/level/units/tDerivedLogic.hpp"
#include "game/projectile/tBeamLogic.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Ekr
{
class tProximity;
class tScriptVm;
} // namespace Ekr

namespace Gav
{

class tLaserLogic : public tDerivedLogic<tLaserLogic, tBeamLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // The beam's own pieces carry it, so the beam never hits them.
    static constexpr Ekr::u32 cTagBeamPiece = 4;
    static constexpr Ekr::f32 cMinimumWidth = 0.01f;
    // One past the last surface type: no surface yet.
    static constexpr Ekr::s32 cNoSurface = 26;

    // The beam query finds what carries these game tags.
    static constexpr Ekr::u32 cQueryTags = 0x100008;
    static constexpr Ekr::s32 cEnumHitValue = 65;
    static constexpr Ekr::s32 cEnumSurfaceType = 26;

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
    // Lets go of the fire record and deletes the beam visual and the impact effect.
    void fOnDelete() override;
    // Paused: out of the act, pre-render and co-render lists; resumed: in all three.
    void fOnPause(Ekr::u32 pauseMask) override;
    // Damage to the units the latest search found in the beam box, pushes to breakable pieces,
    // the query's ageing and the tint of the beam's own renderables.
    void fActST(Ekr::f32 step) override;
    // The entity becomes the beam box; the beam visual and impact effect follow the beam.
    void fPreRenderST(Ekr::f32 step) override;
    // The obstacle along the full beam, then the beam query's tick.
    void fCoRenderMT(Ekr::f32 step) override;

    // The nearest hit of the search along the full beam: held when the fraction lies in [0, 1]
    // and an entity was hit; otherwise the previous hit stays.
    void fTakeHit(Ekr::tEntity* entity, Ekr::f32 fraction, const Ekr::Math::tVec3f& normal,
                  Ekr::s32 enumValue, Ekr::s32 surfaceType);

    // Length plus the extra length, times the hit fraction while an obstacle is held.
    Ekr::f32 fEffectiveLength() const noexcept;
    Ekr::Math::tVec3f fEndPoint() const noexcept { return mOrigin + mDirection * fEffectiveLength(); }
    // The descriptor's beam width (with its override), at least 0.01; 1 without a descriptor.
    Ekr::f32 fBeamWidth() const noexcept;
    // Facing along the beam, centred on its middle, the first two axes scaled by the width and
    // the third by the effective length: the unit box of the beam's query covers the beam.
    Ekr::Math::tMat3f fBeamMatrix() const noexcept;

    const tHit& fHit() const noexcept { return mHit; }
    const Ekr::tProximity& fBeamQuery() const noexcept { return *mBeamQuery; }
    Ekr::tEntity* fBeamVisual() const noexcept { return mBeamVisual.fGetEntity(); }
    Ekr::tEntity* fImpactEffect() const noexcept { return mImpactEffect.fGetEntity(); }

private:
    // Along the full beam: the nearest hit that is no beam piece, no entity of the beam's own
    // spatial set (unless admitted) and nothing of the firing team.
    void fFindObstacle();
    void fPlaceBeamVisual(const Ekr::Math::tMat3f& orientation);
    void fPlaceImpactEffect();
    void fDamage(Ekr::tEntity& entity);

    Ekr::tRefCounterPtr<Ekr::tProximity> mBeamQuery;
    Ekr::tEntityWeakPtr mBeamVisual;
    Ekr::tEntityWeakPtr mImpactEffect;
    tHit mHit;
    // Whether a co-render step has looked for the obstacle along the beam.
    bool mObstacleSought = false;
};
} // namespace Gav
