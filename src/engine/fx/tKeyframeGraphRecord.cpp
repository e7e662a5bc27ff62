/*
 * Describes the four stored graph kinds to the class system from one shared template and registers
 * each with the class table and the load-in-place factory. The specialisations supply just the
 * value type, the names and the class id, which comes from tKeyframeGraph so that the stored and
 * editable forms agree.
 */
#include "engine/fx/tKeyframeGraphRecord.hpp"

#include "engine/rtti/tClassTable.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"

namespace Ekr::Rtti
{
namespace
{
// The static tables exist once per value type and are filled on the first call, so the values
// string of that call is the one kept. Each value type must therefore serve a single kind.
template <typename tValue>
const tClassDescriptor& fDescribeKeyframeGraph(const char* name, const char* values, tClassId id)
{
    using T = lip::tKeyframeGraphRecord<tValue>;
    // The serialisable base stands at offset 0, where the record holds mClassId, so the id is not
    // listed again as a member.
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tSerializableBaseClass>(0, "Rtti::tSerializableBaseClass"),
        fDescribeBase<lip::tRefCounter>(static_cast<u32>(offsetof(T, mRefCounter)), "tRefCounter"),
        {}};
    // The type strings name the stored types, not the C++ ones: mKeys is held as plain u32 words
    // but described as counted references. The table is const rather than constexpr because values
    // is a run-time argument.
    static const tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mKeys, "tGrowableArray<tRefCounterPtr<tTemplateKeyframe> >"),
        EKR_RTTI_MEMBER(T, mRandomSpreads, "tGrowableArray<Math::tVec2f>"),
        EKR_RTTI_MEMBER(T, mInterpolate, "b16"),
        EKR_RTTI_MEMBER(T, mRandom, "b16"),
        EKR_RTTI_MEMBER(T, mDefaultSpread, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mHoldLast, "s32"),
        EKR_RTTI_MEMBER(T, mBaked, "s32"),
        EKR_RTTI_MEMBER(T, mValues, values),
        {}};
    return fBuildClassDescriptor<T>(name, tClassIdSource::fFixed(id), 1, cBases, cMembers);
}

template <typename T>
void fRegisterKeyframeGraph() noexcept
{
    fRegisterRecordClass(fClassIdOf<T>(), {&fDescriptorOf<T>, nullptr, nullptr, nullptr});
    fRegisterRecordFactory<T>();
}
} // namespace

// The value type here must match the one in the record's alias. Every width has the same 68-byte
// layout, so the layout asserts would not notice a mix-up.
template <>
const tClassDescriptor& tDescribe<lip::tKeyframeGraphF32>::fDescriptor()
{
    return fDescribeKeyframeGraph<f32>("tKeyframeGraphF32", "tGrowableArray<f32>",
                                       Effects::tKeyframeGraph::cF32ClassId);
}
template <>
const tClassDescriptor& tDescribe<lip::tKeyframeGraphV2>::fDescriptor()
{
    return fDescribeKeyframeGraph<Math::tVec2f>("tKeyframeGraphV2", "tGrowableArray<Math::tVec2f>",
                                                Effects::tKeyframeGraph::cV2ClassId);
}
template <>
const tClassDescriptor& tDescribe<lip::tKeyframeGraphV3>::fDescriptor()
{
    return fDescribeKeyframeGraph<Math::tVec3f>("tKeyframeGraphV3", "tGrowableArray<Math::tVec3f>",
                                                Effects::tKeyframeGraph::cV3ClassId);
}
template <>
const tClassDescriptor& tDescribe<lip::tKeyframeGraphV4>::fDescriptor()
{
    return fDescribeKeyframeGraph<Math::tVec4f>("tKeyframeGraphV4", "tGrowableArray<Math::tVec4f>",
                                                Effects::tKeyframeGraph::cV4ClassId);
}
} // namespace Ekr::Rtti

namespace Ekr
{
// A further kind needs a call here as well as its own descriptor specialisation.
void fRegisterKeyframeGraphs() noexcept
{
    Rtti::fRegisterKeyframeGraph<lip::tKeyframeGraphF32>();
    Rtti::fRegisterKeyframeGraph<lip::tKeyframeGraphV2>();
    Rtti::fRegisterKeyframeGraph<lip::tKeyframeGraphV3>();
    Rtti::fRegisterKeyframeGraph<lip::tKeyframeGraphV4>();
}
} // namespace Ekr
