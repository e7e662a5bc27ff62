// scriptc SCRIPT.nut [-o OUTPUT.nutb] [--text] [--swap]: compiles a script into its script file;
// the output defaults to the script's path with "b" appended.

#include "lipwriter/ToolMain.hpp"
#include "scriptc/ScriptCompiler.hpp"

int main(int argc, char** argv)
{
    static constexpr Ekr::Tools::tSourceKind cKinds[] = {{".nut"}};
    Ekr::Tools::tScriptCompileOptions options;
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"scriptc", "SCRIPT.nut [-o OUTPUT.nutb] [--text] [--swap]", Ekr::Tools::cScriptSourceHelp, cKinds,
         [&](const std::string& path, const std::string& source, std::vector<Ekr::u8>& image,
             std::string& error)
         { return Ekr::Tools::fCompileScriptSource(source, path.c_str(), options, image, error); },
         [&](std::string_view argument)
         {
             if (argument == "--text")
             {
                 options.mKeepText = true;
                 return true;
             }
             if (argument == "--swap")
             {
                 options.mSwapBytes = true;
                 return true;
             }
             return false;
         },
         "  --text  store the script's text instead of its byte code\n"
         "  --swap  write the byte code in the other byte order\n"});
}
