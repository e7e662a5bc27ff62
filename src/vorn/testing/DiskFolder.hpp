#pragma once

// The fixture of Vorn's disk tests: a fresh temporary folder for each test, removed after it, and a
// file manager of the test's own whose disk device serves it. Everything runs on the test's thread;
// the fixture owns the folder, the manager and the device.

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
