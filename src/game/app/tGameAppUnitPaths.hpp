#pragma once
// What the application knows of the units, upgrades and barrages a hero's files name, for
// gathering the files a hero needs before the front end or a level shows it.

#include "game/uidata/tHeroTableRef.hpp"

namespace Gav
{
class tGameApp;

class tGameAppUnitPaths final : public tHeroTableRef::tUnitPaths
{
public:
    explicit tGameAppUnitPaths(const tGameApp& app) noexcept : mApp(app) {}

    Ekr::tFilePathPtr fScene(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country) const override;
    Ekr::tFilePathPtr fWaveIcon(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country) const override;
    // The application's icon of kind 3 or 4; any other kind is null.
    Ekr::tFilePathPtr fIcon(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country,
                            Ekr::u32 kind) const override;
    Ekr::tFilePathPtr fPreview(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country) const override;
    const Ekr::lip::tDataTable* fUpgrades() const override;
    // True when the barrage row of that name names an effect row; the path is that effect
    // row's scene ("EkrmlPath"), null when it has none.
    bool fBarrageEffect(const Ekr::tStringPtr& perkRow, Ekr::tFilePathPtr& path) const override;
    // The generators' table's file (column 3) of every row of the country (column 2).
    void fSceneAssets(const Ekr::tStringPtr& country,
                      const std::function<void(const Ekr::tFilePathPtr&)>& add) const override;

private:
    const tGameApp& mApp;
};
} // namespace Gav
