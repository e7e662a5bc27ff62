#pragma once

// The corpus of scripts the compiler tests share.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace Sq::Scripts
{

struct CorpusFile
{
    std::string mName;
    std::string mText;
};

// Every file of a folder with the extension, in name order; none when the folder does not exist.
inline std::vector<CorpusFile> corpusFiles(const char* folder = SQ_CORPUS_DIR, const char* extension = ".nut")
{
    std::vector<CorpusFile> files;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
    {
        if (entry.path().extension() != extension)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({entry.path().filename().string(),
                         std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    std::sort(files.begin(), files.end(),
              [](const CorpusFile& a, const CorpusFile& b) { return a.mName < b.mName; });
    return files;
}

} // namespace Sq::Scripts
