// xmlc SOURCE [-o OUTPUT]: compiles an XML document (".xml" to ".xmlb"); the output defaults to
// the source path with the compiled extension.

#include "lipwriter/ToolMain.hpp"
#include "xmlc/XmlCompiler.hpp"

int main(int argc, char** argv)
{
    return Ekr::Tools::fRunCompileTool(
        argc, argv,
        {"xmlc", "SOURCE.xml [-o OUTPUT.xmlb]", Ekr::Tools::cXmlSourceHelp, Ekr::Tools::cXmlSourceKinds,
         [](const std::string&, const std::string& source, std::vector<Ekr::u8>& image, std::string& error)
         { return Ekr::Tools::fCompileXmlSource(source, image, error); }});
}
