/*
 * Registers the hero-reward entry with the UI data store under one function that both writes and
 * reads the key, depending on whether the call brings an argument.
 */
#include "game/hud/elements/tHeroRewardUI.hpp"

#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
void tHeroRewardUI::fExportFuiInterface()
{
    using Ekr::tDataStoreFunction;
    using Ekr::tFuiFunctionArgs;
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"HeroIndex", tDataStoreFunction::tTextFunction(
                                        [](void* instance, tFuiFunctionArgs& args)
                                        {
                                            // The instance arrives untyped, so the cast holds only
                                            // for a tHeroRewardUI.
                                            tHeroRewardUI& reward = *static_cast<tHeroRewardUI*>(instance);
                                            if (args.fHasNext())
                                            {
                                                // Stored before the answer is built, so a call that
                                                // sets the key returns the new one.
                                                reward.mHeroKey = Ekr::tStringPtr(args.fNextString());
                                            }
                                            return Ekr::tLocalizedString::fFromCString(
                                                reward.mHeroKey.fCStr());
                                        })});
}
} // namespace Gav
