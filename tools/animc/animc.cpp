// animc SOURCE [-o OUTPUT]: compiles a skeleton (".sklml" to ".sklb"), an animation pack
// (".anipk" to ".anib"), a motion map (".momap" to ".momapb"), an anim map (".animap" to
// ".animapb") or an effect (".fxml" to ".fxb"); the output defaults to the source path with its
// compiled extension.

#include "animc/AnimCompiler.hpp"
#include "lipwriter/ToolMain.hpp"

int main(int argc, char** argv)
{
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"animc", "SOURCE [-o OUTPUT]", Ekr::Tools::cAnimSourceHelp, Ekr::Tools::cAnimSourceKinds,
         [](const std::string&, const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
         { return Ekr::Tools::fCompileAnimSource(source, image, error); }});
}
