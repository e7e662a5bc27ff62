// The UI class of the blind-box reward records the player's UI lists: key and icon path as
// strings, the hero's item table as an Int.

#include "game/player/tPlayerStore.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <string>

namespace Gav
{
// Registers the reward record's class with the UI data store under three names, each bound to a
// getter that ignores its arguments and reads the field from the record when the UI asks.
void tPlayerStore::fExportRewardClass()
{
    using Ekr::tDataStoreFunction;
    using Ekr::tFuiFunctionArgs;
    // The cast is unchecked, so an object given this class must carry a pointer to a live
    // tShownBoxReward.
    const auto reward = [](void* instance) -> tPlayerStore::tShownBoxReward&
    { return *static_cast<tPlayerStore::tShownBoxReward*>(instance); };
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cBlindBoxRewardClass)
        .fAddFunction({"key", tDataStoreFunction::tStringFunction(
                                  [=](void* r, tFuiFunctionArgs&)
                                  {
                                      const Ekr::tStringPtr& key = reward(r).mKey;
                                      // An empty key answers "" without calling fCStr; the
                                      // std::string copies the text, so the answer doesn't depend
                                      // on the record afterwards.
                                      return std::string(key.fEmpty() ? "" : key.fCStr());
                                  })})
        .fAddFunction({"table", tDataStoreFunction::tIntFunction([=](void* r, tFuiFunctionArgs&)
                                                                 { return reward(r).mTable; })})
        .fAddFunction({"icon", tDataStoreFunction::tStringFunction(
                                   [=](void* r, tFuiFunctionArgs&)
                                   {
                                       const Ekr::tFilePathPtr& icon = reward(r).mIcon;
                                       // A reward without an icon likewise reads as "".
                                       return std::string(icon.fEmpty() ? "" : icon.fCStr());
                                   })});
}
} // namespace Gav
