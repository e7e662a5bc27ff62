/*
 * Checks the palette's three kinds of bone table and the CPU skinning path against matrices whose
 * effect can be worked out by hand. Each fake bone has its own translation and y scale, so a wrong
 * remap or a wrong weight shows up as a different number. The skinning tests lay out vertices as
 * raw bytes in a 44-byte format and read the results back from the same offsets. No animated
 * skeleton or geometry buffer is involved: palettes come from the matrix-array constructor, and
 * skinning runs through fSkinVertexBytes.
 */
#include "engine/gfxscene/tSkinPalette.hpp"

#include "engine/gfx/formats/tVertexFormat.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace Ekr::Gfx
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

// Bone i translates by (i + 1, 0, 0) and scales y by i + 2.
tDynamicArray<tMat3f> fSkeletonMatrices(u32 count)
{
    tDynamicArray<tMat3f> matrices;
    matrices.fResize(count);
    for (u32 i = 0; i < count; ++i)
    {
        // Arguments run row by row, four to a row, so the translation along x is element (0, 3).
        // Bone 2, for example, adds 3 to x and multiplies y by 4.
        matrices[i] = tMat3f(1.f, 0.f, 0.f, f32(i + 1), 0.f, f32(i + 2), 0.f, 0.f, 0.f, 0.f, 1.f, 0.f);
    }
    return matrices;
}

// position, normal, tangent, weights, indices: 12 + 12 + 12 + 4 + 4 bytes.
tVertexFormat fSkinnedFormat()
{
    const tVertexElement elements[] = {tVertexElement(cSemanticPosition, cFormatFloat3),
                                       tVertexElement(cSemanticNormal, cFormatFloat3),
                                       tVertexElement(cSemanticTangent, cFormatFloat3),
                                       tVertexElement(cSemanticBlendWeight, cFormatUByte4Norm),
                                       tVertexElement(cSemanticBlendIndices, cFormatUByte4)};
    return tVertexFormat(elements, 5);
}

std::vector<u8> fVertex(const tVec3f& p, const tVec3f& n, const tVec3f& t, std::array<u8, 4> w,
                        std::array<u8, 4> b)
{
    // Offsets are 0 for the position, 12 for the normal, 24 for the tangent, 36 for the weights
    // and 40 for the indices, and have to agree with the element order in fSkinnedFormat.
    std::vector<u8> bytes(44);
    const f32 floats[9] = {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, t.z};
    std::memcpy(bytes.data(), floats, 36);
    std::memcpy(bytes.data() + 36, w.data(), 4);
    std::memcpy(bytes.data() + 40, b.data(), 4);
    return bytes;
}

bool fIsIdentity(const tMat3f& m)
{
    // A bitwise comparison, so a value that is merely close to the identity, or a negative zero,
    // fails.
    return std::memcmp(&m, &tMat3f::cIdentity, sizeof(tMat3f)) == 0;
}

tVec3f fAt(const std::vector<u8>& bytes, u32 offset)
{
    f32 v[3];
    std::memcpy(v, bytes.data() + offset, 12);
    return tVec3f(v[0], v[1], v[2]);
}
} // namespace

TEST(SkinPalette, RemapsIdentityAndInvalidMaps)
{
    const tDynamicArray<tMat3f> skeleton = fSkeletonMatrices(5);
    tMat3f palette[tSkinPalette::cMaxEntries];

    tSkinPalette same(skeleton, {0, 1, 2});
    EXPECT_TRUE(same.fIsValid());
    EXPECT_TRUE(same.fIsIdentity());
    u32 count = 0;
    EXPECT_EQ(same.fPalette(count), skeleton.begin()) << "the skeleton's own matrices";
    EXPECT_EQ(count, 5u) << "the skeleton's count, not the mesh's";

    // Entry 0 takes bone 1, which translates by 2, and entry 1 takes bone 0, which translates by
    // 1.
    tSkinPalette swapped(skeleton, {1, 0});
    EXPECT_TRUE(swapped.fIsValid());
    EXPECT_FALSE(swapped.fIsIdentity());
    ASSERT_EQ(swapped.fBuildPalette(palette), 2u);
    EXPECT_EQ(palette[0](0, 3), 2.f);
    EXPECT_EQ(palette[1](0, 3), 1.f);

    // One missing bone invalidates the whole map: entries 0 and 2 turn into identities although
    // their bones exist.
    tSkinPalette missing(skeleton, {0, -1, 2});
    EXPECT_FALSE(missing.fIsValid());
    ASSERT_EQ(missing.fBuildPalette(palette), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(fIsIdentity(palette[i])) << i;
    }

    // More bones than a palette holds: refused, identity entries, never past the scratch.
    std::vector<s32> many(300);
    for (u32 i = 0; i < many.size(); ++i)
    {
        // The values stay within the skeleton's five bones, so the size of the table is the sole
        // reason for the refusal.
        many[i] = static_cast<s32>(i % 5);
    }
    tSkinPalette tooMany(skeleton, many);
    EXPECT_FALSE(tooMany.fIsValid());
    // Index 255 is the last element of the scratch array.
    EXPECT_TRUE(fIsIdentity(tooMany.fPalette(count)[255]));
    EXPECT_EQ(count, tSkinPalette::cMaxEntries);

    // Palettes made with new come from their pool and go back to it.
    const s32 live = tSkinPalette::fPool().fLiveCount();
    auto pooled = std::make_unique<tSkinPalette>(skeleton, std::vector<s32>{0});
    EXPECT_EQ(tSkinPalette::fPool().fLiveCount(), live + 1);
    pooled.reset();
    EXPECT_EQ(tSkinPalette::fPool().fLiveCount(), live);
}

TEST(SkinPalette, SoftwareSkinningBlendsByWeight)
{
    const tDynamicArray<tMat3f> skeleton = fSkeletonMatrices(3);
    const tSkinPalette map(skeleton, {0, 1, 2});
    const tVertexFormat format = fSkinnedFormat();
    ASSERT_EQ(format.fVertexSize(), 44u);
    const tVec3f p(1.f, 2.f, 3.f);
    const tVec3f n(0.f, 1.f, 0.f);
    const tVec3f t(1.f, 0.f, 0.f);
    // The full weight sits on palette index 2. The other slots name index 0 with weight 0 and add
    // nothing.
    std::vector<u8> vertices = fVertex(p, n, t, {255, 0, 0, 0}, {2, 0, 0, 0});
    // The weights add up to 255, so the blend neither grows nor shrinks the vertex.
    const std::vector<u8> second = fVertex(p, n, t, {128, 127, 0, 0}, {0, 1, 0, 0});
    vertices.insert(vertices.end(), second.begin(), second.end());
    ASSERT_TRUE(map.fSkinVertexBytes(format, vertices.data(), 2));

    // Entry 2 alone: x + 3, y x 4.
    EXPECT_EQ(fAt(vertices, 0), tVec3f(4.f, 8.f, 3.f));
    // The y scale reaches the normal as well, while the translation by 3 does not.
    EXPECT_EQ(fAt(vertices, 12), tVec3f(0.f, 4.f, 0.f));
    EXPECT_EQ(fAt(vertices, 24), tVec3f(1.f, 0.f, 0.f));
    // 128/255 of entry 0 and 127/255 of entry 1, computed independently in double.
    const f64 a = 128.0 / 255.0;
    const f64 b = 127.0 / 255.0;
    // The second vertex starts one stride further on. Its expected position is about (2.498,
    // 4.996, 3): x is 1 + 128/255 + 254/255, and y is twice 637/255.
    const tVec3f blended = fAt(vertices, 44);
    EXPECT_NEAR(blended.x, (a + b) * 1.0 + a * 1.0 + b * 2.0, 1e-5);
    EXPECT_NEAR(blended.y, (a * 2.0 + b * 3.0) * 2.0, 1e-5);
    EXPECT_NEAR(blended.z, (a + b) * 3.0, 1e-5);
}

TEST(SkinPalette, AFormatWithoutTheFiveElementsIsNotSkinned)
{
    const tDynamicArray<tMat3f> skeleton = fSkeletonMatrices(1);
    // The map itself is valid, so the false result below can only come from the format.
    const tSkinPalette map(skeleton, {0});
    const tVertexElement elements[] = {tVertexElement(cSemanticPosition, cFormatFloat3),
                                       tVertexElement(cSemanticNormal, cFormatFloat3),
                                       tVertexElement(cSemanticBlendWeight, cFormatUByte4Norm),
                                       tVertexElement(cSemanticBlendIndices, cFormatUByte4)};
    const tVertexFormat noTangent(elements, 4);
    // The filler byte lets the comparison at the end detect a write anywhere in the vertex.
    std::vector<u8> bytes(noTangent.fVertexSize(), 7);
    const std::vector<u8> before = bytes;
    EXPECT_FALSE(map.fSkinVertexBytes(noTangent, bytes.data(), 1));
    EXPECT_EQ(bytes, before);
}
} // namespace Ekr::Gfx
