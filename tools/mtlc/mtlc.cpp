// mtlc SOURCE.mtlml [-o OUTPUT.mtlb]: compiles a material source; the output defaults to the
// source path with ".mtlb" in place of ".mtlml". Shader files are read relative to the source's folder.

#include "lipwriter/CompileFile.hpp"
#include "mtlc/MaterialCompiler.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* cUsage = "usage: mtlc SOURCE.mtlml [-o OUTPUT.mtlb]";
} // namespace

int main(int argc, char** argv)
{
    std::string input, output;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf("%s\n\n%s", cUsage, Ekr::Tools::cMaterialSourceHelp);
            return 0;
        }
        if (std::strcmp(argv[i], "-o") == 0)
        {
            if (i + 1 == argc)
            {
                std::fprintf(stderr, "mtlc: -o needs the output's name\n");
                return 2;
            }
            output = argv[++i];
        }
        else if (argv[i][0] == '-' && argv[i][1] != 0)
        {
            std::fprintf(stderr, "mtlc: unknown option %s (--help for the options)\n", argv[i]);
            return 2;
        }
        else if (input.empty())
        {
            input = argv[i];
        }
        else
        {
            std::fprintf(stderr, "mtlc: one source at a time: %s is a second one\n", argv[i]);
            return 2;
        }
    }
    if (input.empty())
    {
        std::fprintf(stderr, "%s (--help for the source form)\n", cUsage);
        return 2;
    }
    const std::size_t slash = input.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : input.substr(0, slash + 1);
    const Ekr::Tools::tReadShaderFile read =
        [&](const std::string& name, std::string& text, std::string& error)
    {
        // Shader files stay inside the source's folder tree.
        if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos)
        {
            error = name + ": a shader file is named relative to the source, without \"..\"";
            return false;
        }
        return Ekr::Tools::fReadSourceFile(folder + name, text, error);
    };
    return Ekr::Tools::fCompileFile(
        "mtlc", ".mtlml", input, output,
        [&](const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
        { return Ekr::Tools::fCompileMaterialSource(source, read, image, error); },
        ".mtlb");
}
