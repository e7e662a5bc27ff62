#pragma once

// A fresh folder under /tmp for one test, removed with everything in it when the test ends.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace Vorn::Testing
{
class TempFolder
{
public:
    TempFolder()
    {
        char folder[] = "/tmp/vorntestXXXXXX";
        if (mkdtemp(folder))
            mPath = folder;
        EXPECT_FALSE(mPath.empty());
    }
    ~TempFolder()
    {
        if (!mPath.empty())
        {
            EXPECT_EQ(std::system(("rm -rf " + mPath).c_str()), 0);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};
} // namespace Vorn::Testing
