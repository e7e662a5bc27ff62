// fontc SOURCE.fnt [-o OUTPUT.fntb] [--page-image=PAGE.png]: compiles a bitmap font; the output
// defaults to the source path with "b" appended. With --page-image, the first page's texture is
// drawn from the glyphs' bitmaps into a PNG file as well. A TrueType font (".ttf") becomes the
// font file the localisation installs for the Flash UI (".ttfb"), its bytes kept as they are.

#include "engine/resource/lip/tByteFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "fontc/FontCompiler.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "lipwriter/ToolMain.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/gfx/ImageFile.hpp"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace
{
constexpr std::string_view cPageImageOption = "--page-image=";

bool fWritePageImage(const std::string& path, const Ekr::Tools::tFontSource& font, std::string& error)
{
    namespace Image = Platform::D3d11::ImageFile;
    std::vector<Ekr::u8> pixels = Ekr::Tools::fDrawFontPage(font);
    if (pixels.empty())
    {
        error = "a page image needs a page of 1 to " + std::to_string(Ekr::Tools::cMaxFontPageSide) +
                " pixels a side";
        return false;
    }
    Image::tImage image;
    image.mWidth = font.mDesc.mScaleW;
    image.mHeight = font.mDesc.mScaleH;
    image.mFormat = Platform::D3d11::cFormatR8G8B8A8Unorm;
    image.mSubresources.push_back(std::move(pixels));
    std::vector<Ekr::u8> bytes;
    if (!Image::fWritePng(image, bytes, error))
    {
        return false;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
bool fEndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A TrueType or OpenType font's bytes in a font file; false when they do not begin as one.
bool fWrapTrueType(const std::string& bytes, std::vector<Ekr::u8>& image, std::string& error)
{
    const std::string_view head = std::string_view(bytes).substr(0, 4);
    if (head != std::string_view("\0\1\0\0", 4) && head != "true" && head != "OTTO")
    {
        error = "not a TrueType or OpenType font";
        return false;
    }
    Ekr::lip::ImageWriter writer;
    const Ekr::u32 root = writer.fRoot<Ekr::lip::tTtfFile>();
    writer.fFileHeader(Ekr::Rtti::FixedId::tTtfFile, 0);
    const Ekr::u32 data = writer.fArray<Ekr::u8>(root + offsetof(Ekr::lip::tByteFile, mData),
                                                 static_cast<Ekr::u32>(bytes.size()));
    for (Ekr::u32 i = 0; i < bytes.size(); ++i)
    {
        writer.fWrite<Ekr::u8>(data + i, static_cast<Ekr::u8>(bytes[i]));
    }
    image = writer.fFinish();
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    static constexpr Ekr::Tools::tSourceKind cKinds[] = {{".fnt"}, {".ttf"}};
    std::string pageImage;
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"fontc", "SOURCE.fnt|SOURCE.ttf [-o OUTPUT.fntb|OUTPUT.ttfb] [--page-image=PAGE.png]",
         Ekr::Tools::cFontSourceHelp, cKinds,
         [&pageImage](const std::string& path, const std::string& source, std::vector<Ekr::u8>& image,
                      std::string& error)
         {
             if (fEndsWith(path, ".ttf"))
             {
                 return fWrapTrueType(source, image, error);
             }
             Ekr::Tools::tFontSource font;
             if (!Ekr::Tools::fParseFontSource(source, font, error))
             {
                 return false;
             }
             image = Ekr::Tools::fWriteFontFile(font);
             return pageImage.empty() || fWritePageImage(pageImage, font, error);
         },
         [&pageImage](std::string_view argument)
         {
             if (argument.substr(0, cPageImageOption.size()) != cPageImageOption)
             {
                 return false;
             }
             pageImage = std::string(argument.substr(cPageImageOption.size()));
             return true;
         },
         "  --page-image=PAGE.png   also draws the first page's texture from the glyphs' bitmaps\n"});
}
