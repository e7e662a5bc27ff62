#include "lipwriter/ToolMain.hpp"

#include <cstdio>
#include <cstring>

namespace Ekr::Tools
{
int fRunCompileTool(int argc, char** argv, const tCompileTool& tool)
{
    std::string input, output;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf("usage: %s %s\n\n%s", tool.mName, tool.mUsage, tool.mHelp);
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
            std::fprintf(stderr, "%s: unexpected argument %s\n", tool.mName, argv[i]);
            return 2;
        }
    }
    if (input.empty())
    {
        std::fprintf(stderr, "usage: %s %s (--help for the source form)\n", tool.mName, tool.mUsage);
        return 2;
    }
    if (output.empty() && tool.mDefaultOutput != nullptr)
    {
        output = tool.mDefaultOutput(input);
    }
    return fCompileFile(tool.mName, input, output, tool.mCompile);
}
} // namespace Ekr::Tools
