// The UI members of a player that belong to its store side: the content update, the clan name
// request, the platform account's status and the blind-box reward list.

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/player/tPlayerStore.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <string>

namespace Gav
{
namespace
{
using Ekr::tDataStoreFunction;
using Ekr::tFuiFunctionArgs;

tPlayerStore& fStoreOf(void* player)
{
    return static_cast<tPlayer*>(player)->fStoreCustomer();
}

tPlayerContentUpdate& fUpdateOf(void* player)
{
    return fStoreOf(player).fContentUpdate();
}
} // namespace

void tPlayerStore::fAddFuiMembers(Ekr::tDataStoreClass& player)
{
    const auto reward = [](void* instance) -> tPlayerStore::tShownBoxReward&
    { return *static_cast<tPlayerStore::tShownBoxReward*>(instance); };
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cBlindBoxRewardClass)
        .fAddFunction({"key", tDataStoreFunction::tTextFunction(
                                  [=](void* r, tFuiFunctionArgs&)
                                  { return Ekr::tLocalizedString::fFromCString(reward(r).mKey.fCStr()); })})
        .fAddFunction({"table", tDataStoreFunction::tIntFunction([=](void* r, tFuiFunctionArgs&)
                                                                 { return reward(r).mTable; })})
        .fAddFunction({"icon", tDataStoreFunction::tTextFunction(
                                   [=](void* r, tFuiFunctionArgs&) {
                                       return Ekr::tLocalizedString::fFromCString(reward(r).mIcon.fCStr());
                                   })});
    player
        .fAddFunction(
            {"contentUpdateState", tDataStoreFunction::tIntFunction([](void* p, tFuiFunctionArgs&)
                                                                    { return fUpdateOf(p).fState(); })})
        .fAddFunction({"contentUpdatePercentComplete",
                       tDataStoreFunction::tIntFunction([](void* p, tFuiFunctionArgs&)
                                                        { return fUpdateOf(p).fPercentComplete(); })})
        // A 64-bit byte count, handed over as text.
        .fAddFunction(
            {"contentUpdateTotalSize", tDataStoreFunction::tTextFunction(
                                           [](void* p, tFuiFunctionArgs&) {
                                               return Ekr::tLocalizedString::fFromCString(
                                                   std::to_string(fUpdateOf(p).fTotalSize()).c_str());
                                           })})
        .fAddFunction({"retryUpdateContent", tDataStoreFunction::tVoidFunction([](void* p, tFuiFunctionArgs&)
                                                                               { fUpdateOf(p).fRetry(); })})
        .fAddFunction({"confirmUpdateContent",
                       tDataStoreFunction::tVoidFunction([](void* p, tFuiFunctionArgs& args)
                                                         { fUpdateOf(p).fConfirm(args.fNextBoolValue()); })})
        .fAddFunction({"cancelUpdateContent", tDataStoreFunction::tVoidFunction([](void* p, tFuiFunctionArgs&)
                                                                                { fUpdateOf(p).fCancel(); })})
        .fAddFunction({"requestSetClan",
                       tDataStoreFunction::tIntFunction([](void* p, tFuiFunctionArgs&)
                                                        { return fStoreOf(p).fRequestSetClan() ? 1 : 0; })})
        .fAddFunction({"getOrviaAccountStatus",
                       tDataStoreFunction::tIntFunction(
                           [](void* p, tFuiFunctionArgs&)
                           { return static_cast<tPlayer*>(p)->fOnline().fOrviaAccountStatus(); })})
        .fAddFunction({"blindBoxRewardCount",
                       tDataStoreFunction::tIntFunction(
                           [](void* p, tFuiFunctionArgs&)
                           { return static_cast<Ekr::s32>(fStoreOf(p).fBlindBoxRewardCount()); })})
        .fAddFunction({"blindBoxReward",
                       tDataStoreFunction::tObjectFunction(
                           [](void* p, tFuiFunctionArgs& args)
                           {
                               const Ekr::s32 index = args.fNextInt();
                               return Ekr::tFuiDataStore::fInstance().fObject(
                                   index >= 0 ? fStoreOf(p).fBlindBoxReward(static_cast<Ekr::u32>(index))
                                              : nullptr,
                                   cBlindBoxRewardClass);
                           })})
        .fAddFunction({"clearBlindBoxRewards",
                       tDataStoreFunction::tVoidFunction([](void* p, tFuiFunctionArgs&)
                                                         { fStoreOf(p).fClearBlindBoxRewards(); })});
}
} // namespace Gav
