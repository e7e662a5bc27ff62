// scriptc SCRIPT.nut [-o OUTPUT.nutb] [--text] [--swap]: compiles a script into its script file;
// the output defaults to the script's path with "b" appended.

#include "scriptc/ScriptCompiler.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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
    if (output.empty())
    {
        output = input + "b";
    }
    std::ifstream in(input, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "scriptc: cannot open %s\n", input.c_str());
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Ekr::u8> image;
    std::string error;
    if (!Ekr::Tools::fCompileScriptSource(text, input.c_str(), options, image, error))
    {
        std::fprintf(stderr, "%s:%s\n", input.c_str(), error.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out)
    {
        std::fprintf(stderr, "scriptc: cannot write %s\n", output.c_str());
        return 2;
    }
    return 0;
}
