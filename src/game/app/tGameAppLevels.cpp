// The application's level records and level tables.

#include "game/app/tGameApp.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav
{
using namespace Ekr;

const lip::tDataTableFile* tGameApp::fLevelTable(u32 index) const
{
    if (index >= cDataTableCount || !mDataTables[index])
    {
        return nullptr;
    }
    tResource& resource = *mDataTables[index];
    if (resource.fIsLoading())
    {
        resource.fBlockUntilLoaded();
    }
    return resource.fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile);
}

void tGameApp::fSetDataTable(u32 index, const tResourcePtr& resource)
{
    if (index < cDataTableCount)
    {
        mDataTables[index] = resource;
    }
}

void tGameApp::fGetLevelLoadInfo(tLevelLoadInfo& record, s32 mapType, s32 row) const
{
    record = tLevelLoadInfo();
    record.fFillFromTable(fLevelTable(cLevelResourcesTable), mapType, row, mCurrentDifficulty);
}

void tGameApp::fFindLevelByPath(tLevelLoadInfo& record, const tFilePathPtr& mapPath,
                                s32 preferredMapType) const
{
    const tStringPtr country = mFrontEndPlayer ? mFrontEndPlayer->fCountry() : tStringPtr();
    fLevelTables().fFindLevelByPath(record, mapPath, preferredMapType, country, mCurrentDifficulty);
}

bool tGameApp::fIsFinalCampaignLevel() const
{
    return fLevelTables().fIsFinalCampaignLevel(mCurrentLevelLoadInfo.mMapType,
                                                mCurrentLevelLoadInfo.mLevelIndex);
}

tLocalizedString tGameApp::fCurrentLevelName() const
{
    const s32 mapType = mCurrentLevelLoadInfo.mMapType;
    if (mapType < 0 || static_cast<u32>(mapType) >= fLevelTables().fTableCount())
    {
        return tLocalizedString();
    }
    return mCurrentLevelLoadInfo.mMapDisplayName;
}

tLocalizedString tGameApp::fCurrentLevelLoadText() const
{
    return fLevelTables().fLevelLoadText(mCurrentLevelLoadInfo.mMapType, mCurrentLevelLoadInfo.mLevelIndex);
}

s32 tGameApp::fCurrentLevelLoadTextPosition() const
{
    return fLevelTables().fLevelLoadTextPosition(mCurrentLevelLoadInfo.mMapType,
                                                 mCurrentLevelLoadInfo.mLevelIndex);
}

s32 tGameApp::fPickRandomLevel(tRandom& random, s32 mapType) const
{
    return tLevelTables::fPickRandomRow(random, fNumLevelsInTable(mapType));
}
} // namespace Gav
