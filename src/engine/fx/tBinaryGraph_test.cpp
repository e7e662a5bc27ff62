/*
 * Checks effect graphs in two forms: records stored in a load-in-place image, and graph objects
 * built at run time from keyed sources. The stored half describes tGraphHolder to the type system,
 * has fBuildGraphs write an image, and passes it through fFixupLoadInPlaceFile before anything is
 * cast or sampled. The run-time half mostly goes through fBuild, which quantises a list of keys
 * into a graph that the tests then sample. Rounding in fDequantize decides where a result may be
 * compared exactly and where it needs a tolerance.
 */
#include "engine/fx/tBinaryGraph.hpp"

#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tRelocator.hpp"
#include "engine/rtti/MemberList_test.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace Ekr::lip
{
namespace
{
// What effect data holds graphs in: an array of pointers to graphs of any of the four classes.
struct tGraphHolder
{
    Array<Ptr<tBinaryGraph>> mGraphs;
    u32 mFlags;
};
} // namespace
} // namespace Ekr::lip

namespace Ekr::Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tGraphHolder>::fDescriptor()
{
    using T = lip::tGraphHolder;
    // An empty entry ends each table, which is why cBases holds one for a class with no base.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mGraphs, "tDynamicArray<tLoadInPlacePtrWrapper<tBinaryGraph> >"),
        EKR_RTTI_MEMBER(T, mFlags, "u32"),
        {}};
    return fBuildClassDescriptor<T>("tGraphHolder", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}
} // namespace Ekr::Rtti

namespace Ekr::lip
{
namespace
{
using Rtti::fDescriptorOf;
using Rtti::fMemberList;
using Rtti::tClassDescriptor;

// For N channels the layout is a 32-byte base, an 8-byte key array, then two limits of 4 x N
// bytes, so the size is 40 + 8 x N. With N = 3 the limits start at 40 and 52 and the record ends
// at 64.
TEST(BinaryGraphs, DescriptorsGiveTheStoredLayout)
{
    const struct
    {
        const tClassDescriptor& mGraph;
        u32 mId;
        u32 mSize;
        const char* mBase;
        const tClassDescriptor& mTemplate;
        const char* mMembers;
    } graphs[] = {
        {fDescriptorOf<tBinaryF32Graph>(), 0x5b53f92a, 48, "tBinaryVectorTemplateGraph< Math::tVec1f >",
         fDescriptorOf<tBinaryVectorTemplateGraph<1>>(),
         "32 mKeyArray:tDynamicArray 40 mMin:tVector1 44 mMax:tVector1 "},
        {fDescriptorOf<tBinaryV2Graph>(), 0x8dbd85f6, 56, "tBinaryVectorTemplateGraph< Math::tVec2f >",
         fDescriptorOf<tBinaryVectorTemplateGraph<2>>(),
         "32 mKeyArray:tDynamicArray 40 mMin:tVector2 48 mMax:tVector2 "},
        {fDescriptorOf<tBinaryV3Graph>(), 0x3c4f4a0b, 64, "tBinaryVectorTemplateGraph< Math::tVec3f >",
         fDescriptorOf<tBinaryVectorTemplateGraph<3>>(),
         "32 mKeyArray:tDynamicArray 40 mMin:tVector3 52 mMax:tVector3 "},
        {fDescriptorOf<tBinaryV4Graph>(), 0x06c5803a, 72, "tBinaryVectorTemplateGraph< Math::tVec4f >",
         fDescriptorOf<tBinaryVectorTemplateGraph<4>>(),
         "32 mKeyArray:tDynamicArray 40 mMin:tVector4 56 mMax:tVector4 "},
    };
    const tClassDescriptor& base = fDescriptorOf<tBinaryGraph>();
    EXPECT_EQ(base.fClassId(), 0x683d6fccu);
    EXPECT_EQ(base.mSize, 32u);
    EXPECT_EQ(base.mIsSerializable, 1u);
    // Each entry of the list reads offset, name, type. The list starts at 4 because the class id
    // takes the first word; the last u16, at 30, ends at 32, which is where the derived graphs'
    // key array begins.
    EXPECT_EQ(fMemberList(base), "4 mRandomKeys:tDynamicArray 12 mRandomMin:tVector2 20 mRandomMax:tVector2 "
                                 "28 mUseLerp:u16 30 mUseRandom:u16 ");
    EXPECT_EQ(fMemberList(fDescriptorOf<tRandomKey>()), "0 x:u16 2 y:u16 ");
    for (const auto& graph : graphs)
    {
        EXPECT_EQ(graph.mGraph.fClassId(), graph.mId) << graph.mBase;
        EXPECT_EQ(graph.mGraph.mSize, graph.mSize) << graph.mBase;
        EXPECT_EQ(graph.mGraph.mMembers[0].fType(), nullptr) << "no members of its own";
        EXPECT_STREQ(graph.mGraph.mBases[0].mTypeName, graph.mBase);
        EXPECT_EQ(graph.mGraph.mBases[0].fType(), &graph.mTemplate);
        EXPECT_TRUE(graph.mGraph.fIsA(base)) << graph.mBase;
        EXPECT_EQ(fMemberList(graph.mTemplate), graph.mMembers);
        EXPECT_STREQ(graph.mTemplate.mName, "tBinaryVectorTemplateGraph");
        EXPECT_STREQ(graph.mTemplate.mMembers[0].mTypeName, "tDynamicArray<tKey>");
        EXPECT_STREQ(graph.mTemplate.mMembers[1].mTypeName, "tVectorType");
        EXPECT_NE(graph.mTemplate.fClassId(), graph.mId) << "the template instances have run-time ids";
        ASSERT_NE(Rtti::fFindRecordClass(graph.mId), nullptr);
    }
    EXPECT_EQ(Rtti::fFindRecordClass(0x683d6fcc), nullptr) << "no stored graph is of the abstract base";
    // The key array counts quantised vectors of the graph's width.
    EXPECT_EQ(fDescriptorOf<tBinaryVectorTemplateGraph<3>>().mMembers[0].fType(),
              &fDescriptorOf<Array<QuantizedVector<3>>>());
}

// Code 0 has to give the minimum to the bit, while 65535 may miss the maximum by rounding. Other
// tests here rely on this when they compare a key at its minimum with EXPECT_EQ.
TEST(BinaryGraphs, KeysDequantiseBetweenMinimumAndMaximum)
{
    struct tCase
    {
        f32 mMin;
        f32 mMax;
    };
    for (const tCase c : {tCase{0.0f, 10.0f}, tCase{-3.25f, 0.1f}, tCase{1e-3f, 7e5f}, tCase{10.0f, -10.0f}})
    {
        EXPECT_EQ(fDequantize(0, c.mMin, c.mMax), c.mMin);
        // max - min and the sum each round once: one unit in the last place of the larger limit.
        const f32 larger = std::max(std::fabs(c.mMin), std::fabs(c.mMax));
        // The gap to the next float above. For the limits -3.25 and 0.1 the larger magnitude is
        // 3.25, giving 2^-22, about 2.4e-7.
        const f32 ulp = std::nextafter(larger, 2.0f * larger) - larger;
        EXPECT_LE(std::fabs(fDequantize(65535, c.mMin, c.mMax) - c.mMax), ulp) << c.mMin << ".." << c.mMax;
        const f32 middle = fDequantize(32768, c.mMin, c.mMax);
        // The double literals keep the expected value more precise than the result under test: for
        // 0 .. 10 it is about 5.000076, not 5, because 32768 is slightly over half of 65535.
        EXPECT_NEAR(middle, c.mMin + (c.mMax - c.mMin) * (32768.0 / 65535.0),
                    std::fabs(c.mMax - c.mMin) * 1e-6);
    }
    EXPECT_GT(fDequantize(100, 10.0f, -10.0f), fDequantize(200, 10.0f, -10.0f))
        << "a minimum above the maximum falls";
}

// Two graphs of different classes behind one array of base pointers: a one-channel graph with
// three keys whose minimum lies above its maximum, and a four-channel graph with two keys.
std::vector<u8> fBuildGraphs(u32* singleOffset = nullptr)
{
    // The writer hands out offsets into the image, and fPoint joins a pointer slot to its target
    // by offset, so there is no address to follow until the image is relocated.
    ImageWriter writer;
    const u32 root = writer.fRoot<tGraphHolder>();
    writer.fWrite<u32>(root + offsetof(tGraphHolder, mFlags), 7);
    const u32 pointers = writer.fArray<Ptr<tBinaryGraph>>(root + offsetof(tGraphHolder, mGraphs), 2);

    // Nothing below writes the class id, yet AGraphOfAnotherClassIsRefused finds it in the
    // record's first word: the writer stores it from the type given here.
    const u32 single = writer.fRecords<tBinaryF32Graph>();
    writer.fPoint(pointers, single);
    if (singleOffset != nullptr)
    {
        *singleOffset = single;
    }
    // 32, 40 and 44 are the offsets of mKeyArray, mMin and mMax that
    // DescriptorsGiveTheStoredLayout checks; a change of layout has to be made in both places.
    const u32 keys = writer.fArray<QuantizedVector<1>>(single + 32, 3);
    // With limits 10 and -10 the three codes stand for 10, -10 and 10 - 20 x 16384 / 65535, about
    // 4.99992.
    writer.fWrite<u16>(keys, 0);
    writer.fWrite<u16>(keys + 2, 65535);
    writer.fWrite<u16>(keys + 4, 16384);
    writer.fWrite<f32>(single + 40, 10.0f);
    writer.fWrite<f32>(single + 44, -10.0f);
    const u32 random = writer.fArray<tRandomKey>(single + offsetof(tBinaryGraph, mRandomKeys), 3);
    writer.fWrite<tRandomKey>(random + 8, {65535, 0});
    // mUseRandom is not set, and StoredGraphsSampleWhereTheyLie depends on that when it expects no
    // draw.
    writer.fWrite<u16>(single + offsetof(tBinaryGraph, mUseLerp), 1);

    const u32 four = writer.fRecords<tBinaryV4Graph>();
    writer.fPoint(pointers + 4, four);
    const u32 wide = writer.fArray<QuantizedVector<4>>(four + 32, 2);
    // Four u16 make a key of 8 bytes, so this is key 1. Its codes choose minimum, maximum,
    // maximum, minimum for x, y, z and w.
    writer.fWrite<QuantizedVector<4>>(wide + 8, {{{0, 65535, 65535, 0}}});
    // Channel i runs from i to 10 x i + 1, so the channels have different limits and a mix-up
    // shows: key 1 comes out as 0, 11, 21 and 3.
    for (u32 i = 0; i < 4; ++i)
    {
        writer.fWrite<f32>(four + 40 + 4 * i, static_cast<f32>(i));
        writer.fWrite<f32>(four + 56 + 4 * i, static_cast<f32>(10 * i + 1));
    }
    return writer.fFinish();
}

TEST(BinaryGraphs, WriterImagesRelocateAndReadInPlace)
{
    OwnedImage image(fBuildGraphs());
    tPinList pins;
    ASSERT_EQ(fFixupLoadInPlaceFile(image.fData(), image.fSize(), fDescriptorOf<tGraphHolder>(), pins),
              tLoadResult::cOk);
    // The root record lies at the start of the image, and its arrays and pointers can be followed
    // only after the fixup above has succeeded, hence the ASSERT before it.
    const auto& holder = *reinterpret_cast<const tGraphHolder*>(image.fData());
    EXPECT_EQ(holder.mFlags, 7u);
    ASSERT_EQ(holder.mGraphs.fCount(), 2u);

    const tBinaryGraph* first = holder.mGraphs[0].get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mClassId, 0x5b53f92au) << "the class id stays in the first word";
    EXPECT_EQ(cast<tBinaryV4Graph>(first), nullptr);
    const tBinaryF32Graph* single = cast<tBinaryF32Graph>(first);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(first->mUseLerp, 1u);
    ASSERT_EQ(first->mRandomKeys.fCount(), 3u);
    EXPECT_EQ(first->mRandomKeys[2].x, 65535u);
    ASSERT_EQ(single->base.mKeyArray.fCount(), 3u);
    EXPECT_EQ(single->base.fKeyValue(0).x, 10.0f);
    EXPECT_NEAR(single->base.fKeyValue(1).x, -10.0f, 1e-6f);
    EXPECT_NEAR(single->base.fKeyValue(2).x, 10.0f - 20.0f * 16384.0f / 65535.0f, 1e-5f);

    const tBinaryV4Graph* four = cast<tBinaryV4Graph>(holder.mGraphs[1].get());
    ASSERT_NE(four, nullptr);
    ASSERT_EQ(four->base.mKeyArray.fCount(), 2u);
    const Math::tVec4f last = four->base.fKeyValue(1);
    EXPECT_EQ(last.x, 0.0f);
    EXPECT_NEAR(last.y, 11.0f, 1e-5f);
    EXPECT_NEAR(last.z, 21.0f, 1e-5f);
    EXPECT_EQ(last.w, 3.0f);
}

TEST(BinaryGraphs, AGraphOfAnotherClassIsRefused)
{
    u32 graph = 0;
    const std::vector<u8> bytes = fBuildGraphs(&graph);
    u32 written;
    std::memcpy(&written, bytes.data() + graph, 4);
    // Confirms that the offset really points at the id; otherwise the loop would damage some other
    // word and prove nothing about the class check.
    ASSERT_EQ(written, 0x5b53f92au);
    for (const u32 id : {0u, 0x683d6fccu, Rtti::FixedId::tDataTableCellArray, 0x12345678u})
    {
        std::vector<u8> corrupt = bytes;
        std::memcpy(corrupt.data() + graph, &id, 4);
        OwnedImage image(corrupt);
        tPinList pins;
        EXPECT_EQ(fFixupLoadInPlaceFile(image.fData(), image.fSize(), fDescriptorOf<tGraphHolder>(), pins),
                  tLoadResult::cBadClassId)
            << std::hex << id;
    }
}
TEST(BinaryGraphs, StoredGraphsSampleWhereTheyLie)
{
    OwnedImage image(fBuildGraphs());
    tPinList pins;
    ASSERT_EQ(fFixupLoadInPlaceFile(image.fData(), image.fSize(), fDescriptorOf<tGraphHolder>(), pins),
              tLoadResult::cOk);
    const auto& holder = *reinterpret_cast<const tGraphHolder*>(image.fData());
    const tBinaryF32Graph* single = cast<tBinaryF32Graph>(holder.mGraphs[0].get());
    ASSERT_NE(single, nullptr);
    tRandom random(5);
    // Keys 10, -10 and 10 - 20 x 16384 / 65535 at t = 0, 0.5 and 1.
    EXPECT_NEAR(single->base.fSample(random, 0.25f).x, 0.0f, 1e-5f);
    EXPECT_EQ(single->base.fSample(random, 0.0f).x, 10.0f);
    EXPECT_NEAR(single->base.fSample(random, 1.0f).x, 10.0f - 20.0f * 16384.0f / 65535.0f, 1e-5f);
    EXPECT_EQ(random.fState(), 5u) << "no random flag, no draw";
}
} // namespace
} // namespace Ekr::lip

namespace Ekr::Effects
{
namespace
{
using tKey = tKeyedSourceGraph::tKey;

tKey fKey(f32 time, Math::tVec4f value, Math::tVec2f range = {0.0f, 0.0f})
{
    return {time, value, range};
}

Math::tVec4f fScalar(f32 value)
{
    return {value, 0.0f, 0.0f, 0.0f};
}

template <typename tGraph>
std::unique_ptr<tGraph> fBuild(tGraphValueType type, std::vector<tKey> keys, bool lerp, bool random)
{
    tGraph* graph = new tGraph();
    // The source is a temporary that ends with this statement, so whatever is sampled later has to
    // come from the graph's own quantised keys.
    graph->fBuildFrom(tKeyedSourceGraph(type, std::move(keys), lerp, random));
    return std::unique_ptr<tGraph>(graph);
}

TEST(BinaryGraphs, BuildQuantisesBetweenTheKeysLimits)
{
    const auto graph = fBuild<tBinaryF32Graph>(
        tGraphValueType::cF32, {fKey(0.0f, fScalar(0.0f)), fKey(1.0f, fScalar(10.0f))}, true, false);
    EXPECT_EQ(graph->mKeys, (std::vector<u16>{0, 65535}));
    EXPECT_EQ(graph->mMin[0], 0.0f);
    EXPECT_EQ(graph->mMax[0], 10.0f);
    EXPECT_EQ(graph->mUseLerp, 1u);
    tRandom random;
    EXPECT_EQ(graph->fSample(random, 0.5f).x, 5.0f);

    // Three keys: the last point comes back exactly at t = 1, and t outside 0 .. 1 is held at
    // the ends (NaN at the start).
    const auto three = fBuild<tBinaryF32Graph>(
        tGraphValueType::cF32,
        {fKey(0.0f, fScalar(2.0f)), fKey(0.5f, fScalar(-1.0f)), fKey(1.0f, fScalar(7.0f))}, true, false);
    // 3 / 8 x 65535 is 24575.625; rounding to the nearest code gives 24576 where cutting off would
    // give 24575. Dequantised it is about 2.00005, so the checks below compare with the sample at
    // 0 and not with 2.
    EXPECT_EQ(three->mKeys, (std::vector<u16>{24576, 0, 65535})) << "floor(3 / 8 x 65535 + 0.5)";
    EXPECT_EQ(three->fSample(random, 1.0f).x, 7.0f);
    EXPECT_EQ(three->fSample(random, 7.0f).x, 7.0f);
    EXPECT_EQ(three->fSample(random, -1.0f).x, three->fSample(random, 0.0f).x);
    EXPECT_EQ(three->fSample(random, std::nanf("")).x, three->fSample(random, 0.0f).x);
    EXPECT_NEAR(three->fSample(random, 0.75f).x, 3.0f, 1e-4f);
}

// One key makes the minimum equal the maximum, so quantising has a zero range to divide by; the
// result must still be the key's value at each t tried, regardless of the key's time of 0.3.
TEST(BinaryGraphs, OneKeyAndFlatGraphsAreFiniteConstants)
{
    tRandom random;
    const auto one = fBuild<tBinaryF32Graph>(tGraphValueType::cF32, {fKey(0.3f, fScalar(4.0f))}, true, false);
    ASSERT_EQ(one->fKeyCount(), 1u);
    for (const f32 t : {0.0f, 0.5f, 1.0f})
    {
        EXPECT_EQ(one->fSample(random, t).x, 4.0f) << t;
    }
    const auto flat = fBuild<tBinaryV3Graph>(
        tGraphValueType::cVec3, {fKey(0.0f, {1.0f, -2.0f, 3.0f, 0.0f}), fKey(1.0f, {1.0f, 5.0f, 3.0f, 0.0f})},
        true, false);
    const Math::tVec3f middle = flat->fSample(random, 0.5f);
    EXPECT_EQ(middle.x, 1.0f);
    EXPECT_EQ(middle.y, 1.5f);
    EXPECT_EQ(middle.z, 3.0f);
    // An empty graph samples as zero even with the random flag set, and its minimum is a plain
    // zero rather than the start value of a search over keys.
    const auto none = fBuild<tBinaryF32Graph>(tGraphValueType::cF32, {}, true, true);
    EXPECT_EQ(none->fSample(random, 0.5f).x, 0.0f);
    EXPECT_EQ(none->mMin[0], 0.0f);
}

TEST(BinaryGraphs, AStepGraphShowsKeyOneFromItsThreshold)
{
    // Key 1's random low end is the time the step happens at.
    const auto step = fBuild<tBinaryF32Graph>(
        tGraphValueType::cF32, {fKey(0.0f, fScalar(3.0f)), fKey(1.0f, fScalar(8.0f), {0.4f, 0.4f})}, false,
        false);
    tRandom random;
    // The time 0.4 is itself stored quantised, between the low ends 0 and 0.4, so the threshold is
    // computed the same way; comparing against the literal 0.4 could be off by a rounding.
    const f32 threshold = fDequantize(65535, 0.0f, 0.4f);
    // Before the step the graph gives 0, not key 0's value of 3.
    EXPECT_EQ(step->fSample(random, std::nextafter(threshold, 0.0f)).x, 0.0f);
    EXPECT_EQ(step->fSample(random, threshold).x, 8.0f);
    EXPECT_EQ(step->fSample(random, 1.0f).x, 8.0f);
    const auto single =
        fBuild<tBinaryF32Graph>(tGraphValueType::cF32, {fKey(0.0f, fScalar(3.0f))}, false, false);
    EXPECT_EQ(single->fSample(random, 1.0f).x, 0.0f) << "a step needs two points";
}

TEST(BinaryGraphs, ChannelsShareOneRandomOffset)
{
    // Both keys are equal, so value and random range stay constant over t and only the offset
    // moves: with r = 0.25 it is 0.75 and the sample is (1.75, 10.75).
    const auto graph = fBuild<tBinaryV2Graph>(tGraphValueType::cVec2,
                                              {fKey(0.0f, {1.0f, 10.0f, 0.0f, 0.0f}, {0.5f, 1.5f}),
                                               fKey(1.0f, {1.0f, 10.0f, 0.0f, 0.0f}, {0.5f, 1.5f})},
                                              true, true);
    tRandom random(77);
    // A twin generator with the same seed predicts each draw. Equal states after the loop mean
    // four draws for four samples, not one for each of the two channels.
    tRandom expected(77);
    for (int i = 0; i < 4; ++i)
    {
        const f32 r = static_cast<f32>(expected.fNext()) / 4294967296.0f;
        const f32 offset = 0.5f + (1.5f - 0.5f) * r;
        const Math::tVec2f value = graph->fSample(random, 0.25f * static_cast<f32>(i));
        EXPECT_EQ(value.x, 1.0f + offset);
        EXPECT_EQ(value.y, 10.0f + offset);
    }
    EXPECT_EQ(random.fState(), expected.fState()) << "one draw per sample";
}

// A source whose only job is to be counted.
class tCountedSource final : public tSourceGraph
{
public:
    explicit tCountedSource(tGraphValueType type) : mType(type) {}
    tGraphValueType fValueType() const override { return mType; }
    u32 fKeyCount() const override { return 0; }
    Math::tVec2f fKeyRandomRange(u32) const override { return {0.0f, 0.0f}; }
    u16 fUseLerp() const override { return 0; }
    u16 fUseRandom() const override { return 0; }
    Math::tVec4f fValueAt(f32) const override { return {0.0f, 0.0f, 0.0f, 0.0f}; }

private:
    tGraphValueType mType;
};

TEST(BinaryGraphs, CreateForSourcePicksTheClassAndReleasesTheSource)
{
    const struct
    {
        tGraphValueType mType;
        Rtti::tClassId mClass;
    } cases[] = {{tGraphValueType::cF32, 0x5b53f92a},
                 {tGraphValueType::cVec2, 0x8dbd85f6},
                 {tGraphValueType::cVec3, 0x3c4f4a0b},
                 {tGraphValueType::cVec4, 0x06c5803a},
                 {tGraphValueType::cU32, 0}};
    for (const auto& c : cases)
    {
        tCountedSource* source = new tCountedSource(c.mType);
        // One reference is handed to fCreateForSource and the other is kept, so that the source is
        // still alive when its count is read.
        source->fAddRef();
        source->fAddRef();
        const std::unique_ptr<tBinaryGraph> graph = tBinaryGraph::fCreateForSource(source);
        EXPECT_EQ(source->fRefCount(), 1) << "the caller's reference is released";
        source->fRelease();
        // A class of 0 marks a value type with no graph class: the result is null, but the source
        // has been released all the same.
        if (c.mClass == 0)
        {
            EXPECT_EQ(graph, nullptr);
            continue;
        }
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->fClassId(), c.mClass);
        EXPECT_EQ(graph->fValueType(), c.mType);
        tRandom random;
        EXPECT_EQ(graph->fSampleF32(random, 0.5f), 0.0f) << "empty";
    }
    EXPECT_EQ(tBinaryGraph::fCreateForSource(nullptr), nullptr);
}
} // namespace
} // namespace Ekr::Effects
