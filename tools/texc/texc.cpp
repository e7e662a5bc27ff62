// texc IMAGE [-o OUTPUT.texb] [--settings=FILE]: compiles a source image (PNG, BMP or DDS) into
// a texture file. The image's name ends in a usage suffix ("rock_d.png"); the settings file
// (by default "textures.txt" beside the image) holds a line "rock_d.png = dxt1" naming its
// format. The output defaults to the image's path with "b" appended (".png" to ".pngb").

#include "lipwriter/ToolMain.hpp"
#include "texc/TextureWriter.hpp"

#include <string_view>

int main(int argc, char** argv)
{
    static constexpr Ekr::Tools::tSourceKind cKinds[] = {{".png"}, {".bmp"}, {".dds"}, {".tga"}};
    static std::string settingsPath;
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"texc", "IMAGE [-o OUTPUT.texb] [--settings=FILE]",
         "The image's name ends in _<letter>.<extension>; the letter is the usage (d s i g n o r t f x h).\n"
         "The settings file's line for the image, \"name.png = FORMAT\", gives the format: 8888, a8 or 88\n"
         "from any image, dxt1, dxt3 or dxt5 from a DDS file of that format.\n",
         cKinds,
         [](const std::string& path, const std::string& source, std::vector<Ekr::u8>& image,
            std::string& error)
         {
             const std::size_t slash = path.find_last_of('/');
             const std::string folder =
                 slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
             const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
             std::string settings;
             if (!Ekr::Tools::fReadSourceFile(settingsPath.empty() ? folder + "textures.txt" : settingsPath,
                                              settings, error))
             {
                 return false;
             }
             const std::vector<Ekr::u8> bytes(source.begin(), source.end());
             return Ekr::Tools::fCompileTextureSource("\\" + name, settings, bytes, image, error);
         },
         [](std::string_view argument)
         {
             constexpr std::string_view cOption = "--settings=";
             if (argument.substr(0, cOption.size()) != cOption)
             {
                 return false;
             }
             settingsPath = std::string(argument.substr(cOption.size()));
             return true;
         },
         "  --settings=FILE   the texture settings (default: textures.txt beside the image)\n"});
}
