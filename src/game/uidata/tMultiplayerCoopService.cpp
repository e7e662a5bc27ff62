#include "game/uidata/tMultiplayerCoopService.hpp"

#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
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
