/*
 * Describes the stored node, edge and graph records to the runtime type system. Each fDescriptor
 * fills static tables of bases and members and hands them to fBuildClassDescriptor together with a
 * class name and a run-time id. A registration object at the end of the code passes on the graph's
 * accessor during start-up.
 */
#include "engine/nav/graph/BuiltNavGraphRecords.hpp"

#include "engine/math/MathDescriptors.hpp"

namespace Ekr::Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tBuiltPathNode>::fDescriptor()
{
    using T = lip::tBuiltPathNode;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The last entry is left empty, as in every base and member table here, so a new member goes
    // in front of it.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mObjToWorld, "Math::tMat3f"),
                                                     EKR_RTTI_MEMBER(T, mWorldSpaceObb, "Math::tObbf"),
                                                     EKR_RTTI_MEMBER(T, mEdges, "tDynamicArray<u32>"),
                                                     {}};
    return fBuildClassDescriptor<T>("tBuiltPathNode", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tBuiltPathEdge>::fDescriptor()
{
    using T = lip::tBuiltPathEdge;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The counts inside the type texts are written by hand and have to follow the array sizes in
    // the record: 4 planes, 2 high and 2 low corners.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mNodeA, "u16"),
        EKR_RTTI_MEMBER(T, mNodeB, "u16"),
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mHalfSpaces, "tFixedArray<Math::tPlanef,4>"),
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mHighEdge, "tFixedArray<Math::tVec3f,2>"),
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mLowEdge, "tFixedArray<Math::tVec3f,2>"),
        {}};
    return fBuildClassDescriptor<T>("tBuiltPathEdge", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tBuiltNavGraph>::fDescriptor()
{
    using T = lip::tBuiltNavGraph;
    // The counter is the record's first field in C++ but is described as a base, which is why it
    // is absent from the members below.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tRefCounter"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mNodes, "tDynamicArray<tBuiltPathNode>"),
        EKR_RTTI_MEMBER(T, mEdges, "tDynamicArray<tBuiltPathEdge>"),
        EKR_RTTI_MEMBER(T, mNavGraphID, "u32"),
        EKR_RTTI_MEMBER(T, mNodeTree, "tKdTree"),
        EKR_RTTI_MEMBER(T, mEdgeTree, "tKdTree"),
        EKR_RTTI_MEMBER(T, mBadPos, "tDynamicArray<Math::tVec3f>"),
        EKR_RTTI_MEMBER(T, mBadEdges, "tDynamicArray<tBuiltPathEdge>"),
        {}};
    return fBuildClassDescriptor<T>("AI::tBuiltNavGraph", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

namespace
{
constexpr tDescriptorAccessor cBuiltNavGraphDescribed[] = {&fDescriptorOf<lip::tBuiltNavGraph>};
const tRegistration cBuiltNavGraphRegistration(cBuiltNavGraphDescribed);
} // namespace
} // namespace Ekr::Rtti
