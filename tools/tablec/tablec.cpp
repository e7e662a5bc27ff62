// tablec SOURCE.tab [-o OUTPUT.tabb]: compiles a data table; the output defaults to the source
// path with "b" appended.

#include "lipwriter/ToolMain.hpp"
#include "tablec/TableCompiler.hpp"

int main(int argc, char** argv)
{
    static constexpr Ekr::Tools::tSourceKind cKinds[] = {{".tab"}};
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"tablec", "SOURCE.tab [-o OUTPUT.tabb]", Ekr::Tools::cTableSourceHelp, cKinds,
         [](const std::string&, const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
         { return Ekr::Tools::fCompileTableSource(source, image, error); }});
}
