// The three device formats of each engine format code, against the table of codes.

#include "engine/gfx/textures/TextureFormats.hpp"

#include "platform/gfx/D3d11.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

// Each row gives one word and the formats expected from the three lookups. Word 4 reaches a table
// row of unknown formats, while 16 and 1023 miss the table; both paths must end in 0.
TEST(TextureFormats, TranslateByTheLowTenBits)
{
    struct tCase
    {
        u32 mWord;
        u32 mResource;
        u32 mShaderView;
        u32 mDepthView;
    };
    const tCase cases[] = {
        {0, D3d::cFormatB8G8R8A8Unorm, D3d::cFormatB8G8R8A8Unorm, D3d::cFormatB8G8R8A8Unorm},
        {3, D3d::cFormatBc3Unorm, D3d::cFormatBc3Unorm, D3d::cFormatBc3Unorm},
        {4, 0, 0, 0},
        {7, D3d::cFormatR16Uint, D3d::cFormatR16Uint, D3d::cFormatR16Uint},
        {11, D3d::cFormatR32Float, D3d::cFormatR32Float, D3d::cFormatR32Float},
        {12, D3d::cFormatR16G16B16A16Float, D3d::cFormatR16G16B16A16Float, D3d::cFormatR16G16B16A16Float},
        {13, D3d::cFormatR24G8Typeless, D3d::cFormatR24UnormX8Typeless, D3d::cFormatD24UnormS8Uint},
        // Bit 10 set: read as code 13.
        {0x40D, D3d::cFormatR24G8Typeless, D3d::cFormatR24UnormX8Typeless, D3d::cFormatD24UnormS8Uint},
        {14, D3d::cFormatR24G8Typeless, D3d::cFormatR24UnormX8Typeless, D3d::cFormatD24UnormS8Uint},
        {15, D3d::cFormatR32Typeless, D3d::cFormatR32Float, D3d::cFormatD32Float},
        {16, 0, 0, 0},
        {1023, 0, 0, 0},
        // The unset word 1026 is code 2.
        {1026, D3d::cFormatBc2Unorm, D3d::cFormatBc2Unorm, D3d::cFormatBc2Unorm},
    };
    for (const tCase& c : cases)
    {
        // The word is streamed into the message because the loop would otherwise not show which
        // row failed.
        EXPECT_EQ(fResourceFormat(c.mWord), c.mResource) << c.mWord;
        EXPECT_EQ(fShaderViewFormat(c.mWord), c.mShaderView) << c.mWord;
        EXPECT_EQ(fDepthViewFormat(c.mWord), c.mDepthView) << c.mWord;
    }
    // Runs to 19, past the last table code, so that codes 16 to 19 are also shown not to be
    // block-compressed.
    for (u32 code = 0; code < 20; ++code)
    {
        EXPECT_EQ(fIsBlockCompressedFormat(code), code >= 1 && code <= 3) << code;
    }
    // 0x401 is 1024 + 1: with bit 10 masked away it is code 1, so the higher bits do not disturb
    // the range test either.
    EXPECT_TRUE(fIsBlockCompressedFormat(0x401));
}
} // namespace
} // namespace Ekr::Gfx
