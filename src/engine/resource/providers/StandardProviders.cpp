#include "engine/resource/providers/StandardProviders.hpp"

#include "engine/resource/depot/tResourceDepot.hpp"

namespace Ekr
{
tStandardProviders fAddStandardProviders(tResourceDepot& depot, const tFilePathPtr& gameRoot,
                                         const tFilePathPtr& secondRoot,
                                         tFolderResourceProvider::tJobPoster poster)
{
    tStandardProviders providers;
    providers.mPackages = new tFilePackageResourceProvider();
    depot.fAddProvider(tResourceProviderPtr(providers.mPackages.fGetRawPtr()));

    providers.mGameFolder = new tFolderResourceProvider(poster);
    providers.mGameFolder->fSetRoot(gameRoot);
    depot.fAddProvider(tResourceProviderPtr(providers.mGameFolder.fGetRawPtr()));

    providers.mMetaIndex = depot.fQuery({Rtti::FixedId::tFilePackageFile, tFilePathPtr(cMetaIndexName)});
    if (providers.mMetaIndex)
    {
        providers.mMetaIndex->fLoadDefault(&depot);
        providers.mMetaIndex->fLoad(0);
        providers.mGameFolder->fSetMetaIndex(providers.mMetaIndex);
    }

    if (!secondRoot.fEmpty())
    {
        providers.mSecondFolder = new tFolderResourceProvider(poster);
        providers.mSecondFolder->fSetRoot(secondRoot);
        depot.fAddProvider(tResourceProviderPtr(providers.mSecondFolder.fGetRawPtr()));
    }
    return providers;
}
} // namespace Ekr
