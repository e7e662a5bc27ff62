#pragma once

// Position, rotation and scale kept apart (skeleton reference poses, animation keys). The pad
// members belong to the stored form and carry no meaning.
//
// Blends move the position linearly and the scale geometrically (a^(1-f) b^f per axis), so that
// a scale of 1 blended with 2 passes through sqrt(2) halfway; they differ in the rotation.

#include "engine/math/tQuaternion.hpp"

#include <cmath>

namespace Ekr::Math
{
template <class t>
struct tPRSXform
{
    tVector3<t> mPosition;
    t pad0;
    tQuaternion<t> mRotation;
    tVector3<t> mScale;
    t pad1;

    static const tPRSXform cIdentity;

    // The matrix that applies the scale first, then the rotation, then the translation.
    void fToMatrix(tMatrix3<t>& m) const noexcept
    {
        mRotation.fToMatrix(m);
        m.fScaleLocal(mScale);
        m.fSetTranslation(mPosition);
    }

    // The decomposition of an affine matrix: position the translation, scale the lengths of the
    // axes, rotation the unit quaternion of the axes divided by them (the identity when it has no
    // length). A matrix with shear comes out approximate.
    static tPRSXform fFromMatrix(const tMatrix3<t>& m) noexcept
    {
        tPRSXform r = cIdentity;
        r.mPosition = m.fTranslation();
        r.mScale = m.fScale();
        tMatrix3<t> axes = m;
        axes.fScaleLocal(tVector3<t>(fInverseOf(r.mScale.x), fInverseOf(r.mScale.y), fInverseOf(r.mScale.z)));
        r.mRotation = tQuaternion<t>(axes);
        r.mRotation.fNormalizeSafe(tQuaternion<t>::cIdentity);
        return r;
    }

    // The transform raised to the power w: translation times w, each scale to the power w, the
    // rotation kept.
    tPRSXform& fScaleBy(t w) noexcept
    {
        mPosition = mPosition * w;
        mScale = fPow(mScale, w);
        return *this;
    }
    tPRSXform fScaledBy(t w) const noexcept
    {
        tPRSXform copy = *this;
        return copy.fScaleBy(w);
    }

    // From a towards b by f: the rotation along the shorter arc (tQuaternion::fSlerp).
    static tPRSXform fBlendSlerp(const tPRSXform& a, const tPRSXform& b, t f) noexcept
    {
        tPRSXform r = a;
        r.mPosition = a.mPosition + (b.mPosition - a.mPosition) * f;
        r.mRotation = tQuaternion<t>::fSlerp(a.mRotation, b.mRotation, f);
        r.mScale = fGeometric(a.mScale, b.mScale, f);
        return r;
    }

    // The same with the rotations blended component by component, b first brought into a's
    // hemisphere; the result is not renormalised.
    static tPRSXform fBlendLinear(const tPRSXform& a, const tPRSXform& b, t f) noexcept
    {
        tPRSXform r = a;
        r.mPosition = a.mPosition + (b.mPosition - a.mPosition) * f;
        const tQuaternion<t> end =
            a.mRotation.fIsOppositeHemisphere(b.mRotation) ? -b.mRotation : b.mRotation;
        r.mRotation = fLerp(a.mRotation, end, f);
        r.mScale = fGeometric(a.mScale, b.mScale, f);
        return r;
    }

    // The change that leads from base to x: x.position - base.position, inverse(base.rotation)
    // x x.rotation, x.scale / base.scale per axis.
    static tPRSXform fMakeRelative(const tPRSXform& base, const tPRSXform& x) noexcept
    {
        tPRSXform r = x;
        r.mPosition = x.mPosition - base.mPosition;
        r.mRotation = base.mRotation.fInverse() * x.mRotation;
        r.mScale =
            tVector3<t>(x.mScale.x / base.mScale.x, x.mScale.y / base.mScale.y, x.mScale.z / base.mScale.z);
        return r;
    }

private:
    static t fInverseOf(t v) noexcept { return v != t(0) ? t(1) / v : t(1); }
    static tVector3<t> fPow(const tVector3<t>& v, t e) noexcept
    {
        return tVector3<t>(std::pow(v.x, e), std::pow(v.y, e), std::pow(v.z, e));
    }
    // b^f x a^(1 - f) per axis; equal components (most often 1 and 1) stay as they are.
    static t fGeometric(t a, t b, t f) noexcept
    {
        return a == b ? a : std::pow(b, f) * std::pow(a, t(1) - f);
    }
    static tVector3<t> fGeometric(const tVector3<t>& a, const tVector3<t>& b, t f) noexcept
    {
        return tVector3<t>(fGeometric(a.x, b.x, f), fGeometric(a.y, b.y, f), fGeometric(a.z, b.z, f));
    }
};

template <class t>
constexpr tPRSXform<t> tPRSXform<t>::cIdentity{tVector3<t>(0, 0, 0), t(0), tQuaternion<t>(0, 0, 0, 1),
                                               tVector3<t>(1, 1, 1), t(0)};

using tPRSXformf = tPRSXform<f32>;
using tPRSXformd = tPRSXform<f64>;

static_assert(std::is_standard_layout_v<tPRSXformf> && std::is_trivially_copyable_v<tPRSXformf>);
static_assert(sizeof(tPRSXformf) == 48 && alignof(tPRSXformf) == 4 && sizeof(tPRSXformd) == 96);
static_assert(offsetof(tPRSXformf, mPosition) == 0 && offsetof(tPRSXformf, pad0) == 12 &&
              offsetof(tPRSXformf, mRotation) == 16 && offsetof(tPRSXformf, mScale) == 32 &&
              offsetof(tPRSXformf, pad1) == 44);
static_assert(offsetof(tPRSXformd, pad0) == 24 && offsetof(tPRSXformd, mRotation) == 32 &&
              offsetof(tPRSXformd, mScale) == 64 && offsetof(tPRSXformd, pad1) == 88);
} // namespace Ekr::Math
