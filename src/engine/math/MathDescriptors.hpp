#pragma once

// The type descriptors of the math value types, so that stored records and tools can describe
// the vectors, rotations, shapes and matrices they hold. Each instance below is a plain value with
// a run-time class id, named by its template ("tVector3"), its members written as "t" of the
// component type (so an f64 instance has twice the offsets of the f32 one). A box's axes and a
// frustum's planes are each one "tFixedArray" value.
//
// Described instances, all built before the entry point:
//   tVector1: f32, f64, s32, u32            tQuaternion, tPlane, tSphere, tAabb, tObb,
//   tVector2: f32, f64, s32, u32, u16, u8   tMatrix3, tMatrix4, tFrustum: f32, f64
//   tVector3: f32, f64, s32, u32, u16, u8   tPRSXform: f32
//   tVector4: f32, f64, s32, u32, u16
// Describing another instance fails to link.

#include "engine/math/MathForward.hpp"
#include "engine/rtti/tDescribe.hpp"

namespace Ekr::Rtti
{
#define EKR_MATH_DESCRIBED(tmpl)                                                                             \
    template <class t>                                                                                       \
    struct tDescribe<Math::tmpl<t>>                                                                          \
    {                                                                                                        \
        static const tClassDescriptor& fDescriptor();                                                        \
    };
EKR_MATH_DESCRIBED(tVector1)
EKR_MATH_DESCRIBED(tVector2)
EKR_MATH_DESCRIBED(tVector3)
EKR_MATH_DESCRIBED(tVector4)
EKR_MATH_DESCRIBED(tQuaternion)
EKR_MATH_DESCRIBED(tPlane)
EKR_MATH_DESCRIBED(tSphere)
EKR_MATH_DESCRIBED(tAabb)
EKR_MATH_DESCRIBED(tObb)
EKR_MATH_DESCRIBED(tMatrix3)
EKR_MATH_DESCRIBED(tMatrix4)
EKR_MATH_DESCRIBED(tFrustum)
EKR_MATH_DESCRIBED(tPRSXform)
#undef EKR_MATH_DESCRIBED
} // namespace Ekr::Rtti
