// scriptc SCRIPT.nut [-o OUTPUT.nutb] [--text] [--swap]: compiles a script into its script file;
// the output defaults to the script's path with "b" appended.

#include "lipwriter/CompileFile.hpp"
#include "scriptc/ScriptCompiler.hpp"

int main(int argc, char** argv)
{
    Ekr::Tools::tScriptCompileOptions options;
    Ekr::Tools::tCompilerCommandLine line;
    line.mTool = "scriptc";
    line.mUsage = "usage: scriptc SCRIPT.nut [-o OUTPUT.nutb] [--text] [--swap]";
    line.mSourceHelp = Ekr::Tools::cScriptSourceHelp;
    line.mSourceExtension = ".nut";
    line.mSourceWord = "script";
    line.mFlags = {{"--text", "store the script's text instead of its byte code", &options.mKeepText},
                   {"--swap", "write the byte code in the other byte order", &options.mSwapBytes}};
    return Ekr::Tools::fRunCompilerCommandLine(
        argc, argv, line,
        [&](const std::string& input, const std::string& source, std::vector<Ekr::u8>& image,
            std::string& error)
        { return Ekr::Tools::fCompileScriptSource(source, input.c_str(), options, image, error); });
}
