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
        const f32 ulp = std::nextafter(larger, 2.0f * larger) - larger;
        EXPECT_LE(std::fabs(fDequantize(65535, c.mMin, c.mMax) - c.mMax), ulp) << c.mMin << ".." << c.mMax;
        const f32 middle = fDequantize(32768, c.mMin, c.mMax);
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
    ImageWriter writer;
    const u32 root = writer.fRoot<tGraphHolder>();
    writer.fWrite<u32>(root + offsetof(tGraphHolder, mFlags), 7);
    const u32 pointers = writer.fArray<Ptr<tBinaryGraph>>(root + offsetof(tGraphHolder, mGraphs), 2);

    const u32 single = writer.fRecords<tBinaryF32Graph>();
    writer.fPoint(pointers, single);
    if (singleOffset != nullptr)
    {
        *singleOffset = single;
    }
    const u32 keys = writer.fArray<QuantizedVector<1>>(single + 32, 3);
    writer.fWrite<u16>(keys, 0);
    writer.fWrite<u16>(keys + 2, 65535);
    writer.fWrite<u16>(keys + 4, 16384);
    writer.fWrite<f32>(single + 40, 10.0f);
    writer.fWrite<f32>(single + 44, -10.0f);
    const u32 random = writer.fArray<tRandomKey>(single + offsetof(tBinaryGraph, mRandomKeys), 3);
    writer.fWrite<tRandomKey>(random + 8, {65535, 0});
    writer.fWrite<u16>(single + offsetof(tBinaryGraph, mUseLerp), 1);

    const u32 four = writer.fRecords<tBinaryV4Graph>();
    writer.fPoint(pointers + 4, four);
    const u32 wide = writer.fArray<QuantizedVector<4>>(four + 32, 2);
    writer.fWrite<QuantizedVector<4>>(wide + 8, {{{0, 65535, 65535, 0}}});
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
} // namespace
} // namespace Ekr::lip
