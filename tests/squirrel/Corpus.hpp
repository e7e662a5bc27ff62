#pragma once

// The corpus of scripts the compiler tests share.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Sq::Scripts
{

struct CorpusFile
{
    std::string mName;
    std::string mText;
};

// Every .nut file of the corpus, in name order.
inline std::vector<CorpusFile> corpusFiles()
{
    std::vector<CorpusFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(SQ_CORPUS_DIR))
    {
        if (entry.path().extension() != ".nut")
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
