#pragma once

// Reading the engine's material sources (data/shaders/engine) where the tests and benchmarks
// compile them: GAV_SHADER_SOURCE_DIR names the data tree's shader folder.

#include <fstream>
#include <sstream>
#include <string>

namespace Ekr::Gfx
{
// Reads a file of the engine's material sources; false with the reason when it cannot.
inline bool fReadEngineShaderSource(const std::string& name, std::string& text, std::string& error)
{
    std::ifstream file(std::string(GAV_SHADER_SOURCE_DIR) + "/engine/" + name, std::ios::binary);
    if (!file)
    {
        error = "cannot read " + name;
        return false;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
    return true;
}
} // namespace Ekr::Gfx
