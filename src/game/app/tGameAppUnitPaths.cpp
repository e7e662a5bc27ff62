/*
 * Answers the file queries made while a hero's files are gathered, drawing on the application's
 * tables. Single-path and upgrade queries are handed straight to the application, while barrage
 * effects and scene assets are read here from table rows. The object keeps only a reference to the
 * application, so the application must outlive it.
 */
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
    return mApp.fUnitIconPath(unitId, country, kind);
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
    // Cleared before the first early return, so a caller reusing one variable for several perks
    // never sees the previous perk's path.
    path = tFilePathPtr();
    const tRefCounterPtr<tDataTableViewBase>& view = mApp.fRowView(tGameApp::cBarragesView);
    if (!view || perkRow.fEmpty())
    {
        return false;
    }
    const lip::tDataTable& barrages = view->fTable();
    const s32 row = barrages.fRowIndex(perkRow);
    const lip::tDataTableCellArray* const effect = barrages.fColumn(barrages.fColIndex(tStringPtr("BarrageEffect")));
    // A negative row means no such perk; it must be caught before the cast below turns -1 into
    // 4294967295.
    if (row < 0 || effect == nullptr)
    {
        return false;
    }
    const tStringPtr effectName = effect->fReadStringPtr(static_cast<u32>(row));
    if (effectName.fEmpty())
    {
        return false;
    }
    // The effect's scene: the units a wave barrage brings ("EkrmlPath"); none for the others.
    const tRefCounterPtr<tDataTableViewBase>& effectsView = mApp.fRowView(tGameApp::cBarrageEffectsView);
    // The result is settled by now: without this view, the effect's row or the column, the answer
    // is still true and the path stays null.
    if (effectsView)
    {
        const lip::tDataTable& effects = effectsView->fTable();
        const s32 effectRow = effects.fRowIndex(effectName);
        const lip::tDataTableCellArray* const scene = effects.fColumn(effects.fColIndex(tStringPtr("EkrmlPath")));
        if (effectRow >= 0 && scene != nullptr)
        {
            path = scene->fReadFilePathPtr(static_cast<u32>(effectRow));
        }
    }
    return true;
}

void tGameAppUnitPaths::fSceneAssets(const tStringPtr& country, const std::function<void(const tFilePathPtr&)>& add) const
{
    const lip::tDataTable* const table = mApp.fSceneAssetTable();
    const lip::tDataTableCellArray* const countries = table != nullptr ? table->fColumn(2) : nullptr;
    const lip::tDataTableCellArray* const paths = table != nullptr ? table->fColumn(3) : nullptr;
    // A null table gives two null columns, so this one test also guards the loop's use of the
    // table.
    if (countries == nullptr || paths == nullptr)
    {
        return;
    }
    for (u32 row = 0; row < table->fRowCount(); ++row)
    {
        if (countries->fReadStringPtr(row) == country)
        {
            // Called during the walk in row order, without removing duplicates: if rows 0 and 2
            // match and name the same file, it is added twice.
            add(paths->fReadFilePathPtr(row));
        }
    }
}
} // namespace Gav
