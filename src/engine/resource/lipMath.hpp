/*
 * Fixes the byte layout of math records as they lie in a file and gives each template a type
 * descriptor. Larger shapes are built by nesting the vector and plane templates, so a change to a
 * small one moves the fields of those that contain it. The static asserts pin sizes and offsets,
 * which turns such a change into a build error instead of misread files. The macro near the end
 * generates the descriptors, whose member lists have to be kept in step with the structs by hand.
 */
#pragma once

// The stored forms of the math types inside load-in-place records: plain components packed at
// the component size, never aligned beyond it. The math library converts them to its own
// types.

#include "engine/resource/lip.hpp"

namespace Ekr::lip
{
template <typename T>
struct tVector1
{
    T x;
};

template <typename T>
struct tVector2
{
    T x, y;
};

template <typename T>
struct tVector3
{
    T x, y, z;
};

// Its alignment is that of the component, so an f32 instance may lie at any multiple of 4 and must
// not be read with loads that need 16-byte alignment.
template <typename T>
struct tVector4
{
    T x, y, z, w;
};

// Laid out like tVector4, with w last, but a separate type so that it gets its own descriptor.
template <typename T>
struct tQuaternion
{
    T x, y, z, w;
};

template <typename T>
struct tPlane
{
    T a, b, c, d;
};

// The radius follows the centre without a gap: 12 + 4 = 16 bytes for f32.
template <typename T>
struct tSphere
{
    tVector3<T> mCenter;
    T mRadius;
};

template <typename T>
struct tAabb
{
    tVector3<T> mMin;
    tVector3<T> mMax;
};

// Fifteen components in a row: for f32 the centre takes 12 bytes, the three axes 36, and the
// extents start at 48 and end at 60.
template <typename T>
struct tObb
{
    tVector3<T> mCenter;
    FixedArray<tVector3<T>, 3> mAxes;
    tVector3<T> mExtents;
};

// Three rows of four components, not three: an f32 instance takes 48 bytes rather than 36, and
// mRow2 starts at 32.
template <typename T>
struct tMatrix3
{
    tVector4<T> mRow0, mRow1, mRow2;
};

template <typename T>
struct tMatrix4
{
    tVector4<T> mRow0, mRow1, mRow2, mRow3;
};

template <typename T>
struct tFrustum
{
    FixedArray<tPlane<T>, 6> mPlanes;
};

template <typename T>
struct tPRSXform
{
    tVector3<T> mPosition;
    // Explicit padding, since component alignment alone would put mRotation at 12 for f32. With
    // it, rotation starts at 16 and scale at 32, and pad1 rounds the record up to 48.
    T pad0;
    tQuaternion<T> mRotation;
    tVector3<T> mScale;
    T pad1;
};

// Each array member takes 8 bytes in the record (offsets 0, 8 and 16); the elements lie elsewhere
// in the block.
struct tConvexHull
{
    // Corners are indices into mVerts. A face takes 6 bytes with 2-byte alignment, so faces follow
    // each other without padding: face 3 starts 18 bytes into the run.
    struct tFace
    {
        u16 mA, mB, mC;
    };

    Array<tVector3<f32>> mVerts;
    Array<tFace> mFaces;
    Array<tVector2<u32>> mEdges;
};

static_assert(sizeof(tVector1<f32>) == 4 && sizeof(tVector2<f32>) == 8 && sizeof(tVector3<f32>) == 12 &&
              sizeof(tVector4<f32>) == 16 && alignof(tVector4<f32>) == 4);
// Narrow components are not rounded up to 4 bytes either, so a run of tVector3<u8> has a stride of
// 3.
static_assert(sizeof(tVector2<u8>) == 2 && sizeof(tVector3<u8>) == 3 && sizeof(tVector3<u16>) == 6 &&
              sizeof(tVector4<u16>) == 8);
static_assert(sizeof(tQuaternion<f32>) == 16 && sizeof(tPlane<f32>) == 16 && offsetof(tPlane<f32>, d) == 12);
static_assert(sizeof(tSphere<f32>) == 16 && offsetof(tSphere<f32>, mRadius) == 12);
static_assert(sizeof(tAabb<f32>) == 24 && offsetof(tAabb<f32>, mMax) == 12);
static_assert(sizeof(tObb<f32>) == 60 && offsetof(tObb<f32>, mAxes) == 12 &&
              offsetof(tObb<f32>, mExtents) == 48);
static_assert(sizeof(tMatrix3<f32>) == 48 && offsetof(tMatrix3<f32>, mRow2) == 32);
static_assert(sizeof(tMatrix4<f32>) == 64 && offsetof(tMatrix4<f32>, mRow3) == 48);
static_assert(sizeof(tFrustum<f32>) == 96);
static_assert(sizeof(tPRSXform<f32>) == 48 && offsetof(tPRSXform<f32>, pad0) == 12 &&
              offsetof(tPRSXform<f32>, mRotation) == 16 && offsetof(tPRSXform<f32>, mScale) == 32 &&
              offsetof(tPRSXform<f32>, pad1) == 44);
// The double-precision instances have twice the offsets.
static_assert(sizeof(tObb<f64>) == 120 && offsetof(tObb<f64>, mExtents) == 96 &&
              sizeof(tMatrix4<f64>) == 128 && sizeof(tFrustum<f64>) == 192 && sizeof(tSphere<f64>) == 32);
static_assert(sizeof(tConvexHull) == 24 && alignof(tConvexHull) == 4 && offsetof(tConvexHull, mFaces) == 8 &&
              offsetof(tConvexHull, mEdges) == 16);
static_assert(sizeof(tConvexHull::tFace) == 6 && offsetof(tConvexHull::tFace, mC) == 4);
} // namespace Ekr::lip

// These two are plain types, so one definition in lipMath.cpp is enough; the templates below need
// theirs in the header, where any component type can instantiate them.
EKR_RTTI_DECLARE(Ekr::lip::tConvexHull)
EKR_RTTI_DECLARE(Ekr::lip::tConvexHull::tFace)

namespace Ekr::Rtti
{
// One descriptor per instance, named by its template; members are "t" of the component type.
#define EKR_LIP_MATH(tmpl, text, ...)                                                                        \
    template <typename T>                                                                                    \
    struct tDescribe<lip::tmpl<T>>                                                                           \
    {                                                                                                        \
        static const tClassDescriptor& fDescriptor()                                                         \
        {                                                                                                    \
            using tType = lip::tmpl<T>;                                                                      \
            static constexpr tBaseDescriptor cBases[] = {{}};                                                \
            static constexpr tMemberDescriptor cMembers[] = {__VA_ARGS__, {}};                               \
            return fBuildClassDescriptor<tType>(text, tClassIdSource::fRunTime(), 0, cBases, cMembers);      \
        }                                                                                                    \
    };
// Relies on the tType alias inside the body of EKR_LIP_MATH, so it works only within that macro's
// member list.
#define EKR_LIP_M(member, written) EKR_RTTI_MEMBER(tType, member, written)

// Each list follows the order of its struct, padding included. A field added to a struct stays
// undescribed until it is added here as well.
EKR_LIP_MATH(tVector1, "tVector1", EKR_LIP_M(x, "t"))
EKR_LIP_MATH(tVector2, "tVector2", EKR_LIP_M(x, "t"), EKR_LIP_M(y, "t"))
EKR_LIP_MATH(tVector3, "tVector3", EKR_LIP_M(x, "t"), EKR_LIP_M(y, "t"), EKR_LIP_M(z, "t"))
EKR_LIP_MATH(tVector4, "tVector4", EKR_LIP_M(x, "t"), EKR_LIP_M(y, "t"), EKR_LIP_M(z, "t"), EKR_LIP_M(w, "t"))
EKR_LIP_MATH(tQuaternion, "tQuaternion", EKR_LIP_M(x, "t"), EKR_LIP_M(y, "t"), EKR_LIP_M(z, "t"),
             EKR_LIP_M(w, "t"))
EKR_LIP_MATH(tPlane, "tPlane", EKR_LIP_M(a, "t"), EKR_LIP_M(b, "t"), EKR_LIP_M(c, "t"), EKR_LIP_M(d, "t"))
EKR_LIP_MATH(tSphere, "tSphere", EKR_LIP_M(mCenter, "tVector3<t>"), EKR_LIP_M(mRadius, "t"))
EKR_LIP_MATH(tAabb, "tAabb", EKR_LIP_M(mMin, "tVector3<t>"), EKR_LIP_M(mMax, "tVector3<t>"))
EKR_LIP_MATH(tObb, "tObb", EKR_LIP_M(mCenter, "tVector3<t>"), EKR_LIP_M(mAxes, "tFixedArray<tVector3<t>,3>"),
             EKR_LIP_M(mExtents, "tVector3<t>"))
EKR_LIP_MATH(tMatrix3, "tMatrix3", EKR_LIP_M(mRow0, "tVector4<t>"), EKR_LIP_M(mRow1, "tVector4<t>"),
             EKR_LIP_M(mRow2, "tVector4<t>"))
EKR_LIP_MATH(tMatrix4, "tMatrix4", EKR_LIP_M(mRow0, "tVector4<t>"), EKR_LIP_M(mRow1, "tVector4<t>"),
             EKR_LIP_M(mRow2, "tVector4<t>"), EKR_LIP_M(mRow3, "tVector4<t>"))
EKR_LIP_MATH(tFrustum, "tFrustum", EKR_LIP_M(mPlanes, "tPlaneArray"))
EKR_LIP_MATH(tPRSXform, "tPRSXform", EKR_LIP_M(mPosition, "tVector3<t>"), EKR_LIP_M(pad0, "t"),
             EKR_LIP_M(mRotation, "tQuaternion<t>"), EKR_LIP_M(mScale, "tVector3<t>"), EKR_LIP_M(pad1, "t"))
#undef EKR_LIP_M
#undef EKR_LIP_MATH
} // namespace Ekr::Rtti
