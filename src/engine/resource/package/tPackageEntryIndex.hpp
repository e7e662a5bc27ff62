#pragma once

// A hash table over a package's entry table, built once when the package opens, so that
// finding a file costs one hash of its path and a probe or two instead of a binary search over
// the whole table. It gives exactly the answers of `fFindEntry`: each slot holds the first entry
// of one run of equal stored hashes, and a run is walked comparing names as the search does.
// A table whose hashes are not in order gets no index; finding then uses `fFindEntry` itself.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/resource/package/tFilePackageFile.hpp"

namespace Ekr
{
class tPackageEntryIndex
{
public:
    // Indexes the table; an earlier index is dropped first.
    void fBuild(const lip::tFilePackageFile& package);
    void fClear() noexcept;
    bool fIsBuilt() const noexcept { return mMask != 0; }
    // The index of the entry named exactly by the path, or -1: the answer of
    // `fFindEntry(package, path)` for the table the index was built from.
    s32 fFind(const lip::tFilePackageFile& package, const tFilePathPtr& path) const noexcept;

private:
    // A run's stored hash (high half) and its first entry's index + 1 (low half), so that a probe
    // reads no entry of another hash; 0 is an empty slot.
    tGrowableArray<u64> mSlots;
    // Slot count - 1 (a power of two less one); 0 while nothing is indexed.
    u32 mMask = 0;
};
} // namespace Ekr
