#pragma once

// A quad trail that follows an entity (the vapour and smoke behind the game's aircraft): it
// samples the entity's transform several times a frame between the last frame's and this
// one's, spins the ribbon's side, emits a point every interval, fades points by age and can
// smooth sharp turns by inserting points. Once the entity is gone the trail stops emitting,
// lets its points fade and deletes itself when none is left.

#include "engine/fx/tFxQuadTrail.hpp"
#include "engine/math/tQuaternion.hpp"

namespace Ekr::Effects
{
// The settings a trail is made from, shared by the trails made from them.
struct tFxAttachedTrailDesc : public tRefCounter
{
    // Sample in the effects run list (set) or the co-render run list (clear).
    bool mSampleInEffects = false;
    bool mSmooth = false;
    u8 mSubSteps = 1;
    f32 mInterval = 0.05f;
    f32 mLifetime = 1.0f;
    // Along the entity's forward axis.
    f32 mOffset = 0.0f;
    f32 mWidth = 1.0f;
    f32 mSpinSpeed = 0.0f;
    // Multiplied by the scene's global trail tint.
    Math::tVec4f mColour{1.0f, 1.0f, 1.0f, 1.0f};
    tResourcePtr mTexture;
    bool mCrossed = false;
};

class tFxAttachedTrail : public tFxQuadTrail
{
public:
    tFxAttachedTrail(tEntity* entity, const tRefCounterPtr<tFxAttachedTrailDesc>& desc);
    ~tFxAttachedTrail() override;

    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(u32 pauseMask) override;
    void fEffectsMT(f32 dt) override;
    void fThinkST(f32 dt) override;
    void fCoRenderMT(f32 dt) override;

    // Samples the entity: one step when forced or when it is gone, else the settings' sub-steps
    // spread over the frame.
    void fSample(f32 dt, bool forced);
    // The colour update and quads while the entity or points remain; else deletes the trail.
    void fThink();

    f32 fSpinRate() const noexcept { return mSpinRate; }
    // The trails alive in the process.
    static s32 fLiveCount() noexcept;

private:
    void fSubStep(f32 dt, f32 t);
    void fJoinRunLists(bool join);

    tRefCounterPtr<tEntity> mEntity;
    tRefCounterPtr<tFxAttachedTrailDesc> mDesc;
    f32 mSinceEmission = 0.0f;
    f32 mSpin = 0.0f;
    f32 mSpinRate = 1.0f;
    Math::tVec3f mLastPosition{0.0f, 0.0f, 0.0f};
    Math::tQuatf mLastRotation = Math::tQuatf::cIdentity;
    Math::tVec3f mLastScale{1.0f, 1.0f, 1.0f};
};
} // namespace Ekr::Effects
