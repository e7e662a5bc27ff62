#include "game/app/tGameAppUnitPaths.hpp"

#include "game/app/tGameApp.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"

namespace Gav
{
using namespace Ekr;

tFilePathPtr tGameAppUnitPaths::fScene(const tStringPtr& unitId, const tStringPtr& country) const
{
    return mApp.fDataTableFilePath(unitId, country);
}

tFilePathPtr tGameAppUnitPaths::fWaveIcon(const tStringPtr& unitId, const tStringPtr& country) const
{
    return mApp.fUnitWaveIconPath(unitId, country);
}

tFilePathPtr tGameAppUnitPaths::fIcon(const tStringPtr& unitId, const tStringPtr& country, u32 kind) const
{
    if (kind != 3 && kind != 4)
    {
        return tFilePathPtr();
    }
    return mApp.fUnitPath(unitId, country, static_cast<s32>(kind));
}

tFilePathPtr tGameAppUnitPaths::fPreview(const tStringPtr& unitId, const tStringPtr& country) const
{
    return mApp.fUnitPreviewPath(unitId, country);
}

const lip::tDataTable* tGameAppUnitPaths::fUpgrades() const
{
    return mApp.fUpgradesTable();
}

bool tGameAppUnitPaths::fBarrageEffect(const tStringPtr& perkRow, tFilePathPtr& path) const
{
    path = tFilePathPtr();
    const tRefCounterPtr<tDataTableViewBase>& view = mApp.fRowView(tGameApp::cBarragesView);
    if (!view || perkRow.fEmpty())
    {
        return false;
    }
    const lip::tDataTable& barrages = view->fTable();
    const s32 row = barrages.fRowIndex(perkRow);
    const lip::tDataTableCellArray* const effect = barrages.fColumn(barrages.fColIndex(tStringPtr("BarrageEffect")));
    if (row < 0 || effect == nullptr)
    {
        return false;
    }
    return !effect->fReadStringPtr(static_cast<u32>(row)).fEmpty();
}

void tGameAppUnitPaths::fSceneAssets(const tStringPtr&, const std::function<void(const tFilePathPtr&)>&) const {}
} // namespace Gav
