// Image files: what a file written here reads back as, files built byte by byte against texels
// worked out by hand, block decoding against Direct3D's rules, and refusals of cut, lying and
// huge files. The fuzz cases mutate valid files with a fixed seed; under the address sanitizer
// they show that no mutation reads or writes out of bounds.

#include "platform/gfx/BlockCompression.hpp"
#include "platform/gfx/ImageFile.hpp"
#include "platform/gfx/ImageFileBytes.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Platform
{
namespace D3d11
{
namespace ImageFile
{
namespace
{
// An image of B8G8R8A8 texels, each a function of its place, so that rows and columns that
// trade places show.
tImage fPattern(std::uint32_t width, std::uint32_t height, std::uint32_t mips = 1, std::uint32_t slices = 1)
{
    tImage image;
    image.mWidth = width;
    image.mHeight = height;
    image.mMipLevels = mips;
    image.mArraySize = slices;
    for (std::uint32_t slice = 0; slice < slices; ++slice)
    {
        for (std::uint32_t mip = 0; mip < mips; ++mip)
        {
            std::vector<std::uint8_t> texels;
            for (std::uint32_t y = 0; y < image.fMipHeight(mip); ++y)
            {
                for (std::uint32_t x = 0; x < image.fMipWidth(mip); ++x)
                {
                    texels.push_back(static_cast<std::uint8_t>(x * 40 + slice));
                    texels.push_back(static_cast<std::uint8_t>(y * 50 + mip));
                    texels.push_back(static_cast<std::uint8_t>(200 - x * 10 - y));
                    texels.push_back(static_cast<std::uint8_t>(255 - x * 30 - y * 7));
                }
            }
            image.mSubresources.push_back(std::move(texels));
        }
    }
    return image;
}

bool fReadBack(const std::vector<std::uint8_t>& bytes, tImage& image)
{
    std::string error;
    const bool read = fRead(bytes.data(), bytes.size(), image, error);
    EXPECT_TRUE(read) << error;
    return read;
}

TEST(ImageFile, WrittenFilesReadBackUnchanged)
{
    const tImage image = fPattern(5, 3);
    for (const std::uint32_t kind : {cImageFilePng, cImageFileBmp, cImageFileDds})
    {
        SCOPED_TRACE(kind);
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(fWrite(image, kind, bytes, error)) << error;
        EXPECT_EQ(fDetect(bytes.data(), bytes.size()), kind);
        tImage read;
        ASSERT_TRUE(fReadBack(bytes, read));
        EXPECT_EQ(read.mWidth, 5u);
        EXPECT_EQ(read.mHeight, 3u);
        EXPECT_EQ(read.mFormat, cFormatB8G8R8A8Unorm);
        ASSERT_EQ(read.mSubresources.size(), 1u);
        EXPECT_EQ(read.mSubresources[0], image.mSubresources[0]);
    }
}

// Both packings write a PNG that reads back unchanged: a small image; a smooth one, which row
// filters pack far smaller than plain deflate; and one of noise larger than libpng's 8 KB
// deflate buffer (several data chunks), which deflates to more bytes than its pixels, so that
// the file's room is taken from the bound and not from the pixels' size.
TEST(ImageFile, PngFilesOfEitherPackingReadBackUnchanged)
{
    tImage smooth;
    smooth.mWidth = 256;
    smooth.mHeight = 64;
    smooth.mSubresources.emplace_back();
    for (std::uint32_t y = 0; y < smooth.mHeight; ++y)
    {
        for (std::uint32_t x = 0; x < smooth.mWidth; ++x)
        {
            const std::uint8_t b = static_cast<std::uint8_t>(x), g = static_cast<std::uint8_t>(y * 4);
            smooth.mSubresources[0].insert(smooth.mSubresources[0].end(), {b, g, 128, 255});
        }
    }
    tImage noise;
    noise.mWidth = 300;
    noise.mHeight = 200;
    noise.mSubresources.emplace_back();
    std::uint32_t seed = 12345;
    for (std::uint32_t i = 0; i < noise.mWidth * noise.mHeight * 4; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        noise.mSubresources[0].push_back(static_cast<std::uint8_t>(seed >> 24));
    }
    const tImage pattern = fPattern(5, 3);
    const tImage* const images[] = {&pattern, &smooth, &noise};
    std::size_t smoothSmall = 0;
    for (const tPngPacking packing : {tPngPacking::cSmall, tPngPacking::cFast})
    {
        for (const tImage* image : images)
        {
            SCOPED_TRACE(std::to_string(image->mWidth) +
                         (packing == tPngPacking::cFast ? " fast" : " small"));
            std::vector<std::uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(fWrite(*image, cImageFilePng, bytes, error, packing)) << error;
            EXPECT_EQ(fDetect(bytes.data(), bytes.size()), cImageFilePng);
            tImage read;
            ASSERT_TRUE(fReadBack(bytes, read));
            EXPECT_EQ(read.mWidth, image->mWidth);
            EXPECT_EQ(read.mSubresources[0], image->mSubresources[0]);
            if (image == &noise)
            {
                EXPECT_GT(bytes.size(), image->mSubresources[0].size());
            }
            else if (image == &smooth && packing == tPngPacking::cSmall)
            {
                smoothSmall = bytes.size();
            }
            else if (image == &smooth)
            {
                // Unfiltered rows make the larger file.
                EXPECT_GT(bytes.size(), smoothSmall);
            }
        }
    }
}

TEST(ImageFile, DdsKeepsMipsCubesArraysAndBlocks)
{
    struct tCase
    {
        const char* mName;
        std::uint32_t mMips;
        std::uint32_t mSlices;
        bool mCube;
    };
    for (const tCase& c : {tCase{"mips", 3, 1, false}, tCase{"cube", 2, 6, true},
                           tCase{"cube array", 1, 12, true}, tCase{"array", 3, 4, false}})
    {
        SCOPED_TRACE(c.mName);
        tImage image = fPattern(6, 4, c.mMips, c.mSlices);
        image.mCube = c.mCube;
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(fWrite(image, cImageFileDds, bytes, error)) << error;
        tImage read;
        ASSERT_TRUE(fReadBack(bytes, read));
        EXPECT_EQ(read.mMipLevels, c.mMips);
        EXPECT_EQ(read.mArraySize, c.mSlices);
        EXPECT_EQ(read.mCube, c.mCube);
        EXPECT_EQ(read.mSubresources, image.mSubresources);
    }

    // Blocks are kept as they are: a 6 x 4 BC3 image is two blocks of 16 bytes.
    tImage blocks;
    blocks.mWidth = 6;
    blocks.mHeight = 4;
    blocks.mFormat = cFormatBc3Unorm;
    blocks.mSubresources.push_back(std::vector<std::uint8_t>(32));
    for (std::uint32_t i = 0; i < 32; ++i)
    {
        blocks.mSubresources[0][i] = static_cast<std::uint8_t>(i * 7);
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(fWrite(blocks, cImageFileDds, bytes, error)) << error;
    EXPECT_EQ(bytes.size(), 4u + 124u + 32u);
    tImage read;
    ASSERT_TRUE(fReadBack(bytes, read));
    EXPECT_EQ(read.mFormat, cFormatBc3Unorm);
    EXPECT_EQ(read.mSubresources, blocks.mSubresources);
}

// A BMP file built field by field: 24-bit bottom-up texels of a 3 x 2 image, whose rows of 9
// bytes are padded to 12.
TEST(ImageFile, ReadsABmpBuiltByHand)
{
    std::vector<std::uint8_t> bytes = {'B', 'M'};
    fPut32(bytes, 14 + 40 + 24);
    fPut32(bytes, 0);
    fPut32(bytes, 14 + 40);
    fPut32(bytes, 40);
    fPut32(bytes, 3);
    fPut32(bytes, 2);
    fPut16(bytes, 1);
    fPut16(bytes, 24);
    for (int i = 0; i < 6; ++i)
    {
        fPut32(bytes, 0);
    }
    // The file's first row is the bottom one. Texels are blue, green, red.
    const std::uint8_t bottom[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE};
    const std::uint8_t top[12] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
    bytes.insert(bytes.end(), bottom, bottom + 12);
    bytes.insert(bytes.end(), top, top + 12);
    tImage image;
    ASSERT_TRUE(fReadBack(bytes, image));
    const std::vector<std::uint8_t> expected = {10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255,
                                                1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255};
    EXPECT_EQ(image.mSubresources[0], expected);

    // A 1-bit palette file, top-down: the row 0b101 picks entries 1, 0, 1.
    std::vector<std::uint8_t> palette = {'B', 'M'};
    fPut32(palette, 0);
    fPut32(palette, 0);
    fPut32(palette, 14 + 40 + 8);
    fPut32(palette, 40);
    fPut32(palette, 3);
    fPut32(palette, static_cast<std::uint32_t>(-1));
    fPut16(palette, 1);
    fPut16(palette, 1);
    for (int i = 0; i < 6; ++i)
    {
        fPut32(palette, 0);
    }
    palette.insert(palette.end(), {9, 8, 7, 0, 60, 50, 40, 0});
    palette.insert(palette.end(), {0xA0, 0, 0, 0});
    ASSERT_TRUE(fReadBack(palette, image));
    const std::vector<std::uint8_t> paletted = {60, 50, 40, 255, 9, 8, 7, 255, 60, 50, 40, 255};
    EXPECT_EQ(image.mSubresources[0], paletted);
}

// Direct3D's rules worked by hand: 565 end points widen by repeating their high bits; four
// colours at 0, 1, 2/3 and 1/3 of the way when the first end point is greater, else the mean and
// transparent black; BC3's alpha at sevenths between its end points, or at fifths with 0 and 255
// when the first is not greater.
TEST(ImageFile, BlocksDecodeAsDirect3DDefinesThem)
{
    // Red 0xF800 and blue 0x001F, texel i uses index i % 4.
    const std::uint8_t fourColours[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    std::uint8_t texels[64];
    BlockCompression::fDecodeBlock(cFormatBc1Unorm, fourColours, texels);
    // B, G, R, A of indices 0 to 3: red, blue, (2 red + blue) / 3, (red + 2 blue) / 3.
    const std::uint8_t expected[4][4] = {
        {0, 0, 255, 255}, {255, 0, 0, 255}, {85, 0, 170, 255}, {170, 0, 85, 255}};
    for (std::uint32_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(std::memcmp(texels + i * 4, expected[i % 4], 4), 0) << "texel " << i;
    }

    // Swapped end points: three colours and transparent black.
    const std::uint8_t threeColours[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    BlockCompression::fDecodeBlock(cFormatBc1Unorm, threeColours, texels);
    const std::uint8_t mean[4] = {127, 0, 127, 255};
    const std::uint8_t black[4] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(texels + 2 * 4, mean, 4), 0);
    EXPECT_EQ(std::memcmp(texels + 3 * 4, black, 4), 0);

    // BC3: alpha 255 and 0 with texel i on alpha index i % 8 (3 bits each), colours as above.
    std::uint8_t bc3[16] = {255, 0};
    std::uint64_t indices = 0;
    for (std::uint32_t i = 0; i < 16; ++i)
    {
        indices |= static_cast<std::uint64_t>(i % 8) << (3 * i);
    }
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        bc3[2 + i] = static_cast<std::uint8_t>(indices >> (8 * i));
    }
    // Its colours always use four, even with the end points of the three-colour block above:
    // index 3 is (blue + 2 red) / 3, not transparent black.
    std::memcpy(bc3 + 8, threeColours, 8);
    BlockCompression::fDecodeBlock(cFormatBc3Unorm, bc3, texels);
    const std::uint32_t alphas[8] = {255, 0, 218, 182, 145, 109, 72, 36};
    for (std::uint32_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(texels[i * 4 + 3], alphas[i % 8]) << "texel " << i;
    }
    EXPECT_EQ(texels[3 * 4 + 0], 85);
    EXPECT_EQ(texels[3 * 4 + 2], 170);

    // BC3 with the first alpha not greater than the second: four steps in fifths between them, then
    // 0 and 255 at indices 6 and 7. 40 and 200 divide evenly: (4 x 40 + 200) / 5 = 72, then 104, 136,
    // 168. Equal end points take this mode too.
    struct tSixAlphas
    {
        std::uint8_t mA0, mA1;
        std::uint32_t mAlphas[8];
    };
    const tSixAlphas sixAlphas[] = {{40, 200, {40, 200, 72, 104, 136, 168, 0, 255}},
                                    {100, 100, {100, 100, 100, 100, 100, 100, 0, 255}}};
    for (const tSixAlphas& mode : sixAlphas)
    {
        bc3[0] = mode.mA0;
        bc3[1] = mode.mA1;
        BlockCompression::fDecodeBlock(cFormatBc3Unorm, bc3, texels);
        for (std::uint32_t i = 0; i < 16; ++i)
        {
            EXPECT_EQ(texels[i * 4 + 3], mode.mAlphas[i % 8])
                << "alphas " << +mode.mA0 << ", " << +mode.mA1 << ", texel " << i;
        }
    }

    // BC2: explicit alpha, nibble i of the first eight bytes times 17.
    std::uint8_t bc2[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    std::memcpy(bc2 + 8, fourColours, 8);
    BlockCompression::fDecodeBlock(cFormatBc2Unorm, bc2, texels);
    for (std::uint32_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(texels[i * 4 + 3], i * 17) << "texel " << i;
    }
}

TEST(ImageFile, ConvertsScalesAndMakesMips)
{
    // A 2 x 2 BC1 image becomes its first 2 x 2 texels.
    tImage image;
    image.mWidth = 2;
    image.mHeight = 2;
    image.mFormat = cFormatBc1Unorm;
    image.mSubresources.push_back({0x00, 0xF8, 0x1F, 0x00, 0x04, 0x04, 0, 0});
    ASSERT_TRUE(fConvert(image, cFormatR8G8B8A8Unorm));
    // Indices 0, 1 on both rows: red, blue.
    const std::vector<std::uint8_t> expected = {255, 0, 0, 255, 0, 0, 255, 255,
                                                255, 0, 0, 255, 0, 0, 255, 255};
    EXPECT_EQ(image.mSubresources[0], expected);

    // Mips: each texel the rounded mean of the four above it.
    tImage square = fPattern(4, 4);
    ASSERT_TRUE(fGenerateMips(square, 0));
    ASSERT_EQ(square.mMipLevels, 3u);
    const std::vector<std::uint8_t>& top = square.mSubresources[0];
    const std::uint32_t sum = top[0] + top[4] + top[16] + top[20];
    EXPECT_EQ(square.mSubresources[1][0], (sum + 2) / 4);
    EXPECT_EQ(square.mSubresources[2].size(), 4u);

    // Doubling with the nearest texel repeats each texel twice across.
    tImage wide = fPattern(2, 1);
    ASSERT_TRUE(fResize(wide, 4, 1, false));
    const std::vector<std::uint8_t>& texels = wide.mSubresources[0];
    EXPECT_EQ(std::memcmp(texels.data(), texels.data() + 4, 4), 0);
    EXPECT_EQ(std::memcmp(texels.data() + 8, texels.data() + 12, 4), 0);
    EXPECT_NE(std::memcmp(texels.data(), texels.data() + 8, 4), 0);
}

// A valid DDS header for changing one field at a time.
std::vector<std::uint8_t> fDdsFile(std::uint32_t width, std::uint32_t height, std::uint32_t dataBytes)
{
    tImage image = fPattern(width, height);
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(fWrite(image, cImageFileDds, bytes, error));
    bytes.resize(4 + 124 + dataBytes);
    return bytes;
}

void fSet32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

TEST(ImageFile, RefusesCutLyingAndHugeFiles)
{
    struct tCase
    {
        const char* mName;
        std::vector<std::uint8_t> mBytes;
    };
    std::vector<tCase> cases;
    const std::vector<std::uint8_t> dds = fDdsFile(4, 4, 64);
    cases.push_back({"dds cut in the texels", std::vector<std::uint8_t>(dds.begin(), dds.end() - 1)});
    cases.push_back({"dds cut in the header", std::vector<std::uint8_t>(dds.begin(), dds.begin() + 60)});
    std::vector<std::uint8_t> huge = dds;
    fSet32(huge, 4 + 8, 16384);
    fSet32(huge, 4 + 12, 16384);
    cases.push_back({"dds claiming 16384 x 16384", huge});
    std::vector<std::uint8_t> wider = dds;
    fSet32(wider, 4 + 12, 70000);
    cases.push_back({"dds wider than 16384", wider});
    std::vector<std::uint8_t> mips = dds;
    fSet32(mips, 4 + 4, fGet32(mips.data() + 8) | 0x20000);
    fSet32(mips, 4 + 24, 4);
    cases.push_back({"dds with more mips than its size", mips});
    std::vector<std::uint8_t> cube = dds;
    fSet32(cube, 4 + 108, 0x200 | 0x400);
    cases.push_back({"dds cube without six faces", cube});
    std::vector<std::uint8_t> headerSize = dds;
    fSet32(headerSize, 4, 125);
    cases.push_back({"dds header of the wrong size", headerSize});

    std::vector<std::uint8_t> bmp;
    std::string error;
    ASSERT_TRUE(fWrite(fPattern(4, 4), cImageFileBmp, bmp, error));
    cases.push_back({"bmp cut in the texels", std::vector<std::uint8_t>(bmp.begin(), bmp.end() - 1)});
    cases.push_back({"bmp cut in the header", std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + 30)});
    std::vector<std::uint8_t> offset = bmp;
    fSet32(offset, 10, 0xFFFFFFF0u);
    cases.push_back({"bmp texels beyond the end", offset});
    std::vector<std::uint8_t> tall = bmp;
    fSet32(tall, 22, 0x80000000u);
    cases.push_back({"bmp of height INT32_MIN", tall});
    std::vector<std::uint8_t> bmpHuge = bmp;
    fSet32(bmpHuge, 18, 16384);
    fSet32(bmpHuge, 22, 16384);
    cases.push_back({"bmp claiming 16384 x 16384", bmpHuge});

    std::vector<std::uint8_t> png;
    ASSERT_TRUE(fWrite(fPattern(4, 4), cImageFilePng, png, error));
    cases.push_back({"png cut", std::vector<std::uint8_t>(png.begin(), png.end() - 20)});
    cases.push_back({"png signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)});
    cases.push_back({"nothing", {}});
    cases.push_back({"text", {'h', 'e', 'l', 'l', 'o'}});

    for (const tCase& c : cases)
    {
        tImage image;
        std::string why;
        EXPECT_FALSE(fRead(c.mBytes.data(), c.mBytes.size(), image, why)) << c.mName;
        EXPECT_FALSE(why.empty()) << c.mName;
    }
}

// A fixed sequence of numbers (xorshift), the same on every machine.
class tSequence
{
public:
    explicit tSequence(std::uint32_t seed) : mState(seed) {}
    std::uint32_t fNext() noexcept
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    std::uint32_t fBelow(std::uint32_t bound) noexcept { return fNext() % bound; }

private:
    std::uint32_t mState;
};

std::uint32_t fCrc32(const std::uint8_t* bytes, std::size_t size) noexcept
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
        {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// Mends the checksum of every whole chunk, so that changed bytes reach the decoder instead of
// failing the check.
void fMendPngChecksums(std::vector<std::uint8_t>& png)
{
    std::size_t at = 8;
    while (at + 12 <= png.size())
    {
        const std::uint32_t length =
            static_cast<std::uint32_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (length > png.size() - at - 12)
        {
            return;
        }
        const std::uint32_t crc = fCrc32(png.data() + at + 4, length + 4);
        std::uint8_t* field = png.data() + at + 8 + length;
        field[0] = static_cast<std::uint8_t>(crc >> 24);
        field[1] = static_cast<std::uint8_t>(crc >> 16);
        field[2] = static_cast<std::uint8_t>(crc >> 8);
        field[3] = static_cast<std::uint8_t>(crc);
        at += 12 + length;
    }
}

TEST(ImageFile, FuzzedFilesFailCleanly)
{
    std::vector<std::vector<std::uint8_t>> seeds;
    std::string error;
    for (const std::uint32_t kind : {cImageFilePng, cImageFileBmp, cImageFileDds})
    {
        tImage image = fPattern(7, 5, kind == cImageFileDds ? 3 : 1);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(fWrite(image, kind, bytes, error)) << error;
        seeds.push_back(std::move(bytes));
    }
    // A compressed cube and a palette file too.
    tImage blocks;
    blocks.mWidth = 8;
    blocks.mHeight = 8;
    blocks.mArraySize = 6;
    blocks.mCube = true;
    blocks.mFormat = cFormatBc1Unorm;
    blocks.mSubresources.assign(6, std::vector<std::uint8_t>(32, 0x5A));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(fWrite(blocks, cImageFileDds, bytes, error)) << error;
    seeds.push_back(std::move(bytes));

    tSequence sequence(20240611);
    std::uint32_t accepted = 0;
    for (std::uint32_t round = 0; round < 1500; ++round)
    {
        const std::vector<std::uint8_t>& seed = seeds[round % seeds.size()];
        std::vector<std::uint8_t> file = seed;
        switch (sequence.fBelow(4))
        {
            case 0:
                // A few bytes anywhere.
                for (std::uint32_t n = 1 + sequence.fBelow(8); n > 0; --n)
                {
                    file[sequence.fBelow(static_cast<std::uint32_t>(file.size()))] =
                        static_cast<std::uint8_t>(sequence.fNext());
                }
                break;
            case 1:
                file.resize(sequence.fBelow(static_cast<std::uint32_t>(file.size())));
                break;
            case 2:
            {
                // One aligned word of a header, often a size or count, made large.
                const std::uint32_t at = sequence.fBelow(
                    std::min<std::uint32_t>(static_cast<std::uint32_t>(file.size()) - 4, 160));
                const std::uint32_t values[] = {0,           1,     0x7FFFFFFF, 0x80000000u,
                                                0xFFFFFFFFu, 16384, 16385,      sequence.fNext()};
                fSet32(file, at, values[sequence.fBelow(8)]);
                break;
            }
            default:
                // Bytes added at the end, or the tail repeated.
                file.insert(file.end(), seed.begin(),
                            seed.begin() + sequence.fBelow(static_cast<std::uint32_t>(seed.size())));
                file[sequence.fBelow(static_cast<std::uint32_t>(file.size()))] ^= 0xFF;
                break;
        }
        if (fDetect(file.data(), file.size()) == cImageFilePng && sequence.fBelow(2) == 0)
        {
            fMendPngChecksums(file);
        }
        tImage image;
        std::string why;
        if (fRead(file.data(), file.size(), image, why))
        {
            ++accepted;
            EXPECT_TRUE(fConsistent(image)) << "round " << round;
        }
    }
    // Some mutations leave a valid file (texel bytes, unused header words).
    EXPECT_GT(accepted, 0u);
}
} // namespace
} // namespace ImageFile
} // namespace D3d11
} // namespace Platform
