#include "engine/scene/render/tCamera.hpp"

#include "engine/math/Math.hpp"

#include <cmath>

namespace Ekr::Gfx
{
namespace
{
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
            m(0, 0) = -2.0f * mFar / w;
            m(1, 1) = 2.0f * mFar / h;
            m(2, 2) = mFar / (mFar - mNear);
            m(2, 3) = mNear * mFar / (mNear - mFar);
            m(0, 3) = (mLeft + mRight) / w;
            m(1, 3) = (mBottom + mTop) / h;
            m(3, 2) = 1.0f;
            m(3, 3) = 0.0f;
            break;
        case cOrthographic:
            m(0, 0) = -2.0f / w;
            m(1, 1) = 2.0f / h;
            m(2, 2) = 1.0f / (mFar - mNear);
            m(2, 3) = mNear / (mNear - mFar);
            m(0, 3) = (mLeft + mRight) / w;
            m(1, 3) = (mBottom + mTop) / h;
            break;
        case cScreenOrthographic:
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

tTripod tTripod::fFromMatrix(const Math::tMat3f& m) noexcept
{
    tTripod tripod;
    tripod.mEye = Math::tVec3f(m.mRow0.w, m.mRow1.w, m.mRow2.w);
    tripod.mLookAt = tripod.mEye + Math::tVec3f(m.mRow0.z, m.mRow1.z, m.mRow2.z);
    tripod.mUp = Math::tVec3f(m.mRow0.y, m.mRow1.y, m.mRow2.y);
    return tripod;
}

tTripod tTripod::fBlendLinear(const tTripod& a, const tTripod& b, f32 f) noexcept
{
    tTripod tripod;
    tripod.mEye = a.mEye + (b.mEye - a.mEye) * f;
    tripod.mLookAt = a.mLookAt + (b.mLookAt - a.mLookAt) * f;
    tripod.mUp = fUnitOr(a.mUp + (b.mUp - a.mUp) * f, Math::tVec3f(0.0f, 1.0f, 0.0f));
    return tripod;
}

void tCamera::fSetEye(const Math::tVec3f& eye) noexcept
{
    mTripod.mEye = eye;
    fUpdateAll();
}

void tCamera::fSetLookAt(const Math::tVec3f& lookAt) noexcept
{
    mTripod.mLookAt = lookAt;
    fUpdateAll();
}

void tCamera::fTranslate(const Math::tVec3f& world) noexcept
{
    mTripod.mEye = mTripod.mEye + world;
    mTripod.mLookAt = mTripod.mLookAt + world;
    fUpdateAll();
}

void tCamera::fTranslateLocal(const Math::tVec3f& local) noexcept
{
    const Math::tVec3f x(mWorldToCamera.mRow0.x, mWorldToCamera.mRow0.y, mWorldToCamera.mRow0.z);
    const Math::tVec3f y(mWorldToCamera.mRow1.x, mWorldToCamera.mRow1.y, mWorldToCamera.mRow1.z);
    const Math::tVec3f z(mWorldToCamera.mRow2.x, mWorldToCamera.mRow2.y, mWorldToCamera.mRow2.z);
    fTranslate(x * local.x + y * local.y + z * local.z);
}

void tCamera::fUpdateAll() noexcept
{
    const Math::tVec3f z = fUnitOr(mTripod.mLookAt - mTripod.mEye, Math::tVec3f(0.0f, 0.0f, 1.0f));
    const Math::tVec3f x = fUnitOr(mTripod.mUp.fCross(z), Math::tVec3f(1.0f, 0.0f, 0.0f));
    Math::tVec3f y = z.fCross(x);
    y = y / y.fLength();
    const Math::tVec3f& eye = mTripod.mEye;
    mWorldToCamera.mRow0 = Math::tVec4f(x.x, x.y, x.z, -x.fDot(eye));
    mWorldToCamera.mRow1 = Math::tVec4f(y.x, y.y, y.z, -y.fDot(eye));
    mWorldToCamera.mRow2 = Math::tVec4f(z.x, z.y, z.z, -z.fDot(eye));
    mCameraToWorld = mWorldToCamera.fInverseRigid();

    mProjection = mLens.fBuildProjection();
    mWorldToProjection = mProjection * Math::tMat4f(mWorldToCamera);
    fUpdateFrustum();
}

void tCamera::fUpdateFrustum() noexcept
{
    const Math::tVec4f r0 = mWorldToProjection.mRow0;
    const Math::tVec4f r1 = mWorldToProjection.mRow1;
    const Math::tVec4f r2 = mWorldToProjection.mRow2;
    const Math::tVec4f r3 = mWorldToProjection.mRow3;
    const Math::tVec4f planes[6] = {-r0 - r3, r0 - r3, -r1 - r3, r1 - r3, -r2, r2 - r3};
    for (int i = 0; i < 6; ++i)
    {
        mFrustum.mPlanes[i] = fPlane(planes[i]);
        const Math::tVec3f n(planes[i].x, planes[i].y, planes[i].z);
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
    if (Math::fAbs(w) < 0.001f)
    {
        return Math::tVec3f(0.0f, 0.0f, 0.0f);
    }
    return Math::tVec3f((m.mRow0.fDot(point) / w + 1.0f) * 0.5f,
                        1.0f - (m.mRow1.fDot(point) / w + 1.0f) * 0.5f, m.mRow2.fDot(point) / w);
}

Math::tVec3f tCamera::fProject(const Math::tVec3f& world) const noexcept
{
    const Math::tVec4f clip = mWorldToProjection * Math::tVec4f(world.x, world.y, world.z, 1.0f);
    const f32 w = clip.w != 0.0f ? clip.w : 1e-30f;
    return Math::tVec3f((clip.x / w + 1.0f) * 0.5f, (1.0f - clip.y / w) * 0.5f, clip.z / w);
}
} // namespace Ekr::Gfx
