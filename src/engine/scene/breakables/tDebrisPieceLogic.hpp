#pragma once

// A fragment thrown off a broken object: the logic re-parents the fragment below a new parent
// (the scene's root) keeping its world placement and flies it under gravity until it has lived
// long enough, then deletes it. It moves in the serial move list and only touches its own
// entity. This is the debris in its least form: no spin, no bounces off the world.

#include "engine/physics/bodies/tRigidState.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Ekr
{
class tEntity;

class tDebrisPieceLogic : public tLogic
{
public:
    static const tLogicClassToken cClassToken;
    // The launch velocity's share the piece flies with, its fall acceleration and its life.
    static constexpr f32 cThrowScale = 0.25f;
    static constexpr f32 cGravity = -19.6f;
    static constexpr f32 cLifetime = 10.f;

    explicit tDebrisPieceLogic(const Math::tVec3f& launchVelocity) noexcept : mLaunchVelocity(launchVelocity)
    {
    }

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Starts from the owner's placement and joins the move list.
    void fOnSpawn() override;
    void fOnPause(u32 pauseMask) override;
    // Flies the piece and places its entity; deletes it once its life is over.
    void fMoveST(f32 step) override;

    const Math::tVec3f& fLaunchVelocity() const noexcept { return mLaunchVelocity; }
    const tRigidState& fState() const noexcept { return mState; }
    f32 fAge() const noexcept { return mAge; }

private:
    Math::tVec3f mLaunchVelocity;
    tRigidState mState;
    Math::tMat3f mPlacement = Math::tMat3f::cIdentity;
    f32 mAge = 0.f;
};

// Makes the fragment a child of the new parent keeping its world placement, and gives it a new
// debris logic launched with the velocity. Main thread.
tDebrisPieceLogic* fLaunchDebris(tEntity& fragment, tEntity& newParent, const Math::tVec3f& velocity);
} // namespace Ekr
