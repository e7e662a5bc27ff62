#pragma once

// A point hung below a moving transform that lags behind it: the point's acceleration, seen in
// the transform's own axes, drives three spring-dampers (sideways, up and down, lengthwise) whose
// displacement the owner shows, for instance as a swaying load on a vehicle.

#include "engine/math/tMatrix3.hpp"

namespace Ekr::Physics
{
class tSprungMass
{
public:
    // Starts from the transform at rest.
    void fReset(const Math::tMat3f& transform) noexcept;
    // One step with the transform's new pose; nothing happens when dt is not above 0.
    void fStep(const Math::tMat3f& transform, f32 dt) noexcept;

    Math::tMat3f mLastTransform = Math::tMat3f::cIdentity;
    // The sprung point's frame in the transform's space.
    Math::tMat3f mPointFrame = Math::tMat3f::cIdentity;
    Math::tVec3f mPointVelocity{0.f, 0.f, 0.f};
    // x sideways, y up and down, z lengthwise.
    Math::tVec3f mSway{0.f, 0.f, 0.f};
    Math::tVec3f mSwayRate{0.f, 0.f, 0.f};
    Math::tVec3f mSpringStiffness{10.f, 10.f, 10.f};
    Math::tVec3f mSpringDamping{5.f, 5.f, 5.f};
    // The acceleration that gives a full displacement, per axis.
    Math::tVec3f mAccScale{10.f, 10.f, 10.f};
    // Vertical gain when the point is pushed up, and otherwise.
    f32 mUpScale = 0.5f;
    f32 mDownScale = 0.75f;
};
} // namespace Ekr::Physics
