// videoc SOURCE.vidml [-o OUTPUT.vidb]: compiles a movie for the video player stand-in; the
// output defaults to the source path with ".vidb" in place of ".vidml".

#include "lipwriter/ToolMain.hpp"
#include "videoc/VideoCompiler.hpp"

int main(int argc, char** argv)
{
    static constexpr Ekr::Tools::tSourceKind cKinds[] = {{".vidml", ".vidb"}};
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"videoc", "SOURCE.vidml [-o OUTPUT.vidb]", Ekr::Tools::cVideoSourceHelp, cKinds,
         [](const std::string&, const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
         { return Ekr::Tools::fCompileVideoSource(source, image, error); }});
}
