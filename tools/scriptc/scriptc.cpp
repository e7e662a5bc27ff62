// scriptc SCRIPT.nut [-o OUTPUT.nutb] [--text] [--swap]: compiles a script into its script file;
// the output defaults to the script's path with "b" appended.

#include "lipwriter/CompileFile.hpp"
#include "scriptc/ScriptCompiler.hpp"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string input, output;
    Ekr::Tools::tScriptCompileOptions options;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf("usage: scriptc SCRIPT.nut [-o OUTPUT.nutb] [--text] [--swap]\n"
                        "  --text  store the script's text instead of its byte code\n"
                        "  --swap  write the byte code in the other byte order\n\n%s",
                        Ekr::Tools::cScriptSourceHelp);
            return 0;
        }
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
        {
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
        else if (input.empty())
        {
            input = argv[i];
        }
        else
        {
            std::fprintf(stderr, "scriptc: unexpected argument %s\n", argv[i]);
            return 2;
        }
    }
    if (input.empty())
    {
        std::fprintf(stderr,
                     "usage: scriptc SCRIPT.nut [-o OUTPUT.nutb] [--text] [--swap] (--help for more)\n");
        return 2;
    }
    return Ekr::Tools::fCompileFile(
        "scriptc", input, output,
        [&](const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
        { return Ekr::Tools::fCompileScriptSource(source, input.c_str(), options, image, error); });
}
