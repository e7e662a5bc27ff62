#pragma once

// The data-table compiler: turns the source form of a data-table file into the file's
// load-in-place image. The source form is described by cTableSourceHelp.

#include "engine/base/core/Types.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
extern const char* const cTableSourceHelp;

// The image of the file, or false with a message naming the line of the first fault.
bool fCompileTableSource(std::string_view source, std::vector<u8>& image, std::string& error);
} // namespace Ekr::Tools
