// The anim tests' reading of a sample unit's source file from the shipped data tree.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace Gav
{
// The whole text of the sample data's file at the path under data/ (empty when it is missing).
inline std::string fSampleSource(const std::string& name)
{
    std::ifstream in(std::string(GAV_SAMPLE_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace Gav
