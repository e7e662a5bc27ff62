#include "engine/gfx/drawing/MaterialKinds.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
TEST(MaterialKinds, ShaderChoices)
{
    const tPhongMaterial::tPassShaders lighting{12, 11};
    const tPhongMaterial::tPassShaders shadow{10, 4};
    // Three lights in pass 0: pixel shader 11 + 3 x 11 of list 1.
    EXPECT_EQ(tPhongMaterial::fShaders(0, 3, false, lighting, shadow), (tShaderPair{0, 12, 1, 44}));
    EXPECT_EQ(tPhongMaterial::fShaders(4, 3, false, lighting, shadow), (tShaderPair{4, 12, 5, 11}));
    EXPECT_EQ(tPhongMaterial::fShaders(1, 3, false, lighting, shadow), (tShaderPair{2, 10, 3, 4}));
    EXPECT_EQ(tPhongMaterial::fShaders(2, 0, true, lighting, shadow), (tShaderPair{2, 14, 3, 6}));

    // Full-bright: pixel shader 2 in passes 4 and 5 whatever its slot.
    EXPECT_EQ(tFullBrightMaterial::fShaders(4, 0, 7), (tShaderPair{0, 0, 0, 2}));
    EXPECT_EQ(tFullBrightMaterial::fShaders(5, 3, 7), (tShaderPair{0, 3, 0, 2}));
    EXPECT_EQ(tFullBrightMaterial::fShaders(0, 3, 7), (tShaderPair{0, 3, 0, 7}));
}

TEST(MaterialKinds, AtlasOffsets)
{
    Math::tVec4f offsets[tHeightFieldMaterial::cAtlasOffsets];
    tHeightFieldMaterial::fAtlasUvOffsets(4, offsets);
    EXPECT_EQ(offsets[5], Math::tVec4f(1, 1, 0, 0));
    EXPECT_EQ(offsets[31], Math::tVec4f(3, 7, 0, 0));
    tHeightFieldMaterial::fAtlasUvOffsets(1, offsets);
    EXPECT_EQ(offsets[5], Math::tVec4f(0, 5, 0, 0));
}
} // namespace
} // namespace Ekr::Gfx
