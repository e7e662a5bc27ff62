// scriptc SCRIPT.nut [-o OUTPUT.nutb] [--text] [--swap]: compiles a script into its script file;
// the output defaults to the script's path with "b" appended.

#include "lipwriter/CompileFile.hpp"
#include "scriptc/ScriptCompiler.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* cUsage = "usage: scriptc SCRIPT.nut [-o OUTPUT.nutb] [--text] [--swap]";
} // namespace

int main(int argc, char** argv)
{
    std::string input, output;
    Ekr::Tools::tScriptCompileOptions options;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf("%s\n"
                        "  --text  store the script's text instead of its byte code\n"
                        "  --swap  write the byte code in the other byte order\n\n%s",
                        cUsage, Ekr::Tools::cScriptSourceHelp);
            return 0;
        }
        if (std::strcmp(argv[i], "-o") == 0)
        {
            if (i + 1 == argc)
            {
                std::fprintf(stderr, "scriptc: -o needs the output's name\n");
                return 2;
            }
            output = argv[++i];
        }
        else if (std::strcmp(argv[i], "--text") == 0)
        {
            options.mKeepText = true;
        }
        else if (std::strcmp(argv[i], "--swap") == 0)
        {
            options.mSwapBytes = true;
        }
        else if (argv[i][0] == '-' && argv[i][1] != 0)
        {
            std::fprintf(stderr, "scriptc: unknown option %s (--help for the options)\n", argv[i]);
            return 2;
        }
        else if (input.empty())
        {
            input = argv[i];
        }
        else
        {
            std::fprintf(stderr, "scriptc: one script at a time: %s is a second one\n", argv[i]);
            return 2;
        }
    }
    if (input.empty())
    {
        std::fprintf(stderr, "%s (--help for more)\n", cUsage);
        return 2;
    }
    return Ekr::Tools::fCompileFile(
        "scriptc", ".nut", input, output,
        [&](const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
        { return Ekr::Tools::fCompileScriptSource(source, input.c_str(), options, image, error); });
}
