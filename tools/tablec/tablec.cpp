// tablec SOURCE.tab [-o OUTPUT.tabb]: compiles a data table; the output defaults to the source
// path with "b" appended.

#include "lipwriter/CompileFile.hpp"
#include "tablec/TableCompiler.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* cUsage = "usage: tablec SOURCE.tab [-o OUTPUT.tabb]";
} // namespace

int main(int argc, char** argv)
{
    std::string input, output;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf("%s\n\n%s", cUsage, Ekr::Tools::cTableSourceHelp);
            return 0;
        }
        if (std::strcmp(argv[i], "-o") == 0)
        {
            if (i + 1 == argc)
            {
                std::fprintf(stderr, "tablec: -o needs the output's name\n");
                return 2;
            }
            output = argv[++i];
        }
        else if (argv[i][0] == '-' && argv[i][1] != 0)
        {
            std::fprintf(stderr, "tablec: unknown option %s (--help for the options)\n", argv[i]);
            return 2;
        }
        else if (input.empty())
        {
            input = argv[i];
        }
        else
        {
            std::fprintf(stderr, "tablec: one source at a time: %s is a second one\n", argv[i]);
            return 2;
        }
    }
    if (input.empty())
    {
        std::fprintf(stderr, "%s (--help for the source form)\n", cUsage);
        return 2;
    }
    return Ekr::Tools::fCompileFile(
        "tablec", ".tab", input, output,
        [&](const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
        { return Ekr::Tools::fCompileTableSource(source, image, error); });
}
