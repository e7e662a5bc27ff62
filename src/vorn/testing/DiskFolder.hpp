#pragma once

// A test with a fresh temporary folder and a file manager whose disk device serves it.
#include "vorn/files/DiskDevice.hpp"
#include "vorn/files/FileManager.hpp"
#include "vorn/testing/LeakChecked.hpp"
#include "support/TempFolder.hpp"

#include <fstream>
#include <sstream>
#include <string>

namespace Vorn::Testing
{
class DiskFolderTest : public LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        mFolder = mTemp.fString();
        mManager.RegisterDevice(&mDisk);
    }
    void TearDown() override
    {
        mManager.UnregisterDevice(&mDisk);
        LeakChecked::TearDown();
    }

    std::string PathOf(const char* name) const { return mTemp.fPathOf(name); }
    // Writes the bytes into a file of the folder, outside the library; answers its path.
    std::string WriteBytes(const char* name, const std::string& bytes) const
    {
        return mTemp.fWrite(name, bytes);
    }
    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    TestSupport::tTempFolder mTemp{"vorntest"};
    std::string mFolder;
    FileManager mManager;
    DiskDevice mDisk;
};
} // namespace Vorn::Testing
