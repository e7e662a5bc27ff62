#pragma once

// Steps through the entries of one folder, "." and ".." included, in the folder's
// case-insensitive order.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
class tDirectoryIterator
{
public:
    explicit tDirectoryIterator(const tFilePathPtr& directory);
    ~tDirectoryIterator();
    tDirectoryIterator(const tDirectoryIterator&) = delete;
    tDirectoryIterator& operator=(const tDirectoryIterator&) = delete;

    bool fIsValid() const noexcept { return static_cast<bool>(mState); }
    // Moves to the first entry, then to each next one; false once there is none.
    bool fNext() noexcept;
    // The entry's name as a path; the null path when there is no entry.
    tFilePathPtr fName() const noexcept;
    tFilePathPtr fFullPath() const noexcept;
    // Neither a folder nor hidden nor a device.
    bool fIsFile() const noexcept;
    // A folder that is not hidden.
    bool fIsVisibleDirectory() const noexcept;

private:
    class tSearchState;

    tRefCounterPtr<tSearchState> mState;
    tFilePathPtr mDirectory;
};
} // namespace Ekr
