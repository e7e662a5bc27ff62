#pragma once

// Position, rotation and scale kept apart (skeleton reference poses, animation keys). The pad
// members belong to the stored form and carry no meaning.

#include "engine/math/tQuaternion.hpp"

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

    // The matrix that applies the scale first, then the rotation, then the translation.
    void fToMatrix(tMatrix3<t>& m) const noexcept
    {
        mRotation.fToMatrix(m);
        m.fScaleLocal(mScale);
        m.fSetTranslation(mPosition);
    }
};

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
