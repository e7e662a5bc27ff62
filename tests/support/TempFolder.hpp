#pragma once

// A fresh folder for a test's files under the system's temporary folder ($TMPDIR, else /tmp) or
// a folder the test names, made with a unique name ("<prefix>-XXXXXX", created at once, open to
// its owner only) and removed with everything in it when the object goes. A folder that cannot
// be made throws, so that no test writes its files somewhere else; one that cannot be removed
// fails the running test. A process that exits while the object lives (a death test's child)
// removes the folder as it exits. A forked child that destroys an object its parent made (at its
// exit, the parent's static objects) leaves the folder to the parent.

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace TestSupport
{
class tTempFolder
{
public:
    // Below `parent`, or below the system's temporary folder when it is empty.
    explicit tTempFolder(std::string_view prefix = "gavrolt-test", const std::filesystem::path& parent = {});
    ~tTempFolder();
    tTempFolder(const tTempFolder&) = delete;
    tTempFolder& operator=(const tTempFolder&) = delete;

    const std::filesystem::path& fPath() const noexcept { return mPath; }
    // The folder, or a path below it, as text.
    std::string fString() const { return mPath.string(); }
    std::string fPathOf(std::string_view relative) const { return (mPath / relative).string(); }

    // Writes the bytes to a file below the folder, making its folders; its path.
    std::string fWrite(std::string_view relative, std::string_view bytes) const;
    // The bytes of a file below the folder; empty when there is none.
    std::string fRead(std::string_view relative) const;

private:
    std::filesystem::path mPath;
    // The process that made the folder, the only one that removes it.
    pid_t mMaker;
};
} // namespace TestSupport
