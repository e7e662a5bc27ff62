/*
 * Makes uniquely named folders and removes them on two paths: the object's destructor, or, for
 * objects still alive when the process exits, the destructor of a static registry. Both compare
 * process ids, because a fork copies the objects and the registry alike.
 */
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

#include <unistd.h>

namespace TestSupport
{
namespace
{
// The folders whose objects live, with the process that made each. A process that ends inside a
// test (a death test's child calling exit) never destroys the test's objects: its own folders go
// when it exits. A forked child leaves its parent's folders alone.
class tLiveFolders
{
public:
    static tLiveFolders& fGet()
    {
        // Created on first use inside a tTempFolder constructor, so it is complete before that
        // object is. A static tTempFolder is therefore destroyed first and can still take itself
        // off the list.
        static tLiveFolders folders;
        return folders;
    }
    ~tLiveFolders()
    {
        for (const auto& [path, process] : mFolders)
        {
            if (process == ::getpid())
            {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        }
    }
    void fAdd(const std::filesystem::path& path)
    {
        const std::lock_guard<std::mutex> hold(mLock);
        mFolders[path] = ::getpid();
    }
    void fRemove(const std::filesystem::path& path)
    {
        const std::lock_guard<std::mutex> hold(mLock);
        mFolders.erase(path);
    }

private:
    std::mutex mLock;
    std::map<std::filesystem::path, pid_t> mFolders;
};
} // namespace

tTempFolder::tTempFolder(std::string_view prefix, const std::filesystem::path& parent)
{
    const std::filesystem::path below = parent.empty() ? std::filesystem::temp_directory_path() : parent;
    // mkdtemp replaces the six X's in place, so afterwards the pattern holds the real path.
    std::string pattern = (below / prefix).string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        throw std::filesystem::filesystem_error("cannot make a temporary folder", pattern,
                                                std::error_code(errno, std::generic_category()));
    }
    mPath = pattern;
    mMaker = ::getpid();
    tLiveFolders::fGet().fAdd(mPath);
}

tTempFolder::~tTempFolder()
{
    // In a forked child this changes only the child's copy of the registry.
    tLiveFolders::fGet().fRemove(mPath);
    if (::getpid() != mMaker)
    {
        return;
    }
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
    if (!error)
    {
        return;
    }
    const std::string message =
        "cannot remove the temporary folder " + mPath.string() + ": " + error.message();
    // Outside a running test, as when a static object goes at exit, there is no test to fail, so
    // the message goes to stderr.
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
    // The temporary stream closes here, so the file can be read once the path is returned.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string tTempFolder::fRead(std::string_view relative) const
{
    // A file that cannot be opened yields no characters, hence an empty string.
    std::ifstream file(mPath / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace TestSupport
