#pragma once

// Resources swapped by country. The resource-overrides data-table file holds two tables: one
// row per resource path ("IndividualResourceOverrideTable") and one per folder
// ("ResourcePathOverrideTable"), each with a "SwapBehavior" column (how the country is chosen:
// by team, by hero or by the level) and one column per country whose cell names the
// replacement. "DEFAULT" and the empty text are no country.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <functional>

namespace Ekr
{
namespace lip
{
struct tDataTable;
struct tDataTableFile;
} // namespace lip
} // namespace Ekr

namespace Gav
{
class tResourceSwaps
{
public:
    // How a row chooses its country (RESOURCE_SWAP_BEHAVIOR).
    enum tBehaviour : Ekr::s32
    {
        cByTeam = 0,
        cByHero = 1,
        cByMap = 2,
    };
    struct tOverride
    {
        Ekr::tFilePathPtr mFrom;
        Ekr::tFilePathPtr mTo;
    };
    // The country for a row's behaviour; the empty text for none.
    using tCountryFor = std::function<Ekr::tStringPtr(Ekr::s32 behaviour)>;

    explicit tResourceSwaps(const Ekr::lip::tDataTableFile* file) noexcept;

    bool fHasIndividualTable() const noexcept { return mIndividual != nullptr; }
    static bool fIsCountry(const Ekr::tStringPtr& country) noexcept;

    // The level-wide overrides for the level's country: every by-level row with a replacement
    // in that country's column that differs from the row's path.
    Ekr::tGrowableArray<tOverride> fLevelOverrides(const Ekr::tStringPtr& country) const;
    // The path an entity description loads instead of `path`: its own row first, else the
    // nearest folder row above it, whose replacement folder takes the rest of the path. Answers
    // false when nothing replaces it (also when either table is missing).
    bool fSwapPath(const Ekr::tFilePathPtr& path, const tCountryFor& countryFor,
                   Ekr::tFilePathPtr& swapped) const;
    // The path's own row's cell for the country, else the path itself.
    Ekr::tFilePathPtr fSwapForCountry(const Ekr::tFilePathPtr& path, const Ekr::tStringPtr& country) const;

private:
    const Ekr::lip::tDataTable* mIndividual = nullptr;
    const Ekr::lip::tDataTable* mFolders = nullptr;
};
} // namespace Gav
