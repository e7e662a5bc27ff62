#pragma once

// The XML compiler: turns an XML document (".xml") into the form the engine reads as ".xmlb":
// the document's text, checked to be well formed, with one root element, and written back in
// the engine's own layout (comments kept, insignificant blanks between elements dropped).

#include "engine/base/core/Types.hpp"
#include "lipwriter/CompileFile.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
extern const char* const cXmlSourceHelp;

// The compiled document, or false with a message naming the line of the first fault.
bool fCompileXmlSource(std::string_view source, std::vector<u8>& image, std::string& error);

inline constexpr tSourceKind cXmlSourceKinds[] = {{".xml", ".xmlb"}};
} // namespace Ekr::Tools
