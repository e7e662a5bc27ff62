/*
 * Rewrites the file from a background thread until the destructor stops it; a failed rename is
 * ignored and the next round tries again.
 */
#include "support/FileSwapper.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <utility>

namespace TestSupport
{
tFileSwapper::tFileSwapper(std::string path, std::string first, std::string second)
    : mPath(std::move(path)), mContents{std::move(first), std::move(second)}
{
    mThread = std::thread(
        [this]
        {
            const std::string next = mPath + ".next";
            for (std::uint32_t round = 0; !mStop.load(); ++round)
            {
                // The temporary stream closes as this statement ends, so the rename moves finished
                // contents.
                std::ofstream(next, std::ios::binary) << mContents[round % 2];
                std::error_code error;
                std::filesystem::rename(next, mPath, error);
            }
        });
}

tFileSwapper::~tFileSwapper()
{
    mStop = true;
    mThread.join();
}
} // namespace TestSupport
