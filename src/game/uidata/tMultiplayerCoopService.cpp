/*
 * Builds what the co-op lobby screen shows and exposes it to the UI through the data store. A
 * refresh takes the lobby's current level, finds its table view and has the static builder turn
 * both into text and icon paths. The new snapshot replaces the old one before the front end is
 * called, so getters that the movie runs in response read the new values. A UI request goes to the
 * service first, for the snapshot object, and then to that object's own getters.
 */
#include "game/uidata/tMultiplayerCoopService.hpp"

#include "engine/ui/tFuiDataStore.hpp"
#include "game/uidata/tDecorationTable.hpp"
#include "game/uidata/tLevelData.hpp"
#include "game/uidata/tLevelProgress.hpp"
#include "game/uidata/tLevelTable.hpp"
#include "game/uidata/tLobbyServices.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// The member is a template argument rather than a captured value, so the lambda captures nothing
// and one template serves the four path getters. The cast is unchecked: data must point to a
// tMultiplayerCoopData.
template <tFilePathPtr tMultiplayerCoopData::*cPath>
tDataStoreFunction::tTextFunction fPathText()
{
    return [](void* data, tFuiFunctionArgs&)
    { return tLocalizedString::fFromCString((static_cast<tMultiplayerCoopData*>(data)->*cPath).fCStr()); };
}
} // namespace

tMultiplayerCoopService::tMultiplayerCoopService()
{
    tFuiDataStore::fInstance().fRegisterInstance(cInstanceName, cDataStoreName, this);
}

tMultiplayerCoopService::~tMultiplayerCoopService()
{
    tFuiDataStore& store = tFuiDataStore::fInstance();
    // A later service may hold the name by now. Unregistering without this comparison would take
    // that service away from the UI when the earlier one is destroyed.
    if (store.fFindInstance(cInstanceName).mInstance == this)
    {
        store.fUnregisterInstance(cInstanceName);
    }
}

tMultiplayerCoopData& tMultiplayerCoopService::fData()
{
    if (!mData)
    {
        mData = std::make_unique<tMultiplayerCoopData>();
    }
    return *mData;
}

tFilePathPtr tMultiplayerCoopService::fMedalIconPath(s32 medal)
{
    static const tFilePathPtr cPaths[] = {
        tFilePathPtr("Gui/Textures/EndGameScreens/Medals/framefill_overall_lg_g.png"),
        tFilePathPtr("Gui/Textures/EndGameScreens/Medals/overall_bronze_xl_g.png"),
        tFilePathPtr("Gui/Textures/EndGameScreens/Medals/overall_silver_xl_g.png"),
        tFilePathPtr("Gui/Textures/EndGameScreens/Medals/overall_gold_xl_g.png"),
        tFilePathPtr("Gui/Textures/EndGameScreens/Medals/overall_platinum_xl_g.png"),
    };
    // The cast folds both range checks into one: -1 becomes 4294967295, which is not below 5, so
    // it gets the empty path just as 5 does.
    return static_cast<u32>(medal) < 5 ? cPaths[medal] : tFilePathPtr("");
}

std::unique_ptr<tMultiplayerCoopData> tMultiplayerCoopService::fBuildData(const tLevelData& level,
                                                                          tLevelTable* levels,
                                                                          tDecorationTable* decorations)
{
    auto data = std::make_unique<tMultiplayerCoopData>();
    if (levels != nullptr)
    {
        const s32 row = level.mLevelRow;
        data->mLevelName = levels->fLocalizedName(row);
        data->mBackgroundPath = levels->fPath(tLevelTable::cPreviewImage, row);
        tFilePathPtr* const icons[2] = {&data->mDecoration1IconPath, &data->mDecoration2IconPath};
        // The index k is decoration number, icon slot and bit number at once. Bits of 0x02 give
        // the first decoration its incomplete icon (2 & 1 is 0) and the second its complete one (2
        // & 2 is 2).
        for (s32 k = 0; k < 2; ++k)
        {
            const tStringPtr key = levels->fDecorationName(row, k);
            const s32 decoration = !key.fEmpty() && decorations != nullptr ? decorations->fRowIndex(key) : -1;
            if (decoration >= 0 && decorations->fHasRow(decoration))
            {
                *icons[k] = (level.mDecorationBits & (1u << k)) != 0 ? decorations->fCompleteIconPath(decoration)
                                                                      : decorations->fIncompleteIconPath(decoration);
            }
        }
    }
    data->mMedalIconPath = fMedalIconPath(level.mMedal);
    return data;
}

s32 tMultiplayerCoopService::fRefresh()
{
    tLobbyServices& services = tLobbyServices::fGet();
    const tLevelData* level = services.fGameLevelData();
    if (!services.fFrontEndLoaded() || level == nullptr)
    {
        return 0;
    }
    const tResourcePtr file = services.fLevelTableFile();
    // The local pointer holds the view while fBuildData works on the raw one. Without a file it is
    // null, and the snapshot then carries just the medal icon.
    const tLevelTablePtr view = file ? tLevelTable::fFindOrCreateByIndex(file, level->mLevelTableIndex) : tLevelTablePtr();
    mData = fBuildData(*level, view.fGetRawPtr(), tLevelProgress::fDecorationTable().fGetRawPtr());
    services.fCallFrontEnd("MultiplayerCoopController.fRefresh");
    return 1;
}

void tMultiplayerCoopService::fExportServiceFuiInterface()
{
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"fMultiplayerCoopData",
                       tDataStoreFunction::tObjectFunction(
                           [](void* service, tFuiFunctionArgs&)
                           {
                               tDataStoreObject object;
                               object.mInstance = &static_cast<tMultiplayerCoopService*>(service)->fData();
                               // The class is looked up when the screen asks, not at registration,
                               // so the two exports can run in either order as long as both come
                               // before the first request.
                               object.mClass = tFuiDataStore::fInstance().fFindClass(
                                   tMultiplayerCoopData::cDataStoreName);
                               return object;
                           })});
}

void tMultiplayerCoopService::fExportDataFuiInterface()
{
    tFuiDataStore::fInstance()
        .fRegisterClass(tMultiplayerCoopData::cDataStoreName)
        .fAddFunction({"fLevelName", tDataStoreFunction::tTextFunction(
                                         [](void* data, tFuiFunctionArgs&)
                                         { return static_cast<tMultiplayerCoopData*>(data)->mLevelName; })})
        .fAddFunction({"fBackgroundPath", fPathText<&tMultiplayerCoopData::mBackgroundPath>()})
        .fAddFunction({"fDecoration1IconPath", fPathText<&tMultiplayerCoopData::mDecoration1IconPath>()})
        .fAddFunction({"fDecoration2IconPath", fPathText<&tMultiplayerCoopData::mDecoration2IconPath>()})
        .fAddFunction({"fMedalIconPath", fPathText<&tMultiplayerCoopData::mMedalIconPath>()});
}
} // namespace Gav
