#pragma once

// A loose piece thrown off a broken object. It flies under gravity with a spin, bounces off the
// world up to six times with damping and a random scatter, and is deleted once it has come to
// rest below the world or flown long enough. Every random number comes from a generator of its
// own seeded from the objective generator when it is made, so two runs throw alike. The pieces
// are counted; while too many live, they stop colliding.
//
// It moves and collides in the co-render list on the workers, touching only its own state and
// reading the scene's spatial sets and the live count; it places or deletes its entity in the
// serial move list on the main thread.

#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <atomic>

namespace Ekr
{
class tEntity;
class tSceneGraph;
struct tRayCastHit;

// What the game says about its debris; the defaults are the game's.
struct tDebrisSettings
{
    // The game tags a piece's entity is given.
    u32 mPieceTags = 0;
    // Entities carrying any of these tags stop a piece.
    u32 mCollisionMask = 0x409;
    // A set searched before the renderer's two, when on.
    bool mTestExtraSet = false;
    s32 mExtraSet = -1;
    // The speed a bounce leaves at most; 0 for no limit.
    f32 mSpeedLimit = 1.0f;
};

class tDebrisPieceLogic : public tLogic
{
public:
    static const tLogicClassToken cClassToken;
    static constexpr u32 cMaxBounces = 6;
    static constexpr f32 cGravity = -19.6f;
    static constexpr f32 cThrowScale = 0.25f;
    static constexpr f32 cRestitution = 0.5f;
    static constexpr f32 cFriction = 0.5f;
    static constexpr f32 cScatter = 0.5f;
    static constexpr f32 cSpinSpeed = 0.5f;
    static constexpr f32 cLifetime = 10.f;

    static tDebrisSettings& fSettings() noexcept;
    // Pieces alive now.
    static u32 fLiveCount() noexcept { return sLiveCount.load(std::memory_order_acquire); }
    // At or above `Perf_Debris_MaxDebrisUber`.
    static bool fDebrisLimitReached() noexcept;

    // Seeds its generator from the objective one.
    tDebrisPieceLogic() noexcept;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(u32 pauseMask) override;
    // Ages the piece, deletes it, or places its entity.
    void fMoveST(f32 step) override;
    // Moves and collides the piece.
    void fCoRenderMT(f32 step) override;

    // Takes the entity's box and placement and throws the piece with the impulse.
    void fSetUp(const Math::tVec3f& impulse);

    // The impulse the piece was thrown with.
    const Math::tVec3f& fLaunchVelocity() const noexcept { return mImpulse; }
    const Math::tVec3f& fVelocity() const noexcept { return mVelocity; }
    const Math::tMat3f& fFrame() const noexcept { return mFrame; }
    const Math::tVec4f& fSpin() const noexcept { return mSpin; }
    u32 fSeed() const noexcept { return mSeed; }
    u32 fBounceCount() const noexcept { return mBounceCount; }
    bool fIsActive() const noexcept { return mActive != 0; }
    bool fIsSuspended() const noexcept { return mSuspended != 0; }
    bool fBounced() const noexcept { return mBounced != 0; }
    f32 fFloorHeight() const noexcept { return mFloorHeight; }
    f32 fActiveTime() const noexcept { return mActiveTime; }
    // The share of the box's extent the next collision test starts from: 1 before the first
    // bounce, 0 before the last.
    f32 fRadiusFactor() const noexcept;

    // Whether a segment from `start` along `delta` meets a box: an end inside, or an entry or
    // exit fraction within [0, 1].
    static bool fSegmentMeetsBox(const Math::tVec3f& start, const Math::tVec3f& delta,
                                 const Math::tAabbf& box) noexcept;
    // The nearest hit of the segment among the entities of one spatial set that carry a tag of
    // the mask; the hit is left alone when there is none nearer.
    static void fDebrisSegmentWalk(const tSceneGraph& sceneGraph, s32 set, const Math::tVec3f& start,
                                   const Math::tVec3f& delta, u32 mask, tRayCastHit& hit);

private:
    void fNewSpin();
    void fCollide();

    Math::tVec3f mImpulse{0.f, 0.f, 0.f};
    Math::tAabbf mLocalBounds{Math::tVec3f(1e10f), Math::tVec3f(-1e10f)};
    Math::tVec3f mCentreOffset{0.f, 0.f, 0.f};
    Math::tVec3f mScale{1.f, 1.f, 1.f};
    Math::tMat3f mFrame = Math::tMat3f::cIdentity;
    Math::tVec3f mPrevious{0.f, 0.f, 0.f};
    Math::tVec3f mVelocity{0.f, 0.f, 0.f};
    Math::tQuatf mOrientation = Math::tQuatf::cIdentity;
    Math::tVec4f mSpin{0.f, 0.f, 0.f, 0.f};
    tRandom mRandom;
    u32 mSeed = 0;
    u8 mActive = 1;
    u8 mBounced = 0;
    u8 mSuspended = 0;
    u32 mBounceCount = 0;
    f32 mFloorHeight = 0.f;
    f32 mActiveTime = 0.f;

    static std::atomic<u32> sLiveCount;
};

// Makes the fragment a child of the new parent keeping its world placement, gives it a new
// debris logic and throws it with the impulse. Main thread.
tDebrisPieceLogic* fLaunchDebris(tEntity& fragment, tEntity& newParent, const Math::tVec3f& impulse);
} // namespace Ekr
