#pragma once

// The walking unit's kinematic controller. The owning logic moves the world transform itself
// (root motion, navigation, input) and hands it over every frame; the character then finds the
// ground under that position and snaps the feet onto it, lets the unit fall under its own
// gravity when nothing is within reach, reports when a fall starts and ends, and pushes the
// unit out of the shape entities its move ran into. It never touches the physics world.
//
// The owner calls `fUpdate` and `fResolveCollisions` from its physics run list and `fLookAhead`
// from its co-render run list (both on the workers), and `fPurgeCache` from its think list on
// the main thread. A character is touched only by its own logic, so it takes no lock; many
// characters update at once and only read the spatial sets and the entities.

#include "engine/math/tSphere.hpp"
#include "engine/scene/proximity/tCachedProximity.hpp"
#include "engine/scene/shapes/tStandard.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Ekr
{
class tEntity;
class tLogic;

namespace Physics
{
class tCharacter : public tStandard
{
public:
    static const tPhysicalClassToken cClassToken;

    tCharacter();
    ~tCharacter() override;

    tPhysical* fQueryDerived(const tPhysicalClassToken& token) noexcept override
    {
        return &token == &cClassToken ? this : tStandard::fQueryDerived(token);
    }

    // The ground rules: an entity is ground when it carries one of the required tags, or when
    // its value for the enum type is the enum value. The cache also gathers the cache tags.
    void fSetup(u32 requiredTags, u32 cacheTags, f32 height, s32 enumType, s32 enumValue);
    // The probe's reach and the query cache's box and test points follow the height.
    void fSetHeight(f32 height);

    // Grounds the moved transform or turns the move into falling; nothing unless a transform was
    // set since the last update, or while disabled. With `sweep` (player-controlled units) the
    // ground comes from a step sweep, so the unit climbs steps; otherwise from one down ray.
    void fUpdate(tLogic& owner, f32 dt, bool sweep);
    // Pushes the unit out of the shape entities among the candidates that the move from `from`
    // to `to` ran into, never downwards.
    void fResolveCollisions(tLogic& owner, f32 dt, const Math::tSpheref& to, const Math::tSpheref& from,
                            const tGrowableArray<tEntity*>& candidates);
    // Refreshes the cache's filter and checks it against where the unit will be next frame.
    void fLookAhead(tLogic& owner, f32 dt);
    // Drops the cache's entries of dead entities.
    void fPurgeCache(tLogic& owner, f32 dt);

    Math::tVec3f fPosition() const noexcept { return mTransform.fTranslation(); }
    tEntity* fGroundEntity() const noexcept { return mGroundEntity.fGetEntity(); }
    const tCachedProximity& fQueryCache() const noexcept { return mQueryCache; }

    f32 mRayTop = 0.f;
    f32 mRayDown = 0.f;
    f32 mRayExtra = 0.f;
    // While above 0 the update does not re-validate the cache; counts down in each update.
    f32 mCacheFreeze = 0.f;
    f32 mGravity;
    Math::tVec3f mPendingVelocity{0.f, 0.f, 0.f};
    // While above 0 the update makes no probe and the unit falls; counts down.
    f32 mGroundCheckDelay = -1.f;
    Math::tVec3f mFallStart{0.f, 0.f, 0.f};
    f32 mFallTime = 0.f;
    u32 mSkipCounter;
    s32 mEnumType = -1;
    s32 mEnumValue = -1;
    u32 mCacheTags = 0;
    u32 mExtraCacheTags = 0;
    tEntityWeakPtr mGroundEntity;
    Math::tVec3f mGroundNormal{0.f, 0.f, 0.f};

private:
    // The ground under the feet along the probe or the sweep; false when none.
    bool fFindGround(tLogic& owner, const Math::tVec3f& feet, bool sweep, Math::tVec3f& ground,
                     Math::tVec3f& normal, tEntity*& entity);

    tCachedProximity mQueryCache;
};
} // namespace Physics
} // namespace Ekr
