/*
 * Turns a decoded picture into a texture file in two stages. fCompileTextureSource takes type,
 * usage and format from the path and settings, brings the picture to that format and collects the
 * bytes of each face and mip in a tTextureSource. fWriteTextureFile then lays out the header
 * records, appends the pixels and fills in the places that were unknown while the header was being
 * built. No state is kept between calls.
 */
#include "texc/TextureWriter.hpp"

#include "engine/gfx/textures/TextureFileRecords.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/gfx/ImageFile.hpp"

#include <cstring>

namespace Ekr::Tools
{
namespace
{
namespace D3d = Platform::D3d11;

// Rounds up to a multiple of 16: 16 stays 16 and 17 becomes 32. The result is cut to 32 bits, so
// file offsets must fit in a u32.
u32 fAlign16(u64 value)
{
    return static_cast<u32>((value + 15) & ~u64(15));
}
} // namespace

// Narrows the counts and sizes to the field widths without checking them, so the caller must pass
// values that fit. mMipCount is written as given and is not derived from mImages.
std::vector<u8> fWriteTextureFile(const tTextureSource& source)
{
    lip::ImageWriter writer;
    const u32 root = writer.fRoot<lip::tTextureFile>();
    writer.fFileHeader(Rtti::FixedId::tTextureFile, lip::cTextureFileVersion);
    const u32 imageCount = static_cast<u32>(source.mImages.size());
    const u32 images =
        writer.fArray<lip::tTextureImage>(root + offsetof(lip::tTextureFile, mImages), imageCount);
    // Holds the offset of each image's first surface record, so that the pixel loop can find the
    // records again after fFinish.
    std::vector<u32> mipRuns(imageCount);
    for (u32 i = 0; i < imageCount; ++i)
    {
        mipRuns[i] = writer.fArray<lip::tTextureSurfacePointer>(
            images + i * sizeof(lip::tTextureImage) + offsetof(lip::tTextureImage, mMipMapBuffers),
            static_cast<u32>(source.mImages[i].size()));
    }
    writer.fWrite<u16>(root + offsetof(lip::tTextureFile, mMipMapCount), static_cast<u16>(source.mMipCount));
    writer.fWrite<u16>(root + offsetof(lip::tTextureFile, mWidth), static_cast<u16>(source.mWidth));
    writer.fWrite<u16>(root + offsetof(lip::tTextureFile, mHeight), static_cast<u16>(source.mHeight));
    writer.fWrite<u8>(root + offsetof(lip::tTextureFile, mType), static_cast<u8>(source.mType));
    writer.fWrite<u8>(root + offsetof(lip::tTextureFile, mSemantic), static_cast<u8>(source.mSemantic));
    writer.fWrite<u8>(root + offsetof(lip::tTextureFile, mFormat), static_cast<u8>(source.mFormat));
    writer.fWrite<u8>(root + offsetof(lip::tTextureFile, mIsAtlas), source.mIsAtlas ? 1 : 0);
    writer.fWrite<u16>(root + offsetof(lip::tTextureFile, mSubTexWidth), source.mSubTexWidth);
    writer.fWrite<u16>(root + offsetof(lip::tTextureFile, mSubTexHeight), source.mSubTexHeight);
    writer.fWrite<u16>(root + offsetof(lip::tTextureFile, mSubTexCountX), source.mSubTexCountX);
    writer.fWrite<u16>(root + offsetof(lip::tTextureFile, mSubTexCountY), source.mSubTexCountY);
    std::vector<u8> bytes = writer.fFinish();

    // The pixels follow the header; the surface records are patched with their places.
    const u32 headerSize = fAlign16(bytes.size());
    // Zero padding makes the header end exactly at the stated size: 200 bytes of records would
    // become 208, and the first pixels start there.
    bytes.resize(headerSize, 0);
    // The vector is captured by reference and data() is fetched on each call, because appending
    // pixels can move the storage.
    const auto put = [&bytes](u32 offset, u32 value) { std::memcpy(bytes.data() + offset, &value, 4); };
    put(root + offsetof(lip::tTextureFile, mHeaderSize), headerSize);
    for (u32 i = 0; i < imageCount; ++i)
    {
        for (u32 j = 0; j < source.mImages[i].size(); ++j)
        {
            const std::vector<u8>& pixels = source.mImages[i][j];
            const u32 surface = mipRuns[i] + j * static_cast<u32>(sizeof(lip::tTextureSurfacePointer));
            // The offset counts from the start of the file. With a 208-byte header and a first mip
            // of 4 bytes, the next mip goes to 224, not 212. An empty mip gets offset 0 and takes
            // no room.
            const u32 at = pixels.empty() ? 0 : fAlign16(bytes.size());
            put(surface + offsetof(lip::tTextureSurfacePointer, mBufferOffset), at);
            put(surface + offsetof(lip::tTextureSurfacePointer, mBufferSize),
                static_cast<u32>(pixels.size()));
            if (!pixels.empty())
            {
                bytes.resize(at, 0);
                bytes.insert(bytes.end(), pixels.begin(), pixels.end());
            }
        }
    }
    return bytes;
}

// The image is assigned only at the very end, so a failed call leaves it as it was.
bool fCompileTextureSource(std::string_view enginePath, std::string_view settings,
                           const std::vector<u8>& file, std::vector<u8>& image, std::string& error)
{
    u32 type = 0;
    u32 usage = 0;
    u32 format = 0;
    if (!Gfx::fTextureSettingsFromPath(enginePath, settings, type, usage, format))
    {
        error = std::string(enginePath) +
                ": the name needs a usage suffix (\"_d.png\") and the settings a line \"name = format\"";
        return false;
    }
    D3d::ImageFile::tImage picture;
    if (!D3d::ImageFile::fRead(file.data(), file.size(), picture, error))
    {
        return false;
    }
    // A cube needs exactly six slices, any other type one. The 0xFFFF limit exists because the
    // file stores width and height as u16.
    const u32 faces = type == lip::cTextureTypeCube ? 6u : 1u;
    if (picture.mArraySize != faces || picture.mWidth > 0xFFFF || picture.mHeight > 0xFFFF)
    {
        error = "the image has " + std::to_string(picture.mArraySize) + " slices, the usage asks for " +
                std::to_string(faces);
        return false;
    }
    tTextureSource source;
    source.mType = type;
    source.mSemantic = usage;
    source.mFormat = format;
    source.mWidth = picture.mWidth;
    source.mHeight = picture.mHeight;
    // Block formats are copied through unconverted, so the picture must already be in the matching
    // one.
    const bool blocks = format >= 1 && format <= 3;
    if (blocks)
    {
        const u32 wanted = format == 1   ? D3d::cFormatBc1Unorm
                           : format == 2 ? D3d::cFormatBc2Unorm
                                         : D3d::cFormatBc3Unorm;
        if (picture.mFormat != wanted)
        {
            error = "block-compressed textures are compiled from DDS files of the same format";
            return false;
        }
    }
    else
    {
        if (format != 0 && format != 5 && format != 8)
        {
            error = "this writer does not convert to format " + std::to_string(format);
            return false;
        }
        // Conversion comes first, so the mips are generated from B8G8R8A8 texels. Render targets
        // skip the mips.
        if (!D3d::ImageFile::fConvert(picture, D3d::cFormatB8G8R8A8Unorm) ||
            (usage != lip::cTextureSemanticRenderTarget && !D3d::ImageFile::fGenerateMips(picture, 0)))
        {
            error = "the image cannot be converted";
            return false;
        }
    }
    // Must be read after fGenerateMips, which can change the picture's mip count.
    source.mMipCount = usage == lip::cTextureSemanticRenderTarget ? 1 : picture.mMipLevels;
    source.mImages.resize(faces);
    for (u32 face = 0; face < faces; ++face)
    {
        for (u32 mip = 0; mip < source.mMipCount; ++mip)
        {
            // Subresources run through all mips of one face before the next: with 3 levels, face 2
            // mip 1 is entry 7. The stride is the picture's own level count, since mMipCount is
            // forced to 1 for render targets.
            const std::vector<u8>& texels = picture.mSubresources[face * picture.mMipLevels + mip];
            std::vector<u8> out;
            if (usage == lip::cTextureSemanticRenderTarget)
            {
                // A render target carries no pixels.
            }
            else if (blocks || format == 0)
            {
                out = texels;
            }
            else
            {
                // B8G8R8A8 texels: a8 keeps alpha, 88 keeps red then green.
                const std::size_t count = texels.size() / 4;
                // A texel with bytes 10, 20, 30, 40 gives 40 for format 5 and 30, 20 for format 8.
                out.reserve(count * (format == 5 ? 1 : 2));
                for (std::size_t t = 0; t < count; ++t)
                {
                    if (format == 5)
                    {
                        out.push_back(texels[t * 4 + 3]);
                    }
                    else
                    {
                        out.push_back(texels[t * 4 + 2]);
                        out.push_back(texels[t * 4 + 1]);
                    }
                }
            }
            // An empty result is pushed too, so a render target still gets a surface record, with
            // offset and size 0.
            source.mImages[face].push_back(std::move(out));
        }
    }
    image = fWriteTextureFile(source);
    return true;
}
} // namespace Ekr::Tools
