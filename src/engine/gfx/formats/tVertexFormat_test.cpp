/*
 * Tests vertex formats, the cache of device input layouts and index formats against fixed numbers.
 * The vertex tests build formats from the shared VertexFormats tables or from small local tables
 * and check offsets, sizes, merging and refusal. The cache tests acquire entries from process-wide
 * state, so they compare with the count found at their start and release what they acquired. The
 * index tests check the size and largest value that go with a storage type.
 */
#include "engine/gfx/formats/tVertexFormat.hpp"

#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/formats/tCachedFormat.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
using E = tVertexElement;

// Stream and offset of the elements in order, so that one comparison checks the whole layout and
// prints it on failure.
std::vector<std::pair<u32, u32>> fStreamsAndOffsets(const tVertexFormat& format)
{
    std::vector<std::pair<u32, u32>> found;
    for (u32 i = 0; i < format.fCount(); ++i)
    {
        found.emplace_back(format[i].mStreamIndex, format[i].mOffsetFromBase);
    }
    return found;
}

// Mesh format 3 fills 52 bytes of stream 0; the three rows appended on stream 1 start again at 0,
// not at 52, and step by 16.
TEST(VertexFormat, OffsetsRestartForEachStream)
{
    tVertexFormat format = VertexFormats::fMesh(3);
    ASSERT_TRUE(format.fAppend(VertexFormats::fInstanceMatrix()));
    const std::vector<std::pair<u32, u32>> expected = {{0, 0},  {0, 12}, {0, 24}, {0, 40},
                                                       {0, 48}, {1, 0},  {1, 16}, {1, 32}};
    EXPECT_EQ(fStreamsAndOffsets(format), expected);
    EXPECT_EQ(format.fVertexSize(), 100u) << "52 bytes of stream 0 and 48 of stream 1";
}

TEST(VertexFormat, StaticFormats)
{
    struct tCase
    {
        const char* mName;
        const tVertexFormat& mFormat;
        u32 mCount;
        u32 mSize;
    };
    // Each row gives the element count and the bytes of one vertex. Mesh numbers 8 and 11, and 12
    // beyond the table, yield an empty format of size 0 instead of an error.
    const tCase cases[] = {
        {"instance rows", VertexFormats::fInstanceMatrix(), 3, 48},
        {"position", VertexFormats::fPosition(), 1, 12},
        {"font", VertexFormats::fPositionTexCoord(), 2, 20},
        {"default material", VertexFormats::fPositionNormalColor(), 3, 28},
        {"solid colour", VertexFormats::fPositionColor(), 2, 16},
        {"full bright", VertexFormats::fPositionColorTexCoord(), 3, 24},
        {"particle", VertexFormats::fParticle(), 3, 32},
        {"decal", VertexFormats::fDecal(), 5, 52},
        {"half position and normal", VertexFormats::fHalfPositionNormal(), 2, 12},
        {"height field", VertexFormats::fPositionNormal(), 2, 24},
        {"mesh 0", VertexFormats::fMesh(0), 3, 28},
        {"mesh 1", VertexFormats::fMesh(1), 3, 24},
        {"mesh 2", VertexFormats::fMesh(2), 4, 36},
        {"mesh 3", VertexFormats::fMesh(3), 5, 52},
        {"mesh 4", VertexFormats::fMesh(4), 5, 36},
        {"mesh 5", VertexFormats::fMesh(5), 5, 32},
        {"mesh 6", VertexFormats::fMesh(6), 6, 44},
        {"mesh 7", VertexFormats::fMesh(7), 7, 60},
        {"mesh 8", VertexFormats::fMesh(8), 0, 0},
        {"mesh 11", VertexFormats::fMesh(11), 0, 0},
        {"beyond the table", VertexFormats::fMesh(12), 0, 0},
    };
    for (const tCase& test : cases)
    {
        EXPECT_EQ(test.mFormat.fCount(), test.mCount) << test.mName;
        EXPECT_EQ(test.mFormat.fVertexSize(), test.mSize) << test.mName;
    }
    // The 12 bytes of the position come first; with 8 for the texture coordinate they make the 20
    // of the font row above.
    EXPECT_EQ(VertexFormats::fPositionTexCoord()[1].mOffsetFromBase, 12u);
    // The skinned Phong form puts its weights and indices after the colour.
    const tVertexFormat& skinned = VertexFormats::fMesh(7);
    // The weights take bytes 52 to 55 and the indices 56 to 59, which gives the 60 bytes listed
    // for mesh 7.
    EXPECT_EQ(skinned[5].mSemantic, cSemanticBlendWeight);
    EXPECT_EQ(skinned[5].mFormat, cFormatUByte4Norm);
    EXPECT_EQ(skinned[5].mOffsetFromBase, 52u);
    EXPECT_EQ(skinned[6].mSemantic, cSemanticBlendIndices);
    EXPECT_EQ(skinned[6].mOffsetFromBase, 56u);
}

TEST(VertexFormat, ElementRulesAndComparisons)
{
    // A default element: semantic 9 and format 9, size 0, named "UNKNOWNSEMANTIC".
    const tVertexElement unknown;
    EXPECT_EQ(tVertexElement::fFormatSize(unknown.mFormat), 0u);
    EXPECT_STREQ(unknown.fSemanticName(), "UNKNOWNSEMANTIC");
    EXPECT_STREQ(tVertexElement::fSemanticName(cSemanticObjToWorld), "OBJTOWORLD");
    // On two char pointers EXPECT_EQ compares addresses, so both calls must return the same
    // string, not just equal text.
    EXPECT_EQ(tVertexElement::fSemanticName(cSemanticColor), tVertexElement::fSemanticName(cSemanticColor));

    tVertexFormat empty;
    // A null table is accepted with a count of 0, since the check loop then reads no element.
    EXPECT_TRUE(empty.fSetElements(nullptr, 0));
    EXPECT_EQ(empty.fVertexSize(), 0u);
    EXPECT_EQ(empty.fFindElement(E(cSemanticPosition, cFormatFloat3)), nullptr);

    // The same slots with other formats and streams: same semantics, not equal.
    const E a[] = {E(cSemanticPosition, cFormatFloat3), E(cSemanticTexCoord, cFormatFloat2)};
    // The position moves to stream 1 here. fSameSemantics ignores format and stream, while fEquals
    // compares them.
    const E b[] = {E(cSemanticPosition, cFormatHalf4, 0, 1), E(cSemanticTexCoord, cFormatFloat4)};
    const tVertexFormat first(a, 2);
    const tVertexFormat second(b, 2);
    EXPECT_TRUE(first.fSameSemantics(second));
    EXPECT_FALSE(first.fEquals(second));
    EXPECT_TRUE(first.fEquals(tVertexFormat(a, 2)));
    EXPECT_TRUE(tVertexFormat().fSameSemantics(tVertexFormat()));

    // Appending a slot that exists adds nothing for it.
    tVertexFormat joined = first;
    // The position is skipped although its format and stream differ, because its slot is taken.
    // The normal lands on stream 0 at 12 + 8 = 20.
    const E c[] = {E(cSemanticPosition, cFormatFloat4, 0, 2), E(cSemanticNormal, cFormatFloat3)};
    ASSERT_TRUE(joined.fAppend(tVertexFormat(c, 2)));
    ASSERT_EQ(joined.fCount(), 3u);
    EXPECT_EQ(joined[0], first[0]);
    EXPECT_EQ(joined[2].mOffsetFromBase, 20u);

    // Keeping the common elements leaves the offsets, gaps and all.
    joined.fKeepCommon(tVertexFormat(&c[1], 1));
    // The normal is now alone but stays at 20, not 0.
    ASSERT_EQ(joined.fCount(), 1u);
    EXPECT_EQ(joined[0].mOffsetFromBase, 20u);

    // Skinning twice adds a second pair.
    tVertexFormat skinned = first;
    // fAddSkinning does not look for existing weights: 2 + 2 + 2 elements, and 20 + 8 + 8 = 36
    // bytes.
    ASSERT_TRUE(skinned.fAddSkinning());
    ASSERT_TRUE(skinned.fAddSkinning());
    EXPECT_EQ(skinned.fCount(), 6u);
    EXPECT_EQ(skinned.fVertexSize(), 36u);
}

TEST(VertexFormat, StreamsAboveFifteenAndMoreThanSixteenElementsAreRefused)
{
    // The last argument is the stream: 16 is the first one refused.
    const E wrongStream[] = {E(cSemanticPosition, cFormatFloat3, 0, 16)};
    tVertexFormat format = VertexFormats::fPosition();
    EXPECT_FALSE(format.fSetElements(wrongStream, 1));
    EXPECT_TRUE(format.fEquals(VertexFormats::fPosition())) << "a refused table changes nothing";
    // A constructor has no result to return, so a refused table shows as a count of 0.
    EXPECT_EQ(tVertexFormat(wrongStream, 1).fCount(), 0u);

    std::vector<E> many;
    for (u8 i = 0; i < 17; ++i)
    {
        // A different semantic index for each element makes 17 separate slots, so what is refused
        // below is the number, not a duplicate.
        many.push_back(E(cSemanticTexCoord, cFormatFloat1, i));
    }
    EXPECT_FALSE(format.fSetElements(many.data(), 17));
    EXPECT_TRUE(format.fSetElements(many.data(), 16));
    // The colour slot is not among the 16, so it would become the 17th element; a slot already
    // present would have been skipped and the append would succeed.
    const E extra[] = {E(cSemanticColor, cFormatColor)};
    EXPECT_FALSE(format.fAppend(tVertexFormat(extra, 1)));
    EXPECT_EQ(format.fCount(), 16u);
    EXPECT_FALSE(format.fAddSkinning());
}

TEST(CachedFormat, EqualListsShareOneCountedEntry)
{
    // Other formats may already be cached, so the expectations are relative to this count.
    const u32 before = tCachedFormat::fCacheCount();
    const tVertexFormat& mesh = VertexFormats::fMesh(2);
    tCachedFormat* first = tCachedFormat::fAcquire(mesh.fElements(), mesh.fCount());
    const tVertexFormat copy = mesh;
    // The list comes from a second format object; equal contents lead to the same entry, with a
    // count of 2 for the two requests.
    tCachedFormat* second = tCachedFormat::fAcquire(copy.fElements(), copy.fCount());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->fRefCount(), 2);
    EXPECT_EQ(tCachedFormat::fCacheCount(), before + 1);

    // Elements differing only in their size share it; another order does not.
    E sized[4];
    std::copy_n(mesh.fElements(), 4, sized);
    sized[1].mSize = 99;
    tCachedFormat* sameDescriptions = tCachedFormat::fAcquire(sized, 4);
    EXPECT_EQ(sameDescriptions, first);
    std::swap(sized[0], sized[1]);
    tCachedFormat* reordered = tCachedFormat::fAcquire(sized, 4);
    EXPECT_NE(reordered, first);

    // Four acquires need four releases: three for the shared entry and one for the reordered list.
    // A missing one would leave the count above its starting value.
    tCachedFormat::fRelease(sameDescriptions);
    tCachedFormat::fRelease(reordered);
    tCachedFormat::fRelease(second);
    tCachedFormat::fRelease(first);
    EXPECT_EQ(tCachedFormat::fCacheCount(), before) << "the last release removes the entry";
}

// The three entries go to positions before, before + 1 and before + 2. Releasing the first puts
// the third in its place and leaves the second where it was, so a position is not a lasting name
// for an entry.
TEST(CachedFormat, ReleasingMovesTheLastEntryIntoTheGap)
{
    const u32 before = tCachedFormat::fCacheCount();
    const E elements[] = {E(cSemanticColor, cFormatColor, 3), E(cSemanticColor, cFormatColor, 4),
                          E(cSemanticColor, cFormatColor, 5)};
    tCachedFormat* a = tCachedFormat::fAcquire(&elements[0], 1);
    tCachedFormat* b = tCachedFormat::fAcquire(&elements[1], 1);
    tCachedFormat* c = tCachedFormat::fAcquire(&elements[2], 1);
    tCachedFormat::fRelease(a);
    EXPECT_EQ(tCachedFormat::fCacheEntry(before), c);
    EXPECT_EQ(tCachedFormat::fCacheEntry(before + 1), b);
    tCachedFormat::fRelease(b);
    tCachedFormat::fRelease(c);
}

TEST(CachedFormat, InstanceRowsStepPerInstance)
{
    const tVertexFormat& rows = VertexFormats::fInstanceMatrix();
    // The second row follows the 16 bytes of the first in slot 1. Slot class 1 is per-instance
    // data in Direct3D 11, and a step rate of 1 moves on by one row set for each instance.
    const Platform::D3d11::tInputElementDesc row = tCachedFormat::fMakeInputElement(rows[1]);
    EXPECT_STREQ(row.mSemanticName, "OBJTOWORLD");
    EXPECT_EQ(row.mSemanticIndex, 2u);
    EXPECT_EQ(row.mFormat, 2u) << "four floats";
    EXPECT_EQ(row.mInputSlot, 1u);
    EXPECT_EQ(row.mAlignedByteOffset, 16u);
    EXPECT_EQ(row.mInputSlotClass, 1u);
    EXPECT_EQ(row.mInstanceDataStepRate, 1u);
    const Platform::D3d11::tInputElementDesc colour =
        tCachedFormat::fMakeInputElement(VertexFormats::fPositionColor()[1]);
    // Per-vertex data has slot class 0, and Direct3D 11 requires a step rate of 0 with it.
    EXPECT_EQ(colour.mFormat, 28u) << "R8G8B8A8_UNORM";
    EXPECT_EQ(colour.mInputSlotClass, 0u);
    EXPECT_EQ(colour.mInstanceDataStepRate, 0u);
}

TEST(IndexFormat, SizesAndDrawTables)
{
    // The four numbers are storage type, primitive type, bytes per index and largest index. An
    // unknown storage type, such as 7 below, has size 0.
    EXPECT_EQ(tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), (tIndexFormat{0, 0, 2, 0xFFFE}));
    EXPECT_EQ(tIndexFormat::fMake(cIndexStorage32, cPrimitiveLineList), (tIndexFormat{1, 2, 4, 0xFFFFF}));
    EXPECT_EQ(tIndexFormat::fMake(7, 0).mSize, 0u);
    const tIndexFormat empty;
    EXPECT_EQ(empty.mStorageType, cIndexStorageNone);
    EXPECT_EQ(empty.mPrimitiveType, cPrimitiveNone);
}

// The limits are tested on both sides: 0xFFFE still fits 16 bits, 0xFFFF needs 32, and 0x100000
// lies above the 32-bit limit of 0xFFFFF and yields a format of size 0.
TEST(IndexFormat, TheSmallestFormatCoversTheLargestIndex)
{
    struct tCase
    {
        u32 mMaxIndex;
        tIndexFormat mFormat;
    };
    for (const tCase& c : {tCase{0, {0, 2, 2, 0xFFFE}}, tCase{0xFFFE, {0, 2, 2, 0xFFFE}},
                           tCase{0xFFFF, {1, 2, 4, 0xFFFFF}}, tCase{0xFFFFF, {1, 2, 4, 0xFFFFF}},
                           tCase{0x100000, {2, 2, 0, 0}}})
    {
        EXPECT_EQ(tIndexFormat::fForMaxIndex(cPrimitiveLineList, c.mMaxIndex), c.mFormat) << c.mMaxIndex;
    }
}
} // namespace
} // namespace Ekr::Gfx
