#include "engine/base/os/tPipeToString.hpp"

#include "platform/process/Process.hpp"

#include <vector>

namespace Ekr
{
bool tPipeToString::fRun(std::string_view program, std::span<const std::string> arguments, std::string& out,
                         std::string& err)
{
    std::vector<std::string> vector;
    vector.reserve(arguments.size() + 1);
    vector.emplace_back(program);
    vector.insert(vector.end(), arguments.begin(), arguments.end());
    return Platform::fRunAndCapture({.mProgram = program, .mArguments = vector, .mSearchPath = true}, out,
                                    &out == &err ? nullptr : &err);
}

bool tPipeToString::fRun(std::string_view program, std::span<const std::string> arguments, std::string& out)
{
    std::string dropped;
    return fRun(program, arguments, out, dropped);
}
} // namespace Ekr
