// scenec SOURCE [-o OUTPUT]: compiles a scene (".ekrml" to ".ekrb"); the output defaults to the
// source path with the compiled extension.

#include "lipwriter/ToolMain.hpp"
#include "scenec/SceneCompiler.hpp"

int main(int argc, char** argv)
{
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"scenec", "SOURCE.ekrml [-o OUTPUT.ekrb]", Ekr::Tools::cSceneSourceHelp,
         Ekr::Tools::cSceneSourceKinds,
         [](const std::string&, const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
         { return Ekr::Tools::fCompileSceneSource(source, image, error); }});
}
