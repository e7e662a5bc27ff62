#pragma once

// A spatial entity for the scene tests with a chosen set index and a scripted ray answer.

#include "engine/scene/tSpatialEntity.hpp"

namespace Ekr::SceneTest
{
class tTestSpatialEntity : public tSpatialEntity
{
public:
    explicit tTestSpatialEntity(const Math::tAabbf& box, s32 setIndex = 0)
        : tSpatialEntity(box, 0xFFFF), mSet(setIndex)
    {
    }
    tTestSpatialEntity() = default;

    s32 fSpatialSetIndex() const override { return mSet; }
    bool fIgnoresRays() const override { return mIgnoresRays; }
    void fRayCast(const Math::tRayf&, tRayCastHit& hit) override
    {
        ++mRayCalls;
        if (mRayFraction >= 0.0f)
        {
            hit.mFraction = mRayFraction;
            hit.mNormal = Math::tVec3f(1.0f, 0.0f, 0.0f);
        }
    }

    s32 mSet = 0;
    bool mIgnoresRays = false;
    // Negative: the ray test leaves the hit as it found it.
    f32 mRayFraction = -1.0f;
    s32 mRayCalls = 0;
};

inline Math::tAabbf fBox(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1)
{
    return Math::tAabbf(Math::tVec3f(x0, y0, z0), Math::tVec3f(x1, y1, z1));
}
} // namespace Ekr::SceneTest
