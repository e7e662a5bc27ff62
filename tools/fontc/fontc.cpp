// fontc SOURCE.fnt [-o OUTPUT.fntb] [--page-image=PAGE.png]: compiles a bitmap font; the output
// defaults to the source path with "b" appended. With --page-image, the first page's texture is
// drawn from the glyphs' bitmaps into a PNG file as well.

#include "fontc/FontCompiler.hpp"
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
} // namespace

int main(int argc, char** argv)
{
    static constexpr Ekr::Tools::tSourceKind cKinds[] = {{".fnt"}};
    std::string pageImage;
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"fontc", "SOURCE.fnt [-o OUTPUT.fntb] [--page-image=PAGE.png]", Ekr::Tools::cFontSourceHelp, cKinds,
         [&pageImage](const std::string&, const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
         {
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
