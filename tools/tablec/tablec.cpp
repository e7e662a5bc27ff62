// tablec SOURCE.tab [-o OUTPUT.tabb]: compiles a data table; the output defaults to the source
// path with "b" appended.

#include "lipwriter/CompileFile.hpp"
#include "tablec/TableCompiler.hpp"

int main(int argc, char** argv)
{
    Ekr::Tools::tCompilerCommandLine line;
    line.mTool = "tablec";
    line.mUsage = "usage: tablec SOURCE.tab [-o OUTPUT.tabb]";
    line.mSourceHelp = Ekr::Tools::cTableSourceHelp;
    line.mSourceExtension = ".tab";
    return Ekr::Tools::fRunCompilerCommandLine(
        argc, argv, line,
        [](const std::string&, const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
        { return Ekr::Tools::fCompileTableSource(source, image, error); });
}
