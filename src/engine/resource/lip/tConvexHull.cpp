/*
 * Validates the indices of a loaded convex hull and describes the hull and its face type to the
 * run-time type system. The check reads the arrays directly, while the descriptors give their
 * layout to generic code. A static object registers the hull's descriptor accessor before main.
 */
#include "engine/resource/lip/tConvexHull.hpp"

namespace Ekr::lip
{
bool tConvexHull::fIsSound() const noexcept
{
    const u32 count = mVerts.fCount();
    // Exactly 65536 corners pass, since the highest 16-bit index is 65535.
    if (count > cMaxVertices)
    {
        return false;
    }
    for (const tFace& face : mFaces)
    {
        // With 8 corners, indices 0 to 7 pass and 8 fails. An empty hull is sound, but with no
        // corners a single face or edge makes it unsound.
        if (face.mA >= count || face.mB >= count || face.mC >= count)
        {
            return false;
        }
    }
    for (const Math::tVec2u& edge : mEdges)
    {
        if (edge.x >= count || edge.y >= count)
        {
            return false;
        }
    }
    return true;
}
} // namespace Ekr::lip

namespace Ekr::Rtti
{
using lip::tConvexHull;

template <>
const tClassDescriptor& tDescribe<tConvexHull::tFace>::fDescriptor()
{
    using T = tConvexHull::tFace;
    static constexpr tBaseDescriptor cBases[] = {{}};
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
// Holds the accessor's address, not a descriptor. The face type is not listed, but it can be
// reached through the items of mFaces.
constexpr tDescriptorAccessor cConvexHullDescribed[] = {&fDescriptorOf<tConvexHull>};
const tRegistration cConvexHullRegistration(cConvexHullDescribed);
} // namespace
} // namespace Ekr::Rtti
