// mtlc SOURCE.mtlml [-o OUTPUT.mtlb]: compiles a material source; the output defaults to the
// source path with ".mtlb" in place of ".mtlml". Shader files are read relative to the source's
// folder and never from outside it.

#include "lipwriter/ToolMain.hpp"
#include "mtlc/MaterialCompiler.hpp"

int main(int argc, char** argv)
{
    static constexpr Ekr::Tools::tSourceKind cKinds[] = {{".mtlml", ".mtlb"}};
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"mtlc", "SOURCE.mtlml [-o OUTPUT.mtlb]", Ekr::Tools::cMaterialSourceHelp, cKinds,
         [](const std::string& path, const std::string& source, std::vector<Ekr::u8>& image,
            std::string& error)
         {
             const std::size_t slash = path.find_last_of('/');
             const std::string folder =
                 slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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
         }});
}
