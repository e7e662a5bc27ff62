#pragma once

// One entry of the HUD's list of launched waves in versus play: the launched unit's icon, the
// icon of its unit type and how many launched units of the entry are still alive. The level
// logic keeps the list; the movies read an entry through "GetIconPath", "NumLaunchedUnits"
// and "UnitTypeIconPath".

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

namespace Gav::GameFuiStoreProviders
{
class tLaunchedWaveForUI
{
public:
    static constexpr const char* cDataStoreName = "class Gav::GameFuiStoreProviders::tLaunchedWaveForUI";

    tLaunchedWaveForUI() = default;
    tLaunchedWaveForUI(const Ekr::tFilePathPtr& iconPath, const Ekr::tFilePathPtr& unitTypeIconPath,
                       Ekr::s32 count)
        : mIconPath(iconPath), mUnitTypeIconPath(unitTypeIconPath), mCount(count)
    {
    }

    Ekr::tFilePathPtr fGetIconPath() const { return mIconPath; }
    const Ekr::tFilePathPtr& fUnitTypeIconPath() const noexcept { return mUnitTypeIconPath; }
    Ekr::s32 fNumLaunchedUnits() const noexcept { return mCount; }
    void fSetNumLaunchedUnits(Ekr::s32 count) noexcept { mCount = count; }

    // The UI class.
    static void fExportFuiInterface();

    Ekr::tFilePathPtr mIconPath;
    Ekr::tFilePathPtr mUnitTypeIconPath;
    Ekr::s32 mCount = 0;
};
} // namespace Gav::GameFuiStoreProviders
