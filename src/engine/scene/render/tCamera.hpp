#pragma once

// The camera record every view of the scene is described by: a lens, a tripod (eye, look-at,
// up) and the matrices and frustum computed from them. Only what the viewports and the
// renderable entities need is here: building, copying and projecting points.

#include "engine/base/core/Types.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tFrustum.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tMatrix4.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
struct tLens
{
    enum : u32
    {
        cPerspective = 0,
        cOrthographic = 1,
        cScreenOrthographic = 2,
    };

    // Extents are measured at the far distance.
    f32 mNear = 0.1f;
    f32 mFar = 1000.0f;
    f32 mLeft = -1000.0f;
    f32 mRight = 1000.0f;
    f32 mBottom = -562.5f;
    f32 mTop = 562.5f;
    f32 mFieldOfView = 0.0f;
    u32 mKind = cPerspective;

    // Depth comes out in [0, 1], 0 at the near distance; an unknown kind gives the identity.
    Math::tMat4f fBuildProjection() const noexcept;

    f32 fWidth() const noexcept { return mRight - mLeft; }
    f32 fHeight() const noexcept { return mTop - mBottom; }
    f32 fAspect() const noexcept { return fWidth() / fHeight(); }
    // A symmetric perspective lens of a vertical angle (radians) and a width-to-height aspect.
    static tLens fPerspective(f32 nearDistance, f32 farDistance, f32 aspect, f32 verticalAngle) noexcept;
    // An orthographic lens whose window of the given width and height is centred on the view axis.
    static tLens fOrthographic(f32 nearDistance, f32 farDistance, f32 width, f32 height) noexcept;
    // A perspective lens rebuilt with another angle, keeping its distances and aspect; other
    // kinds are left as they are.
    void fSetPerspectiveAngle(f32 verticalAngle) noexcept;

    // The set-ups of the cameras, the screen and its viewports. A field-of-view lens is a
    // perspective one whose window at the far distance is far x atan(angle) to each side and
    // that divided by the aspect up and down (`Cameras_Lens_UseFov` forces `Cameras_Lens_Fov`
    // in place of the angle). A window set-up is a perspective lens of field of view 0; the
    // box set-ups are orthographic. The sized forms centre the window or box.
    void fSetFov(f32 nearDistance, f32 farDistance, f32 aspect, f32 fieldOfView) noexcept;
    void fSetFrustum(f32 nearDistance, f32 farDistance, f32 left, f32 right, f32 bottom, f32 top) noexcept;
    void fSetFrustumSize(f32 nearDistance, f32 farDistance, f32 width, f32 height) noexcept;
    void fSetOrtho(f32 nearDistance, f32 farDistance, f32 left, f32 right, f32 bottom, f32 top) noexcept;
    void fSetOrthoSize(f32 nearDistance, f32 farDistance, f32 width, f32 height) noexcept;
    // A field-of-view lens set up again with the new angle, keeping its distances and aspect;
    // any other lens is left as it is.
    void fChangeFov(f32 fieldOfView) noexcept;
    // Half the diagonal of the rectangle at the near distance.
    f32 fNearRadius() const noexcept;
    // The frustum's corners placed by a camera-to-world matrix: the four at the far distance,
    // then the four at the near one, each group (+Y -X), (+Y +X), (-Y -X), (-Y +X).
    void fCorners(const Math::tMat3f& cameraToWorld, Math::tVec3f (&corners)[8]) const noexcept;
    Math::tAabbf fCornersBox(const Math::tMat3f& cameraToWorld) const noexcept;
};

struct tTripod
{
    Math::tVec3f mEye{0.0f, 0.0f, 0.0f};
    Math::tVec3f mLookAt{0.0f, 0.0f, 1.0f};
    Math::tVec3f mUp{0.0f, 1.0f, 0.0f};

    // The eye at the translation, looking along the Z column with the Y column up.
    static tTripod fFromMatrix(const Math::tMat3f& m) noexcept;
    // At the eye, Z towards the look-at point ((0, 0, 1) for none), X from the up vector.
    Math::tMat3f fCameraToWorld() const noexcept;
    // Keeps the direction from the look-at point to the eye and the up vector; looks at the
    // box's centre from far enough to take in its largest side.
    void fFrameBox(const Math::tAabbf& box) noexcept;

    // Blends from a to b by f, the up vector lerped and normalised in each. Around the eye: the
    // eyes, the view directions and the distances to the look-at points lerped; around the
    // look-at point the same from the lerped look-at points; linear: eyes and look-at points.
    static tTripod fBlendAroundEye(const tTripod& a, const tTripod& b, f32 f) noexcept;
    static tTripod fBlendAroundLookAt(const tTripod& a, const tTripod& b, f32 f) noexcept;
    static tTripod fBlendLinear(const tTripod& a, const tTripod& b, f32 f) noexcept;
};

class tCamera
{
public:
    tCamera() noexcept { fUpdateAll(); }
    tCamera(const tLens& lens, const tTripod& tripod) noexcept { fSet(lens, tripod); }

    void fSet(const tLens& lens, const tTripod& tripod) noexcept
    {
        mLens = lens;
        mTripod = tripod;
        fUpdateAll();
    }
    void fCopy(const tCamera& other) noexcept { *this = other; }
    void fSetTripod(const tTripod& tripod) noexcept
    {
        mTripod = tripod;
        fUpdateAll();
    }
    void fSetLens(const tLens& lens) noexcept
    {
        mLens = lens;
        fUpdateAll();
    }
    void fSetTripodAndLens(const tTripod& tripod, const tLens& lens) noexcept { fSet(lens, tripod); }
    void fSetEye(const Math::tVec3f& eye) noexcept
    {
        mTripod.mEye = eye;
        fUpdateAll();
    }
    void fSetLookAt(const Math::tVec3f& lookAt) noexcept
    {
        mTripod.mLookAt = lookAt;
        fUpdateAll();
    }
    // Moves the eye and the look-at point.
    void fTranslate(const Math::tVec3f& offset) noexcept;
    // The same along the camera's own axes.
    void fTranslateLocal(const Math::tVec3f& offset) noexcept;
    // The box around the frustum's corners in the world.
    Math::tAabbf fWorldFrustumBox() const noexcept { return mLens.fCornersBox(mCameraToWorld); }
    // The up vector normalised; (0, 1, 0) for none.
    void fSetUp(const Math::tVec3f& up) noexcept;
    // The view from matrices: the eye follows the world-to-camera matrix; the look-at point, the
    // up vector and the lens stay as they were.
    void fSetFromMatrices(const Math::tMat3f& worldToCamera, const Math::tMat4f& projection) noexcept;
    // Screen coordinates (x and y from 0 to 1, y downwards; z the depth); (0, 0, 0) for a point on
    // the camera's plane.
    Math::tVec3f fWorldToScreen(const Math::tVec3f& world) const noexcept;

    // Normalised view coordinates: x and y from 0 to 1 across the view (y downwards), z the
    // depth, in [0, 1] between the near and far distances. Points behind the eye come out
    // reflected through the centre of the view.
    Math::tVec3f fProject(const Math::tVec3f& world) const noexcept;

    // Picking. Pixels count from the viewport's top left; size is the viewport's in pixels.
    // The point just in front of the camera under a pixel, through the given inverse of
    // world-to-projection (perspective lenses) or the lens extents (orthographic ones); the eye
    // for an empty viewport.
    Math::tVec3f fScreenToWorld(u32 pixelX, u32 pixelY, u32 width, u32 height,
                                const Math::tMat4f& projectionToWorld) const noexcept;
    // The ray under a pixel: from the eye (perspective) or from the point under the pixel along
    // the view axis (orthographic); ray is its direction, 1e10 units long.
    void fScreenToRay(u32 pixelX, u32 pixelY, u32 width, u32 height, Math::tVec3f& origin,
                      Math::tVec3f& ray) const noexcept;
    // The frustum of a rectangle of pixels (left, top, right, bottom, inclusive of the edges'
    // rays): four side planes through the rays of its corners, a near plane at the rays' start
    // and a far plane 9999999 units along them.
    Math::tFrustum<f32> fRectFrustum(u32 left, u32 top, u32 right, u32 bottom, u32 width,
                                     u32 height) const noexcept;
    // What shaders rebuild view rays from pixel positions with, given the reciprocals of the
    // target's width and height.
    Math::tVec4f fViewRayConstants(f32 inverseWidth, f32 inverseHeight) const noexcept;
    // Moves world-to-projection's x and y translation onto the texel grid of a target size
    // texels wide, so that a shadow map does not shimmer as the camera moves.
    void fSnapToTexels(u32 size) noexcept;

    const tLens& fLens() const noexcept { return mLens; }
    const tTripod& fTripod() const noexcept { return mTripod; }
    const Math::tVec3f& fEye() const noexcept { return mTripod.mEye; }
    const Math::tMat3f& fWorldToCamera() const noexcept { return mWorldToCamera; }
    const Math::tMat3f& fCameraToWorld() const noexcept { return mCameraToWorld; }
    const Math::tMat4f& fProjection() const noexcept { return mProjection; }
    const Math::tMat4f& fWorldToProjection() const noexcept { return mWorldToProjection; }
    const Math::tFrustum<f32>& fFrustum() const noexcept { return mFrustum; }

private:
    void fUpdateAll() noexcept;
    // World-to-camera from the tripod, and its inverse.
    void fUpdateView() noexcept;
    void fUpdateFrustum() noexcept;

    tLens mLens;
    tTripod mTripod;
    Math::tMat3f mCameraToWorld = Math::tMat3f::cIdentity;
    Math::tMat3f mWorldToCamera = Math::tMat3f::cIdentity;
    Math::tMat4f mProjection{1.0f};
    Math::tMat4f mWorldToProjection{1.0f};
    Math::tFrustum<f32> mFrustum{};
};
} // namespace Ekr::Gfx
