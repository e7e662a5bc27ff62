#pragma once

// The provider of the files inside the open packages. A path is served by the package added
// last that holds it. Packages are opened with `fOpenPackage`, which waits for the header and
// adds the package only when its header loaded and passed its checks.

#include "engine/resource/package/tFilePackage.hpp"
#include "engine/resource/depot/tResourceProvider.hpp"

namespace Ekr
{
class tResourceDepot;

class tFilePackageResourceProvider : public tResourceProvider
{
public:
    tResourceLoader* fCreateLoader(tResource& resource) override;
    // False for every path while "Debug_ResourceProviders_PackFileNever" is set.
    bool fFileExists(const tFilePathPtr& path) override;
    void fGatherResources(bool recursive, const tGatherCallback& callback,
                          const tPathArray& folders) override;
    void fListFiles(tPathArray& out, const char* extension, bool recursive,
                    const tPathArray& folders) override;

    // With `publish`, raises the resource-added event for every entry of a loaded header.
    void fAddPackage(const tFilePackagePtr& package, bool publish);
    // Moves the last package into the removed one's place.
    void fRemovePackage(const tFilePackage& package);
    void fRemovePackages(const tGrowableArray<tFilePackagePtr>& packages);
    // The package added last that holds the path, and the entry's index; null when none.
    tFilePackage* fFindPackage(const tFilePathPtr& path, u32& index) const noexcept;
    u32 fPackageCount() const noexcept { return mPackages.fCount(); }

private:
    // The entry the last existence test found: the depot makes a resource right after the test
    // says yes, and its loader then takes the entry without a second search.
    struct tFound
    {
        tFilePathPtr mPath;
        tFilePackage* mPackage = nullptr;
        u32 mIndex = 0;
    };
    void fForgetFound() noexcept { mFound = {}; }

    tGrowableArray<tFilePackagePtr> mPackages;
    tFound mFound;
};

// Opens the package folder + name through the depot, waits for its header and hands it to
// the provider; null (and nothing added) when the file is missing or its header unusable. The
// folder is a path as the depot's providers take it: relative to their roots (empty for the
// data root itself), never one of those roots again. When the file exists but cannot be used,
// `failure` (when given) says why.
tFilePackagePtr fOpenPackage(tResourceDepot& depot, tFilePackageResourceProvider& provider,
                             const tFilePathPtr& folder, const tFilePathPtr& name, bool publish = false,
                             std::string* failure = nullptr);
} // namespace Ekr
