// tablec SOURCE.tab [-o OUTPUT.tabb]: compiles a data table; the output defaults to the source
// path with "b" appended.

#include "tablec/TableCompiler.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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
    if (output.empty())
    {
        output = input + "b";
    }
    std::ifstream in(input, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "tablec: cannot open %s\n", input.c_str());
        return 2;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Ekr::u8> image;
    std::string error;
    if (!Ekr::Tools::fCompileTableSource(source, image, error))
    {
        std::fprintf(stderr, "%s:%s\n", input.c_str(), error.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out)
    {
        std::fprintf(stderr, "tablec: cannot write %s\n", output.c_str());
        return 2;
    }
    return 0;
}
