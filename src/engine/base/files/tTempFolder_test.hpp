#pragma once

// A fresh folder for a test's files: relative engine paths and the drive "c:" land in it
// while the object lives, and it is removed with everything in it afterwards.

#include "platform/file/FileSystem.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>

namespace Ekr
{
class tTempFolder
{
public:
    tTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gavrolt-test-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        mName = std::filesystem::path(mFolder).filename().string();
        Platform::fSetRootFolder(mFolder);
        Platform::fSetDriveFolder('c', mFolder + "/drive_c");
    }
    ~tTempFolder()
    {
        Platform::fSetRootFolder(".");
        Platform::fSetDriveFolder('c', "");
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    tTempFolder(const tTempFolder&) = delete;
    tTempFolder& operator=(const tTempFolder&) = delete;

    // Writes a file below the folder as it is named, creating its folders.
    void fWriteRaw(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path path = std::filesystem::path(mFolder) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    void fSetWriteTime(const std::string& relative, long seconds) const
    {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, (mFolder + "/" + relative).c_str(), times, 0), 0);
    }

    std::string mFolder;
    std::string mName;
};
} // namespace Ekr
