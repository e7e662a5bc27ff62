/*
 * Describes the stored octree, quadtree and triangle-soup octree cell to the runtime type system,
 * and registers all three descriptors during start-up.
 */
#include "engine/nav/graph/SpatialTreeRecords.hpp"

namespace Ekr::Rtti
{
namespace
{
// Has no definition and needs none: it only serves as a template argument for a base that is known
// by name.
struct tSpatialTreeTag;
} // namespace

template <>
const tClassDescriptor& tDescribe<lip::tOctree>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {fUndescribedBase<tSpatialTreeTag>(0, "tSpatialTree"), {}};
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildClassDescriptor<lip::tOctree>("tOctree", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tQuadtree>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {fUndescribedBase<tSpatialTreeTag>(0, "tSpatialTree"), {}};
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildClassDescriptor<lip::tQuadtree>("tQuadtree", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tPolySoupOctree>::fDescriptor()
{
    using T = lip::tPolySoupOctree;
    // The record does not inherit from tOctree in C++. The base is given at offset 0, where
    // mTriIndices starts too, which works because the base is empty.
    static constexpr tBaseDescriptor cBases[] = {fDescribeBase<lip::tOctree>(0, "tOctree"), {}};
    // cCellCount stays as plain text in the type name; it is not replaced by 8.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mTriIndices, "tDynamicArray<u32>"),
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mChildren, "tFixedArray<tLoadInPlacePtrWrapper<tPolySoupOctree>,cCellCount>"),
        {}};
    return fBuildClassDescriptor<T>("tPolySoupOctree", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

namespace
{
constexpr tDescriptorAccessor cSpatialTreesDescribed[] = {&fDescriptorOf<lip::tOctree>, &fDescriptorOf<lip::tQuadtree>,
                                                          &fDescriptorOf<lip::tPolySoupOctree>};
const tRegistration cSpatialTreesRegistration(cSpatialTreesDescribed);
} // namespace
} // namespace Ekr::Rtti
