#include "game/uidata/tLobbyInfo.hpp"

#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
bool tLobbyInfo::fAllSlotsSet() const noexcept
{
    for (const tLobbySlot& slot : mSlots)
    {
        if (slot.mMachineId != -1 && slot.mReady == 0)
        {
            return false;
        }
    }
    return true;
}

Ekr::s32 tLobbyInfo::fPlayerCount() const noexcept
{
    Ekr::s32 count = 0;
    for (const tLobbySlot& slot : mSlots)
    {
        count += slot.mMachineId != -1 ? 1 : 0;
    }
    return count;
}

void tLobbyInfo::fExportFuiInterface()
{
    using Ekr::tDataStoreFunction;
    using Ekr::tDataStoreObject;
    using Ekr::tFuiFunctionArgs;
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"PlayerData", tDataStoreFunction::tObjectFunction([](void*, tFuiFunctionArgs&)
                                                                         { return tDataStoreObject(); })})
        .fAddFunction({"LevelData", tDataStoreFunction::tObjectFunction([](void*, tFuiFunctionArgs&)
                                                                        { return tDataStoreObject(); })})
        .fAddFunction({"PlayerCount", tDataStoreFunction::tIntFunction(
                                          [](void* lobby, tFuiFunctionArgs&)
                                          { return static_cast<tLobbyInfo*>(lobby)->fPlayerCount(); })});
}
} // namespace Gav
