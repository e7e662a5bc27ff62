#pragma once

// A fresh folder for a test's files (the shared temporary folder): relative engine paths and the
// drive "c:" land in it while the object lives, and it is removed with everything in it
// afterwards.

#include "platform/file/FileSystem.hpp"
#include "support/TempFolder.hpp"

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
        Platform::fSetRootFolder(mFolder);
        Platform::fSetDriveFolder('c', mFolder + "/drive_c");
    }
    ~tTempFolder()
    {
        Platform::fSetRootFolder(".");
        Platform::fSetDriveFolder('c', "");
    }
    tTempFolder(const tTempFolder&) = delete;
    tTempFolder& operator=(const tTempFolder&) = delete;

    // Writes a file below the folder as it is named, creating its folders.
    void fWriteRaw(const std::string& relative, const std::string& content) const
    {
        mTemp.fWrite(relative, content);
    }

    void fSetWriteTime(const std::string& relative, long seconds) const
    {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, mTemp.fPathOf(relative).c_str(), times, 0), 0);
    }

private:
    TestSupport::tTempFolder mTemp;

public:
    const std::string mFolder = mTemp.fString();
    const std::string mName = mTemp.fPath().filename().string();
};
} // namespace Ekr
