/*
 * Creates the movie once and sends each request to it as a fresh script call, where the count
 * decides whether the flag goes along.
 */
#include "game/app/menus/tInGameFlyInRoot.hpp"

#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiFunction.hpp"

namespace Gav
{
void tInGameFlyInRoot::fLoad()
{
    if (fMovie() == nullptr)
    {
        fCreate(Ekr::tFilePathPtr(cMoviePath), tMenuServices::fGet().fHudRoot());
    }
}

void tInGameFlyInRoot::fCall(const char* path, bool flag, Ekr::u32 count)
{
    Ekr::tFuiFunction call;
    call.fCreate(path, fMovie());
    const Platform::Flash::tArgument argument = Ekr::tFuiFunction::fBool(flag);
    call.fExecute(&argument, count);
}
} // namespace Gav
