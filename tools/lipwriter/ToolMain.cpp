/*
 * Reads a compiling tool's command line from left to right, then hands the source, the output and
 * the tool's compile function to fCompileFile and returns its result. Arguments are decided as
 * they come, so an error standing before --help ends the run first.
 */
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
            std::printf("usage: %s %s\n%s\n%s", tool.mName, tool.mUsage, tool.mOptionsHelp, tool.mHelp);
            return 0;
        }
        if (std::strcmp(argv[i], "-o") == 0)
        {
            if (i + 1 == argc)
            {
                std::fprintf(stderr, "%s: -o needs the output's name\n", tool.mName);
                return 2;
            }
            // The next argument is the name whatever it looks like; a second -o replaces the
            // first.
            output = argv[++i];
        }
        else if (tool.mOption && tool.mOption(argv[i]))
        {
            continue; // the tool's own
        }
        else if (argv[i][0] == '-' && argv[i][1] != 0)
        {
            std::fprintf(stderr, "%s: unknown option %s (--help for the options)\n", tool.mName, argv[i]);
            return 2;
        }
        else if (input.empty())
        {
            // A lone "-" gets here too, since it has no second character.
            input = argv[i];
        }
        else
        {
            std::fprintf(stderr, "%s: one source at a time: %s is a second one\n", tool.mName, argv[i]);
            return 2;
        }
    }
    if (input.empty())
    {
        std::fprintf(stderr, "usage: %s %s (--help for the source form)\n", tool.mName, tool.mUsage);
        return 2;
    }
    // An empty output means none was given. The lambda adds the input path that mCompile takes
    // first.
    return fCompileFile(tool.mName, tool.mKinds, input, output,
                        [&](const std::string& source, std::vector<u8>& image, std::string& error)
                        { return tool.mCompile(input, source, image, error); });
}
} // namespace Ekr::Tools
