// animc SOURCE [-o OUTPUT]: compiles a skeleton (".sklml" to ".sklb") or an animation pack
// (".anipk" to ".anib"); the output defaults to the source path with its compiled extension.

#include "animc/AnimCompiler.hpp"
#include "lipwriter/CompileFile.hpp"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string input, output;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf("usage: animc SOURCE [-o OUTPUT]\n\n%s", Ekr::Tools::cAnimSourceHelp);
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
            std::fprintf(stderr, "animc: unexpected argument %s\n", argv[i]);
            return 2;
        }
    }
    if (input.empty())
    {
        std::fprintf(stderr, "usage: animc SOURCE [-o OUTPUT] (--help for the source forms)\n");
        return 2;
    }
    return Ekr::Tools::fCompileFile(
        "animc", input, output.empty() ? Ekr::Tools::fAnimOutputPath(input) : output,
        [](const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
        { return Ekr::Tools::fCompileAnimSource(source, image, error); });
}
