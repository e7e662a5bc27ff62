/*
 * Registers the UI class through which movies read a launched wave: each registered function casts
 * the untyped instance back to the entry and answers from its current members, the two icon paths
 * as text and the count as an integer.
 */
#include "game/uidata/tLaunchedWaveForUI.hpp"

#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Gav::GameFuiStoreProviders
{
namespace
{
// The instance must point to a tLaunchedWaveForUI itself, as the cast from void neither checks the
// type nor adjusts the address.
const tLaunchedWaveForUI& fWave(void* instance) noexcept
{
    return *static_cast<const tLaunchedWaveForUI*>(instance);
}

Ekr::tLocalizedString fPathText(const Ekr::tFilePathPtr& path)
{
    return Ekr::tLocalizedString::fFromCString(path.fCStr());
}
} // namespace

void tLaunchedWaveForUI::fExportFuiInterface()
{
    using tFunction = Ekr::tDataStoreFunction;
    // The lambdas capture nothing and read the entry on each call, so a count changed by
    // fSetNumLaunchedUnits shows at the next request without registering again.
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"GetIconPath", tFunction::tTextFunction([](void* wave, Ekr::tFuiFunctionArgs&)
                                                               { return fPathText(fWave(wave).mIconPath); })})
        .fAddFunction({"NumLaunchedUnits", tFunction::tIntFunction([](void* wave, Ekr::tFuiFunctionArgs&)
                                                                   { return fWave(wave).mCount; })})
        .fAddFunction({"UnitTypeIconPath",
                       tFunction::tTextFunction([](void* wave, Ekr::tFuiFunctionArgs&)
                                                { return fPathText(fWave(wave).mUnitTypeIconPath); })});
}
} // namespace Gav::GameFuiStoreProviders
