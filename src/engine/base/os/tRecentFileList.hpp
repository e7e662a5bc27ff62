#pragma once

// The files a tool opened last, most recent first, kept in a key of the user's settings store:
// "count" and one value per file, "File0", "File1", ..., holding its path.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/os/tRegistrySettings.hpp"

#include <string>

namespace Ekr
{
class tRecentFileList : public tRegistrySettings
{
public:
    // At most this many files are saved.
    static constexpr u32 cMaxSavedFiles = 20;

    explicit tRecentFileList(std::string keyPath) : mKeyPath(std::move(keyPath)) {}

    // Puts the path first, adding it when it is not in the list yet.
    void fAdd(const tFilePathPtr& path);
    // Moves an entry to the front; the others keep their order.
    void fMoveToFront(u32 index);

    const tGrowableArray<tFilePathPtr>& fFiles() const noexcept { return mFiles; }

    std::string fKeyPath() const override { return mKeyPath; }
    // Writes "count" (at most cMaxSavedFiles) and that many files.
    void fSaveTo(tRegKey key) const override;
    // Reads "count" files, at most cMaxSavedFiles (a missing file reads as the empty path); a
    // count of 0 or none leaves the list as it is.
    void fLoadFrom(tRegKey key) override;

private:
    tGrowableArray<tFilePathPtr> mFiles;
    std::string mKeyPath;
};
} // namespace Ekr
