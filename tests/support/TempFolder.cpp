#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace TestSupport
{
tTempFolder::tTempFolder(std::string_view prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        throw std::filesystem::filesystem_error("cannot make a temporary folder", pattern,
                                                std::error_code(errno, std::generic_category()));
    }
    mPath = pattern;
}

tTempFolder::~tTempFolder()
{
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
    if (!error)
    {
        return;
    }
    const std::string message =
        "cannot remove the temporary folder " + mPath.string() + ": " + error.message();
    if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
    {
        ADD_FAILURE() << message;
    }
    else
    {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

std::string tTempFolder::fWrite(std::string_view relative, std::string_view bytes) const
{
    const std::filesystem::path path = mPath / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string tTempFolder::fRead(std::string_view relative) const
{
    std::ifstream file(mPath / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace TestSupport
