// The level's functions for the UI's movies, called on the current level through the
// application's "currentLevel": its fly-in service, the goal boxes' health by team, the victory
// particles and the barrage switch of tutorials.

#include "game/level/tLevelLogic.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
tLevelLogic& fLevel(void* instance)
{
    return *static_cast<tLevelLogic*>(instance);
}
} // namespace

void tLevelLogic::fExportFlashInterface()
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    store.fRegisterClass(cFlyInServiceDataStoreName);
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"FlyInService", tDataStoreFunction::tObjectFunction(
                                           [](void* level, tFuiFunctionArgs&)
                                           {
                                               tDataStoreObject object;
                                               object.mInstance =
                                                   &fLevel(level).fPresentation().mFlyInService;
                                               object.mClass = tFuiDataStore::fInstance().fFindClass(
                                                   cFlyInServiceDataStoreName);
                                               return object;
                                           })})
        .fAddFunction(
            {"GetToyBoxHealthPercent", tDataStoreFunction::tFloatFunction(
                                           [](void* level, tFuiFunctionArgs& args)
                                           { return fLevel(level).fToyBoxHealthPercent(args.fNextInt()); })})
        .fAddFunction({"GetToyBoxHitPoints",
                       tDataStoreFunction::tIntFunction(
                           [](void* level, tFuiFunctionArgs& args)
                           { return static_cast<s32>(fLevel(level).fToyBoxHitPoints(args.fNextInt())); })})
        .fAddFunction({"GetMaxToyBoxHitPoints",
                       tDataStoreFunction::tIntFunction(
                           [](void* level, tFuiFunctionArgs& args)
                           { return static_cast<s32>(fLevel(level).fMaxToyBoxHitPoints(args.fNextInt())); })})
        .fAddFunction(
            {"SetVictoryParticlesVisible", tDataStoreFunction::tVoidFunction(
                                               [](void* level, tFuiFunctionArgs& args) {
                                                   fLevel(level).fPresentation().mVictoryParticlesVisible =
                                                       args.fNextInt() != 0 ? 1 : 0;
                                               })})
        .fAddFunction({"DisableBarrage",
                       tDataStoreFunction::tIntFunction([](void* level, tFuiFunctionArgs&)
                                                        { return fLevel(level).mTutDisableBarrage; })});
}
} // namespace Gav
