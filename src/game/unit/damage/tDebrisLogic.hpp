#pragma once

// The pieces that fly off a breaking unit and the shell casings weapons eject: a piece is an
// ordinary entity that gets a debris logic, a light ballistic body of its own (not the physics
// world) launched with a random scatter from the piece's own generator. It spins, bounces off
// the scene with its type's restitution and friction, comes to rest when a bounce leaves it too
// little rise, sinks through the ground and is deleted. While Perf_Debris_MaxDebris pieces or
// more exist, every piece stops colliding and falls away.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <atomic>

namespace Gav
{
// One row of the game's debris table ("DataTables/Breakables.tab", row = DEBRIS_TYPE), by its
// columns 0 to 12.
struct tDebrisSettings
{
    // Vertical acceleration; negative is down.
    Ekr::f32 mGravity = -9.81f;
    Ekr::f32 mUpSpeedMax = 4.0f;
    Ekr::f32 mUpSpeedMin = 4.0f;
    Ekr::f32 mScatterSpeed = 0.0f;
    Ekr::f32 mSpinRange = 0.0f;
    Ekr::f32 mRestitution = 0.5f;
    Ekr::f32 mFriction = 0.5f;
    // A piece that rose less than this since its last contact rests at the next one.
    Ekr::f32 mRestRise = 0.5f;
    Ekr::f32 mLifetime = 4.0f;
    // Speed along the push.
    Ekr::f32 mPushSpeed = 1.0f;
    Ekr::f32 mMaxBounceSpeed = 20.0f;
    Ekr::f32 mCollisionDelay = 0.0f;
    // Above 0, the push is scaled by a random factor in [-variance, 1 - variance].
    Ekr::f32 mPushVariance = 0.0f;
};

// The ballistic state of a piece.
struct tDebrisBody
{
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mVelocity{0.0f, 0.0f, 0.0f};
    Ekr::Math::tQuatf mOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    Ekr::Math::tQuatf mSpin{0.0f, 0.0f, 0.0f, 1.0f};
    Ekr::f32 mGravity = 0.0f;

    void fStep(Ekr::f32 dt) noexcept;
    Ekr::Math::tMat3f fMatrix() const noexcept;
};

class tDebrisLogic : public tDerivedLogic<tDebrisLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // Pieces carry it; the contact test skips them.
    static constexpr Ekr::u32 cTagDebris = 1u << 2;

    explicit tDebrisLogic(const tDebrisSettings& settings);

    // Takes the piece under the parent keeping its placement, gives it a debris logic and
    // launches it.
    static tDebrisLogic* fSpawnOn(Ekr::tEntity& piece, Ekr::tEntity* parent,
                                  const Ekr::Math::tVec3f& baseVelocity, const Ekr::Math::tVec3f& push,
                                  Ekr::f32 advance, const tDebrisSettings& settings);
    static void fSpawnOnList(const Ekr::tGrowableArray<Ekr::tEntity*>& pieces, Ekr::tEntity* parent,
                             const Ekr::Math::tVec3f& baseVelocity, const Ekr::Math::tVec3f& push,
                             Ekr::f32 advance, const tDebrisSettings& settings);
    // Scatter, up speed and push from the piece's generator; the entity is moved a random share
    // of the advance along the velocity.
    void fLaunch(const Ekr::Math::tVec3f& baseVelocity, const Ekr::Math::tVec3f& push, Ekr::f32 advance);

    // Counted, on the co-render and move lists, tagged, its body placed at the entity.
    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    // The budget, the contact test and the body's step.
    void fCoRenderMT(Ekr::f32 dt) override;
    // Age, deletion, and the entity following the body.
    void fMoveST(Ekr::f32 dt) override;

    // The pieces between their spawn and deletion; changed on the main thread only.
    static Ekr::s32 fCount() noexcept { return sCount.load(std::memory_order_acquire); }

    const Ekr::Math::tVec3f& fVelocity() const noexcept { return mBody.mVelocity; }
    const tDebrisBody& fBody() const noexcept { return mBody; }
    bool fActive() const noexcept { return mActive != 0; }
    bool fSuspended() const noexcept { return mSuspended != 0; }
    Ekr::f32 fSinkHeight() const noexcept { return mSinkHeight; }
    Ekr::u32 fSeed() const noexcept { return mRandom.fState(); }
    // Bounces the body off a surface of the normal hit at the height (the contact's response).
    void fBounce(const Ekr::Math::tVec3f& normal, Ekr::f32 hitHeight);

private:
    void fContactTest(Ekr::f32 dt);
    Ekr::f32 fLargestHalfExtent() const;

    static std::atomic<Ekr::s32> sCount;

    Ekr::Math::tAabbf mLocalBox{Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f), Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f)};
    Ekr::Math::tMat3f mBodyToEntity = Ekr::Math::tMat3f::cIdentity;
    Ekr::tRandom mRandom;
    Ekr::f32 mMaxRise = 0.0f;
    Ekr::f32 mContactHeight = 0.0f;
    Ekr::u8 mActive = 1;
    Ekr::u8 mTintPending = 1;
    Ekr::u8 mSuspended = 0;
    bool mCounted = false;
    Ekr::f32 mSinkHeight = 0.0f;
    Ekr::f32 mAge = 0.0f;
    Ekr::f32 mBounceScale = 0.0f;
    Ekr::f32 mCollisionDelayLeft;
    tDebrisSettings mType;
    tDebrisBody mBody;
};
} // namespace Gav
