#include "engine/fx/tBinaryGraph.hpp"

#include "engine/rtti/tClassTable.hpp"

namespace Ekr::Rtti
{
namespace FixedId = Rtti::FixedId;

template <>
const tClassDescriptor& tDescribe<lip::tRandomKey>::fDescriptor()
{
    using T = lip::tRandomKey;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, x, "u16"), EKR_RTTI_MEMBER(T, y, "u16"), {}};
    return fBuildClassDescriptor<T>("tRandomKey", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tBinaryGraph>::fDescriptor()
{
    using T = lip::tBinaryGraph;
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tSerializableBaseClass>(0, "Rtti::tSerializableBaseClass"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mRandomKeys, "tDynamicArray<tRandomKey>"),
        EKR_RTTI_MEMBER(T, mRandomMin, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mRandomMax, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mUseLerp, "b16"),
        EKR_RTTI_MEMBER(T, mUseRandom, "b16"),
        {}};
    return fBuildClassDescriptor<T>("tBinaryGraph", tClassIdSource::fFixed(FixedId::tBinaryGraph), 1, cBases,
                                    cMembers);
}

namespace
{
template <u32 N>
const tClassDescriptor& fDescribeGraphTemplate()
{
    using T = lip::tBinaryVectorTemplateGraph<N>;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tBinaryGraph"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mKeyArray, "tDynamicArray<tKey>"),
                                                     EKR_RTTI_MEMBER(T, mMin, "tVectorType"),
                                                     EKR_RTTI_MEMBER(T, mMax, "tVectorType"),
                                                     {}};
    return fBuildClassDescriptor<T>("tBinaryVectorTemplateGraph", tClassIdSource::fRunTime(), 1, cBases,
                                    cMembers);
}

template <typename T>
const tClassDescriptor& fDescribeGraph(const char* name, const char* baseName, tClassId id)
{
    static const tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, baseName), {}};
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildClassDescriptor<T>(name, tClassIdSource::fFixed(id), 1, cBases, cMembers);
}
} // namespace

template <>
const tClassDescriptor& tDescribe<lip::tBinaryVectorTemplateGraph<1>>::fDescriptor()
{
    return fDescribeGraphTemplate<1>();
}
template <>
const tClassDescriptor& tDescribe<lip::tBinaryVectorTemplateGraph<2>>::fDescriptor()
{
    return fDescribeGraphTemplate<2>();
}
template <>
const tClassDescriptor& tDescribe<lip::tBinaryVectorTemplateGraph<3>>::fDescriptor()
{
    return fDescribeGraphTemplate<3>();
}
template <>
const tClassDescriptor& tDescribe<lip::tBinaryVectorTemplateGraph<4>>::fDescriptor()
{
    return fDescribeGraphTemplate<4>();
}

template <>
const tClassDescriptor& tDescribe<lip::tBinaryF32Graph>::fDescriptor()
{
    return fDescribeGraph<lip::tBinaryF32Graph>(
        "tBinaryF32Graph", "tBinaryVectorTemplateGraph< Math::tVec1f >", FixedId::tBinaryF32Graph);
}
template <>
const tClassDescriptor& tDescribe<lip::tBinaryV2Graph>::fDescriptor()
{
    return fDescribeGraph<lip::tBinaryV2Graph>("tBinaryV2Graph", "tBinaryVectorTemplateGraph< Math::tVec2f >",
                                               FixedId::tBinaryV2Graph);
}
template <>
const tClassDescriptor& tDescribe<lip::tBinaryV3Graph>::fDescriptor()
{
    return fDescribeGraph<lip::tBinaryV3Graph>("tBinaryV3Graph", "tBinaryVectorTemplateGraph< Math::tVec3f >",
                                               FixedId::tBinaryV3Graph);
}
template <>
const tClassDescriptor& tDescribe<lip::tBinaryV4Graph>::fDescriptor()
{
    return fDescribeGraph<lip::tBinaryV4Graph>("tBinaryV4Graph", "tBinaryVectorTemplateGraph< Math::tVec4f >",
                                               FixedId::tBinaryV4Graph);
}

namespace
{
// The four concrete graphs are the classes stored graphs carry; the base and the templates are
// never the class of a stored object.
template <typename T>
void fRegisterGraph() noexcept
{
    fRegisterRecordClass(fClassIdOf<T>(),
                         {&fDescriptorOf<T>, nullptr, &fDescriptorOf<lip::tBinaryGraph>, nullptr});
}

struct tBinaryGraphRegistrar
{
    tBinaryGraphRegistrar() noexcept
    {
        fRegisterGraph<lip::tBinaryF32Graph>();
        fRegisterGraph<lip::tBinaryV2Graph>();
        fRegisterGraph<lip::tBinaryV3Graph>();
        fRegisterGraph<lip::tBinaryV4Graph>();
    }
} const cBinaryGraphRegistrar;
} // namespace
} // namespace Ekr::Rtti
