// tablec SOURCE.tab [-o OUTPUT.tabb]: compiles a data table; the output defaults to the source
// path with "b" appended.

#include "lipwriter/CompileFile.hpp"
#include "tablec/TableCompiler.hpp"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    std::string input, output;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf("usage: tablec SOURCE.tab [-o OUTPUT.tabb]\n\n%s", Ekr::Tools::cTableSourceHelp);
            return 0;
        }
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
        {
            output = argv[++i];
        }
        else if (input.empty())
        {
            input = argv[i];
        }
        else
        {
            std::fprintf(stderr, "tablec: unexpected argument %s\n", argv[i]);
            return 2;
        }
    }
    if (input.empty())
    {
        std::fprintf(stderr, "usage: tablec SOURCE.tab [-o OUTPUT.tabb] (--help for the source form)\n");
        return 2;
    }
    return Ekr::Tools::fCompileFile(
        "tablec", input, output,
        [&](const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
        { return Ekr::Tools::fCompileTableSource(source, image, error); });
}
