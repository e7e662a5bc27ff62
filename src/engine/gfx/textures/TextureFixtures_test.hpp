#pragma once

// Textures tests make: a row of texels loaded straight onto the device (as a PNG, the way the
// platform texture reads memory), and the bytes of a flat RGBA texture file of a size (every
// byte 0x80), which fixtures write below their data folder under its compiled name.

#include "engine/gfx/textures/TextureHandles.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "platform/gfx/ImageFile.hpp"
#include "texc/TextureWriter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::Gfx
{
// `width` texels of RGBA bytes, one row.
inline ::testing::AssertionResult fLoadTexels(tPlatformTexture& texture, tDevice& device, const u8* rgba,
                                              u32 width)
{
    namespace D3d = Platform::D3d11;
    D3d::ImageFile::tImage image;
    image.mWidth = width;
    image.mHeight = 1;
    std::vector<u8> row;
    for (u32 i = 0; i < width; ++i)
    {
        // The writer takes B8G8R8A8.
        const u8* texel = rgba + 4 * i;
        row.insert(row.end(), {texel[2], texel[1], texel[0], texel[3]});
    }
    image.mSubresources.push_back(row);
    std::vector<u8> png;
    std::string error;
    if (!D3d::ImageFile::fWrite(image, D3d::cImageFilePng, png, error))
    {
        return ::testing::AssertionFailure() << error;
    }
    if (texture.fLoadFromMemory(device, png.data(), png.size(), cTextureUsageDefault) != D3d::cOk)
    {
        return ::testing::AssertionFailure() << "the device refused the texture";
    }
    return ::testing::AssertionSuccess();
}

inline std::string fFlatTextureFile(u32 width, u32 height)
{
    Tools::tTextureSource source;
    source.mWidth = width;
    source.mHeight = height;
    source.mImages = {{std::vector<u8>(static_cast<std::size_t>(width) * height * 4, 0x80)}};
    const std::vector<u8> bytes = Tools::fWriteTextureFile(source);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace Ekr::Gfx
