// scenec SOURCE [-o OUTPUT] [--terrain=NAME]: compiles a scene (".ekrml" to ".ekrb"); the output
// defaults to the source path with the compiled extension. With --terrain it writes instead the
// geometry file (".geob") of the scene's terrain of that name. Files the scene names by their
// game-root paths (the OBJ files of its meshes) are found below the nearest folder above the
// source that holds them.

#include "lipwriter/ToolMain.hpp"
#include "scenec/SceneCompiler.hpp"

#include <filesystem>

int main(int argc, char** argv)
{
    std::string terrain;
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"scenec", "SOURCE.ekrml [-o OUTPUT.ekrb] [--terrain=NAME -o OUTPUT.geob]", Ekr::Tools::cSceneSourceHelp,
         Ekr::Tools::cSceneSourceKinds,
         [&terrain](const std::string& path, const std::string& source, std::vector<Ekr::u8>& image,
                    std::string& error)
         {
             const Ekr::Tools::tReadSceneFile read =
                 [&](const std::string& name, std::string& text, std::string& why)
             {
                 // The compiler only hands over relative paths without "..".
                 std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
                 for (;;)
                 {
                     const std::filesystem::path candidate = folder / name;
                     std::error_code code;
                     if (std::filesystem::is_regular_file(candidate, code))
                     {
                         return Ekr::Tools::fReadSourceFile(candidate.string(), text, why);
                     }
                     if (!folder.has_parent_path() || folder.parent_path() == folder)
                     {
                         why = "no folder above the source holds it";
                         return false;
                     }
                     folder = folder.parent_path();
                 }
             };
             return terrain.empty()
                        ? Ekr::Tools::fCompileSceneSource(source, image, error, read)
                        : Ekr::Tools::fCompileSceneTerrainGeometry(source, terrain, image, error, read);
         },
         [&terrain](std::string_view argument)
         {
             constexpr std::string_view cTerrain = "--terrain=";
             if (argument.substr(0, cTerrain.size()) != cTerrain || argument.size() == cTerrain.size())
             {
                 return false;
             }
             terrain = std::string(argument.substr(cTerrain.size()));
             return true;
         },
         "  --terrain=NAME  write the geometry file of the scene's terrain NAME instead\n"});
}
