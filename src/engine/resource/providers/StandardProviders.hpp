#pragma once

// The providers a game starts with, in the order the depot asks them: the open packages
// first, then the loose files of the game root (told by the meta package "meta.sacb" which
// loose files exist), then those of a second root when there is one. A file that is both in
// a package and on disk therefore comes from the package.

#include "engine/resource/package/tFilePackageResourceProvider.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"

namespace Ekr
{
class tResourceDepot;

struct tStandardProviders
{
    tRefCounterPtr<tFilePackageResourceProvider> mPackages;
    tRefCounterPtr<tFolderResourceProvider> mGameFolder;
    tRefCounterPtr<tFolderResourceProvider> mSecondFolder;
    // The meta package, loading at the most urgent priority; null when the game root has none.
    tResourcePtr mMetaIndex;
};

inline constexpr const char* cMetaIndexName = "meta.sacb";

// Adds the providers to the depot. An empty second root adds no second folder provider; a
// null poster runs folder index scans on the engine's workers.
tStandardProviders fAddStandardProviders(tResourceDepot& depot, const tFilePathPtr& gameRoot,
                                         const tFilePathPtr& secondRoot,
                                         tFolderResourceProvider::tJobPoster poster = nullptr);
} // namespace Ekr
