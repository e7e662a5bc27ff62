#pragma once

// The capsule the tilt-shift camera's collision resolver lays each frame along the line from the
// point the camera looks at to the camera, to learn where world geometry touches that line. The
// probe only gathers contacts; the resolver decides how the camera moves.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/physics/bodies/tBody.hpp"
#include "engine/physics/shapes/tCapsuleShape.hpp"

namespace Ekr
{
class tPersistentContactManifold;
class tPhysicsSpace;
} // namespace Ekr

namespace Gav
{
class tCameraCollisionProbe
{
public:
    // The filter the probe's shape takes: its group and the groups it meets.
    static constexpr Ekr::s32 cFilterGroup = 32;
    static constexpr Ekr::s32 cFilterMask = 1;
    static constexpr Ekr::f32 cFarStart = 1.0e10f;
    // The capsule's end near Q stops this share of the segment short of Q, or the radius when
    // that is shorter.
    static constexpr Ekr::f32 cNearShare = 0.9f;

    // One contact point: where it lies on the probe, where on the other body, and the other
    // shape's kind.
    struct tContact
    {
        Ekr::Math::tVec3f mProbePoint{0.0f};
        Ekr::Math::tVec3f mOtherPoint{0.0f};
        Ekr::Math::tVec3f mNormal{0.0f};
        Ekr::f32 mDepth = 0.0f;
        Ekr::u8 mOtherKind = 0;
    };
    using tContactCallback = void (*)(void* context, const tContact& contact);

    tCameraCollisionProbe();
    ~tCameraCollisionProbe();
    tCameraCollisionProbe(const tCameraCollisionProbe&) = delete;
    tCameraCollisionProbe& operator=(const tCameraCollisionProbe&) = delete;

    // Joins the world (nothing when already in it); null leaves the world it is in.
    void fSetWorld(Ekr::tPhysicsSpace* world);
    // The capsule from Q + axis x f to P, with f = min(0.9 |P - Q|, r), and its rounded end
    // near Q reaching back to about Q.
    void fSetSegment(const Ekr::Math::tVec3f& p, const Ekr::Math::tVec3f& q, Ekr::f32 radius);
    // Every point of every contact pair of the probe in which a shape of a counted kind (mesh,
    // convex hull, height field, cylinder, box) takes part, as the world's last step found
    // them (the probe keeps them as its world tells them during the step).
    void fForEachContact(tContactCallback callback, void* context) const;
    Ekr::u32 fContactCount() const noexcept;
    // Nothing while the scene is paused (a non-zero pause mask); else the capsule and the
    // contacts deeper than 0 (all of them with the dev switch
    // "Gameplay_Camera_Collider_RenderNegativeDepthContacts").
    void fDebugDraw(const Ekr::Math::tVec4f& colour, Ekr::u32 scenePauseMask) const;

    static bool fCountsKind(Ekr::u8 kind) noexcept;

    const Ekr::Math::tCapsulef& fCapsule() const noexcept { return mShape->fCapsule(); }
    const Ekr::Math::tVec3f& fP() const noexcept { return mP; }
    const Ekr::Math::tVec3f& fQ() const noexcept { return mQ; }
    Ekr::f32 fRadius() const noexcept { return mRadius; }
    Ekr::tStaticBody& fObject() const noexcept { return *mObject; }
    Ekr::tCapsuleShape& fShape() const noexcept { return *mShape; }

    // The resolver reads and writes it.
    Ekr::f32 mFar = cFarStart;

private:
    void fMakeShape(const Ekr::Math::tCapsulef& capsule);
    // The world's step told of a manifold of the probe: the step's first starts the list anew.
    static void fOnContacts(void* probe, const Ekr::tPersistentContactManifold& manifold);
    bool fContactsCurrent() const noexcept;

    Ekr::Math::tVec3f mP{0.0f};
    Ekr::Math::tVec3f mQ{0.0f};
    Ekr::f32 mRadius = 0.0f;
    Ekr::tRefCounterPtr<Ekr::tStaticBody> mObject;
    Ekr::tRefCounterPtr<Ekr::tCapsuleShape> mShape;
    Ekr::tGrowableArray<tContact> mContacts;
    // The world's step the contacts are of.
    Ekr::u32 mContactStep = 0;
};
} // namespace Gav
