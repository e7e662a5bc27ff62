/*
 * Parses the text into a TinyXML tree, refuses it on a parse error or unless it has exactly one
 * top-level element, and prints the tree back as the compiled bytes.
 */
#include "xmlc/XmlCompiler.hpp"

#include <tinyxml.h>

namespace Ekr::Tools
{
const char* const cXmlSourceHelp =
    "An XML source (.xml, compiled to .xmlb) is one well-formed XML document with exactly one root\n"
    "element, in UTF-8 or ISO-8859-1. The compiled form is the same document as the engine's XML\n"
    "reader takes it: comments and the declaration kept, the blanks between elements dropped.\n";

bool fCompileXmlSource(std::string_view source, std::vector<u8>& image, std::string& error)
{
    // Parse needs a terminated string, which a string_view does not promise.
    const std::string text(source);
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (document.Error())
    {
        // A row of 0 or less is raised to 1, so the message still opens with a usable line number.
        error =
            std::to_string(document.ErrorRow() > 0 ? document.ErrorRow() : 1) + ": " + document.ErrorDesc();
        return false;
    }
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr)
    {
        error = "1: the document has no root element";
        return false;
    }
    // TinyXML itself accepts several top-level elements, so this rule is checked here.
    if (root->NextSiblingElement() != nullptr)
    {
        error = std::to_string(root->NextSiblingElement()->Row()) + ": a second root element";
        return false;
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    image.assign(printer.Str().begin(), printer.Str().end());
    return true;
}
} // namespace Ekr::Tools
