/*
 * Builds the orthographic cameras that shadow maps are drawn with. The view is cut into slices by
 * depth, their thicknesses adding up from the eye, and fComputeSliceRays gives the corner rays
 * that both slice methods scale. fSetDirectionalShadowCameras encloses each whole slice in a
 * light-space box, while fFitShadowCascades walks the slices in order and has fFitShadowCascade
 * enclose only the part of a slice that overlaps its caster box. The arrays passed in must hold an
 * entry for each of the count slices.
 */
#include "engine/gfx/lights/ShadowCameras.hpp"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
// How far a fitted cascade's near plane is pulled back towards the light.
constexpr f32 cShadowCascadeNearPullBack = 5.0f;
// The largest number of candidate points of one fit: box edges against planes, box corners and
// both ends of every clipped slice edge.
constexpr u32 cMaxFitPoints = 12 * 6 + 8 + 12 * 2;

Math::tAabbf fEmptyBox() noexcept
{
    Math::tAabbf box;
    box.fInvalidate();
    return box;
}

// Positive means outside: the slice planes have normals that point out of the slice.
f32 fPlaneValue(const Math::tPlanef& plane, const Math::tVec3f& p) noexcept
{
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

// Bits 0, 1 and 2 of the index choose the maximum of x, y and z, so corner 5 is max x, min y, max
// z.
Math::tVec3f fBoxCorner(const Math::tAabbf& box, u32 i) noexcept
{
    return Math::tVec3f((i & 1) != 0 ? box.mMax.x : box.mMin.x, (i & 2) != 0 ? box.mMax.y : box.mMin.y,
                        (i & 4) != 0 ? box.mMax.z : box.mMin.z);
}
} // namespace

Math::tMat3f fLightMatrixFromDirection(const Math::tVec3f& direction) noexcept
{
    const f32 length = direction.fLength();
    // A direction too short to normalise, or one with a NaN length, falls back to straight down.
    const Math::tVec3f d = length > 1e-6f ? direction / length : Math::tVec3f(0.0f, -1.0f, 0.0f);
    const auto near = [&d](f32 y)
    { return std::fabs(d.x) <= 1e-5f && std::fabs(d.y - y) <= 1e-5f && std::fabs(d.z) <= 1e-5f; };
    // A direction along Y cannot use Y as its up vector, since parallel vectors do not fix a
    // rotation, so X takes over.
    const Math::tVec3f up =
        near(1.0f) || near(-1.0f) ? Math::tVec3f(1.0f, 0.0f, 0.0f) : Math::tVec3f(0.0f, 1.0f, 0.0f);
    Math::tMat3f m = Math::tMat3f::cIdentity;
    m.fSetOrientation(d, up);
    return m;
}

// Looks at y alone, so the direction must have unit length for the test to mean parallel to Y.
Math::tVec3f fShadowCameraUp(const Math::tVec3f& direction) noexcept
{
    const f32 dot = std::fabs(direction.y);
    return dot >= 0.99999f && dot <= 1.00001f ? Math::tVec3f(1.0f, 0.0f, 0.0f)
                                              : Math::tVec3f(0.0f, 1.0f, 0.0f);
}

void fComputeSliceRays(const tCamera& view, Math::tVec3f (&rays)[4]) noexcept
{
    const tLens& lens = view.fLens();
    // Dividing by the far distance gives the sideways offset for one unit of depth: a right edge
    // of 50 at far 100 becomes 0.5, so the ray times 20 lies 10 to the side at depth 20. The order
    // is left top, right top, right bottom, left bottom, and the corner indices used in the fit
    // follow it.
    const f32 f = lens.mFar;
    const Math::tVec3f local[4] = {Math::tVec3f(lens.mLeft / f, lens.mTop / f, 1.0f),
                                   Math::tVec3f(lens.mRight / f, lens.mTop / f, 1.0f),
                                   Math::tVec3f(lens.mRight / f, lens.mBottom / f, 1.0f),
                                   Math::tVec3f(lens.mLeft / f, lens.mBottom / f, 1.0f)};
    for (u32 k = 0; k < 4; ++k)
    {
        rays[k] = view.fCameraToWorld().fXformVector(local[k]);
    }
}

// Index 0 looks down and any other index looks up. Both directions lie along Y, which is why the
// up vector is Z.
tCamera fPointShadowCamera(const Math::tVec3f& position, u32 index) noexcept
{
    const Math::tVec3f direction =
        index == 0 ? Math::tVec3f(0.0f, -1.0f, 0.0f) : Math::tVec3f(0.0f, 1.0f, 0.0f);
    tTripod tripod;
    tripod.mEye = position;
    tripod.mLookAt = position + direction;
    tripod.mUp = Math::tVec3f(0.0f, 0.0f, 1.0f);
    return tCamera(tLens::fOrthographic(0.0f, 1.0f, -2.0f, 2.0f), tripod);
}

void fSetDirectionalShadowCameras(const tCamera& view, const Math::tVec3f& direction,
                                  const f32* viewPlaneSizes, u32 count, tCamera* cameras) noexcept
{
    Math::tVec3f rays[4];
    fComputeSliceRays(view, rays);
    Math::tMat3f light = fLightMatrixFromDirection(direction);
    const Math::tVec3f d = light.fZAxis();
    // With the origin at the eye, a slice corner in light space is just its ray times the depth,
    // so the rays are converted once and only scaled after that.
    light.fSetTranslation(view.fEye());
    const Math::tMat3f toLight = light.fInverse();
    for (Math::tVec3f& ray : rays)
    {
        ray = toLight.fXformVector(ray);
    }
    // All zero is the eye itself, so the first slice is a pyramid with its tip there.
    Math::tVec3f nearRing[4] = {};
    f32 distance = 0.0f;
    for (u32 i = 0; i < count; ++i)
    {
        distance += viewPlaneSizes[i];
        Math::tAabbf box = fEmptyBox();
        Math::tVec3f farRing[4];
        for (u32 k = 0; k < 4; ++k)
        {
            farRing[k] = rays[k] * distance;
            box.fGrow(nearRing[k]);
            box.fGrow(farRing[k]);
        }
        const Math::tVec3f size = box.mMax - box.mMin;
        tTripod tripod;
        // The camera sits in the middle of the box's face nearest the light, so depth 0 is that
        // face and the far plane lies at size.z.
        tripod.mEye = light.fXformPoint(
            Math::tVec3f((box.mMin.x + box.mMax.x) * 0.5f, (box.mMin.y + box.mMax.y) * 0.5f, box.mMin.z));
        tripod.mLookAt = tripod.mEye + d;
        tripod.mUp = fShadowCameraUp(d);
        // The extra 0.5 leaves a margin of 0.25 on each side.
        cameras[i].fSet(tLens::fOrthographic(0.0f, size.z, size.x + 0.5f, size.y + 0.5f), tripod);
        // Must follow the box: this slice's far ring is the near ring of the next. Sizes 10 and 20
        // give slices from 0 to 10 and from 10 to 30.
        std::copy(std::begin(farRing), std::end(farRing), std::begin(nearRing));
    }
}

// Collects the corner points of the overlap between caster box and slice, bounds them in light
// space, then rounds size and position to whole texels so that the shadow does not shimmer as the
// view moves.
tShadowCascadeFit fFitShadowCascade(u32 index, const Math::tPlanef (&planes)[6],
                                    const Math::tVec3f (&corners)[8], const Math::tAabbf& casters,
                                    const Math::tVec3f& direction, u32 texels) noexcept
{
    Math::tVec3f points[cMaxFitPoints];
    u32 count = 0;
    const auto outside = [&planes](const Math::tVec3f& p, int skipped)
    {
        for (int j = 0; j < 6; ++j)
        {
            // The plane a point was computed on is skipped, because rounding could place the point
            // slightly outside it.
            if (j != skipped && fPlaneValue(planes[j], p) > 0.0f)
            {
                return true;
            }
        }
        return false;
    };

    // The box's edges where they cross a plane inside the slice.
    static constexpr u32 cBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                             {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : cBoxEdges)
    {
        const Math::tVec3f b = fBoxCorner(casters, edge[0]);
        const Math::tVec3f q = fBoxCorner(casters, edge[1]) - b;
        for (int i = 0; i < 6; ++i)
        {
            const Math::tVec3f n = planes[i].fNormal();
            const f32 den = n.fDot(q);
            if (den == 0.0f)
            {
                continue;
            }
            const f32 k = -(n.fDot(b) + planes[i].d) / den;
            // The ends are left out here because the corner pass below handles them.
            if (k > 0.0f && k < 1.0f)
            {
                const Math::tVec3f p = b + q * k;
                if (!outside(p, i))
                {
                    points[count++] = p;
                }
            }
        }
    }
    // The box's corners inside the slice.
    for (u32 i = 0; i < 8; ++i)
    {
        const Math::tVec3f p = fBoxCorner(casters, i);
        if (!outside(p, -1))
        {
            points[count++] = p;
        }
    }
    // The slice's edges clipped to the box.
    static constexpr u32 cSliceEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                               {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : cSliceEdges)
    {
        const Math::tVec3f p = corners[edge[0]];
        const Math::tVec3f q = corners[edge[1]] - p;
        f32 tmin = 0.0f;
        f32 tmax = 1.0f;
        bool skipped = false;
        for (int axis = 0; axis < 3 && !skipped; ++axis)
        {
            const f32 start = p[axis];
            const f32 step = q[axis];
            if (step != 0.0f)
            {
                // The fractions of the edge at which it enters and leaves the box on this axis:
                // from 0 with step 10 and a box from 2 to 6 they are 0.2 and 0.6. A negative step
                // yields them in reverse, hence the swap.
                f32 a = (casters.mMin[axis] - start) / step;
                f32 b = (casters.mMax[axis] - start) / step;
                if (a > b)
                {
                    std::swap(a, b);
                }
                tmin = std::max(tmin, a);
                // An edge parallel to the axis cannot be divided by its step; it is either within
                // the box's range for its whole length or missed entirely.
                tmax = std::min(tmax, b);
            }
            else if (start < casters.mMin[axis] || start > casters.mMax[axis])
            {
                skipped = true;
            }
        }
        if (!skipped && tmin <= tmax)
        {
            points[count++] = p + q * tmin;
            points[count++] = p + q * tmax;
        }
    }
    // Without overlap there are no points and the bounds would stay invalid; one point at the
    // origin gives a valid box of zero size.
    if (count == 0)
    {
        points[count++] = Math::tVec3f(0.0f, 0.0f, 0.0f);
    }

    // The matrix has no translation, so the texel grid below is anchored to the world and does not
    // slide with the eye.
    const Math::tMat3f light = fLightMatrixFromDirection(direction);
    const Math::tMat3f toLight = light.fInverse();
    Math::tAabbf bounds = fEmptyBox();
    for (u32 i = 0; i < count; ++i)
    {
        bounds.fGrow(toLight.fXformPoint(points[i]));
    }
    // Points from z 20 to 50 give a near plane at 15 and a depth of 35.
    const f32 zn = bounds.mMin.z - cShadowCascadeNearPullBack;
    const f32 depth = bounds.mMax.z - zn;
    const f32 w = bounds.mMax.x - bounds.mMin.x;
    const f32 h = bounds.mMax.y - bounds.mMin.y;
    f32 cx = (bounds.mMax.x + bounds.mMin.x) * 0.5f;
    f32 cy = (bounds.mMax.y + bounds.mMin.y) * 0.5f;

    // A size that does not turn with the view: the larger of two diagonals of the slice.
    const f32 diagonal = std::sqrt(
        std::max((corners[6] - corners[4]).fLengthSquared(), (corners[4] - corners[2]).fLengthSquared()));
    f32 size = diagonal;
    if (index > 0)
    {
        // Later cascades use the fitted size, rounded up to tenths of the diagonal so that it
        // changes in steps and not every frame: with diagonal 50 and a larger side of 23 the size
        // is 25.
        const f32 step = diagonal / 10.0f;
        size = std::ceil(std::max(w, h) / step) * step;
        // The negated test also catches the NaN that a zero diagonal produces.
        if (!(size > 1.0f))
        {
            size = 1.0f;
        }
    }
    // texels must be at least 2, or the divisor is 0. Size 1023 with 1024 texels gives a texel of
    // 1, and adding one texel makes mSize 1024.
    const f32 texel = size / (static_cast<f32>(texels) - 1.0f);
    tShadowCascadeFit fit;
    fit.mSize = size + texel;
    // Moves the centre to the nearest whole texel: 3.7 with texel 0.5 becomes 3.5.
    cx = std::floor(cx / texel + 0.5f) * texel;
    cy = std::floor(cy / texel + 0.5f) * texel;
    // The added texel covers the shift of up to half a texel at either side, and the even count
    // keeps both edges on the grid: a width of 9.2 with texel 1 becomes 12.
    const f32 width = std::ceil((w + texel) / (2.0f * texel)) * 2.0f * texel;
    const f32 height = std::ceil((h + texel) / (2.0f * texel)) * 2.0f * texel;
    fit.mExtents = Math::tVec2f(width, height);

    const Math::tVec3f d = light.fZAxis();
    tTripod tripod;
    tripod.mEye = light.fXformPoint(Math::tVec3f(cx, cy, zn));
    tripod.mLookAt = tripod.mEye + d;
    tripod.mUp = fShadowCameraUp(d);
    fit.mCamera.fSet(tLens::fOrthographic(0.0f, depth, width, height), tripod);
    return fit;
}

void fAdvanceSliceCorners(f32 depthStep, Math::tVec3f (&corners)[8], const Math::tVec3f (&rays)[4]) noexcept
{
    for (u32 k = 0; k < 4; ++k)
    {
        // The old far corner has to be saved as the near one before it is moved on.
        corners[k] = corners[4 + k];
        corners[4 + k] = corners[4 + k] + rays[k] * depthStep;
    }
}

void fFitShadowCascades(const tCamera& view, const Math::tVec3f& direction, const f32* viewPlaneSizes,
                        const Math::tAabbf* casterBoxes, u32 count, u32 texels,
                        tShadowCascadeFit* out) noexcept
{
    Math::tVec3f rays[4];
    fComputeSliceRays(view, rays);
    const Math::tVec3f e = view.fEye();
    const Math::tVec3f v = view.fCameraToWorld().fZAxis();
    Math::tPlanef planes[6];
    std::copy(std::begin(view.fFrustum().mPlanes), std::end(view.fFrustum().mPlanes), std::begin(planes));
    // All corners start at the eye, so the first advance leaves the near ring there and moves only
    // the far ring.
    Math::tVec3f corners[8] = {e, e, e, e, e, e, e, e};
    f32 h = 0.0f;
    for (u32 i = 0; i < count; ++i)
    {
        const f32 m = viewPlaneSizes[i];
        const f32 u = h + m;
        // The four side planes stay the view's own; these two bound the slice by depth and assume
        // v has unit length. A point at depth z gives h - z here and z - u on the next plane, so
        // between h and u neither is positive.
        planes[4] = Math::tPlanef(-v, v.fDot(e + v * h));
        planes[5] = Math::tPlanef(v, -v.fDot(e + v * u));
        // Must run once per slice before the fit, which needs corners that match planes 4 and 5.
        fAdvanceSliceCorners(m, corners, rays);
        out[i] = fFitShadowCascade(i, planes, corners, casterBoxes[i], direction, texels);
        h = u;
    }
}
} // namespace Ekr::Gfx
