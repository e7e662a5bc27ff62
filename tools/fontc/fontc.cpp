// fontc SOURCE.fnt [-o OUTPUT.fntb]: compiles a bitmap font; the output defaults to the source
// path with "b" appended.

#include "fontc/FontCompiler.hpp"
#include "lipwriter/ToolMain.hpp"

int main(int argc, char** argv)
{
    static constexpr Ekr::Tools::tSourceKind cKinds[] = {{".fnt"}};
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"fontc", "SOURCE.fnt [-o OUTPUT.fntb]", Ekr::Tools::cFontSourceHelp, cKinds,
         [](const std::string&, const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
         { return Ekr::Tools::fCompileFontSource(source, image, error); }});
}
