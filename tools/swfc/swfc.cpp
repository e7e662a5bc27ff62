// swfc SOURCE [-o OUTPUT]: compiles a Flash UI movie (".swfml" to ".swfb"); the output defaults
// to the source path with the compiled extension.

#include "lipwriter/ToolMain.hpp"
#include "swfc/MovieCompiler.hpp"

int main(int argc, char** argv)
{
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"swfc", "SOURCE.swfml [-o OUTPUT.swfb]", Ekr::Tools::cMovieSourceHelp, Ekr::Tools::cMovieSourceKinds,
         [](const std::string&, const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
         { return Ekr::Tools::fCompileMovieSource(source, image, error); }});
}
