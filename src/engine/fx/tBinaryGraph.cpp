/*
 * Describes the stored graph classes to the class table and builds run-time graphs from editable
 * source graphs. Each tDescribe specialization pairs a stored type with its bases and members, and
 * a static object registers the four concrete classes during static initialisation. For run-time
 * graphs, fCreateForSource picks the class by value type and gives up one reference to the source.
 * The graph it returns has no keys until fBuildFrom runs, so a caller that still needs the source
 * must hold another reference. fView then lends the built arrays to the sampler shared with stored
 * graphs.
 */
#include "engine/fx/tBinaryGraph.hpp"

#include "engine/rtti/tClassTable.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tRandomKey>::fDescriptor()
{
    using T = lip::tRandomKey;
    // A type without bases still needs one empty entry, since an array cannot have zero length.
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
    // The class id word at the start of the struct is not listed as a member.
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
// Every width N is described under the same name with a run-time id, so the name alone does not
// tell the widths apart.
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
    // Not constexpr like the other tables, because baseName is a function parameter. The static is
    // filled on the first call for each T, so a later call with another baseName would still see
    // the first one.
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
    // The descriptors are passed by address rather than called here. The base given is
    // tBinaryGraph, two levels up, skipping the template class between.
    fRegisterRecordClass(fClassIdOf<T>(),
                         {&fDescriptorOf<T>, nullptr, &fDescriptorOf<lip::tBinaryGraph>, nullptr});
    fRegisterRecordFactory<T>();
}

// Exists only for its constructor, which runs while this unit's statics are initialised. The order
// against statics of other units is not fixed, so nothing here may rely on them.
struct tBinaryGraphRegistrar
{
    tBinaryGraphRegistrar() noexcept { fRegisterBinaryGraphs(); }
} const cBinaryGraphRegistrar;
} // namespace
} // namespace Ekr::Rtti

namespace Ekr
{
void fRegisterBinaryGraphs() noexcept
{
    Rtti::fRegisterGraph<lip::tBinaryF32Graph>();
    Rtti::fRegisterGraph<lip::tBinaryV2Graph>();
    Rtti::fRegisterGraph<lip::tBinaryV3Graph>();
    Rtti::fRegisterGraph<lip::tBinaryV4Graph>();
}
} // namespace Ekr

namespace Ekr::Effects
{
u16 fQuantize(f32 value, f32 minimum, f32 maximum) noexcept
{
    const f32 range = maximum - minimum;
    // Written as a negated test so that a NaN range also ends here, before the division.
    if (!(range > 0.0f))
    {
        return 0;
    }
    // Adding 0.5 before the floor rounds to the nearest step: 0.25 between 0 and 1 gives 16383.75
    // + 0.5, stored as 16384.
    const f32 scaled = std::floor((value - minimum) / range * 65535.0f + 0.5f);
    // Catches negative results and NaN. Converting either to u16 would be undefined, as would a
    // value too large, which the last line caps.
    if (!(scaled > 0.0f))
    {
        return 0;
    }
    return scaled >= 65535.0f ? 65535 : static_cast<u16>(scaled);
}

std::unique_ptr<tBinaryGraph> tBinaryGraph::fCreateForSource(tSourceGraph* source)
{
    if (source == nullptr)
    {
        return nullptr;
    }
    std::unique_ptr<tBinaryGraph> graph;
    switch (source->fValueType())
    {
        case tGraphValueType::cF32:
            graph = std::make_unique<tBinaryF32Graph>();
            break;
        case tGraphValueType::cVec2:
            graph = std::make_unique<tBinaryV2Graph>();
            break;
        case tGraphValueType::cVec3:
            graph = std::make_unique<tBinaryV3Graph>();
            break;
        case tGraphValueType::cVec4:
            graph = std::make_unique<tBinaryV4Graph>();
            break;
        // A value type without a class leaves the graph null, yet the source is still released
        // below.
        default:
            break;
    }
    // Comes after the value type has been read, since this may drop the last reference.
    source->fRelease();
    return graph;
}

// Works in two passes, because no key can be quantised before the limits over all keys are known.
// With one channel and values 2, 4, 3 the limits become 2 and 4 and the keys 0, 65535 and 32768;
// the last reads back as about 3.00002.
template <u32 N>
void tBinaryVectorGraph<N>::fBuildFrom(const tSourceGraph& source)
{
    const u32 count = source.fKeyCount();
    std::vector<Math::tVec4f> values(count);
    std::vector<Math::tVec2f> ranges(count);
    // The limits start reversed so that the first key replaces both. This relies on values lying
    // between -1e10 and 1e10.
    std::fill(mMin, mMin + N, 1e10f);
    std::fill(mMax, mMax + N, -1e10f);
    mRandomMin = {1e10f, 1e10f};
    mRandomMax = {-1e10f, -1e10f};
    for (u32 i = 0; i < count; ++i)
    {
        // A single key is sampled at the start rather than at 0 / 0.
        const f32 t = count > 1 ? static_cast<f32>(i) / static_cast<f32>(count - 1) : 0.0f;
        values[i] = source.fValueAt(t);
        ranges[i] = source.fKeyRandomRange(i);
        mRandomMin.x = std::min(mRandomMin.x, ranges[i].x);
        mRandomMax.x = std::max(mRandomMax.x, ranges[i].x);
        mRandomMin.y = std::min(mRandomMin.y, ranges[i].y);
        mRandomMax.y = std::max(mRandomMax.y, ranges[i].y);
        // Indexes the components as an array, which needs them to lie next to each other. Only the
        // first N of the four are used.
        const f32* value = &values[i].x;
        for (u32 c = 0; c < N; ++c)
        {
            mMin[c] = std::min(mMin[c], value[c]);
            mMax[c] = std::max(mMax[c], value[c]);
        }
    }
    if (count == 0)
    {
        // No keys: finite limits, so that nothing reads the build's starting values.
        std::fill(mMin, mMin + N, 0.0f);
        std::fill(mMax, mMax + N, 0.0f);
        mRandomMin = {0.0f, 0.0f};
        mRandomMax = {0.0f, 0.0f};
    }
    // assign drops the keys of an earlier build, so a graph can be built again. The count is
    // widened first so that the product is not computed in 32 bits.
    mKeys.assign(static_cast<std::size_t>(count) * N, 0);
    mRandomKeys.assign(static_cast<std::size_t>(count) * 2, 0);
    for (u32 i = 0; i < count; ++i)
    {
        const f32* value = &values[i].x;
        for (u32 c = 0; c < N; ++c)
        {
            // Keys are interleaved by channel: with N = 2, key 3 fills elements 6 and 7.
            mKeys[i * N + c] = fQuantize(value[c], mMin[c], mMax[c]);
        }
        // Low and high ends have separate limits. If all keys share one low end, its range is
        // empty and the stored 0 reads back as exactly that value.
        mRandomKeys[2 * i] = fQuantize(ranges[i].x, mRandomMin.x, mRandomMax.x);
        mRandomKeys[2 * i + 1] = fQuantize(ranges[i].y, mRandomMin.y, mRandomMax.y);
    }
    mUseLerp = source.fUseLerp();
    mUseRandom = source.fUseRandom();
}

// The view borrows the vectors and limit arrays without copying them, so it must not outlive the
// graph or be used across a rebuild. With no keys the pointers may be null, but the sampler
// returns on a zero count before reading them.
template <u32 N>
tBinaryGraphView<N> tBinaryVectorGraph<N>::fView() const noexcept
{
    tBinaryGraphView<N> view;
    view.mKeys = mKeys.data();
    view.mKeyCount = fKeyCount();
    view.mRandomKeys = mRandomKeys.data();
    // Each random key takes two elements, so six stored values count as three keys.
    view.mRandomKeyCount = static_cast<u32>(mRandomKeys.size() / 2);
    view.mMin = mMin;
    view.mMax = mMax;
    view.mRandomMin = mRandomMin;
    view.mRandomMax = mRandomMax;
    view.mUseLerp = mUseLerp != 0;
    view.mUseRandom = mUseRandom != 0;
    return view;
}

// The template bodies are visible only here, and the header declares these four widths extern.
// Another width needs a line in both places.
template class tBinaryVectorGraph<1>;
template class tBinaryVectorGraph<2>;
template class tBinaryVectorGraph<3>;
template class tBinaryVectorGraph<4>;
} // namespace Ekr::Effects
