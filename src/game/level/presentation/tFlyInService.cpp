#include "game/level/presentation/tFlyInService.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
tFlyInData& fData(void* instance)
{
    return *static_cast<tFlyInData*>(instance);
}

// A decoration's text or icon path by index: empty for every index while the level has no
// decorations.
tDataStoreFunction fDecorationText(const char* name)
{
    return {name, tDataStoreFunction::tTextFunction(
                      [](void*, tFuiFunctionArgs& args)
                      {
                          args.fNextInt();
                          return tLocalizedString();
                      })};
}
} // namespace

tLocalizedString tFlyInData::fDescription() const
{
    return mRecord.mDescriptionLocId.fEmpty() ? tLocalizedString()
                                              : tLocMgr::fInstance().fLocString(mRecord.mDescriptionLocId);
}

void tFlyInData::fExportFuiInterface()
{
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"Title", tDataStoreFunction::tTextFunction([](void* data, tFuiFunctionArgs&)
                                                                  { return fData(data).fTitle(); })})
        .fAddFunction(
            {"Description", tDataStoreFunction::tTextFunction([](void* data, tFuiFunctionArgs&)
                                                              { return fData(data).fDescription(); })})
        .fAddFunction({"DecorationCount", tDataStoreFunction::tIntFunction(
                                              [](void* data, tFuiFunctionArgs&)
                                              { return static_cast<s32>(fData(data).fDecorationCount()); })})
        .fAddFunction(fDecorationText("DecorationName"))
        .fAddFunction(fDecorationText("DecorationDescription"))
        .fAddFunction(fDecorationText("DecorationPath"));
}

void tFlyInService::fExportFuiInterface()
{
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"fFlyInData", tDataStoreFunction::tObjectFunction(
                                         [](void* service, tFuiFunctionArgs&)
                                         {
                                             tDataStoreObject object;
                                             object.mInstance =
                                                 &static_cast<tFlyInService*>(service)->fData();
                                             object.mClass = tFuiDataStore::fInstance().fFindClass(
                                                 tFlyInData::cDataStoreName);
                                             return object;
                                         })});
}
} // namespace Gav
