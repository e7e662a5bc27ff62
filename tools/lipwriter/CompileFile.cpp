#include "lipwriter/CompileFile.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace Ekr::Tools
{
int fCompileFile(const char* tool, const std::string& input, std::string output, const tCompile& compile)
{
    if (output.empty())
    {
        output = input + "b";
    }
    std::ifstream in(input, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot open %s\n", tool, input.c_str());
        return 2;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<u8> image;
    std::string error;
    if (!compile(source, image, error))
    {
        std::fprintf(stderr, "%s:%s\n", input.c_str(), error.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out)
    {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, output.c_str());
        return 2;
    }
    return 0;
}
} // namespace Ekr::Tools
