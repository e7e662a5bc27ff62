// mtlc SOURCE.mtlml [-o OUTPUT.mtlb]: compiles a material source; the output defaults to the
// source path with ".mtlb" in place of ".mtlml". Shader files are read relative to the source's
// folder and never from outside it.

#include "lipwriter/CompileFile.hpp"
#include "mtlc/MaterialCompiler.hpp"

int main(int argc, char** argv)
{
    Ekr::Tools::tCompilerCommandLine line;
    line.mTool = "mtlc";
    line.mUsage = "usage: mtlc SOURCE.mtlml [-o OUTPUT.mtlb]";
    line.mSourceHelp = Ekr::Tools::cMaterialSourceHelp;
    line.mSourceExtension = ".mtlml";
    line.mOutputExtension = ".mtlb";
    return Ekr::Tools::fRunCompilerCommandLine(
        argc, argv, line,
        [](const std::string& input, const std::string& source, std::vector<Ekr::u8>& image,
           std::string& error)
        {
            const std::size_t slash = input.find_last_of('/');
            const std::string folder =
                slash == std::string::npos ? std::string() : input.substr(0, slash + 1);
            const Ekr::Tools::tReadShaderFile read =
                [&](const std::string& name, std::string& text, std::string& why)
            {
                if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos)
                {
                    why = name + ": a shader file is named relative to the source, without \"..\"";
                    return false;
                }
                return Ekr::Tools::fReadSourceFile(folder + name, text, why);
            };
            return Ekr::Tools::fCompileMaterialSource(source, read, image, error);
        });
}
