#pragma once

// Writes compiled texture files: the header records, then the pixel bytes of every mip of every
// image, 16-byte aligned, after the header (whose size the file states, so that the streaming
// loader can read the header alone). Also compiles a source image (PNG, BMP or DDS) with the
// usage its file name's suffix selects and the format its settings line names.

#include "engine/base/core/Types.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
struct tTextureSource
{
    u32 mType = 0;
    u32 mSemantic = 0;
    u32 mFormat = 0;
    u32 mWidth = 0;
    u32 mHeight = 0;
    u32 mMipCount = 1;
    bool mIsAtlas = false;
    u16 mSubTexWidth = 0;
    u16 mSubTexHeight = 0;
    u16 mSubTexCountX = 0;
    u16 mSubTexCountY = 0;
    // [image][mip]: the pixel bytes of each mip (an empty mip is stored with size 0).
    std::vector<std::vector<std::vector<u8>>> mImages;
};

// The file's bytes; offsets of the mips follow the header in image then mip order.
std::vector<u8> fWriteTextureFile(const tTextureSource& source);

// Compiles image file bytes: `enginePath` ("art\foo_d.png") selects type, usage and default
// format by its suffix, `settings` names the format ("foo_d.png = 8888"). Formats written:
// 8888, a8 and 88 from any image (mips generated), dxt1/3/5 from a DDS file of that format
// with its own mips. False with a message otherwise.
bool fCompileTextureSource(std::string_view enginePath, std::string_view settings,
                           const std::vector<u8>& file, std::vector<u8>& image, std::string& error);
} // namespace Ekr::Tools
