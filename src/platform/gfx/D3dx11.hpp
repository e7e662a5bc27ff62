#pragma once

// The texture calls of the Direct3D extension library the renderer makes: textures (and their
// shader views) made from image files in memory or on disk, and textures saved as image files.
// Files are PNG, BMP and DDS (ImageFile.hpp); a path is an engine path, opened through the
// file layer. Failures come back as results with nothing made; the reason goes to the layer's
// log.

#include "platform/gfx/D3d11.hpp"
#include "platform/gfx/ImageFile.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform
{
namespace D3d11
{
// "Whatever the file says or the loader chooses" and "exactly what the file says".
constexpr std::uint32_t cD3dxDefault = 0xFFFFFFFFu;
constexpr std::uint32_t cD3dxFromFile = 0xFFFFFFFDu;

// Filters: the low byte picks the kind.
constexpr std::uint32_t cD3dxFilterNone = 1;
constexpr std::uint32_t cD3dxFilterPoint = 2;
constexpr std::uint32_t cD3dxFilterLinear = 3;

// The largest file the loader reads.
constexpr std::uint64_t cMaxImageFileBytes = 256u << 20;

struct tImageLoadInfo
{
    std::uint32_t mWidth = cD3dxDefault;
    std::uint32_t mHeight = cD3dxDefault;
    std::uint32_t mDepth = cD3dxDefault;
    std::uint32_t mFirstMipLevel = cD3dxDefault;
    // Default: the file's mips, or a full chain made with the mip filter when the file has one
    // level and can be filtered.
    std::uint32_t mMipLevels = cD3dxDefault;
    std::uint32_t mUsage = cD3dxDefault;
    std::uint32_t mBindFlags = cD3dxDefault;
    std::uint32_t mCpuAccessFlags = cD3dxDefault;
    std::uint32_t mMiscFlags = cD3dxDefault;
    // Default: the file's format. B8G8R8A8 and R8G8B8A8 take any file; BC1-3 only files of that
    // format.
    std::uint32_t mFormat = cD3dxDefault;
    std::uint32_t mFilter = cD3dxDefault;
    std::uint32_t mMipFilter = cD3dxDefault;
};

tResult D3DX11CreateTextureFromMemory(tDevice* device, const void* data, std::size_t size,
                                      const tImageLoadInfo* info, tTexture2D** texture);
tResult D3DX11CreateShaderResourceViewFromMemory(tDevice* device, const void* data, std::size_t size,
                                                 const tImageLoadInfo* info, tShaderResourceView** view);
tResult D3DX11CreateTextureFromFile(tDevice* device, const char* path, const tImageLoadInfo* info,
                                    tTexture2D** texture);
tResult D3DX11CreateShaderResourceViewFromFile(tDevice* device, const char* path, const tImageLoadInfo* info,
                                               tShaderResourceView** view);

// Saves a texture read through a context (the immediate one: deferred contexts cannot read):
// PNG and BMP its first subresource, DDS all of them. Textures of formats an image file cannot
// hold (other than A8, saved as black with its alpha), multisampled textures and unreadable
// ones fail. An opaque save writes every pixel's alpha as 255 (a back buffer, whose alpha
// the display does not show). `packing` is a PNG file's.
tResult D3DX11SaveTextureToMemory(tDeviceContext* context, tResource* texture, std::uint32_t fileKind,
                                  std::vector<std::uint8_t>* blob, bool opaque = false,
                                  tPngPacking packing = tPngPacking::cSmall);
// The file is written whole or not at all.
tResult D3DX11SaveTextureToFile(tDeviceContext* context, tResource* texture, std::uint32_t fileKind,
                                const char* path);
} // namespace D3d11
} // namespace Platform
