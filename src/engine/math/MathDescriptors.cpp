/*
 * Builds and registers the descriptors of the math templates. One macro defines the descriptor
 * function of a template for every component type, and one instance list is then expanded twice:
 * first to instantiate those functions, then to collect their addresses for registration. Keeping
 * both uses on the same list means that an instance which links is also registered.
 */
#include "engine/math/MathDescriptors.hpp"

#include "engine/math/tFrustum.hpp"
#include "engine/math/tMatrix4.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tPRSXform.hpp"

namespace Ekr::Rtti
{
// The member arguments expand inside the function body, which is why they can use its alias T.
// Both arrays close with an empty entry, so the base list holds nothing else. They are static
// because a descriptor may go on referring to them after the call. The name is the bare template
// name, shared by all its instances.
#define EKR_MATH_DESCRIPTOR(tmpl, ...)                                                                       \
    template <class t>                                                                                       \
    const tClassDescriptor& tDescribe<Math::tmpl<t>>::fDescriptor()                                          \
    {                                                                                                        \
        using T = Math::tmpl<t>;                                                                             \
        static constexpr tBaseDescriptor cBases[] = {{}};                                                    \
        static constexpr tMemberDescriptor cMembers[] = {__VA_ARGS__, {}};                                   \
        return fBuildClassDescriptor<T>(#tmpl, tClassIdSource::fRunTime(), 0, cBases, cMembers);             \
    }
// Needs T in scope, so it works only inside the argument list of the macro above.
#define EKR_M(member, written) EKR_RTTI_MEMBER(T, member, written)

// Members are listed in storage order, padding included: tPRSXform<f32> has pad0 at offset 12 and
// pad1 at 44, which accounts for all of its 48 bytes.
EKR_MATH_DESCRIPTOR(tVector1, EKR_M(x, "t"))
EKR_MATH_DESCRIPTOR(tVector2, EKR_M(x, "t"), EKR_M(y, "t"))
EKR_MATH_DESCRIPTOR(tVector3, EKR_M(x, "t"), EKR_M(y, "t"), EKR_M(z, "t"))
EKR_MATH_DESCRIPTOR(tVector4, EKR_M(x, "t"), EKR_M(y, "t"), EKR_M(z, "t"), EKR_M(w, "t"))
EKR_MATH_DESCRIPTOR(tQuaternion, EKR_M(x, "t"), EKR_M(y, "t"), EKR_M(z, "t"), EKR_M(w, "t"))
EKR_MATH_DESCRIPTOR(tPlane, EKR_M(a, "t"), EKR_M(b, "t"), EKR_M(c, "t"), EKR_M(d, "t"))
EKR_MATH_DESCRIPTOR(tSphere, EKR_M(mCenter, "tVector3<t>"), EKR_M(mRadius, "t"))
EKR_MATH_DESCRIPTOR(tAabb, EKR_M(mMin, "tVector3<t>"), EKR_M(mMax, "tVector3<t>"))
EKR_MATH_DESCRIPTOR(tObb, EKR_M(mCenter, "tVector3<t>"),
                    EKR_RTTI_FIXED_ARRAY_MEMBER(T, mAxes, "tFixedArray<tVector3<t>,3>"),
                    EKR_M(mExtents, "tVector3<t>"))
EKR_MATH_DESCRIPTOR(tMatrix3, EKR_M(mRow0, "tVector4<t>"), EKR_M(mRow1, "tVector4<t>"),
                    EKR_M(mRow2, "tVector4<t>"))
EKR_MATH_DESCRIPTOR(tMatrix4, EKR_M(mRow0, "tVector4<t>"), EKR_M(mRow1, "tVector4<t>"),
                    EKR_M(mRow2, "tVector4<t>"), EKR_M(mRow3, "tVector4<t>"))
EKR_MATH_DESCRIPTOR(tFrustum, EKR_RTTI_FIXED_ARRAY_MEMBER(T, mPlanes, "tPlaneArray"))
EKR_MATH_DESCRIPTOR(tPRSXform, EKR_M(mPosition, "tVector3<t>"), EKR_M(pad0, "t"),
                    EKR_M(mRotation, "tQuaternion<t>"), EKR_M(mScale, "tVector3<t>"), EKR_M(pad1, "t"))
#undef EKR_M
#undef EKR_MATH_DESCRIPTOR

// The described instances, each instantiated here and registered at start-up.
// clang-format off
#define EKR_MATH_INSTANCES(X)                                                                                \
    X(tVector1, f32) X(tVector1, f64) X(tVector1, s32) X(tVector1, u32)                                      \
    X(tVector2, f32) X(tVector2, f64) X(tVector2, s32) X(tVector2, u32) X(tVector2, u16) X(tVector2, u8)     \
    X(tVector3, f32) X(tVector3, f64) X(tVector3, s32) X(tVector3, u32) X(tVector3, u16) X(tVector3, u8)     \
    X(tVector4, f32) X(tVector4, f64) X(tVector4, s32) X(tVector4, u32) X(tVector4, u16)                     \
    X(tQuaternion, f32) X(tQuaternion, f64) X(tPlane, f32) X(tPlane, f64)                                    \
    X(tSphere, f32) X(tSphere, f64) X(tAabb, f32) X(tAabb, f64) X(tObb, f32) X(tObb, f64)                    \
    X(tMatrix3, f32) X(tMatrix3, f64) X(tMatrix4, f32) X(tMatrix4, f64)                                      \
    X(tFrustum, f32) X(tFrustum, f64) X(tPRSXform, f32)
// clang-format on

#define EKR_INSTANTIATE(tmpl, t) template struct tDescribe<Math::tmpl<t>>;
EKR_MATH_INSTANCES(EKR_INSTANTIATE)
#undef EKR_INSTANTIATE

namespace
{
// The trailing comma lets the expansions follow one another as array elements.
#define EKR_ACCESSOR(tmpl, t) &fDescriptorOf<Math::tmpl<t>>,
// Holds addresses only, so no descriptor is built here. Being constexpr, the array is ready before
// any start-up constructor runs.
constexpr tDescriptorAccessor cMathDescriptorsDescribed[] = {EKR_MATH_INSTANCES(EKR_ACCESSOR)};
#undef EKR_ACCESSOR
// Constructed during start-up; its constructor receives the 38 accessors of the list.
const tRegistration cMathDescriptorsRegistration(cMathDescriptorsDescribed);
} // namespace
#undef EKR_MATH_INSTANCES
} // namespace Ekr::Rtti
