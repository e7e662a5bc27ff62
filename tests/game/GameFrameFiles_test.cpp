// The saved frames as the tests read them (fReadPngFrame): each read holds its own file's pixels,
// also where the block of a larger frame read before is used again.

#include "GameTree.hpp"

#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace GameTests;

// The colour of pixel i of a test picture.
tRgb fColourOf(std::uint32_t i)
{
    return {static_cast<int>(i % 256), static_cast<int>((i * 7) % 256), static_cast<int>(255 - i % 256)};
}

// A PNG file of the test picture, written by the image writer the program saves its frames with.
void fWritePicture(const fs::path& path, std::uint32_t width, std::uint32_t height)
{
    Platform::D3d11::ImageFile::tImage image;
    image.mWidth = width;
    image.mHeight = height;
    std::vector<std::uint8_t> texels;
    for (std::uint32_t i = 0; i < width * height; ++i)
    {
        const tRgb colour = fColourOf(i);
        // B8G8R8A8.
        texels.insert(texels.end(),
                      {static_cast<std::uint8_t>(colour.mBlue), static_cast<std::uint8_t>(colour.mGreen),
                       static_cast<std::uint8_t>(colour.mRed), 255});
    }
    image.mSubresources.push_back(texels);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Platform::D3d11::ImageFile::fWritePng(image, bytes, error)) << error;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Read in this order, each frame gone before the next is read: a smaller frame after a larger one,
// then a larger one again.
TEST(GameFrameFiles, EachReadHoldsItsFilesPixelsWhateverFrameWasReadBefore)
{
    const TestSupport::tTempFolder folder("frame-files", fs::current_path());
    const struct
    {
        std::uint32_t mWidth;
        std::uint32_t mHeight;
    } cPictures[] = {{64, 48}, {3, 2}, {2, 1}, {80, 40}};
    for (const auto& picture : cPictures)
    {
        SCOPED_TRACE(std::to_string(picture.mWidth) + " x " + std::to_string(picture.mHeight));
        const fs::path path = folder.fPath() / "picture.png";
        fWritePicture(path, picture.mWidth, picture.mHeight);
        tFrame frame;
        std::string error;
        ASSERT_TRUE(fReadPngFrame(path, frame, error)) << error;
        EXPECT_EQ(frame.mWidth, picture.mWidth);
        EXPECT_EQ(frame.mHeight, picture.mHeight);
        ASSERT_EQ(frame.mPixels.size(), std::size_t{picture.mWidth} * picture.mHeight);
        int wrong = 0;
        for (std::uint32_t i = 0; i < frame.mPixels.size(); ++i)
        {
            wrong += fNear(frame.mPixels[i], fColourOf(i), 0) ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
    }
}
} // namespace
