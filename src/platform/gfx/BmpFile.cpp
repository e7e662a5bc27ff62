// BMP files: read with 1-, 4- and 8-bit palettes, 16- and 32-bit texels with bit masks, and
// 24- and 32-bit texels (32-bit texels without masks are opaque), bottom-up or top-down;
// compressed (run-length) files are refused. Written as 32-bit bottom-up files with a version-4
// header whose masks include alpha, so that alpha survives a save and a load.

#include "platform/gfx/ImageFile.hpp"
#include "platform/gfx/ImageFileBytes.hpp"

#include <cstring>

namespace Platform
{
namespace D3d11
{
namespace ImageFile
{
namespace
{
// The information header starts right after these 14 bytes; the file header's own field at byte 10
// says where the texels begin.
constexpr std::uint32_t cFileHeaderBytes = 14;
constexpr std::uint32_t cCompressionRgb = 0;
constexpr std::uint32_t cCompressionBitFields = 3;
constexpr std::uint32_t cCompressionAlphaBitFields = 6;

// Returns false so that a caller can set the error and leave in one statement.
bool fFail(std::string& error, const char* why)
{
    error = std::string("BMP: ") + why;
    return false;
}
} // namespace

// Each length is checked before the bytes it covers are read. The image is filled in at the very
// end, so a refused file leaves it as it was.
bool fReadBmp(const void* data, std::size_t size, tImage& image, std::string& error)
{
    const auto* file = static_cast<const std::uint8_t*>(data);
    // The 4 bytes beyond the file header are the information header's length, which is read before
    // the rest of that header is known to be there.
    if (size < cFileHeaderBytes + 4 || file[0] != 'B' || file[1] != 'M')
    {
        return fFail(error, "no file header");
    }
    const std::uint32_t pixelOffset = fGet32(file + 10);
    const std::uint8_t* info = file + cFileHeaderBytes;
    const std::uint32_t infoBytes = fGet32(info);
    // Every length accepted here is at least 40, so once the next check passes, the fixed fields
    // up to byte 36 can be read.
    if (infoBytes != 40 && infoBytes != 52 && infoBytes != 56 && infoBytes != 108 && infoBytes != 124)
    {
        return fFail(error, "an unknown information header");
    }
    if (size < static_cast<std::uint64_t>(cFileHeaderBytes) + infoBytes)
    {
        return fFail(error, "the information header is cut short");
    }
    const auto width = static_cast<std::int32_t>(fGet32(info + 4));
    const auto signedHeight = static_cast<std::int32_t>(fGet32(info + 8));
    const std::uint32_t planes = fGet16(info + 12);
    const std::uint32_t bits = fGet16(info + 14);
    const std::uint32_t compression = fGet32(info + 16);
    std::uint32_t paletteCount = fGet32(info + 32);
    // INT32_MIN has no positive twin.
    if (width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN || planes != 1)
    {
        return fFail(error, "a size of nothing");
    }
    // A negative height marks rows stored from the top: -8 means 8 rows, top row first.
    const bool topDown = signedHeight < 0;
    const auto height = static_cast<std::uint32_t>(topDown ? -signedHeight : signedHeight);
    if (static_cast<std::uint32_t>(width) > cMaxDimension || height > cMaxDimension)
    {
        return fFail(error, "too large");
    }

    // Where the bytes of the masks or the palette begin, after the information header.
    std::uint64_t tableAt = static_cast<std::uint64_t>(cFileHeaderBytes) + infoBytes;
    // Stays unset for palette files, whose texels do not go through it.
    tMaskedFormat masked;
    bool palette = false;
    if (bits == 1 || bits == 4 || bits == 8)
    {
        if (compression != cCompressionRgb)
        {
            return fFail(error, "compressed texels are not read");
        }
        palette = true;
        const std::uint32_t most = 1u << bits;
        // A count of 0 stands for a full palette: at 4 bits that is 16 entries, or 64 bytes of
        // table.
        paletteCount = paletteCount == 0 ? most : paletteCount;
        if (paletteCount > most || tableAt + static_cast<std::uint64_t>(paletteCount) * 4 > size)
        {
            return fFail(error, "the palette is cut short or too long");
        }
    }
    else if (bits == 16 || bits == 24 || bits == 32)
    {
        if (compression == cCompressionRgb)
        {
            // 16-bit texels default to 5 bits a colour. 24- and 32-bit texels share one set of
            // masks, as both store blue, green and red in that order. The answer can be dropped
            // because the bits of these constant masks run together.
            const bool ok = bits == 16 ? masked.fSet(0x7C00, 0x03E0, 0x001F, 0)
                                       : masked.fSet(0x00FF0000, 0x0000FF00, 0x000000FF, 0);
            (void)ok;
        }
        else if ((compression == cCompressionBitFields || compression == cCompressionAlphaBitFields) &&
                 bits != 24)
        {
            // The masks follow the first 40 bytes of the header: inside a longer header, or
            // right after a short one.
            const std::uint32_t maskCount =
                compression == cCompressionAlphaBitFields || infoBytes >= 56 ? 4 : 3;
            const std::uint8_t* masks = info + 40;
            // With a 40-byte header the masks lie beyond the length checked so far: three of them
            // need a file of at least 14 + 40 + 12 = 66 bytes.
            if (static_cast<std::uint64_t>(cFileHeaderBytes) + 40 + maskCount * 4 > size)
            {
                return fFail(error, "the masks are cut short");
            }
            // Without a fourth mask the alpha mask is 0, as for texels without masks.
            const std::uint32_t alpha = maskCount == 4 ? fGet32(masks + 12) : 0;
            if (!masked.fSet(fGet32(masks), fGet32(masks + 4), fGet32(masks + 8), alpha))
            {
                return fFail(error, "a mask whose bits do not run together");
            }
            // The four masks are joined and their low 16 bits shifted out, so a single bit above
            // the texel, as in 0x00FF0000, leaves something over.
            if (bits == 16 &&
                ((masked.mRed.mMask | masked.mGreen.mMask | masked.mBlue.mMask | masked.mAlpha.mMask) >>
                 16) != 0)
            {
                return fFail(error, "a mask wider than the texel");
            }
        }
        else
        {
            return fFail(error, "compressed texels are not read");
        }
    }
    else
    {
        return fFail(error, "an unknown number of bits per texel");
    }

    // Rows are padded to whole 4-byte units: 3 texels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    // The offset is compared with the size before the subtraction, which would otherwise wrap
    // round to a huge remainder.
    if (pixelOffset < tableAt || pixelOffset > size || rowBytes * height > size - pixelOffset)
    {
        return fFail(error, "the texels are cut short");
    }
    // The file's length does not bound this: a 1-bit texel grows to 32 bits.
    const std::uint64_t outBytes = static_cast<std::uint64_t>(width) * height * 4;
    if (outBytes > cMaxImageBytes)
    {
        return fFail(error, "too large");
    }

    std::vector<std::uint8_t> texels(static_cast<std::size_t>(outBytes));
    const std::uint8_t* table = file + tableAt;
    for (std::uint32_t y = 0; y < height; ++y)
    {
        // The output runs from the top. In a bottom-up file of 4 rows, output row 0 comes from
        // file row 3.
        const std::uint32_t fileRow = topDown ? y : height - 1 - y;
        const std::uint8_t* row = file + pixelOffset + fileRow * rowBytes;
        std::uint8_t* out = texels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width); ++x, out += 4)
        {
            if (palette)
            {
                const std::uint64_t bit = static_cast<std::uint64_t>(x) * bits;
                // The leftmost texel sits in the highest bits of its byte. At 4 bits, texel 0 is
                // shifted by 4 and texel 1 by 0; at 1 bit, texel 10 is in byte 1, shifted by 8 - 1
                // - 2 = 5.
                const std::uint32_t index = row[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1);
                // A palette may have fewer entries than the bits can name; without this test the
                // copy would read past the table.
                if (index >= paletteCount)
                {
                    return fFail(error, "a texel beyond the palette");
                }
                // Entries are blue, green, red and a spare byte, already in the output's order;
                // the spare byte is not alpha, so the texel is made opaque.
                std::memcpy(out, table + index * 4, 3);
                out[3] = 255;
                continue;
            }
            masked.fDecode(fGetPixel(row + static_cast<std::uint64_t>(x) * (bits / 8), bits / 8), out);
        }
    }
    image.mWidth = static_cast<std::uint32_t>(width);
    image.mHeight = height;
    image.mMipLevels = 1;
    image.mArraySize = 1;
    image.mFormat = cFormatB8G8R8A8Unorm;
    image.mCube = false;
    image.mSubresources.clear();
    image.mSubresources.push_back(std::move(texels));
    return true;
}

// Converts a copy of the first subresource, which must exist, so the caller's image keeps its
// format. Further subresources are not written.
bool fWriteBmp(const tImage& image, std::vector<std::uint8_t>& bytes, std::string& error)
{
    tImage first;
    first.mWidth = image.mWidth;
    first.mHeight = image.mHeight;
    first.mFormat = image.mFormat;
    first.mSubresources.push_back(image.mSubresources[0]);
    if (!fConvert(first, cFormatB8G8R8A8Unorm))
    {
        return fFail(error, "the texels cannot be written as 8-bit colour");
    }
    constexpr std::uint32_t cInfoBytes = 108;
    const std::uint32_t pixelBytes = first.mWidth * first.mHeight * 4;
    bytes.clear();
    bytes.reserve(cFileHeaderBytes + cInfoBytes + pixelBytes);
    bytes.push_back('B');
    bytes.push_back('M');
    fPut32(bytes, cFileHeaderBytes + cInfoBytes + pixelBytes);
    fPut32(bytes, 0);
    fPut32(bytes, cFileHeaderBytes + cInfoBytes);
    fPut32(bytes, cInfoBytes);
    fPut32(bytes, first.mWidth);
    // A positive height announces bottom-up rows, which the loop at the end delivers.
    fPut32(bytes, first.mHeight);
    fPut16(bytes, 1);
    fPut16(bytes, 32);
    // This code alone would mean three masks, but fReadBmp takes four from a header of 56 bytes or
    // more, so alpha comes back.
    fPut32(bytes, cCompressionBitFields);
    fPut32(bytes, pixelBytes);
    // 2835 texels a metre: 72 a inch.
    fPut32(bytes, 2835);
    fPut32(bytes, 2835);
    fPut32(bytes, 0);
    fPut32(bytes, 0);
    fPut32(bytes, 0x00FF0000);
    fPut32(bytes, 0x0000FF00);
    fPut32(bytes, 0x000000FF);
    fPut32(bytes, 0xFF000000);
    // sRGB, then unused end points and gamma.
    fPut32(bytes, 0x73524742);
    // Zeroes the 48 bytes left of the header, so that the texels start at byte 122, the offset
    // given above.
    bytes.resize(cFileHeaderBytes + cInfoBytes, 0);
    const std::vector<std::uint8_t>& texels = first.mSubresources[0];
    // Testing before the decrement lets an unsigned counter reach row 0 and stop. Rows of 4-byte
    // texels need no padding.
    for (std::uint32_t y = first.mHeight; y-- > 0;)
    {
        const std::uint8_t* row = texels.data() + static_cast<std::size_t>(y) * first.mWidth * 4;
        bytes.insert(bytes.end(), row, row + static_cast<std::size_t>(first.mWidth) * 4);
    }
    return true;
}
} // namespace ImageFile
} // namespace D3d11
} // namespace Platform
