/*
 * Describes the convex hull and its face, then registers the hull together with the f32 math
 * instances. The hull and face have hand-written descriptors here, while the math templates get
 * theirs from the macro in the header; the accessor table brings both kinds together for one
 * static registration object.
 */
#include "engine/resource/lipMath.hpp"

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tConvexHull::tFace>::fDescriptor()
{
    using T = tConvexHull::tFace;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Corners are u16, so a face can name vertices 0 to 65535, while the hull's edges use u32
    // pairs.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mA, "u16"), EKR_RTTI_MEMBER(T, mB, "u16"), EKR_RTTI_MEMBER(T, mC, "u16"), {}};
    return fBuildClassDescriptor<T>("tConvexHull::tFace", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tConvexHull>::fDescriptor()
{
    using T = tConvexHull;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mVerts, "tDynamicArray<tVec3f>"),
                                                     EKR_RTTI_MEMBER(T, mFaces, "tDynamicArray<tFace>"),
                                                     EKR_RTTI_MEMBER(T, mEdges, "tDynamicArray<tVec2u>"),
                                                     {}};
    return fBuildClassDescriptor<T>("tConvexHull", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

namespace
{
// The math instances the engine's stored records use.
constexpr tDescriptorAccessor cDescribed[] = {
    &fDescriptorOf<tConvexHull>,   &fDescriptorOf<tVector1<f32>>,  &fDescriptorOf<tVector2<f32>>,
    &fDescriptorOf<tVector3<f32>>, &fDescriptorOf<tVector4<f32>>,  &fDescriptorOf<tQuaternion<f32>>,
    &fDescriptorOf<tPlane<f32>>,   &fDescriptorOf<tSphere<f32>>,   &fDescriptorOf<tAabb<f32>>,
    &fDescriptorOf<tObb<f32>>,     &fDescriptorOf<tMatrix3<f32>>,  &fDescriptorOf<tMatrix4<f32>>,
    &fDescriptorOf<tFrustum<f32>>, &fDescriptorOf<tPRSXform<f32>>,
};
// The table holds function addresses, so filling it builds no descriptor. Instances with another
// component type, such as tVector3<u16>, are not in it, and neither is tFace.
const tRegistration cRegistration(cDescribed);
} // namespace
} // namespace Ekr::Rtti
