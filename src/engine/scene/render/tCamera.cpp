/*
 * Turns a lens and a tripod into the matrices and planes of a view, and answers projection and
 * picking queries from them. Apart from fSetFromMatrices, the camera's setters end in fUpdateAll,
 * which derives world-to-camera, the projection, their product and the frustum in that order, as
 * each step reads the one before. fSetFromMatrices and fSnapToTexels write to the derived matrices
 * directly, and the next fUpdateAll replaces what they wrote. The camera's X axis is up x forward
 * and runs to the screen's left, so the perspective and orthographic projections flip x and
 * picking flips it back.
 */
#include "engine/scene/render/tCamera.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/Math.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
// One angle for every field-of-view lens, for looking at the scene the same way everywhere.
tDevVarBool gLensUseFov("Cameras_Lens_UseFov", false);
tDevVarFloat gLensFov("Cameras_Lens_Fov", 0.7853982f, 0.001f, 3.1405928f, 3);

// Guards the division for vectors of length 0.000001 or less, so callers get a usable direction
// from coinciding points or cancelled blends.
Math::tVec3f fUnitOr(const Math::tVec3f& v, const Math::tVec3f& fallback) noexcept
{
    const f32 length = v.fLength();
    return Math::fAbs(length) <= 0.000001f ? fallback : v / length;
}

Math::tPlanef fPlane(const Math::tVec4f& v) noexcept
{
    return Math::tPlanef(v.x, v.y, v.z, v.w);
}
} // namespace

Math::tMat4f tLens::fBuildProjection() const noexcept
{
    Math::tMat4f m(1.0f);
    const f32 w = mRight - mLeft;
    const f32 h = mTop - mBottom;
    switch (mKind)
    {
        case cPerspective:
            // The extents belong to the far distance, hence the factor mFar. The minus sign sends
            // the camera's X axis to the screen's left: with far 100 and a width of 200 the factor
            // is -1, so a point at x = -100, z = 100 lands at +1, the right edge.
            m(0, 0) = -2.0f * mFar / w;
            m(1, 1) = 2.0f * mFar / h;
            // Together with the next line this gives depth z * far / (far - near) - near * far /
            // (far - near). It is 0 at the near distance and equals far at the far one, which
            // becomes 1 after the division by w.
            m(2, 2) = mFar / (mFar - mNear);
            m(2, 3) = mNear * mFar / (mNear - mFar);
            m(0, 3) = (mLeft + mRight) / w;
            m(1, 3) = (mBottom + mTop) / h;
            // Makes clip w the distance along the view axis, which is what shrinks distant points.
            // The identity's 1 in the last element has to be cleared as well, or w would be that
            // distance plus 1.
            m(3, 2) = 1.0f;
            m(3, 3) = 0.0f;
            break;
        case cOrthographic:
            // No far factor here: the bottom row stays that of the identity, so w is 1 and size
            // does not depend on distance.
            m(0, 0) = -2.0f / w;
            m(1, 1) = 2.0f / h;
            m(2, 2) = 1.0f / (mFar - mNear);
            m(2, 3) = mNear / (mNear - mFar);
            m(0, 3) = (mLeft + mRight) / w;
            m(1, 3) = (mBottom + mTop) / h;
            break;
        case cScreenOrthographic:
            // Unlike the other two kinds, x is not flipped: mLeft lands on -1 and mRight on +1.
            m(0, 0) = 2.0f / w;
            m(1, 1) = 2.0f / h;
            m(2, 2) = 1.0f / (mFar - mNear);
            m(2, 3) = mNear / (mFar - mNear);
            m(0, 3) = -(mLeft + mRight) / w;
            m(1, 3) = -(mBottom + mTop) / h;
            break;
        default:
            break;
    }
    return m;
}

f32 tLens::fNearRadius() const noexcept
{
    // The extents are those at the far distance, so similar triangles scale a perspective window
    // by near / far. mFar must not be 0.
    const f32 k = mNear / mFar;
    const f32 w = fWidth() * k;
    const f32 h = fHeight() * k;
    return 0.5f * std::sqrt(w * w + h * h);
}

void tLens::fCorners(const Math::tMat3f& cameraToWorld, Math::tVec3f (&corners)[8]) const noexcept
{
    const Math::tVec3f x = cameraToWorld.fXAxis();
    const Math::tVec3f y = cameraToWorld.fYAxis();
    const Math::tVec3f z = cameraToWorld.fZAxis();
    const Math::tVec3f t = cameraToWorld.fTranslation();
    const f32 distances[2] = {mFar, mNear};
    // Shrinks the far window to the near one: a half width of 4 at far 10 becomes 0.4 at near 1.
    const f32 scales[2] = {1.0f, mNear / mFar};
    for (u32 group = 0; group < 2; ++group)
    {
        const Math::tVec3f centre = t + z * distances[group];
        const Math::tVec3f halfX = x * (fWidth() * 0.5f * scales[group]);
        const Math::tVec3f halfY = y * (fHeight() * 0.5f * scales[group]);
        corners[group * 4 + 0] = centre + halfY - halfX;
        corners[group * 4 + 1] = centre + halfY + halfX;
        corners[group * 4 + 2] = centre - halfY - halfX;
        corners[group * 4 + 3] = centre - halfY + halfX;
    }
}

Math::tAabbf tLens::fCornersBox(const Math::tMat3f& cameraToWorld) const noexcept
{
    Math::tVec3f corners[8];
    fCorners(cameraToWorld, corners);
    // Starting from a real corner keeps the world origin out of the box when the frustum is
    // nowhere near it.
    Math::tAabbf box(corners[0], corners[0]);
    for (const Math::tVec3f& corner : corners)
    {
        box.mMin = Math::tVec3f(std::min(box.mMin.x, corner.x), std::min(box.mMin.y, corner.y),
                                std::min(box.mMin.z, corner.z));
        box.mMax = Math::tVec3f(std::max(box.mMax.x, corner.x), std::max(box.mMax.y, corner.y),
                                std::max(box.mMax.z, corner.z));
    }
    return box;
}

// The angle is the full vertical one, so its half goes through the tangent, whereas fSetFov puts
// its angle through the arctangent to get the half width. The same number gives different windows
// in the two.
tLens tLens::fPerspective(f32 nearDistance, f32 farDistance, f32 aspect, f32 verticalAngle) noexcept
{
    tLens lens;
    lens.mNear = nearDistance;
    lens.mFar = farDistance;
    // Extents are measured at the far distance.
    lens.mTop = farDistance * std::tan(verticalAngle * 0.5f);
    lens.mBottom = -lens.mTop;
    lens.mRight = lens.mTop * aspect;
    lens.mLeft = -lens.mRight;
    lens.mFieldOfView = verticalAngle;
    lens.mKind = cPerspective;
    return lens;
}

tLens tLens::fOrthographic(f32 nearDistance, f32 farDistance, f32 width, f32 height) noexcept
{
    tLens lens;
    lens.mNear = nearDistance;
    lens.mFar = farDistance;
    lens.mLeft = -width * 0.5f;
    lens.mRight = width * 0.5f;
    lens.mBottom = -height * 0.5f;
    lens.mTop = height * 0.5f;
    lens.mFieldOfView = 0.0f;
    lens.mKind = cOrthographic;
    return lens;
}

// Rebuilds through fPerspective, so the window becomes symmetric even if it was set off centre. It
// also acts on a window set-up whose field of view is 0, which fChangeFov leaves alone. A window
// of no height counts as aspect 1.
void tLens::fSetPerspectiveAngle(f32 verticalAngle) noexcept
{
    if (mKind != cPerspective)
    {
        return;
    }
    const f32 height = fHeight();
    const f32 aspect = height != 0.0f ? fWidth() / height : 1.0f;
    *this = fPerspective(mNear, mFar, aspect, verticalAngle);
}

void tLens::fSetFov(f32 nearDistance, f32 farDistance, f32 aspect, f32 fieldOfView) noexcept
{
    // The forced angle is stored in mFieldOfView too, and it also wins over an angle passed to
    // fChangeFov, which ends here.
    if (gLensUseFov)
    {
        fieldOfView = gLensFov;
    }
    // The half width at the far distance; the height follows from it by the aspect, which must not
    // be 0. Far 10, angle 1 and aspect 2 give about 7.85 to each side and 3.93 up and down.
    const f32 h = farDistance * std::atan(fieldOfView);
    mNear = nearDistance;
    mFar = farDistance;
    mRight = h;
    mLeft = -h;
    mTop = h / aspect;
    mBottom = -h / aspect;
    mFieldOfView = fieldOfView;
    mKind = cPerspective;
}

void tLens::fSetFrustum(f32 nearDistance, f32 farDistance, f32 left, f32 right, f32 bottom, f32 top) noexcept
{
    mNear = nearDistance;
    mFar = farDistance;
    mLeft = left;
    mRight = right;
    mBottom = bottom;
    mTop = top;
    // Zero marks a window without an angle; fChangeFov tests for it.
    mFieldOfView = 0.0f;
    mKind = cPerspective;
}

void tLens::fSetFrustumSize(f32 nearDistance, f32 farDistance, f32 width, f32 height) noexcept
{
    fSetFrustum(nearDistance, farDistance, -width / 2.0f, width / 2.0f, -height / 2.0f, height / 2.0f);
}

void tLens::fSetOrtho(f32 nearDistance, f32 farDistance, f32 left, f32 right, f32 bottom, f32 top) noexcept
{
    fSetFrustum(nearDistance, farDistance, left, right, bottom, top);
    // Must follow fSetFrustum, which sets the kind to perspective.
    mKind = cOrthographic;
}

void tLens::fSetOrthoSize(f32 nearDistance, f32 farDistance, f32 width, f32 height) noexcept
{
    fSetOrtho(nearDistance, farDistance, -width / 2.0f, width / 2.0f, -height / 2.0f, height / 2.0f);
}

void tLens::fChangeFov(f32 fieldOfView) noexcept
{
    if (mKind != cPerspective || mFieldOfView == 0.0f)
    {
        return;
    }
    // The aspect is not stored, so it is recovered from the extents before fSetFov overwrites
    // them.
    fSetFov(mNear, mFar, (mRight - mLeft) / (mTop - mBottom), fieldOfView);
}

tTripod tTripod::fFromMatrix(const Math::tMat3f& m) noexcept
{
    tTripod tripod;
    tripod.mEye = m.fTranslation();
    // The matrix holds no look-at distance, so the point is put one Z column's length ahead. A
    // tripod turned into a matrix and back keeps its direction but not its distance.
    tripod.mLookAt = tripod.mEye + m.fZAxis();
    tripod.mUp = m.fYAxis();
    return tripod;
}

Math::tMat3f tTripod::fCameraToWorld() const noexcept
{
    Math::tMat3f m = Math::tMat3f::cIdentity;
    // The fallbacks cover zero-length vectors only; an up vector parallel to the view is passed on
    // as it is.
    m.fSetOrientation(fUnitOr(mLookAt - mEye, Math::tVec3f(0.0f, 0.0f, 1.0f)),
                      fUnitOr(mUp, Math::tVec3f(1.0f, 0.0f, 0.0f)));
    m.fSetTranslation(mEye);
    return m;
}

void tTripod::fFrameBox(const Math::tAabbf& box) noexcept
{
    const Math::tVec3f direction = fUnitOr(mEye - mLookAt, Math::tVec3f(0.0f, 0.0f, 1.0f));
    const Math::tVec3f centre = box.fComputeCenter();
    // The box corner furthest towards the eye, picked per axis by the sign of the direction.
    const Math::tVec3f corner(direction.x >= 0.0f ? box.mMax.x : box.mMin.x,
                              direction.y >= 0.0f ? box.mMax.y : box.mMin.y,
                              direction.z >= 0.0f ? box.mMax.z : box.mMin.z);
    const Math::tVec3f size = box.fComputeDiagonal();
    const f32 largest = std::max(size.x, std::max(size.y, size.z));
    // Adds the nearest corner's depth in front of the centre to the largest side. Seen from +X, a
    // box from (0, 0, 0) to (4, 2, 2) gives 4 + 2 = 6, so the eye stands at x = 8, 4 units off the
    // near face. The lens plays no part.
    const f32 distance = largest - (centre - corner).fDot(direction);
    mLookAt = centre;
    mEye = centre + direction * distance;
}

namespace
{
Math::tVec3f fLerp(const Math::tVec3f& a, const Math::tVec3f& b, f32 f) noexcept
{
    return a + (b - a) * f;
}

Math::tVec3f fBlendUp(const tTripod& a, const tTripod& b, f32 f) noexcept
{
    // Opposite up vectors cancel out halfway, which is when the fallback applies.
    return fUnitOr(fLerp(a.mUp, b.mUp, f), Math::tVec3f(0.0f, 1.0f, 0.0f));
}

// The lerped view direction (normalised) and distance.
void fBlendView(const tTripod& a, const tTripod& b, f32 f, Math::tVec3f& direction, f32& distance) noexcept
{
    const Math::tVec3f toA = a.mLookAt - a.mEye;
    const Math::tVec3f toB = b.mLookAt - b.mEye;
    // Unit vectors, so that the tripod with the longer view does not dominate the direction.
    const Math::tVec3f unitA = fUnitOr(toA, Math::tVec3f(0.0f, 0.0f, 1.0f));
    const Math::tVec3f unitB = fUnitOr(toB, Math::tVec3f(0.0f, 0.0f, 1.0f));
    // A lerp then a normalise, so the turn is not even: a quarter of the way between directions 90
    // degrees apart has turned about 18.4 degrees, not 22.5. Opposite directions cancel at the
    // middle and give +Z.
    direction = fUnitOr(fLerp(unitA, unitB, f), Math::tVec3f(0.0f, 0.0f, 1.0f));
    distance = toA.fLength() + (toB.fLength() - toA.fLength()) * f;
}
} // namespace

tTripod tTripod::fBlendAroundEye(const tTripod& a, const tTripod& b, f32 f) noexcept
{
    tTripod tripod;
    Math::tVec3f direction;
    f32 distance = 0.0f;
    fBlendView(a, b, f, direction, distance);
    tripod.mEye = fLerp(a.mEye, b.mEye, f);
    tripod.mLookAt = tripod.mEye + direction * distance;
    tripod.mUp = fBlendUp(a, b, f);
    return tripod;
}

tTripod tTripod::fBlendAroundLookAt(const tTripod& a, const tTripod& b, f32 f) noexcept
{
    tTripod tripod;
    Math::tVec3f direction;
    f32 distance = 0.0f;
    fBlendView(a, b, f, direction, distance);
    tripod.mLookAt = fLerp(a.mLookAt, b.mLookAt, f);
    // Steps back from the blended look-at point, so that point moves in a straight line while the
    // eye swings about it.
    tripod.mEye = tripod.mLookAt - direction * distance;
    tripod.mUp = fBlendUp(a, b, f);
    return tripod;
}

// The distance between eye and look-at point is whatever the two lerps leave. It can differ from
// the lerped distance of the other blends, and the points can even meet partway.
tTripod tTripod::fBlendLinear(const tTripod& a, const tTripod& b, f32 f) noexcept
{
    tTripod tripod;
    tripod.mEye = fLerp(a.mEye, b.mEye, f);
    tripod.mLookAt = fLerp(a.mLookAt, b.mLookAt, f);
    tripod.mUp = fBlendUp(a, b, f);
    return tripod;
}

void tCamera::fTranslate(const Math::tVec3f& offset) noexcept
{
    mTripod.mEye += offset;
    mTripod.mLookAt += offset;
    fUpdateAll();
}

void tCamera::fTranslateLocal(const Math::tVec3f& offset) noexcept
{
    // The rows of world-to-camera are the camera's axes in world space, so the weighted sum turns
    // a camera-space offset into a world one.
    const Math::tVec3f x(mWorldToCamera.mRow0.x, mWorldToCamera.mRow0.y, mWorldToCamera.mRow0.z);
    const Math::tVec3f y(mWorldToCamera.mRow1.x, mWorldToCamera.mRow1.y, mWorldToCamera.mRow1.z);
    const Math::tVec3f z(mWorldToCamera.mRow2.x, mWorldToCamera.mRow2.y, mWorldToCamera.mRow2.z);
    fTranslate(x * offset.x + y * offset.y + z * offset.z);
}

// Everything is derived again from mLens and mTripod, so a projection given to fSetFromMatrices or
// a snap from fSnapToTexels does not survive this call.
void tCamera::fUpdateAll() noexcept
{
    fUpdateView();
    mProjection = mLens.fBuildProjection();
    mWorldToProjection = mProjection * Math::tMat4f(mWorldToCamera);
    fUpdateFrustum();
}

void tCamera::fUpdateView() noexcept
{
    const Math::tVec3f z = fUnitOr(mTripod.mLookAt - mTripod.mEye, Math::tVec3f(0.0f, 0.0f, 1.0f));
    // An up vector along the view, or a zero one, makes the cross product vanish; world X then
    // stands in.
    const Math::tVec3f x = fUnitOr(mTripod.mUp.fCross(z), Math::tVec3f(1.0f, 0.0f, 0.0f));
    Math::tVec3f y = z.fCross(x);
    y = y / y.fLength();
    const Math::tVec3f& eye = mTripod.mEye;
    // The w terms move the eye to the origin: an eye at (1, 2, 3) with the world's axes gives -1,
    // -2 and -3.
    mWorldToCamera.mRow0 = Math::tVec4f(x.x, x.y, x.z, -x.fDot(eye));
    mWorldToCamera.mRow1 = Math::tVec4f(y.x, y.y, y.z, -y.fDot(eye));
    mWorldToCamera.mRow2 = Math::tVec4f(z.x, z.y, z.z, -z.fDot(eye));
    mCameraToWorld = mWorldToCamera.fInverseRigid();
}

void tCamera::fUpdateFrustum() noexcept
{
    const Math::tVec4f r0 = mWorldToProjection.mRow0;
    const Math::tVec4f r1 = mWorldToProjection.mRow1;
    const Math::tVec4f r2 = mWorldToProjection.mRow2;
    const Math::tVec4f r3 = mWorldToProjection.mRow3;
    // Each plane is a clip condition rewritten so that inside is zero or less: x >= -w, x <= w, y
    // >= -w, y <= w, z >= 0, z <= w. The near plane is -r2 alone because depth starts at 0, not at
    // -w. The normals therefore point outwards.
    const Math::tVec4f planes[6] = {-r0 - r3, r0 - r3, -r1 - r3, r1 - r3, -r2, r2 - r3};
    for (int i = 0; i < 6; ++i)
    {
        mFrustum.mPlanes[i] = fPlane(planes[i]);
        const Math::tVec3f n(planes[i].x, planes[i].y, planes[i].z);
        // Dividing all four components by the normal's length makes plane distances come out in
        // world units. A normal with almost nothing in it is kept unscaled rather than divided by
        // nearly zero.
        if (Math::fAbs(n.x) > 0.00001f || Math::fAbs(n.y) > 0.00001f || Math::fAbs(n.z) > 0.00001f)
        {
            mFrustum.mPlanes[i] = fPlane(planes[i] / n.fLength());
        }
    }
}

void tCamera::fSetUp(const Math::tVec3f& up) noexcept
{
    mTripod.mUp = fUnitOr(up, Math::tVec3f(0.0f, 1.0f, 0.0f));
    fUpdateAll();
}

// worldToCamera must be a rotation and a translation only, since its inverse is taken as rigid.
// Picking still goes by the old lens's kind and, for orthographic lenses, its extents.
void tCamera::fSetFromMatrices(const Math::tMat3f& worldToCamera, const Math::tMat4f& projection) noexcept
{
    mWorldToCamera = worldToCamera;
    mCameraToWorld = worldToCamera.fInverseRigid();
    mTripod.mEye = Math::tVec3f(mCameraToWorld.mRow0.w, mCameraToWorld.mRow1.w, mCameraToWorld.mRow2.w);
    mProjection = projection;
    mWorldToProjection = mProjection * Math::tMat4f(mWorldToCamera);
    fUpdateFrustum();
}

Math::tVec3f tCamera::fWorldToScreen(const Math::tVec3f& p) const noexcept
{
    const Math::tMat4f& m = mWorldToProjection;
    const Math::tVec4f point(p.x, p.y, p.z, 1.0f);
    const f32 w = m.mRow3.fDot(point);
    // Points within 0.001 of w = 0 have no stable screen position, so the division is skipped.
    if (Math::fAbs(w) < 0.001f)
    {
        return Math::tVec3f(0.0f, 0.0f, 0.0f);
    }
    // Maps clip -1..1 to 0..1 and turns y over: clip (0.5, 0.5) becomes (0.75, 0.25).
    return Math::tVec3f((m.mRow0.fDot(point) / w + 1.0f) * 0.5f,
                        1.0f - (m.mRow1.fDot(point) / w + 1.0f) * 0.5f, m.mRow2.fDot(point) / w);
}

Math::tVec3f tCamera::fProject(const Math::tVec3f& world) const noexcept
{
    const Math::tVec4f clip = mWorldToProjection * Math::tVec4f(world.x, world.y, world.z, 1.0f);
    // Only an exact zero is replaced, so points near the camera's plane give very large
    // coordinates here where fWorldToScreen returns zeros.
    const f32 w = clip.w != 0.0f ? clip.w : 1e-30f;
    return Math::tVec3f((clip.x / w + 1.0f) * 0.5f, (1.0f - clip.y / w) * 0.5f, clip.z / w);
}

Math::tVec3f tCamera::fScreenToWorld(u32 pixelX, u32 pixelY, u32 width, u32 height,
                                     const Math::tMat4f& projectionToWorld) const noexcept
{
    if (width == 0 || height == 0)
    {
        return mTripod.mEye;
    }
    const f32 w = static_cast<f32>(width);
    const f32 h = static_cast<f32>(height);
    const f32 px = static_cast<f32>(pixelX);
    const f32 py = static_cast<f32>(pixelY);
    if (mLens.mKind == tLens::cPerspective)
    {
        // Pixel numbers stand for edges, not centres: in a width of 100, pixel 0 is -1, 25 is -0.5
        // and 100 would be +1.
        const f32 x = 2.0f * px / w - 1.0f;
        const f32 y = 2.0f * (h - py) / h - 1.0f;
        // Clip depth 0.01 lies just past the near plane. The result is homogeneous and needs the
        // division by w below.
        const Math::tVec4f point = projectionToWorld * Math::tVec4f(x, y, 0.01f, 1.0f);
        if (point.w == 0.0f)
        {
            return mTripod.mEye;
        }
        return Math::tVec3f(point.x, point.y, point.z) / point.w;
    }
    const f32 across = mLens.mLeft + (mLens.mRight - mLens.mLeft) * px / w;
    const f32 up = mLens.mBottom + (mLens.mTop - mLens.mBottom) * (1.0f - py / h);
    const Math::tMat3f& m = mWorldToCamera;
    const Math::tVec3f x(m.mRow0.x, m.mRow0.y, m.mRow0.z);
    const Math::tVec3f y(m.mRow1.x, m.mRow1.y, m.mRow1.z);
    const Math::tVec3f z(m.mRow2.x, m.mRow2.y, m.mRow2.z);
    // Subtracting undoes the projection's x flip: at pixel 0, across is mLeft, so a window from
    // -10 to 10 puts the point 10 units along +X.
    return mTripod.mEye - x * across + y * up + z * 0.01f;
}

void tCamera::fScreenToRay(u32 pixelX, u32 pixelY, u32 width, u32 height, Math::tVec3f& origin,
                           Math::tVec3f& ray) const noexcept
{
    const Math::tVec3f point = fScreenToWorld(pixelX, pixelY, width, height, mWorldToProjection.fInverse());
    Math::tVec3f direction;
    if (mLens.mKind == tLens::cPerspective)
    {
        origin = mTripod.mEye;
        // For an empty viewport the point is the eye itself, so this is zero and the ray falls
        // back to world +Z.
        direction = point - mTripod.mEye;
    }
    else
    {
        origin = point;
        direction = Math::tVec3f(mWorldToCamera.mRow2.x, mWorldToCamera.mRow2.y, mWorldToCamera.mRow2.z);
    }
    ray = fUnitOr(direction, Math::tVec3f(0.0f, 0.0f, 1.0f)) * 1e10f;
}

Math::tFrustum<f32> tCamera::fRectFrustum(u32 left, u32 top, u32 right, u32 bottom, u32 width,
                                          u32 height) const noexcept
{
    // The corners go round the rectangle, so each one and the next share a side: top, right,
    // bottom, left.
    const u32 xs[4] = {left, right, right, left};
    const u32 ys[4] = {top, top, bottom, bottom};
    const Math::tVec3f axis(mWorldToCamera.mRow2.x, mWorldToCamera.mRow2.y, mWorldToCamera.mRow2.z);
    Math::tVec3f origins[4];
    Math::tVec3f directions[4];
    Math::tVec3f inside(0.0f, 0.0f, 0.0f);
    for (u32 i = 0; i < 4; ++i)
    {
        Math::tVec3f ray;
        fScreenToRay(xs[i], ys[i], width, height, origins[i], ray);
        directions[i] = fUnitOr(ray, axis);
        // The average of points 1000 units along the four rays. It lies within the rectangle's
        // rays and tells the plane helper which side is inner.
        inside += (origins[i] + directions[i] * 1000.0f) * 0.25f;
    }
    // A plane through three points, turned so that the point inside the rectangle's rays is on
    // its inner side.
    const auto plane = [&inside](const Math::tVec3f& a, const Math::tVec3f& b, const Math::tVec3f& c)
    {
        // The winding does not matter, since the normal is flipped when the inside point is on its
        // positive side. A rectangle without width or height can give three points in line, hence
        // the fallback.
        const Math::tVec3f normal = fUnitOr((b - a).fCross(c - a), Math::tVec3f(0.0f, 0.0f, 1.0f));
        Math::tPlanef result(normal, a);
        if (result.fSignedDistance(inside) > 0.0f)
        {
            result = Math::tPlanef(-normal, a);
        }
        return result;
    };
    Math::tFrustum<f32> frustum{};
    for (u32 i = 0; i < 4; ++i)
    {
        const u32 j = (i + 1) % 4;
        // Uses one origin and two points far along the rays, because in perspective all origins
        // are the eye and two of them would not span a plane.
        frustum.mPlanes[i] =
            plane(origins[i], origins[i] + directions[i] * 1000.0f, origins[j] + directions[j] * 1000.0f);
    }
    // Behind the start of the rays: behind the eye, or behind an orthographic view's plane.
    frustum.mPlanes[4] = Math::tPlanef(-axis, origins[0]);
    // Built from the ends of three equally long rays, so in perspective it may tilt against the
    // view axis.
    frustum.mPlanes[5] =
        plane(origins[0] + directions[0] * 9999999.0f, origins[1] + directions[1] * 9999999.0f,
              origins[2] + directions[2] * 9999999.0f);
    return frustum;
}

Math::tVec4f tCamera::fViewRayConstants(f32 inverseWidth, f32 inverseHeight) const noexcept
{
    const f32 m00 = mProjection.mRow0.x;
    const f32 m11 = mProjection.mRow1.y;
    // Pairs of scale and offset, x and y for columns, z and w for rows, with the half-pixel step
    // to the centre included. For 100 columns and m00 = -1, column 0 gives -0.99 and column 99
    // gives 99 * 0.02 - 0.99 = 0.99.
    return Math::tVec4f(-2.0f * inverseWidth / m00, (1.0f - inverseWidth) / m00, 2.0f * inverseHeight / m11,
                        (inverseHeight - 1.0f) / m11);
}

void tCamera::fSnapToTexels(u32 size) noexcept
{
    // Clip space is 2 wide, so a texel is 1 / half. The halving is in integers, and sizes 0 and 1
    // give 0 and leave the matrix alone.
    const f32 half = static_cast<f32>(size / 2);
    if (half == 0.0f)
    {
        return;
    }
    // The floor goes towards minus infinity: with size 8, 0.3 becomes 0.25 and -0.3 becomes -0.5.
    // Only this matrix moves; mProjection and the frustum planes keep their values.
    mWorldToProjection.mRow0.w = std::floor(half * mWorldToProjection.mRow0.w) / half;
    mWorldToProjection.mRow1.w = std::floor(half * mWorldToProjection.mRow1.w) / half;
}
} // namespace Ekr::Gfx
