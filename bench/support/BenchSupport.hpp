#pragma once

// A fresh temporary folder that the engine's relative paths land in while it lives, for the
// benchmark programs that load files through the engine. Ratios against a reference are printed
// by RatioMain.hpp.

#include "platform/file/FileSystem.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Ekr::Bench
{
class tTempRoot
{
public:
    tTempRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gavrolt-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
        {
            std::abort();
        }
        mFolder = pattern;
        Platform::fSetRootFolder(mFolder);
    }
    ~tTempRoot()
    {
        Platform::fSetRootFolder(".");
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    tTempRoot(const tTempRoot&) = delete;
    tTempRoot& operator=(const tTempRoot&) = delete;

    std::string mFolder;
};
} // namespace Ekr::Bench
