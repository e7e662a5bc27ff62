// locc SOURCE.locml [-o OUTPUT.locb]: compiles a localisation table; the output defaults to
// the source path with its final "ml" made "b".

#include "lipwriter/ToolMain.hpp"
#include "locc/LocCompiler.hpp"

int main(int argc, char** argv)
{
    static constexpr Ekr::Tools::tSourceKind cKinds[] = {{".locml", ".locb"}};
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"locc", "SOURCE.locml [-o OUTPUT.locb]", Ekr::Tools::cLocSourceHelp, cKinds,
         [](const std::string&, const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
         { return Ekr::Tools::fCompileLocSource(source, image, error); }});
}
