#pragma once

// One option of a command line: the name written after "/", "-" or "+", in any case, followed
// by whitespace or the end of the text, and its value, the next word or a quoted text.

#include <string>
#include <string_view>

namespace Ekr
{
class tCmdLineOption
{
public:
    tCmdLineOption(std::string_view name, std::string_view commandLine);

    bool mFound = false;
    std::string mValue;
};
} // namespace Ekr
